/*
 * Writes a ruble amount in Russian words as KOI8-R bytes. The Cyrillic word tables are converted
 * once, on first use, into a cached Words set. `amount_in_words` splits the whole rubles into
 * groups of three digits, lets `group_text` word each group with its group word, joins the groups
 * from billions down, appends two-digit kopecks and upper-cases the first letter. Amounts outside
 * 0 to 2^31 are written as plain digits instead.
 */
#include "shop/template/amount_in_words.h"

#include <array>
#include <cstdio>
#include <string_view>

#include "base/fatal.h"
#include "shop/common/text_buffer.h"

namespace shop {

namespace {

// The words are written here in Cyrillic and turned into KOI8-R once.
constexpr std::array<std::u16string_view, 20> kUnits = {
    u"",           u"один",        u"два",        u"три",          u"четыре",
    u"пять",       u"шесть",       u"семь",       u"восемь",       u"девять",
    u"десять",     u"одиннадцать", u"двенадцать", u"тринадцать",   u"четырнадцать",
    u"пятнадцать", u"шестнадцать", u"семнадцать", u"восемнадцать", u"девятнадцать"};
constexpr std::array<std::u16string_view, 3> kFeminineUnits = {u"", u"одна", u"две"};
constexpr std::array<std::u16string_view, 10> kTens = {
    u"",          u"",           u"двадцать",  u"тридцать",    u"сорок",
    u"пятьдесят", u"шестьдесят", u"семьдесят", u"восемьдесят", u"девяносто"};
constexpr std::array<std::u16string_view, 10> kHundreds = {
    u"", u"сто", u"двести", u"триста", u"четыреста", u"пятьсот", u"шестьсот", u"семьсот", u"восемьсот", u"девятьсот"};
// Per group (rubles, thousands, millions, billions): the word after 1, after
// 2 to 4, and after 0 or 5 and more.
constexpr std::array<std::array<std::u16string_view, 3>, 4> kGroupWords = {{
    {u"рубль", u"рубля", u"рублей"},
    {u"тысяча", u"тысячи", u"тысяч"},
    {u"миллион", u"миллиона", u"миллионов"},
    {u"миллиард", u"миллиарда", u"миллиардов"},
}};
constexpr std::u16string_view kKopecks = u" коп.";

// Lower-case letters in KOI8-R code order from 0xC0; upper case is 0x20 higher.
constexpr std::u16string_view kKoi8Lower = u"юабцдефгхийклмнопярстужвьызшэщчъ";
constexpr unsigned char kKoi8FirstLower = 0xC0;
constexpr unsigned char kKoi8CaseStep = 0x20;
constexpr int kGroups = 4;
constexpr double kWordLimit = 2147483648.0;  // 2^31: whole rubles beyond do not fit

// Maps each Cyrillic letter to 0xC0 plus its index in kKoi8Lower, so а at index 1 becomes 0xC1;
// ASCII passes through unchanged, and any other character is fatal.
std::string koi8(std::u16string_view text) {
  std::string bytes;
  for (char16_t c : text) {
    if (c < 0x80) {
      bytes.push_back(static_cast<char>(c));
      continue;
    }
    std::size_t index = kKoi8Lower.find(c);
    check(index != std::u16string_view::npos, "amount_in_words: letter outside KOI8-R");
    bytes.push_back(static_cast<char>(kKoi8FirstLower + index));
  }
  return bytes;
}

struct Words {
  std::array<std::string, 20> units;
  std::array<std::string, 20> feminine_units;  // thousands are feminine
  std::array<std::string, 10> tens;
  std::array<std::string, 10> hundreds;
  std::array<std::array<std::string, 3>, 4> group_words;
  std::string kopecks;
};

Words build_words() {
  Words words;
  for (std::size_t i = 0; i < kUnits.size(); ++i) {
    words.units[i] = koi8(kUnits[i]);
    // Only 1 and 2 have feminine forms; every other entry is copied from units.
    words.feminine_units[i] = i < kFeminineUnits.size() ? koi8(kFeminineUnits[i]) : words.units[i];
  }
  for (std::size_t i = 0; i < kTens.size(); ++i) {
    words.tens[i] = koi8(kTens[i]);
    words.hundreds[i] = koi8(kHundreds[i]);
  }
  for (std::size_t g = 0; g < kGroupWords.size(); ++g) {
    for (std::size_t form = 0; form < 3; ++form) words.group_words[g][form] = koi8(kGroupWords[g][form]);
  }
  words.kopecks = koi8(kKopecks);
  return words;
}

const Words& words() {
  // Built on the first call; a function-local static is initialised once.
  static const Words built = build_words();
  return built;
}

// The words of one group of three digits, each followed by a blank, then the
// group word (if any) and one more blank.
std::string group_text(int group, int digits) {
  const Words& w = words();
  int hundreds = digits / 100;
  int rest = digits % 100;
  // Values 10 to 19 are single words in units, so tens stays 0 for them: 15 gives units 15, while
  // 47 gives tens 4 and units 7.
  int tens = rest >= 20 ? rest / 10 : 0;
  int units = rest >= 20 ? rest % 10 : rest;
  std::string text;
  if (hundreds > 0) text += w.hundreds[hundreds] + ' ';
  if (tens > 0) text += w.tens[tens] + ' ';
  // Group 1 is the thousands, which take одна and две.
  if (units > 0) text += (group == 1 ? w.feminine_units : w.units)[units] + ' ';
  const auto& forms = w.group_words[group];
  // Below 20, units holds the whole rest, so 11 to 14 fall to the third form: 12 gives рублей,
  // while 22 gives units 2 and рубля.
  if (units == 1)
    text += forms[0];
  else if (units >= 2 && units <= 4)
    text += forms[1];
  else if (units >= 5 || group == 0 || digits > 0)
    text += forms[2];
  text += ' ';
  return text;
}

}  // namespace

std::string amount_in_words(double amount) {
  // The test is negated so that NaN, which fails every comparison, also goes to digits.
  if (!(amount >= 0 && amount < kWordLimit)) {
    TextBuffer digits;
    tb_putnum(digits, amount);
    return digits;
  }
  // Below 2^31 the cast truncates exactly, and amount - whole is exact.
  const double whole = static_cast<double>(static_cast<long>(amount));
  const double fraction = amount - whole;
  // Kopecks are rounded on their own with no carry into rubles: 1234.5 gives 50 + 0.5 = 50.5, cut
  // to 50.
  int kopecks = static_cast<int>(fraction * 100 + 0.5);
  long rubles = static_cast<long>(whole);

  std::array<std::string, kGroups> groups;
  long left = rubles;
  // Stops once no rubles are left, so higher groups stay empty: 1234 fills group 0 with 234 and
  // group 1 with 1.
  for (int group = 0; left >= 1 && group < kGroups; ++group) {
    groups[group] = group_text(group, static_cast<int>(left % 1000));
    left /= 1000;
  }
  char kopeck_digits[16];
  std::snprintf(kopeck_digits, sizeof kopeck_digits, "%02d", kopecks);
  // Groups are joined highest first; each ends in a blank, so the kopeck digits follow directly.
  std::string text = groups[3] + groups[2] + groups[1] + groups[0] + kopeck_digits + words().kopecks;
  // With rubles present, the highest group's digits are nonzero, so the text starts with a
  // Cyrillic lower-case letter that adding 0x20 turns upper case; with no rubles it starts with a
  // digit and is left unchanged.
  if (rubles >= 1) text[0] = static_cast<char>(static_cast<unsigned char>(text[0]) + kKoi8CaseStep);
  return text;
}

}  // namespace shop
