/*
 * Looks up, replaces, URL-encodes and decodes the pairs of the payment client's name/value lists.
 * Each pair is written to the debug log, with card data masked.
 */
#include "shop/payment/nv_list.h"

#include <algorithm>
#include <string>

#include "base/trimmed.h"
#include "shop/payment/mck_errors.h"
#include "shop/payment/url_coding.h"

namespace shop {

namespace {

// This is only the initial reservation; the encoded text grows past it as needed.
constexpr std::size_t kInitialEncodedBytes = 2560;

void log_pair(const MckLog& log, const char* direction, std::string_view name, std::string_view value) {
  std::string shown(mck_shown_value(name, value, "****"));
  mck_debug(log, 2, "%s %s: [[%s]]\n", direction, std::string(name).c_str(), shown.c_str());
}

}  // namespace

std::optional<std::string> nv_get(const NvList& list, std::string_view name) {
  const NameValuePair* pair = nvl_find(list, name);
  if (!pair) return std::nullopt;
  return pair->value;
}

std::string nv_get_or_empty(const NvList& list, std::string_view name) { return nv_get(list, name).value_or(""); }

int nv_set(NvList& list, std::string_view name, std::string_view value) {
  // The empty-list check comes first, so an empty list gives -412 even for a name that would not
  // be found.
  if (list.pairs.empty()) return kNvListEmpty;
  if (!nvl_set(list, name, value)) return kNvPairNotFound;
  return 0;
}

std::string nv_encode(const MckLog& log, const NvList& list) {
  std::string encoded;
  encoded.reserve(kInitialEncodedBytes);
  for (const NameValuePair& pair : list.pairs) {
    if (pair.name.empty()) {
      mck_debug(log, 1, "!!!Blank name!!!\n");
      continue;
    }
    log_pair(log, ">>", pair.name, pair.value);
    // The separator goes only before a pair that follows one already written, so skipped blank
    // names leave no stray "&".
    if (!encoded.empty()) encoded += '&';
    encoded += url_encode(pair.name) + '=' + url_encode(pair.value);
  }
  return encoded;
}

NvList nv_decode(const MckLog& log, std::string_view text) {
  NvList list;
  std::size_t start = 0;
  // Using "<=" lets the part after the last "&" be read. On an empty text, the single empty part
  // is skipped.
  while (start <= text.size()) {
    std::size_t end = std::min(text.find('&', start), text.size());
    std::string_view part = text.substr(start, end - start);
    start = end + 1;
    if (base::trimmed(part, " \t\r\n").empty()) continue;
    // The whole part is decoded before it is split, so a coded "%3d" in the name splits like "=":
    // "y%3dz=1" becomes name "y" with value "z=1".
    std::string decoded = url_decode(part);
    std::size_t equals = decoded.find('=');
    std::string_view name = std::string_view(decoded).substr(0, equals);
    if (equals == std::string::npos) {
      mck_debug(log, 2, "<< %s: [[%s]]\n", decoded.c_str(), "<NULL>");
    } else {
      log_pair(log, "<<", name, std::string_view(decoded).substr(equals + 1));
    }
    if (name.empty()) {
      mck_debug(log, 1, "!!!Blank name in url-encoded pair!!!\n");
      continue;
    }
    nvl_add(list, name, equals == std::string::npos ? "" : std::string_view(decoded).substr(equals + 1));
  }
  return list;
}

}  // namespace shop
