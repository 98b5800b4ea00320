// The request body held in memory.
//
// `hold_standard_input` reads standard input up to its end, but stops as soon
// as more than `max_bytes` bytes have come, and makes `stdin` a text-mode
// stream over the bytes it read (a "\r" right before "\n" is dropped). It
// must run before anything reads standard input. True when the whole input
// fitted in `max_bytes`; false when it was longer: the stream then gives its
// first bytes only and the rest is left unread (false too, with `stdin`
// unchanged, if no stream could be made). Bytes are counted as they arrive,
// "\r\n" as two. A read error ends the input there.
#pragma once
#include <cstddef>

namespace os {

bool hold_standard_input(std::size_t max_bytes);

}  // namespace os
