// The payment client's name/value lists: every request and reply is one.
//
// An `NvList` is a name/value list (name_value_list.h) that keeps its names
// and values whole; pairs are added with `nvl_add`, so they keep their order
// and names may repeat. `nv_get` copies the value of the first pair of a name
// and `nv_set` replaces it, returning 0, -412 for an empty list or -413 when
// no pair has the name.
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

#include "shop/common/name_value_list.h"
#include "shop/payment/mck_log.h"

namespace shop {

struct NvList : NameValueList {
  NvList() { max_field_chars = kWholeFields; }
};

std::optional<std::string> nv_get(const NvList& list, std::string_view name);
std::string nv_get_or_empty(const NvList& list, std::string_view name);
int nv_set(NvList& list, std::string_view name, std::string_view value);

std::string nv_encode(const MckLog& log, const NvList& list);
NvList nv_decode(const MckLog& log, std::string_view text);

}  // namespace shop
