/*
 * Checks the content-type rewrite alone. Only the first "html" becomes "plain", the match is
 * case-sensitive, and an empty type or one without "html" passes through unchanged.
 */
#include "shop/mail/encrypted_sender.h"

#include <gtest/gtest.h>

namespace shop {

TEST(EncryptedSender, ContentTypeHasItsFirstHtmlMadePlain) {
  const struct {
    const char* given;
    const char* sent;
  } cases[] = {
      {"text/html; charset=koi8-r", "text/plain; charset=koi8-r"},
      {"text/plain", "text/plain"},
      {"", ""},
      {"application/xhtml+xml; profile=html", "application/xplain+xml; profile=html"},
      {"TEXT/HTML", "TEXT/HTML"},
  };
  for (const auto& c : cases) EXPECT_EQ(encrypted_content_type(c.given), c.sent) << c.given;
}

}  // namespace shop
