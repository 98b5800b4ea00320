// Each sample shop as a customer and its merchant use it (the first shop
// also with its order mail encrypted for the merchant's key), and checkout
// at the wrong moments: headless Chromium sessions (storefront_session.mjs,
// checkout_session.mjs) against lighttpd running shop and smtp-sink on
// loopback. The sessions check what the pages show; these tests then check
// what reached the mail server and what the tables hold, read back by an
// independent dBASE reader.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <algorithm>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/gpg1.h"
#include "tests/support/independent_dbf.h"
#include "tests/support/lighttpd.h"
#include "tests/support/mail_run.h"
#include "tests/support/pgp_test_key.h"
#include "tests/support/process.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/shop_runner.h"
#include "tests/support/smtp_sink.h"

namespace {

// The item that the session expects in category Tea, named with markup.
const char* const kHostileItemRow = "demo,Tea,TEA-999,<img src=x onerror=window.pwned=1>Tea,1,1.00,,,,,,,,,,7.00\n";

// The pages' types, and no database directory served, as on a merchant's server.
const char* const kPageServing =
    "server.modules += (\"mod_access\")\n"
    "mimetype.assign = (\".html\" => \"text/html; charset=utf-8\", \".js\" => \"text/javascript\",\n"
    "  \".css\" => \"text/css\", \".json\" => \"application/json\", \".conf\" => \"text/plain\",\n"
    "  \".txt\" => \"text/plain\", \".svg\" => \"image/svg+xml\")\n"
    "$HTTP[\"url\"] =~ \"(^|/)db(/|$)\" { url.access-deny = (\"\") }\n";

bool has_row_containing(const IndependentDbf& table, const std::string& text) {
  return std::any_of(table.rows.begin(), table.rows.end(),
                     [&](const std::string& row) { return row.find(text) != std::string::npos; });
}

const char kMerchantKeyUser[] = "Shop Orders <orders@example.com>";

struct Visit {
  std::string shop;
  bool encrypted;
};

std::string label(const Visit& visit) { return visit.shop + (visit.encrypted ? "_encrypted" : "_plain"); }

void PrintTo(const Visit& visit, std::ostream* out) { *out << label(visit); }

std::string visit_name(const ::testing::TestParamInfo<Visit>& info) { return label(info.param); }

// The file with every line that starts with `name` replaced by "name = value".
std::string with_setting(const std::string& conf, const std::string& name, const std::string& value) {
  std::string result;
  size_t start = 0;
  while (start < conf.size()) {
    size_t end = conf.find('\n', start);
    end = end == std::string::npos ? conf.size() : end + 1;
    std::string line = conf.substr(start, end - start);
    result += line.starts_with(name) ? name + " = " + value + "\n" : line;
    start = end;
  }
  return result;
}

// A sample shop staged as the set-up program installs it, served by
// lighttpd (with `cgi_env` in the shop program's environment) beside
// smtp-sink, and a browser session against it.
class ShopVisit : public ::testing::Test {
 protected:
  ScratchDir dir;
  SmtpSink sink;

  std::string staged(const std::string& shop) const { return dir.path() + "/htdocs/" + shop; }
  std::string gpg_home() const { return dir.file("gnupg"); }

  void stage(const std::string& shop) {
    ASSERT_TRUE(sink.ok());
    ProcessResult copy =
        run_process({{"/bin/sh", source_path("scripts/stage-sample-shop.sh"), shop, staged(shop), sink.server()},
                     inherited_environment()});
    ASSERT_EQ(copy.status, 0) << copy.err;
    if (shop != "dbfsample") return;
    std::string csv = read_file(source_path("demo/items.csv"));
    if (!csv.ends_with("\n")) csv += "\n";
    ProcessResult import = run_process({{built_program("dbftool"), "import", staged(shop) + "/db/items.dbf"},
                                        inherited_environment(),
                                        csv + kHostileItemRow});
    ASSERT_EQ(import.status, 0) << import.out << import.err;
  }

  void set_setting(const std::string& shop, const std::string& name, const std::string& value) {
    const std::string conf_path = staged(shop) + "/config/shop.conf";
    write_file(conf_path, with_setting(read_file(conf_path), name, value));
  }

