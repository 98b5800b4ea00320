// An order mail as the shop's pages send it: a POST through a real lighttpd
// to shop, which delivers to Postfix's smtp-sink on loopback.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/generated_headers.h"
#include "tests/support/http_client.h"
#include "tests/support/lighttpd.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/shop_runner.h"
#include "tests/support/smtp_sink.h"

namespace {

TEST(MailThroughLighttpd, OrderMailReachesTheServer) {
  ScratchDir dir;
  // The "db" subdirectory is the database directory that the request names, and the access log is
  // written there.
  std::filesystem::create_directory(dir.file("db"));
  SmtpSink sink;
  ASSERT_TRUE(sink.ok());
  Lighttpd server{
      dir.path(), {{"shop", shop_binary()}}, {{"ASAN_OPTIONS", "detect_leaks=0"}, {"LOCAL_ADDR", "127.0.0.1"}}};
  ASSERT_TRUE(server.ok()) << server.error_log();

  // The template after the empty line fills [customer] from its field and repeats the item line
  // once per item: [%8l|*item] pads "Tea" to 8 columns on the left, and [%4r|*qty] pads "1" to 4
  // on the right, giving "Tea" plus 9 spaces plus "1"; [total*1] turns 6.5 into 6.50.
  HttpResponse answer = http_request(server.port(), "POST", "/cgi-bin/shop",
                                     request_body({"x",
                                                   "y",
                                                   dir.file("db"),
                                                   "MAIL",
                                                   "plain",
                                                   sink.server(),
                                                   "text/plain",
                                                   "orders@example.com",
                                                   "Order 12",
                                                   "web@example.com",
                                                   "",
                                                   "customer",
                                                   "Ann Smith",
                                                   "item0",
                                                   "Tea",
                                                   "qty0",
                                                   "1",
                                                   "item1",
                                                   "Coffee",
                                                   "qty1",
                                                   "2",
                                                   "&total",
                                                   "6.5",
                                                   "",
                                                   "Order from [customer]:",
                                                   "[%8l|*item] [%4r|*qty]",
                                                   "Total: [total*1]",
                                                   "<THAT'S EOF>"}));
  EXPECT_EQ(answer.status, 200);
  // The reply ends in "Ok" after the banner lines, with CRLF line ends.
  EXPECT_TRUE(answer.body.ends_with("\r\nOk\r\n")) << answer.body;

  std::vector<std::string> mails = sink.mails();
  ASSERT_EQ(mails.size(), 1u);
  // The sink writes the SMTP envelope as X-Helo-Args, X-Mail-Args and X-Rcpt-Args headers, so the
  // sender and recipient fields of the request can be checked here.
  EXPECT_NE(mails[0].find("X-Helo-Args: 127.0.0.1\n"), std::string::npos) << mails[0];
  EXPECT_NE(mails[0].find("X-Mail-Args: <web@example.com>\nX-Rcpt-Args: <orders@example.com>\n"), std::string::npos)
      << mails[0];
  // Headers that change on each run are cut away, and only the headers the shop builds and the
  // filled-in text are compared, with "\n" line ends.
  EXPECT_TRUE(without_generated_headers(mails[0]).ends_with(
      "Content-type: text/plain\nFrom: web@example.com\nTo: orders@example.com\n"
      "Subject: Order 12\n\nOrder from Ann Smith:\nTea         1\nCoffee      2\n"
      "Total: 6.50\n\n"))
      << mails[0];
  // The MAIL command is logged with its recipient and a CRLF line end.
  EXPECT_NE(read_file(dir.file("db/access_log")).find(" MAIL Mail sent to orders@example.com\r\n"), std::string::npos);
}

}  // namespace
