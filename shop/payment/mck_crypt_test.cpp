/*
 * Tests encryption and decryption against a test payment server that shares the merchant key. Each
 * test gets its own scratch directory and server. with_config builds a fresh client state whose
 * config carries the chosen merchant key and a debug log in that directory. The tests check the
 * request layout the server reads, a round trip of a protected reply, and that damaged replies are
 * refused with the output list untouched. They also check the codes for a missing key or
 * configuration.
 */
#include "shop/payment/mck_crypt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

#include "shop/payment/mck_errors.h"
#include "shop/payment/mck_state.h"
#include "tests/support/payment_server.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/shop_runner.h"

namespace shop {

namespace {

const std::string kMerchantKey = "the merchant's own secret";

// A fresh payment client state configured with a merchant key and a debug
// log of its own, handed to `body`.
class MckCrypt : public ::testing::Test {
 protected:
  template <typename Body>
  void with_config(std::optional<std::string> merchant_key, Body body) {
    MckThreadState state;
    state.config.emplace();
    state.config->merchant_key = merchant_key;
    state.config->debug_file = log_path();
    body(state);
  }
  std::string log_path() const { return dir.file("mck.log"); }

  // The body of a reply that the test payment server protects.
  std::string reply_body(const Pairs& pairs, ReplyShape shape = {}) {
    std::string answer = server.protected_answer(pairs, shape);
    // The body starts after the blank line that ends the HTTP headers; line breaks inside it are
    // stripped so the encoded list reads as one piece.
    std::string body = answer.substr(answer.find("\r\n\r\n") + 4);
    body.erase(std::remove(body.begin(), body.end(), '\n'), body.end());
    body.erase(std::remove(body.begin(), body.end(), '\r'), body.end());
    return body;
  }

  ScratchDir dir;
  PaymentServer server{kMerchantKey};
};

TEST_F(MckCrypt, TheServerOpensARequest) {
  with_config(kMerchantKey, [&](const MckThreadState& state) {
    std::string body;
    ASSERT_EQ(mck_encr(state, "order-id=1&card-number=4111111111111111", body), 0);
    Pairs fields = server_url_decode(body);
    ASSERT_EQ(fields.size(), 3u);
    EXPECT_EQ(fields[0].first, "session-key");
    EXPECT_EQ(fields[1].first, "mac");
    EXPECT_EQ(fields[2].first, "message");
    EXPECT_TRUE(std::regex_match(fields[0].second,
                                 std::regex(R"([A-Z][a-z]{2} [A-Z][a-z]{2} [ 1-3]\d \d\d:\d\d:\d\d \d{4} #\d+)")))
        << fields[0].second;
    EXPECT_EQ(fields[1].second.size(), 28u);  // Base64 of 20 bytes
    // The plain text with its zero byte: 40 bytes, padded to 48.
    EXPECT_EQ(fields[2].second.size(), 64u);
  });
}

TEST_F(MckCrypt, AProtectedReplyComesBackAsPairs) {
  with_config(kMerchantKey, [&](const MckThreadState& state) {
    NvList reply;
    // The error text holds "&" and "=", so the test shows that such characters survive the
    // encoding round trip as part of a value.
    ASSERT_EQ(mck_dec(state, reply_body({{"MStatus", "success"}, {"MErrMsg", "a & b = c"}}), reply), 0);
    ASSERT_EQ(reply.pairs.size(), 2u);
    EXPECT_EQ(nv_get(reply, "MStatus"), "success");
    EXPECT_EQ(nv_get(reply, "MErrMsg"), "a & b = c");
  });
}

TEST_F(MckCrypt, SpoiledRepliesAreRefused) {
  with_config(kMerchantKey, [&](const MckThreadState& state) {
    const std::string good = reply_body({{"MStatus", "success"}});
    Pairs fields = server_url_decode(good);
    auto with_field = [&](const std::string& name, const std::string& value) {
      Pairs changed = fields;
      for (auto& [n, v] : changed)
        if (n == name) v = value;
      return server_url_encode(changed);
    };
    // A flipped bit or a mac of the wrong length gives kMacMismatch. A cut message, an unrelated
    // session text, an empty message or an empty body make a cipher step fail instead.
    const std::pair<std::string, int> cases[] = {
        {reply_body({{"MStatus", "success"}}, {.flip_mac_bit = true}), kMacMismatch},
        {reply_body({{"MStatus", "success"}}, {.cut_message = true}), kCryptoFailure},
        {with_field("mac", fields[1].second.substr(0, 24)), kMacMismatch},  // 18 bytes
        {with_field("mac", fields[1].second + "AAAA"), kMacMismatch},       // 23 bytes
        {with_field("session-key", std::string(81, 's')), kCryptoFailure},
        {with_field("message", ""), kCryptoFailure},
        {"", kCryptoFailure},
    };
    for (const auto& [body, code] : cases) {
      NvList reply;
      // The seeded pair lets each case confirm that a refused reply leaves the caller's list as it
      // was.
      nvl_add(reply, "untouched", "yes");
      EXPECT_EQ(mck_dec(state, body, reply), code) << body;
      EXPECT_EQ(reply.pairs.size(), 1u);
    }
  });
  // The log line carries the application name, the long text of kCryptoFailure and the inner code
  // in brackets; crlf adjusts the expected line ends to those of the log file.
  EXPECT_NE(read_file(log_path()).find(crlf("\nERROR: unknown MCK: mck_dec: Failure in Cryptographic library: [3]\n")),
            std::string::npos)
      << read_file(log_path());
}

TEST_F(MckCrypt, NoMerchantKeyOrNoConfiguration) {
  // Both an absent key and an empty key count as no merchant key.
  for (std::optional<std::string> key : {std::optional<std::string>(), std::optional<std::string>("")}) {
    with_config(key, [](const MckThreadState& state) {
      std::string body;
      NvList reply;
      EXPECT_EQ(mck_encr(state, "a=1", body), kNoMerchantKey);
      EXPECT_EQ(mck_dec(state, "a=1", reply), kNoMerchantKey);
    });
  }
  // A default-built state has no config, and both functions report that as kConfigMissing before
  // they look for a key.
  const MckThreadState without_configuration;
  std::string body;
  NvList reply;
  EXPECT_EQ(mck_encr(without_configuration, "a=1", body), kConfigMissing);
  EXPECT_EQ(mck_dec(without_configuration, "a=1", reply), kConfigMissing);
}

}  // namespace

}  // namespace shop
