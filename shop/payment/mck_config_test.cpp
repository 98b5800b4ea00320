/*
 * Tests the settings parser by writing text to a scratch file and parsing it with the default
 * currency "usd". Table rows pair a file text with a getter for one field and the expected
 * optional value. Further tests cover the two numeric keys, that each key writes only its own
 * field, and how an overlong line is split.
 */
#include "shop/payment/mck_config.h"

#include <gtest/gtest.h>

#include <functional>

#include "os/file.h"
#include "tests/support/scratch_dir.h"

namespace shop {

namespace {

// Each call uses a fresh ScratchDir and MckConfig, so cases share no state; a nonzero return fails
// the test, but the config is still returned.
MckConfig parse(const std::string& text) {
  ScratchDir dir;
  write_file(dir.file("merchant_conf"), text);
  std::FILE* file = os::open_file(dir.file("merchant_conf"), "r");
  MckConfig config;
  EXPECT_EQ(mck_parse_config(file, config, "usd"), 0);
  std::fclose(file);
  return config;
}

struct Case {
  std::string file;
  // Built from a pointer to a data member, the std::function reads that optional field from the
  // config and returns a copy.
  std::function<std::optional<std::string>(const MckConfig&)> field;
  std::optional<std::string> value;
};

TEST(MckConfig, Lines) {
  const Case cases[] = {
      {"CCPS_HOST http://pay:8000/cgi\n", &MckConfig::ccps_host, "http://pay:8000/cgi/"},
      {"CCPS_HOST http://pay:8000/cgi/\n", &MckConfig::ccps_host, "http://pay:8000/cgi/"},
      {"CCPS_SSL_HOST https://pay\n", &MckConfig::ccps_ssl_host, "https://pay/"},
      {"TEMPLATE_DIR C:\\mck\\tpl\n", &MckConfig::template_dir, "C:\\mck\\tpl\\"},
      {"PAYLOAD_DIR C:\\mck\\\n", &MckConfig::payload_dir, "C:\\mck\\"},
      {"MCK_TYPE = two words   \n", &MckConfig::mck_type, "two words"},
      {"MCK_TYPE=x\n", &MckConfig::mck_type, "x"},
      {"MCK_TYPE\t= =\t x = y\r\n", &MckConfig::mck_type, "x = y"},
      {"  \t MERCHANT_KEY secret\n", &MckConfig::merchant_key, "secret"},
      {"# MERCHANT_KEY secret\n", &MckConfig::merchant_key, std::nullopt},
      {" \t# MERCHANT_KEY secret\n", &MckConfig::merchant_key, std::nullopt},
      {"CYBERCASH_ID\n", &MckConfig::cybercash_id, std::nullopt},
      {"CYBERCASH_ID   \n", &MckConfig::cybercash_id, std::nullopt},
      {"cybercash_id shop\n", &MckConfig::cybercash_id, std::nullopt},
      {"CYBERCASH_ID one\nCYBERCASH_ID two\n", &MckConfig::cybercash_id, "two"},
      {"CYBERCASH_ID last line without line end", &MckConfig::cybercash_id, "last line without line end"},
      {"\n\n   \nHTTP_PROXY_HOST proxy\n", &MckConfig::http_proxy_host, "proxy"},
      {"", &MckConfig::default_currency, "usd"},
      {"DEFAULT_CURRENCY eur\n", &MckConfig::default_currency, "eur"},
      {"DEBUG_FILE \\tmp\\pay.log\n", &MckConfig::debug_file, "\\tmp\\pay.log"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.field(parse(c.file)), c.value) << c.file;
}

TEST(MckConfig, Numbers) {
  const std::pair<std::string, long> cases[] = {
      {"TIMEOUT 30\n", 30},  {"TIMEOUT -5\n", -5}, {"TIMEOUT +7s\n", 7},
      {"TIMEOUT soon\n", 0}, {"\n", 90},           {"TIMEOUT\n", 90},
  };
  // The "\n" and "TIMEOUT\n" rows keep the default 90, because neither line carries a value.
  for (const auto& [file, timeout] : cases) EXPECT_EQ(parse(file).timeout, timeout) << file;
  EXPECT_EQ(parse("DEBUG_LEVEL 0\n").debug_level, 0);
  // Setting TIMEOUT leaves DEBUG_LEVEL at its default of 1, which shows that the two numeric keys
  // write separate fields.
  EXPECT_EQ(parse("TIMEOUT 5\n").debug_level, 1);
}

TEST(MckConfig, AKeyChangesOnlyItsOwnField) {
  MckConfig config = parse("CYBERCASH_ID shop\nMERCHANT_KEY k\nCYBERCASH_ID shop2\nUNKNOWN_KEY x\n");
  EXPECT_EQ(config.cybercash_id, "shop2");
  EXPECT_EQ(config.merchant_key, "k");
  EXPECT_EQ(config.ccps_host, std::nullopt);
}

TEST(MckConfig, LongLinesAreReadInRunsOf1023Characters) {
  std::string value(1100, 'v');
  MckConfig config = parse("MERCHANT_KEY " + value + "\nCYBERCASH_ID shop\n");
  // The first fgets call takes 1023 characters: 13 for "MERCHANT_KEY " and 1010 v's. The remaining
  // 90 v's then read as a key with no value and are ignored.
  EXPECT_EQ(config.merchant_key, std::string(1023 - 13, 'v'));
  EXPECT_EQ(config.cybercash_id, "shop");
}

}  // namespace

}  // namespace shop
