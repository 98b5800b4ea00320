// Each sample shop as a customer and its merchant use it (the first shop
// also with its order mail encrypted for the merchant's key): a headless
// Chromium session (storefront_session.mjs) against lighttpd running shop
// and smtp-sink on loopback. The session checks what the pages show; this
// test then checks what reached the mail server and what the tables hold,
// read back by an independent dBASE reader.
#include <gtest/gtest.h>

#include <algorithm>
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
const char* const kHostileItemRow =
    "demo,Tea,TEA-999,<img src=x onerror=window.pwned=1>Tea,1,1.00,,,,,,,,,,7.00\n";

// The pages' types, and no database directory served, as on a merchant's server.
const char* const kPageServing =
    "server.modules += (\"mod_access\")\n"
    "mimetype.assign = (\".html\" => \"text/html; charset=utf-8\", \".js\" => \"text/javascript\",\n"
    "  \".css\" => \"text/css\", \".json\" => \"application/json\", \".conf\" => \"text/plain\",\n"
    "  \".txt\" => \"text/plain\")\n"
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

class SampleShop : public ::testing::TestWithParam<Visit> {
 protected:
  ScratchDir dir;
  SmtpSink sink;

  const std::string& shop() const { return GetParam().shop; }
  std::string staged() const { return dir.path() + "/htdocs/" + shop(); }
  std::string gpg_home() const { return dir.file("gnupg"); }

  void stage() {
    ProcessResult copy = run_process({{"/bin/sh", source_path("scripts/stage-sample-shop.sh"), shop(),
                                       staged(), sink.server()},
                                      inherited_environment()});
    ASSERT_EQ(copy.status, 0) << copy.err;
    if (GetParam().encrypted) {
      ASSERT_NO_FATAL_FAILURE(encrypt_for_merchant());
    }
    if (shop() != "dbfsample") return;
    std::string csv = read_file(source_path("demo/items.csv"));
    if (!csv.ends_with("\n")) csv += "\n";
    ProcessResult import = run_process({{built_program("dbftool"), "import", staged() + "/db/items.dbf"},
                                        inherited_environment(), csv + kHostileItemRow});
    ASSERT_EQ(import.status, 0) << import.out << import.err;
  }

  // The merchant's key pair: the public ring in the database directory, the
  // secret key with gpg1, which reads the mail as the merchant would.
  void encrypt_for_merchant() {
    const PgpTestKey key = make_pgp_test_key(1024);
    write_file(staged() + "/db/pubring.pgp", pgp_public_ring_entry(key, kMerchantKeyUser));
    write_file(staged() + "/db/randseed.bin", std::string(408, '\x5a'));
    write_file(dir.file("secring.pgp"), pgp_secret_ring_entry(key, kMerchantKeyUser));
    ProcessResult imported =
        run_gpg1(gpg_home(), {"--import", staged() + "/db/pubring.pgp", dir.file("secring.pgp")});
    ASSERT_EQ(imported.status, 0) << imported.err;
    std::string conf_path = staged() + "/config/shop.conf";
    write_file(conf_path, with_setting(with_setting(read_file(conf_path), "MAIL_TYPE", "pgp"), "MAIL_KEY_USER",
                                       kMerchantKeyUser));
  }

  // The text of the order mail as the merchant reads it (decrypted, line
  // ends as line feeds).
  std::string readable_text(const ReceivedMail& mail) {
    std::string text = mail.text;
    if (GetParam().encrypted) {
      EXPECT_TRUE(text.starts_with("-----BEGIN PGP MESSAGE-----\n")) << text;
      ProcessResult decrypted = run_gpg1(gpg_home(), {"--decrypt"}, text);
      EXPECT_EQ(decrypted.status, 0) << decrypted.err;
      text = decrypted.out;
    }
    std::erase(text, '\r');
    return text;
  }
};

