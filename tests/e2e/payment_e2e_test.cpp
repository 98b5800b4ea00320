// A card payment as a shop page makes it: lighttpd runs shop as CGI, and shop
// asks the test payment server on loopback.
#include <gtest/gtest.h>

#include "tests/support/http_client.h"
#include "tests/support/lighttpd.h"
#include "tests/support/payment_server.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/shop_runner.h"

namespace {

// The same text goes to PaymentServer and, through merchant_conf, to shop, so both sides of the
// exchange hold one key.
const std::string kMerchantKey = "merchant key shared with the payment server";

class PaymentThroughLighttpd : public ::testing::Test {
 protected:
  PaymentThroughLighttpd() {
    // The constructor body runs after every member is built, so the config can name the payment
    // server's port and a debug log inside the scratch directory.
    write_file(dir.file("merchant_conf"), "CCPS_HOST http://127.0.0.1:" + std::to_string(payments.port()) +
                                              "/ccpay/\nCYBERCASH_ID shop42\nMERCHANT_KEY " + kMerchantKey +
                                              "\nDEBUG_FILE " + dir.file("mck.log") + "\n");
  }

  std::string pay(const std::string& card_number) {
    // Lines: two leading lines, the scratch directory with a trailing slash as database directory,
    // the command, the amount, then card, holder and expiry details.
    HttpResponse answer =
        http_request(web.port(), "POST", "/cgi-bin/shop",
                     request_body({"x", "y", dir.path() + "/", "VALIDATE_CYBERCASH", "19.99", card_number,
                                   "Ann Example", "1 Lane", "Town", "ST", "12345", "Country", "01/30"}));
    EXPECT_EQ(answer.status, 200) << answer.headers;
    return answer.body;
  }

  ScratchDir dir;
  PaymentServer payments{kMerchantKey};
  // Leak detection is switched off for the CGI child, so its exit does not fail over leaks.
  Lighttpd web{dir.path(), {{"shop", shop_binary()}}, {{"ASAN_OPTIONS", "detect_leaks=0"}}};
};

TEST_F(PaymentThroughLighttpd, AuthorisedAndDeclined) {
  ASSERT_TRUE(web.ok()) << web.error_log();
  const std::string banners = crlf("Velcora Tradewell protocol 3.41\nVelcora Tradewell 3.41 (POSIX)\n");
  payments.set_responder([&](const ReceivedRequest& request) {
    // A card is good only when exactly ten pairs arrive and the third pair's value is the test
    // number; any other request gets a hard failure whose message shop returns as its answer.
    bool good_card = request.pairs.size() == 10 && request.pairs[2].second == "4111111111111111";
    return payments.protected_answer(good_card ? Pairs{{"MStatus", "success"}}
                                               : Pairs{{"MStatus", "failure-hard"}, {"MErrMsg", "Card declined"}});
  });
  EXPECT_EQ(pay("4111111111111111"), banners + crlf("Ok\n"));
  EXPECT_EQ(pay("4012888888881881"), banners + crlf("Card declined\n"));
  // Each pay call reaches the server exactly once.
  EXPECT_EQ(payments.requests().size(), 2u);
}

}  // namespace