  // Runs the session script against the staged shop (with `session_env` in
  // its environment); its screenshots go to the artifacts' directory `artifacts`.
  void visit(const std::string& shop, const std::string& script, const std::string& artifacts,
             std::map<std::string, std::string> cgi_env = {},
             const std::map<std::string, std::string>& session_env = {}) {
    cgi_env["ASAN_OPTIONS"] = "detect_leaks=0";
    Lighttpd server{dir.path(), {{"shop", shop_binary()}}, cgi_env, kPageServing};
    ASSERT_TRUE(server.ok()) << server.error_log();
    std::map<std::string, std::string> env = inherited_environment();
    env["SHOP_URL"] = "http://127.0.0.1:" + std::to_string(server.port()) + "/" + shop + "/";
    env["ARTIFACTS"] = std::string(ARTIFACTS_DIR) + "/" + artifacts;
    env.insert(session_env.begin(), session_env.end());
    ProcessResult session = run_process({{"/usr/bin/env", "node", std::string(BROWSER_DIR) + "/" + script}, env});
    ASSERT_EQ(session.status, 0) << session.out << session.err << server.error_log();
  }

  // The merchant's key pair: the public ring in the database directory, the
  // secret key with gpg1, which reads the mail as the merchant would.
  void encrypt_for_merchant(const std::string& shop) {
    const PgpTestKey key = make_pgp_test_key(1024);
    write_file(staged(shop) + "/db/pubring.pgp", pgp_public_ring_entry(key, kMerchantKeyUser));
    write_file(staged(shop) + "/db/randseed.bin", std::string(408, '\x5a'));
    write_file(dir.file("secring.pgp"), pgp_secret_ring_entry(key, kMerchantKeyUser));
    ProcessResult imported =
        run_gpg1(gpg_home(), {"--import", staged(shop) + "/db/pubring.pgp", dir.file("secring.pgp")});
    ASSERT_EQ(imported.status, 0) << imported.err;
    set_setting(shop, "MAIL_TYPE", "pgp");
    set_setting(shop, "MAIL_KEY_USER", kMerchantKeyUser);
  }

  // The text of a mail as its reader reads it (decrypted when `encrypted`,
  // line ends as line feeds).
  std::string readable_text(const ReceivedMail& mail, bool encrypted) {
    std::string text = mail.text;
    if (encrypted) {
      EXPECT_TRUE(text.starts_with("-----BEGIN PGP MESSAGE-----\n")) << text;
      ProcessResult decrypted = run_gpg1(gpg_home(), {"--decrypt"}, text);
      EXPECT_EQ(decrypted.status, 0) << decrypted.err;
      text = decrypted.out;
    }
    std::erase(text, '\r');
    return text;
  }