TEST_P(SampleShop, CustomerOrdersAndMerchantHandlesTheOrder) {
  ASSERT_TRUE(sink.ok());
  ASSERT_NO_FATAL_FAILURE(stage());
  Lighttpd server{dir.path(), {{"shop", shop_binary()}}, {{"ASAN_OPTIONS", "detect_leaks=0"}}, kPageServing};
  ASSERT_TRUE(server.ok()) << server.error_log();

  std::map<std::string, std::string> env = inherited_environment();
  env["SHOP_URL"] = "http://127.0.0.1:" + std::to_string(server.port()) + "/" + shop() + "/";
  env["ARTIFACTS"] = std::string(ARTIFACTS_DIR) + "/" + label(GetParam());
  ProcessResult session = run_process({{"/usr/bin/env", "node", std::string(BROWSER_DIR) + "/storefront_session.mjs"}, env});
  ASSERT_EQ(session.status, 0) << session.out << session.err << server.error_log();

  // The order mail: its lines laid out by the shop's template, the total in
  // figures and in words (KOI8-R: "Двадцать рублей 20 коп.").
  std::vector<std::string> mails = sink.mails();
  ASSERT_EQ(mails.size(), 1u);
  ReceivedMail mail = received_mail(mails[0]);
  EXPECT_NE(mails[0].find("X-Rcpt-Args: <orders@example.com>\n"), std::string::npos) << mails[0];
  EXPECT_NE(mail.headers.find("Subject: New order 0\n"), std::string::npos) << mail.headers;
  const std::string text = readable_text(mail);
  for (const std::string expected :
       {"New order 0 from <b>Ann</b><img src=x onerror=\"window.pwned=2\"> (user ann)\n",
        "Ship to: 1 Leaf Lane, 12345 Leafville, Utopia\n",
        "  2  Darjeeling First Flush (100 g)                 8.50      17.00\n",
        "  1  Dark 72 %                                      3.20       3.20\n",
        "Total                                                         20.20\n",
        "Amount in words: \xe4\xd7\xc1\xc4\xc3\xc1\xd4\xd8 \xd2\xd5\xc2\xcc\xc5\xca 20 \xcb\xcf\xd0.\n"})
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\nin:\n" << text;
  EXPECT_EQ(text.find("  3  "), std::string::npos) << "a third item line:\n" << text;

  std::string db = staged() + "/db/";
  std::vector<IndependentDbf> tables =
      read_all_with_independent_reader({db + "user.dbf", db + "uval.dbf", db + "ord.dbf", db + "oval.dbf"});
  ASSERT_EQ(tables.size(), 4u);
  for (const IndependentDbf& table : tables) ASSERT_TRUE(table.ok) << table.error;
  const IndependentDbf &users = tables[0], &details = tables[1], &orders = tables[2], &items = tables[3];

  ASSERT_EQ(users.rows.size(), 1u);  // the refused second sign-up added nothing
  EXPECT_NE(users.rows[0].find("|ann|tea4two|ann@example.com|<b>Ann</b><img src=x"), std::string::npos)
      << users.rows[0];
  EXPECT_TRUE(has_row_containing(details, "|city|Leafville")) << details.rows.size();
  EXPECT_FALSE(has_row_containing(details, "Teatown"));

  ASSERT_EQ(orders.rows.size(), 1u);
  EXPECT_EQ(orders.rows[0].substr(0, 1), "*") << "the merchant deleted the order";
  EXPECT_NE(orders.rows[0].find("|ann|no=0|total=20.20 RUB|status=paid"), std::string::npos) << orders.rows[0];
  ASSERT_EQ(items.rows.size(), 2u);
  EXPECT_NE(items.rows[0].find("|item0|TEA-001|2|8.50|Darjeeling First Flush (100 g)"), std::string::npos)
      << items.rows[0];
  EXPECT_NE(items.rows[1].find("|item1|CHO-001|1|3.20|Dark 72 %"), std::string::npos) << items.rows[1];
}

INSTANTIATE_TEST_SUITE_P(BothShops, SampleShop,
                         ::testing::Values(Visit{"sample", false}, Visit{"dbfsample", false}, Visit{"sample", true}),
                         visit_name);

}  // namespace
