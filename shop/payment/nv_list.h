// The payment client's name/value lists: every request and reply is one.
//
// An `NvList` keeps its pairs in the order they were added; names may repeat
// and compare byte for byte. `nv_get` and `nv_set` act on the first pair of
// that name; `nv_set` returns 0, -412 for an empty list or -413 when no pair
// has the name.
//
// `nv_encode` writes the pairs as name=value joined with "&", both sides URL
// encoded; a pair with an empty name is left out. `nv_decode` splits a text
// at "&", skips empty and blank parts, URL-decodes each part and splits it at
// its first "=" (no "=": an empty value); a part with an empty name is
// skipped. Decoded names and values hold no zero byte (url_coding.h: a zero,
// coded or raw, becomes 08). Both write each pair to `log` at level 2, card
// data masked.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shop/payment/mck_log.h"

struct NvPair {
  std::string name;
  std::string value;
};

struct NvList {
  std::vector<NvPair> pairs;
};

void nv_add(NvList& list, std::string_view name, std::string_view value);
std::optional<std::string> nv_get(const NvList& list, std::string_view name);
std::string nv_get_or_empty(const NvList& list, std::string_view name);
int nv_set(NvList& list, std::string_view name, std::string_view value);

std::string nv_encode(const MckLog& log, const NvList& list);
NvList nv_decode(const MckLog& log, std::string_view text);
