/*
 * Holds the field lists and file names of the five shop tables as constant arrays, and shop_tables
 * returns them in the order user, uval, ord, oval, info.
 */
#include "shop/shopdb/layout.h"

namespace shop {

namespace {

constexpr FieldLayout kUserFields[] = {
    {"id", 'N', 6, 0}, {"userid", 'C', 20, 0}, {"password", 'C', 20, 0}, {"email", 'C', 60, 0}, {"name", 'C', 60, 0},
};
// uval.dbf and oval.dbf share this one field list.
constexpr FieldLayout kPairFields[] = {
    {"id", 'N', 6, 0},
    {"name", 'C', 20, 0},
    {"value", 'C', 255, 0},
};
constexpr FieldLayout kOrderFields[] = {
    {"id", 'N', 6, 0},     {"uid", 'N', 6, 0}, {"uname", 'C', 20, 0},
    {"info", 'C', 200, 0}, {"sum", 'N', 6, 2}, {"date", 'D', 6, 0},
};
constexpr FieldLayout kInfoFields[] = {
    {"admpwd", 'C', 32, 0},
};

constexpr TableLayout kTables[] = {
    {kUserTable, "~user.dbf", kUserFields}, {kUserValuesTable, "~uval.dbf", kPairFields},
    {"ord.dbf", "~ord.dbf", kOrderFields},  {"oval.dbf", "~oval.dbf", kPairFields},
    {"info.dbf", "~info.dbf", kInfoFields},
};

}  // namespace

std::span<const TableLayout> shop_tables() { return kTables; }

}  // namespace shop
