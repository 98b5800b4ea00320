/*
 * Numbers category names in first-seen order with a linear-probing table whose slots keep a name's
 * hash and its number plus one. `enter` finds a name by hash and compare, then either appends a
 * new category or moves a found one's last record; `grow` rebuilds the slots from the stored
 * hashes.
 */
#include "shop/catalogue/category_index.h"

#include <algorithm>
#include <functional>
#include <utility>

#include "dbf/fields.h"
#include "dbf/scan.h"

namespace shop {

std::size_t CategoryIndex::enter(dbf::Table* item) {
  if (field_ == nullptr) {
    dbf::get_string_view(item, "category");  // get_string's checks, once: the field is there and holds text
    field_ = dbf::find_field(item, "category");
  }
  const std::string_view name = dbf::string_in(dbf::record_bytes(item), *field_);
  // Grows before probing, so at most half the slots are ever taken and a free one always ends the
  // loop below. Once 8 categories fill half of 16 slots, the next `enter` grows them to 32, even
  // for a name already there.
  if (2 * (categories_.size() + 1) > slots_.size()) grow();
  const std::size_t hash = std::hash<std::string_view>{}(name);
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
    Slot& slot = slots_[at];
    if (slot.number_plus_one == 0) {
      categories_.push_back({std::string(name), dbf::record_number(item)});
      slot = {hash, categories_.size()};
      return categories_.size() - 1;
    }
    Category& category = categories_[slot.number_plus_one - 1];
    if (slot.hash == hash && category.name == name) {
      category.last_record = dbf::record_number(item);
      return slot.number_plus_one - 1;
    }
  }
}

void CategoryIndex::grow() {
  std::vector<Slot> slots(std::max<std::size_t>(16, 2 * slots_.size()), Slot{0, 0});
  const std::size_t mask = slots.size() - 1;
  for (const Slot& slot : slots_) {
    if (slot.number_plus_one == 0) continue;
    // Reinserts by the stored hash alone: the names are distinct, so no compare is needed.
    std::size_t at = slot.hash & mask;
    while (slots[at].number_plus_one != 0) at = (at + 1) & mask;
    slots[at] = slot;
  }
  slots_ = std::move(slots);
}

}  // namespace shop
