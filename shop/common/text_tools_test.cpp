// The pair list and the text buffer of templates.
#include <gtest/gtest.h>

#include "shop/common/name_value_list.h"
#include "shop/common/text_buffer.h"

namespace shop {

namespace {

// Exercises the pair list: stable addresses, first-pair lookups, field cuts and emptying.
TEST(NameValueList, OperationsKeepOrderAndAddresses) {
  NameValueList list;
  nvl_add(list, "a", "1");
  NameValuePair* first = nvl_find(list, "a");
  // 100 appends must not move the first pair.
  for (int i = 0; i < 100; ++i) nvl_add(list, "n" + std::to_string(i), "v");
  // The second "a" is appended, but lookups still reach the first, and names are case-sensitive.
  nvl_add(list, "a", "second a");
  EXPECT_EQ(nvl_find(list, "a"), first);
  EXPECT_STREQ(nvl_get(list, "a"), "1");
  EXPECT_EQ(nvl_get(list, "A"), nullptr);
  EXPECT_EQ(nvl_set(list, "missing", "x"), 0);
  EXPECT_EQ(list.pairs.size(), 102u);
  // A 300-character value is cut to 255.
  EXPECT_EQ(nvl_set(list, "a", std::string(300, 'z')), 1);
  EXPECT_EQ(first->value.size(), 255u);
  first->mark = 1;
  list.pairs.back().mark = 1;
  nvl_unmark(list);
  for (const NameValuePair& pair : list.pairs) EXPECT_EQ(pair.mark, 0);
  // `nvl_init` empties the index as well, so an old name is no longer found and a new one can be
  // added.
  nvl_init(list);
  EXPECT_TRUE(list.pairs.empty());
  EXPECT_EQ(nvl_find(list, "a"), nullptr);
  nvl_add(list, "n5", "fresh");
  EXPECT_STREQ(nvl_get(list, "n5"), "fresh");
}

TEST(TextBuffer, Align) {
  struct Case {
    const char* text;
    unsigned width;
    int alignment;
    const char* expected;
  };
  // "ab" at width 5, centred, gets 1 blank before and 2 after. A width not larger than the text
  // returns it whole.
  const Case cases[] = {
      {"ab", 5, 0, "ab   "}, {"ab", 5, 1, " ab  "}, {"ab", 5, 2, "   ab"},   {"ab", 1, 2, "ab"},
      {"ab", 2, 1, "ab"},    {"", 3, 1, "   "},     {"abc", 6, 1, " abc  "},
  };
  for (const Case& c : cases)
    EXPECT_EQ(tb_align(c.text, c.width, c.alignment), c.expected) << c.text << " " << c.width << " " << c.alignment;
}

TEST(TextBuffer, Appends) {
  TextBuffer buffer;
  // 3.14159 is rounded to "3.14" and 2.5 padded to "2.50".
  tb_putnum(buffer, 3.14159);
  buffer += ' ';
  tb_putnum(buffer, 2.5);
  buffer += ' ' + tb_bracket("x");
  EXPECT_EQ(buffer, "3.14 2.50 [x]");
}

}  // namespace

}  // namespace shop
