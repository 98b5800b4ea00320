// The character filter of a validating edit, as plain functions on text.
//
// `Keys` is a set of characters, each byte of the text one member. With
// `allowed` it lists the only characters let through; with `forbidden` the
// characters kept out. `filter_text` removes every disallowed byte and keeps
// the rest in order. `apply_key` is one key press on an edit's text, caret and
// selection: a disallowed key is refused (the caller beeps), Backspace (8)
// deletes the selection or the byte before the caret, any other allowed key
// replaces the selection or is inserted at the caret. Nothing here is cut or
// shown; the edit that owns the text decides what to do with the outcome.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace installer::forms {

enum class UseKeys { forbidden = 0, allowed = 1 };

struct KeyRule {
  std::string keys;
  UseKeys use = UseKeys::forbidden;
  bool allows(char c) const;
};

std::string filter_text(std::string_view text, const KeyRule& rule);

struct EditState {
  std::string text;
  std::size_t caret = 0;  // byte position, 0..text.size()
  std::size_t selection_start = 0;
  std::size_t selection_length = 0;
};

enum class KeyOutcome {
  inserted,  // an allowed key changed the text; the owner's event is raised
  refused,   // a disallowed key: the text is unchanged, the caller beeps
  erased,    // Backspace removed text; the owner's event is not raised
  nothing    // Backspace at the start: no change, the key goes on
};

constexpr char kBackspace = 8;

KeyOutcome apply_key(EditState& edit, char key, const KeyRule& rule);

}  // namespace installer::forms