  std::vector<IndependentDbf> tables(const std::string& shop) {
    const std::string db = staged(shop) + "/db/";
    std::vector<IndependentDbf> read =
        read_all_with_independent_reader({db + "user.dbf", db + "uval.dbf", db + "ord.dbf", db + "oval.dbf"});
    EXPECT_EQ(read.size(), 4u);
    for (const IndependentDbf& table : read) EXPECT_TRUE(table.ok) << table.error;
    return read;
  }
};

// A header's value as a mail program shows it: RFC 2047 encoded words
// (UTF-8, base64) decoded, anything else as it stands.
std::string header_words(const std::string& headers, const std::string& name) {
  const std::size_t start = headers.find("\n" + name + ": ");
  if (start == std::string::npos) return "(no " + name + ")";
  const std::size_t from = start + name.size() + 3;
  const std::string value = headers.substr(from, headers.find('\n', from) - from);
  std::string text;
  std::size_t at = 0;
  for (std::size_t word; (word = value.find("=?UTF-8?B?", at)) != std::string::npos;) {
    const std::size_t end = value.find("?=", word + 10);
    if (end == std::string::npos) break;
    std::string gap = value.substr(at, word - at);
    if (gap.find_first_not_of(' ') != std::string::npos || at == 0) text += gap;
    const std::string encoded = value.substr(word + 10, end - word - 10);
    std::string decoded(encoded.size() / 4 * 3, '\0');
    int size =
        EVP_DecodeBlock(reinterpret_cast<unsigned char*>(decoded.data()),
                        reinterpret_cast<const unsigned char*>(encoded.data()), static_cast<int>(encoded.size()));
    if (size < 0) return "(bad base64 in " + value + ")";
    size -= static_cast<int>(std::count(encoded.end() - std::min<std::size_t>(2, encoded.size()), encoded.end(), '='));
    text += decoded.substr(0, size);
    at = end + 2;
  }
  return text + value.substr(at);
}

class SampleShop : public ShopVisit, public ::testing::WithParamInterface<Visit> {
 protected:
  const std::string& shop() const { return GetParam().shop; }
};

TEST_P(SampleShop, CustomerOrdersAndMerchantHandlesTheOrder) {
  ASSERT_NO_FATAL_FAILURE(stage(shop()));
  // The second shop's name is not ASCII, as a merchant's may be.
  const std::string shop_name = shop() == "dbfsample" ? "Teehaus M\xc3\xbcller" : "Tradewell Tea & Coffee";
  if (shop() == "dbfsample") set_setting(shop(), "SHOP_NAME", shop_name);
  if (GetParam().encrypted) {
    ASSERT_NO_FATAL_FAILURE(encrypt_for_merchant(shop()));
  }
  // Both shops show the same pages: their layout is checked in the first plain visit.
  const bool checks_layout = shop() == "sample" && !GetParam().encrypted;
  ASSERT_NO_FATAL_FAILURE(
      visit(shop(), "storefront_session.mjs", label(GetParam()), {}, {{"LAYOUT", checks_layout ? "check" : "skip"}}));

  // The merchant's order mail and the customer's confirmation, in UTF-8 as
  // typed, laid out by the shop's templates; the merchant's encrypted when
  // the shop says so, the customer's never.
  std::vector<std::string> mails = sink.mails();
  ASSERT_EQ(mails.size(), 2u);
  const ReceivedMail merchant = received_mail(mails[0]), customer = received_mail(mails[1]);
  EXPECT_NE(mails[0].find("X-Rcpt-Args: <orders@example.com>\n"), std::string::npos) << mails[0];
  EXPECT_NE(mails[1].find("X-Rcpt-Args: <ann@example.com>\n"), std::string::npos) << mails[1];
  for (const ReceivedMail* mail : {&merchant, &customer})
    EXPECT_TRUE(mail->headers.starts_with("Content-type: text/plain; charset=UTF-8\n")) << mail->headers;
  EXPECT_EQ(header_words("\n" + merchant.headers, "Subject"), shop_name + ": New order TT-000000");
  EXPECT_EQ(header_words("\n" + customer.headers, "Subject"), shop_name + ": Your order TT-000000");
  if (shop() == "dbfsample") {
    EXPECT_NE(merchant.headers.find("Subject: =?UTF-8?B?"), std::string::npos) << merchant.headers;
  }

  const std::string name = "<b>Ann M\xc3\xbcller</b><img src=x onerror=\"window.pwned=2\">";
  const std::string lines =
      "Qty      Price     Amount  Item\n"
      "  2       8.50      17.00  Darjeeling First Flush (100 g)\n"
      "  1       3.20       3.20  Dark 72 %\n"
      "-------------------------------------------------------------------\n"
      "Total               20.20 RUB\n"
      "Paid by card ending in 1111\n";
  const std::string order_text = readable_text(merchant, GetParam().encrypted);
  for (const std::string& expected :
       std::vector<std::string>{"New order TT-000000 at " + shop_name + "\nPlaced:   20",
                                "\nCustomer: " + name +
                                    " (user ann)\nE-mail:   ann@example.com\nPhone:    +49 30 1234567\n"
                                    "Ship to:  1 Leaf Lane\n          12345 Leafville\n          Utopia\n\n" +
                                    lines})
    EXPECT_NE(order_text.find(expected), std::string::npos) << expected << "\nin:\n" << order_text;
  const std::string confirmation = readable_text(customer, false);
  for (const std::string& expected : std::vector<std::string>{
           "Thank you for your order at " + shop_name + ".\n\nYour order number: TT-000000\nPlaced:            20",
           lines, "We deliver to:\n  " + name + "\n  1 Leaf Lane\n  12345 Leafville\n  Utopia\n",
           "Write to shop@example.com and name your order number."})
    EXPECT_NE(confirmation.find(expected), std::string::npos) << expected << "\nin:\n" << confirmation;
  for (const std::string* text : {&order_text, &confirmation})
    EXPECT_EQ(text->find("  3  "), std::string::npos) << "a third item line:\n" << *text;

  std::vector<IndependentDbf> read = tables(shop());
  ASSERT_EQ(read.size(), 4u);
  const IndependentDbf &users = read[0], &details = read[1], &orders = read[2], &items = read[3];

  ASSERT_EQ(users.rows.size(), 1u);  // the refused sign-ups added nothing
  EXPECT_NE(users.rows[0].find("|ann|tea4two|ann@example.com|" + name), std::string::npos) << users.rows[0];
  EXPECT_TRUE(has_row_containing(details, "|city|Leafville")) << details.rows.size();
  EXPECT_TRUE(has_row_containing(details, "|address|1 Leaf Lane")) << details.rows.size();
  EXPECT_FALSE(has_row_containing(details, "Teatown"));

  ASSERT_EQ(orders.rows.size(), 2u);  // the order, and its late copy
  EXPECT_EQ(orders.rows[0].substr(0, 1), "*") << "the merchant deleted the order";
  EXPECT_EQ(orders.rows[1].substr(0, 1), "*") << "the merchant deleted the copy";
  EXPECT_NE(orders.rows[0].find("|ann|no=0|ref="), std::string::npos) << orders.rows[0];
  EXPECT_NE(orders.rows[0].find("|total=20.20|currency=RUB|card=1111|status=paid"), std::string::npos)
      << orders.rows[0];
  ASSERT_EQ(items.rows.size(), 18u);  // two items, and name, e-mail, phone, street, postal code, city, country; twice
  EXPECT_NE(items.rows[0].find("|item0|TEA-001|2|8.50|Darjeeling First Flush (100 g)"), std::string::npos)
      << items.rows[0];
  EXPECT_NE(items.rows[1].find("|item1|CHO-001|1|3.20|Dark 72 %"), std::string::npos) << items.rows[1];
  EXPECT_NE(items.rows[2].find("|item2|@name=<b>Ann M\xc3\xbcller</b>"), std::string::npos) << items.rows[2];
  EXPECT_NE(items.rows[8].find("|item8|@country=Utopia"), std::string::npos) << items.rows[8];
}

INSTANTIATE_TEST_SUITE_P(BothShops, SampleShop,
                         ::testing::Values(Visit{"sample", false}, Visit{"dbfsample", false}, Visit{"sample", true}),
                         visit_name);

// Orders placed at the wrong moments (checkout_session.mjs): every order is
// stored once and mailed to the merchant once; the customer's confirmation,
// to an address the shop may not mail, is refused once per order and never
// turns into a second order.
TEST_F(ShopVisit, CheckoutNeverLosesNorDoublesAnOrder) {
  ASSERT_NO_FATAL_FAILURE(stage("sample"));
  ASSERT_NO_FATAL_FAILURE(
      visit("sample", "checkout_session.mjs", "checkout", {{"TRADEWELL_MAIL_RECIPIENTS", "example.com"}}));

  std::vector<std::string> subjects;
  for (const std::string& dumped : sink.mails()) {
    EXPECT_NE(dumped.find("X-Rcpt-Args: <orders@example.com>\n"), std::string::npos) << dumped;
    subjects.push_back(header_words("\n" + received_mail(dumped).headers, "Subject"));
  }
  std::sort(subjects.begin(), subjects.end());
  std::vector<std::string> expected;
  for (char number = '0'; number <= '4'; ++number)
    expected.push_back(std::string("Tradewell Tea & Coffee: New order TT-00000") + number);
  EXPECT_EQ(subjects, expected);

  std::vector<IndependentDbf> read = tables("sample");
  ASSERT_EQ(read.size(), 4u);
  const IndependentDbf& orders = read[2];
  ASSERT_EQ(orders.rows.size(), 5u);
  std::vector<std::string> references;
  for (const std::string& row : orders.rows) {
    const std::size_t at = row.find("|ref=");
    ASSERT_NE(at, std::string::npos) << row;
    references.push_back(row.substr(at, row.find('|', at + 1) - at));
  }
  std::sort(references.begin(), references.end());
  EXPECT_EQ(std::unique(references.begin(), references.end()), references.end()) << "two orders of one checkout";
  EXPECT_NE(orders.rows[3].find("|total=23.90|"), std::string::npos) << "what was on the screen: " << orders.rows[3];

  const std::string error_log = read_file(staged("sample") + "/db/error_log");
  std::size_t refusals = 0;
  for (std::size_t at = 0; (at = error_log.find("to cat@example.org failed.", at)) != std::string::npos; ++at)
    ++refusals;
  EXPECT_EQ(refusals, 5u) << error_log;
}

}  // namespace
