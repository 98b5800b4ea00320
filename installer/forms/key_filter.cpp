/*
 * Implements the key rule and a single key press on an edit state. Positions out of range are
 * first clamped into the text, so a stale caret or selection never makes erase or insert throw.
 */
#include "installer/forms/key_filter.h"

namespace installer::forms {

bool KeyRule::allows(char c) const {
  const bool listed = keys.find(c) != std::string::npos;
  // With an empty key set, allowed lets nothing through and forbidden lets everything through.
  return use == UseKeys::allowed ? listed : !listed;
}

std::string filter_text(std::string_view text, const KeyRule& rule) {
  std::string kept;
  kept.reserve(text.size());
  for (char c : text) {
    if (rule.allows(c)) kept.push_back(c);
  }
  return kept;
}

namespace {

void erase_selection(EditState& edit) {
  edit.text.erase(edit.selection_start, edit.selection_length);
  edit.caret = edit.selection_start;
  edit.selection_length = 0;
}

}  // namespace

KeyOutcome apply_key(EditState& edit, char key, const KeyRule& rule) {
  // The start is clamped first, so the length bound text.size() - selection_start cannot
  // underflow.
  if (edit.selection_start > edit.text.size()) edit.selection_start = edit.text.size();
  if (edit.selection_length > edit.text.size() - edit.selection_start) {
    edit.selection_length = edit.text.size() - edit.selection_start;
  }
  if (edit.caret > edit.text.size()) edit.caret = edit.text.size();

  if (key == kBackspace) {
    if (edit.selection_length > 0) {
      erase_selection(edit);
      return KeyOutcome::erased;
    }
    if (edit.caret > 0) {
      edit.text.erase(edit.caret - 1, 1);
      --edit.caret;
      edit.selection_start = edit.caret;
      return KeyOutcome::erased;
    }
    return KeyOutcome::nothing;
  }
  if (!rule.allows(key)) return KeyOutcome::refused;
  // A selection is replaced: it is erased first, then the key goes in at the caret that
  // erase_selection moved to the selection start.
  if (edit.selection_length > 0) erase_selection(edit);
  edit.text.insert(edit.caret, 1, key);
  ++edit.caret;
  edit.selection_start = edit.caret;
  return KeyOutcome::inserted;
}

}  // namespace installer::forms
