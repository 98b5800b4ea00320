// Amounts in words: the exact KOI8-R bytes, checked against the system's own
// character set converter.
#include <gtest/gtest.h>
#include <iconv.h>

#include <cmath>
#include <string>

#include "shop/template/amount_in_words.h"

namespace shop {

namespace {

// Converts the expected UTF-8 text with iconv, so the word tables are checked against an
// independent KOI8-R mapping; on failure it returns a text that matches no expected output, so the
// test fails without crashing.
std::string to_koi8r(const std::string& utf8) {
  iconv_t converter = iconv_open("KOI8-R", "UTF-8");
  if (converter == reinterpret_cast<iconv_t>(-1)) return "iconv_open failed";
  std::string in = utf8;
  // Each KOI8-R character takes at most as many bytes as its UTF-8 form, so twice the input size
  // plus one leaves ample room.
  std::string out(in.size() * 2 + 1, '\0');
  char* in_at = in.data();
  char* out_at = out.data();
  std::size_t in_left = in.size();
  std::size_t out_left = out.size();
  std::size_t converted = iconv(converter, &in_at, &in_left, &out_at, &out_left);
  iconv_close(converter);
  if (converted == static_cast<std::size_t>(-1)) return "iconv failed";
  // Keeps only the bytes iconv wrote.
  out.resize(out.size() - out_left);
  return out;
}

TEST(AmountInWords, Words) {
  struct Case {
    double amount;
    const char* utf8;
  };
  // Covers the three word forms, 11 to 19, feminine thousands, empty groups with their extra
  // blanks, the top of the range and kopecks rounded to 100.
  const Case cases[] = {
      {1234.5, "Одна тысяча двести тридцать четыре рубля 50 коп."},
      {21000, "Двадцать одна тысяча рублей 00 коп."},
      {20000, "Двадцать тысяч рублей 00 коп."},
      {1000005, "Один миллион  пять рублей 00 коп."},
      {1002000, "Один миллион две тысячи рублей 00 коп."},
      {0.5, "50 коп."},
      {0, "00 коп."},
      {0.07, "07 коп."},
      {2.999, "Два рубля 100 коп."},
      {1, "Один рубль 00 коп."},
      {11, "Одиннадцать рублей 00 коп."},
      {112.25, "Сто двенадцать рублей 25 коп."},
      {345, "Триста сорок пять рублей 00 коп."},
      {5000, "Пять тысяч рублей 00 коп."},
      {4000000, "Четыре миллиона  рублей 00 коп."},
      {1000000000, "Один миллиард   рублей 00 коп."},
      {2147483647,
       "Два миллиарда сто сорок семь миллионов четыреста восемьдесят три тысячи шестьсот сорок семь рублей 00 "
       "коп."},
      {990619, "Девятьсот девяносто тысяч шестьсот девятнадцать рублей 00 коп."},
      {18, "Восемнадцать рублей 00 коп."},
      {76, "Семьдесят шесть рублей 00 коп."},
      {83, "Восемьдесят три рубля 00 коп."},
  };
  for (const Case& c : cases) EXPECT_EQ(amount_in_words(c.amount), to_koi8r(c.utf8)) << c.utf8;
}

// Amounts that do not fit the words are written as digits, never converted
// to a 32-bit number.
TEST(AmountInWords, OutOfRangeAmountsAsDigits) {
  struct Case {
    double amount;
    const char* expected;
  };
  // -0.001 shows that the sign survives rounding to -0.00; inf and nan are written by the digits
  // path as they are.
  const Case cases[] = {
      {-1.5, "-1.50"},   {-0.001, "-0.00"},     {2147483648.0, "2147483648.00"}, {1e12, "1000000000000.00"},
      {INFINITY, "inf"}, {std::nan(""), "nan"},
  };
  for (const Case& c : cases) EXPECT_EQ(amount_in_words(c.amount), c.expected) << c.expected;
}

}  // namespace

}  // namespace shop
