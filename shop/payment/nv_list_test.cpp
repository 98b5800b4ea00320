/*
 * Pins down the URL coding and the name/value list behaviour: encoding and decoding cases,
 * malformed percent escapes, the mapping of zero bytes to 08, order and lookup rules, long fields
 * kept whole, blank names, and what decoding writes to a debug log at level 2.
 */
#include "shop/payment/nv_list.h"

#include <gtest/gtest.h>

#include "shop/payment/mck_errors.h"
#include "shop/payment/url_coding.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/shop_runner.h"

namespace shop {

namespace {

// A log that writes nothing, for the cases that are not about the log.
const MckLog kSilent{nullptr, 0};

TEST(UrlCoding, EncodesAndDecodesTexts) {
  const std::pair<std::string, std::string> cases[] = {
      {"A B&C", "A+B%26C"},
      {"az-AZ_09.*", "az-AZ_09.*"},
      {"\x08", "%00"},
      {"\xe9\xff/=%+", "%e9%ff%2f%3d%25%2b"},
  };
  for (const auto& [text, encoded] : cases) {
    EXPECT_EQ(url_encode(text), encoded);
    EXPECT_EQ(url_decode(encoded), text);
  }
}

TEST(UrlCoding, DecodesOddPercentSigns) {
  const std::pair<std::string, std::string> cases[] = {
      {"%%", "%"},      {"a%", "a%"},         {"%4", "%4"},      {"%4G1", "%4G1"},
      {"%+a+", "%+a "}, {"%41%4a%4A", "AJJ"}, {"%00x", "\x08x"}, {"%%41", "%41"},
  };
  for (const auto& [encoded, text] : cases) EXPECT_EQ(url_decode(encoded), text) << encoded;
}

TEST(UrlCoding, NoDecodedTextHoldsAZeroByte) {
  using namespace std::string_literals;
  const std::pair<std::string, std::string> cases[] = {
      {"a\0b"s, "a\bb"},   {"\0"s, "\x08"},           {"%00"s, "\x08"},    {"%\0"s, "%\x08"},
      {"%4\0"s, "%4\x08"}, {"%\0\0x"s, "%\x08\x08x"}, {"+\0+"s, " \x08 "}, {"%\0%00"s, "%\x08%00"},
  };
  for (const auto& [encoded, text] : cases) EXPECT_EQ(url_decode(encoded), text) << encoded;
  // The third part is a lone raw zero. It is not blank, since the trim skips only spaces, tabs and
  // line ends, so it becomes a pair named 08 with an empty value.
  NvList list = nv_decode(kSilent, "a\0=1&b=\0%00&\0"s);
  ASSERT_EQ(list.pairs.size(), 3u);
  EXPECT_EQ(list.pairs[0].name, "a\x08");
  EXPECT_EQ(list.pairs[0].value, "1");
  EXPECT_EQ(list.pairs[1].value, "\x08\x08");
  EXPECT_EQ(list.pairs[2].name, "\x08");
}

TEST(NvList, KeepsOrderAndFindsTheFirstOfAName) {
  NvList list;
  // Pairs are added with nvl_add, not nv_set; nv_set on an empty list fails before any lookup.
  EXPECT_EQ(nv_set(list, "a", "x"), kNvListEmpty);
  nvl_add(list, "a", "1");
  nvl_add(list, "b", "");
  nvl_add(list, "a", "3");
  EXPECT_EQ(nv_get(list, "a"), "1");
  EXPECT_EQ(nv_get(list, "A"), std::nullopt);
  EXPECT_EQ(nv_get_or_empty(list, "missing"), "");
  // Only the first "a" changes; the later "a=3" keeps its value and its place.
  EXPECT_EQ(nv_set(list, "a", "2"), 0);
  EXPECT_EQ(nv_set(list, "c", "2"), kNvPairNotFound);
  EXPECT_EQ(nv_encode(kSilent, list), "a=2&b=&a=3");
}

TEST(NvList, KeepsLongTextsWholeInCopiesToo) {
  const std::string name(300, 'n');
  const std::string value(1000, 'v');
  NvList list;
  nvl_add(list, name, value);
  NvList copy = list;
  EXPECT_EQ(nv_get(copy, name), value);
  // A 255-byte prefix is not found: the name is kept at all 300 bytes, in the copy as well.
  EXPECT_EQ(nv_get(copy, name.substr(0, 255)), std::nullopt);
  NvList decoded = nv_decode(kSilent, nv_encode(kSilent, copy));
  ASSERT_EQ(decoded.pairs.size(), 1u);
  EXPECT_EQ(nv_get(decoded, name), value);
}

TEST(NvList, EncodingLeavesOutBlankNames) {
  NvList list;
  nvl_add(list, "", "lost");
  nvl_add(list, "card-name", "A B&C");
  nvl_add(list, "", "lost");
  EXPECT_EQ(nv_encode(kSilent, list), "card-name=A+B%26C");
  EXPECT_EQ(nv_encode(kSilent, NvList{}), "");
}

TEST(NvList, Decoding) {
  struct Case {
    std::string text;
    std::vector<std::pair<std::string, std::string>> pairs;
  };
  const Case cases[] = {
      {"a=1&&b&=x", {{"a", "1"}, {"b", ""}}},
      {"card-name=A+B%26C", {{"card-name", "A B&C"}}},
      {"x=a=b& \t\r\n&y%3dz=1", {{"x", "a=b"}, {"y", "z=1"}}},
      {"", {}},
      {"&&", {}},
  };
  for (const Case& c : cases) {
    NvList list = nv_decode(kSilent, c.text);
    ASSERT_EQ(list.pairs.size(), c.pairs.size()) << c.text;
    for (std::size_t i = 0; i < c.pairs.size(); ++i) {
      EXPECT_EQ(list.pairs[i].name, c.pairs[i].first) << c.text;
      EXPECT_EQ(list.pairs[i].value, c.pairs[i].second) << c.text;
    }
  }
}

TEST(NvList, BlankNamesAndCardDataInTheDebugLog) {
  ScratchDir dir;
  MckConfig config;
  config.debug_file = dir.file("mck.log");
  config.debug_level = 2;
  // The blank part writes nothing. The pair "=x" is logged before it is rejected, and names
  // without "=" show "<NULL>".
  nv_decode(MckLog{&config}, "a=1&&b&=x&card-number=4111111111111111&x");
  EXPECT_EQ(read_file(dir.file("mck.log")),
            crlf("<< a: [[1]]\n<< b: [[<NULL>]]\n<< : [[x]]\n!!!Blank name in url-encoded pair!!!\n"
                 "<< card-number: [[****]]\n<< x: [[<NULL>]]\n"));
}

}  // namespace

}  // namespace shop
