/*
 * Builds a trie over the folded bytes of the words, kept as a hash map from a (state, byte) pair
 * to a state. It then links fallbacks breadth first and caches the start state's 256 edges.
 * found_in walks the text from state 0, follows fallbacks when an edge is missing, and stops at
 * the first state marked word_ends. State 0 is the root, and any byte without an edge from it
 * stays there.
 */
#include "shop/catalogue/word_finder.h"

#include "base/ascii.h"

namespace shop {

namespace {

// The state goes above the low 8 bits of the byte, so every pair gets its own key; for example,
// state 3 with byte 0x41 gives 0x341.
std::uint64_t edge_key(std::uint32_t state, unsigned char byte) { return std::uint64_t{state} << 8 | byte; }

unsigned char folded(char c) { return static_cast<unsigned char>(base::ascii_upper(c)); }

}  // namespace

WordFinder::WordFinder(const std::vector<std::string>& words) : states_(1) {
  for (const std::string& word : words)
    if (!word.empty()) add_word(word);
  link_fallbacks();
  // Missing root edges become 0, so reading from the root never needs a fallback.
  for (unsigned byte = 0; byte < from_start_.size(); ++byte) {
    std::uint32_t next = step(0, static_cast<unsigned char>(byte));
    from_start_[byte] = next == kNone ? 0 : next;
  }
}

std::uint32_t WordFinder::step(std::uint32_t state, unsigned char byte) const {
  auto edge = edges_.find(edge_key(state, byte));
  return edge == edges_.end() ? kNone : edge->second;
}

void WordFinder::add_word(std::string_view word) {
  std::uint32_t state = 0;
  for (char c : word) {
    std::uint32_t next = step(state, folded(c));
    if (next == kNone) {
      next = static_cast<std::uint32_t>(states_.size());
      states_.emplace_back();
      states_[state].next_states.push_back(next);
      edges_.emplace(edge_key(state, folded(c)), next);
    }
    state = next;
  }
  states_[state].word_ends = true;
}

// Breadth first, so that every fallback is linked before the states below it.
void WordFinder::link_fallbacks() {
  std::vector<unsigned char> byte_into(states_.size());
  // In a trie each non-root state has exactly one incoming edge, so this recovers the byte that
  // leads into it.
  for (const auto& [key, state] : edges_) byte_into[state] = static_cast<unsigned char>(key & 0xff);
  std::vector<std::uint32_t> queue(states_[0].next_states);
  for (std::size_t at = 0; at < queue.size(); ++at) {
    const std::uint32_t parent = queue[at];
    for (std::uint32_t child : states_[parent].next_states) {
      const unsigned char byte = byte_into[child];
      std::uint32_t fallback = states_[parent].fallback;
      std::uint32_t target = step(fallback, byte);
      while (target == kNone && fallback != 0) {
        fallback = states_[fallback].fallback;
        target = step(fallback, byte);
      }
      states_[child].fallback = target == kNone ? 0 : target;
      // With the words abcd and bc, the state for abc falls back to bc and inherits its mark.
      states_[child].word_ends = states_[child].word_ends || states_[states_[child].fallback].word_ends;
      queue.push_back(child);
    }
  }
}

bool WordFinder::found_in(std::string_view text) const {
  std::uint32_t state = 0;
  for (char c : text) {
    const unsigned char byte = folded(c);
    if (state == 0) {
      state = from_start_[byte];
      if (states_[state].word_ends) return true;
      continue;
    }
    std::uint32_t next = step(state, byte);
    while (next == kNone && state != 0) {
      state = states_[state].fallback;
      // Falling back to the root uses the cached table, where a missing edge already reads as 0.
      next = state == 0 ? from_start_[byte] : step(state, byte);
    }
    state = next == kNone ? 0 : next;
    if (states_[state].word_ends) return true;
  }
  return false;
}

}  // namespace shop
