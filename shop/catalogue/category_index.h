// The categories of a catalogue as a pass over its items meets them: numbered
// from 0 in the order of their first item, each with the record number of its
// last item so far.
//
// `enter` reads the "category" field of the table's current record (get_string's
// text and fatal ends, the field looked up once) and answers its number.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "dbf/table.h"

namespace shop {

class CategoryIndex {
 public:
  std::size_t enter(dbf::Table* item);
  std::size_t size() const { return categories_.size(); }
  bool empty() const { return categories_.empty(); }
  const std::string& name(std::size_t category) const { return categories_[category].name; }
  int last_record(std::size_t category) const { return categories_[category].last_record; }

 private:
  struct Category {
    std::string name;
    int last_record;
  };
  // Open addressing over a power-of-two number of slots, at most half of
  // them taken: a lookup costs a hash and a compare or two, no division.
  struct Slot {
    std::size_t hash;
    std::size_t number_plus_one;  // 0 for a free slot
  };
  void grow();

  const dbf::Field* field_ = nullptr;
  std::vector<Category> categories_;
  std::vector<Slot> slots_;
};

}  // namespace shop
