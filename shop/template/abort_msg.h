// Ends a run that a template or expression error makes impossible.
//
// `abort_msg` writes the text and a line feed to standard output and ends the
// process with status 0, standard output flushed; nothing is logged.
// `abort_msgf` formats first; the message is cut to 1023 characters.
#pragma once

[[noreturn]] void abort_msg(const char* text);
[[noreturn]] void abort_msgf(const char* format, ...) __attribute__((format(printf, 1, 2)));
