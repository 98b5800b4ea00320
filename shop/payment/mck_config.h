// "merchant_conf": the payment client's settings, one "KEY value" a line.
//
// A line of only white space is skipped; after leading white space a "#"
// starts a comment. The key runs to the first blank, tab, "=", "\r" or "\n";
// then every blank, tab, "=", "\r" and "\n" is skipped and the value is the
// rest of the line without trailing white space. A key without a value, or one
// that is not among the 21 below (compared case included), is ignored; a key
// given twice keeps its last value. A line longer than 1023 characters is read
// as several lines. CCPS_HOST and CCPS_SSL_HOST get a "/" appended and
// TEMPLATE_DIR and PAYLOAD_DIR a "\" unless they already end in it.
// DEBUG_LEVEL and TIMEOUT are signed decimal integers (no digits: 0).
// Keys the shop does not use are kept all the same: other tools of the kit
// read the same file.
//
// `mck_parse_config` fills `config` from an open text stream and returns 0,
// or -352 when reading fails before the end. A file without
// DEFAULT_CURRENCY gets `default_currency`.
#pragma once
#include <cstdio>
#include <optional>
#include <string>

namespace shop {

struct MckConfig {
  std::optional<std::string> mck_type;
  std::optional<std::string> ccps_host;
  std::optional<std::string> ccps_ssl_host;
  std::optional<std::string> ccw_host;
  std::optional<std::string> cybercash_id;
  std::optional<std::string> hash_secret;
  std::optional<std::string> merchant_key;
  std::optional<std::string> template_dir;
  std::optional<std::string> mime_type_file;
  std::optional<std::string> payload_dir;
  std::optional<std::string> notification_log;
  std::optional<std::string> order_db;
  std::optional<std::string> redirect_url;
  std::optional<std::string> msw_accepts;
  std::optional<std::string> msw_dummy_url;
  std::optional<std::string> default_currency;
  std::optional<std::string> http_proxy_host;
  std::optional<std::string> http_proxy_port;
  std::optional<std::string> debug_file;
  long debug_level = 1;
  long timeout = 90;
};

int mck_parse_config(std::FILE* file, MckConfig& config, const std::string& default_currency);

}  // namespace shop
