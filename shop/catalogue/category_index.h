// The categories of a catalogue as a pass over its items meets them: numbered
// from 0 in the order of their first item, each with the record number of its
// last item so far.
//
// `enter` reads the "category" field of the table's current record (sGF's
// text and fatal ends, the field looked up once) and answers its number.
#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "shop/dbf/table.h"

class CategoryIndex {
 public:
  std::size_t enter(DbfTable* item);
  std::size_t size() const { return categories_.size(); }
  bool empty() const { return categories_.empty(); }
  const std::string& name(std::size_t category) const { return categories_[category].name; }
  int last_record(std::size_t category) const { return categories_[category].last_record; }

 private:
  // Names looked up by their text, without a copy of it.
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };
  struct Category {
    std::string name;
    int last_record;
  };

  const DbfField* field_ = nullptr;
  std::vector<Category> categories_;
  std::unordered_map<std::string, std::size_t, TextHash, std::equal_to<>> numbers_;
};
