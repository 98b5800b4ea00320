/*
 * Pins the exact header formats. Dates must show the weekday, zero-padded day and time in UTC.
 * Message IDs must show the time stamp, the 16-digit unique part and the sender's domain, with the
 * fallback for senders whose domain is missing or malformed.
 */
#include "shop/mail/mail_headers.h"

#include <gtest/gtest.h>

#include <set>

namespace shop {

namespace {

// 2026-12-13 10:30:05 UTC, a Sunday; 2024-02-29 23:59:59 UTC, a Thursday.
constexpr std::time_t kSunday = 1797157805;
// The last second of a leap day checks that February 29 is kept.
constexpr std::time_t kLeapDay = 1709251199;

TEST(MailDate, IsTheRfc5322DateInUtc) {
  EXPECT_EQ(mail_date(kSunday), "Sun, 13 Dec 2026 10:30:05 +0000");
  EXPECT_EQ(mail_date(kLeapDay), "Thu, 29 Feb 2024 23:59:59 +0000");
  EXPECT_EQ(mail_date(0), "Thu, 01 Jan 1970 00:00:00 +0000");
}

// The cases cover mixed case, several "@" where the last one counts, no "@", an empty domain, and
// a domain followed by header text.
TEST(MessageId, NamesTheTimeTheUniquePartAndTheSendersDomain) {
  struct Case {
    const char* sender;
    const char* id;
  } cases[] = {
      {"shop@My-Shop.example", "<20261213103005.00000000deadbeef@my-shop.example>"},
      {"a@b@shop.example", "<20261213103005.00000000deadbeef@shop.example>"},
      {"no address", "<20261213103005.00000000deadbeef@tradewell.invalid>"},
      {"shop@", "<20261213103005.00000000deadbeef@tradewell.invalid>"},
      {"shop@evil.example>\r\nBcc: x", "<20261213103005.00000000deadbeef@tradewell.invalid>"},
  };
  for (const Case& c : cases) EXPECT_EQ(message_id(c.sender, kSunday, 0xdeadbeef), c.id) << c.sender;
}

TEST(GeneratedHeaders, DateMessageIdAndMimeVersionWithAnIdOfTheirOwn) {
  std::set<std::string> ids;
  // Calls this close together mostly share a time stamp, so distinct IDs rest on the unique part.
  for (int i = 0; i < 20; ++i) {
    std::vector<std::string> headers = generated_headers("shop@example.com");
    ASSERT_EQ(headers.size(), 3u);
    EXPECT_EQ(headers[0].rfind("Date: ", 0), 0u);
    EXPECT_EQ(headers[1].rfind("Message-ID: <", 0), 0u);
    EXPECT_TRUE(headers[1].ends_with("@example.com>")) << headers[1];
    EXPECT_EQ(headers[2], "MIME-Version: 1.0");
    ids.insert(headers[1]);
  }
  EXPECT_EQ(ids.size(), 20u);
}

}  // namespace

}  // namespace shop
