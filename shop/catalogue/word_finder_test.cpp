// The word finder against the plain definition of a word match: a non-empty
// word found at some position, ASCII letters upper-cased on both sides.
#include "shop/catalogue/word_finder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/ascii.h"

namespace shop {

namespace {

bool any_word_found(const std::vector<std::string>& words, const std::string& text) {
  auto equal = [](char a, char b) { return base::ascii_upper(a) == base::ascii_upper(b); };
  return std::any_of(words.begin(), words.end(), [&](const std::string& word) {
    return !word.empty() && std::search(text.begin(), text.end(), word.begin(), word.end(), equal) != text.end();
  });
}

TEST(WordFinder, Cases) {
  struct Case {
    std::vector<std::string> words;
    std::string text;
    bool found;
  };
  const Case cases[] = {
      {{"TEA"}, "Green tea", true},
      {{"tea"}, "GREEN TEA", true},
      {{""}, "anything", false},
      {{}, "anything", false},
      {{"longer than the text"}, "short", false},
      {{"she", "hers", "his"}, "ushers", true},
      {{"abcd", "bce"}, "abce", true},  // the match lies on a fallback path
      {{"abcd", "bcx"}, "abcbcx", true},
      {{"abcd", "cdx"}, "abcdx", true},  // a word ends inside a longer one
      {{"aab"}, "aaab", true},
      {{"\xe1\xe2"}, "\xc1\xc2", false},  // only ASCII letters fold
      {{"\xe1\xe2"}, "x\xe1\xe2", true},
      {{"a b"}, "A B", true},
      {{std::string("a\0b", 3)}, std::string("xa\0b", 4), true},
      {{"xyz", "zz"}, "xyyz", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WordFinder(c.words).found_in(c.text), c.found) << c.text;
    EXPECT_EQ(any_word_found(c.words, c.text), c.found) << c.text << " (the definition)";
  }
}

// Many overlapping words over a small alphabet, every text of up to six
// letters: the finder answers as the definition does.
TEST(WordFinder, AgreesWithTheDefinition) {
  std::vector<std::string> words;
  for (int n = 9; n < 400; n += 7) {
    std::string word;
    for (int m = n; m > 0 || word.empty(); m /= 3) word += "abC"[m % 3];
    words.push_back(word);
  }
  const WordFinder finder(words);
  std::vector<std::string> texts = {""};
  for (std::size_t at = 0; at < texts.size() && texts[at].size() < 6; ++at)
    for (char c : {'a', 'B', 'c'}) texts.push_back(texts[at] + c);
  for (const std::string& text : texts) EXPECT_EQ(finder.found_in(text), any_word_found(words, text)) << text;
}

}  // namespace

}  // namespace shop
