/*
 * Reads the payment client's settings stream line by line into an MckConfig. mck_parse_config
 * pulls at most 1023 characters per fgets call and hands each piece to apply_line. apply_line
 * trims the piece, skips comments, splits key from value and looks the key up in kKeys. Each row
 * points at a text member or a long member, so one path fills both kinds. After the stream ends, a
 * missing currency takes the caller's default.
 */
#include "shop/payment/mck_config.h"

#include <climits>
#include <cstring>
#include <string_view>

#include "base/decimal.h"
#include "base/trimmed.h"
#include "shop/payment/mck_errors.h"

namespace shop {

namespace {

using TextField = std::optional<std::string> MckConfig::*;
using NumberField = long MckConfig::*;

// In every row of kKeys exactly one of text and number is non-null, and apply_line writes through
// whichever one is set.
struct ConfigKey {
  const char* name;
  TextField text;
  NumberField number;
  char ending;  // appended to the value unless it already ends in it; 0: none
};

const ConfigKey kKeys[] = {
    {"MCK_TYPE", &MckConfig::mck_type, nullptr, 0},
    {"CCPS_HOST", &MckConfig::ccps_host, nullptr, '/'},
    {"CCPS_SSL_HOST", &MckConfig::ccps_ssl_host, nullptr, '/'},
    {"CCW_HOST", &MckConfig::ccw_host, nullptr, 0},
    {"CYBERCASH_ID", &MckConfig::cybercash_id, nullptr, 0},
    {"HASH_SECRET", &MckConfig::hash_secret, nullptr, 0},
    {"MERCHANT_KEY", &MckConfig::merchant_key, nullptr, 0},
    {"TEMPLATE_DIR", &MckConfig::template_dir, nullptr, '\\'},
    {"MIME_TYPE_FILE", &MckConfig::mime_type_file, nullptr, 0},
    {"PAYLOAD_DIR", &MckConfig::payload_dir, nullptr, '\\'},
    {"NOTIFICATION_LOG", &MckConfig::notification_log, nullptr, 0},
    {"ORDER_DB", &MckConfig::order_db, nullptr, 0},
    {"REDIRECT_URL", &MckConfig::redirect_url, nullptr, 0},
    {"MSW_ACCEPTS", &MckConfig::msw_accepts, nullptr, 0},
    {"MSW_DUMMY_URL", &MckConfig::msw_dummy_url, nullptr, 0},
    {"DEFAULT_CURRENCY", &MckConfig::default_currency, nullptr, 0},
    {"HTTP_PROXY_HOST", &MckConfig::http_proxy_host, nullptr, 0},
    {"HTTP_PROXY_PORT", &MckConfig::http_proxy_port, nullptr, 0},
    {"DEBUG_FILE", &MckConfig::debug_file, nullptr, 0},
    {"DEBUG_LEVEL", nullptr, &MckConfig::debug_level, 0},
    {"TIMEOUT", nullptr, &MckConfig::timeout, 0},
};

constexpr const char* kWhite = " \t\r\n";
constexpr const char* kKeyEnd = " \t=\r\n";

const ConfigKey* find_key(std::string_view name) {
  for (const ConfigKey& key : kKeys)
    if (name == key.name) return &key;
  return nullptr;
}

void apply_line(std::string_view line, MckConfig& config) {
  line = base::trimmed(line, kWhite);
  if (line.empty() || line.front() == '#') return;
  // With no separator, find_first_of gives npos, so min clamps key_end to the line length and the
  // whole line becomes the name.
  std::size_t key_end = std::min(line.find_first_of(kKeyEnd), line.size());
  std::string_view name = line.substr(0, key_end);
  std::size_t value_start = line.find_first_not_of(kKeyEnd, key_end);
  // A key with nothing after it, such as "CYBERCASH_ID" alone, returns here and leaves its field
  // as it was.
  if (value_start == std::string_view::npos) return;
  std::string_view value = line.substr(value_start);
  const ConfigKey* key = find_key(name);
  if (!key) return;
  if (key->number) {
    // Only .value is stored; the tests show that "soon" gives 0 and "+7s" gives 7.
    config.*key->number = base::read_integer(value, LONG_MIN, LONG_MAX).value;
    return;
  }
  std::string stored(value);
  // stored is never empty here, because value starts at a non-separator character, so back()
  // always has a character to read.
  if (key->ending && stored.back() != key->ending) stored += key->ending;
  config.*key->text = std::move(stored);
}

}  // namespace

int mck_parse_config(std::FILE* file, MckConfig& config, const std::string& default_currency) {
  char buffer[1024];
  while (std::fgets(buffer, sizeof buffer, file)) apply_line(std::string_view(buffer, std::strlen(buffer)), config);
  // fgets returns null both at end of file and on a read error; ferror tells the two apart.
  if (std::ferror(file)) return kConfigSyntax;
  if (!config.default_currency) config.default_currency = default_currency;
  return 0;
}

}  // namespace shop
