// Finds whether a text contains any word of a set, ASCII letters compared
// without regard to case and every other byte exactly; an empty word never
// matches, nor does a word longer than the text.
//
// The words are built once into one automaton over their upper-cased bytes
// (Aho-Corasick), in time and memory linear in their total length; each
// `found_in` then reads the text once, whatever the number of words.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace shop {

class WordFinder {
 public:
  explicit WordFinder(const std::vector<std::string>& words);
  bool found_in(std::string_view text) const;

 private:
  struct State {
    std::uint32_t fallback = 0;  // the longest proper suffix that is also a state
    bool word_ends = false;      // a word ends here or at a suffix
    std::vector<std::uint32_t> next_states;
  };
  // The state after `state` reads `byte`, or kNone.
  std::uint32_t step(std::uint32_t state, unsigned char byte) const;
  void add_word(std::string_view word);
  void link_fallbacks();

  static constexpr std::uint32_t kNone = 0xffffffff;
  std::vector<State> states_;
  std::unordered_map<std::uint64_t, std::uint32_t> edges_;  // state * 256 + byte -> state
  std::array<std::uint32_t, 256> from_start_;               // the start state's edges, 0 for none
};

}  // namespace shop
