// The shop's five tables: file names and fields, in record order.
//
//   user.dbf  id N6, userid C20, password C20, email C60, name C60
//   uval.dbf  id N6, name C20, value C255     (extra pairs of a customer)
//   ord.dbf   id N6, uid N6, uname C20, info C200, sum N6.2, date D6
//   oval.dbf  id N6, name C20, value C255     (item lines of an order)
//   info.dbf  admpwd C32                      (exactly one record)
//
// A table is created under its temporary name, "~" and the file name.
//
// `sum` and `date` are defined but never written.
#pragma once
#include <span>
#include <string_view>

namespace shop {

struct FieldLayout {
  std::string_view name;
  char type;
  int length;
  int decimals;
};

struct TableLayout {
  std::string_view file_name;
  std::string_view temporary_name;  // what the table is created under, then renamed from
  std::span<const FieldLayout> fields;
};

// The tables in the order in which they are probed and opened.
std::span<const TableLayout> shop_tables();

// File names of the tables that are named on their own.
constexpr std::string_view kUserTable = "user.dbf";
constexpr std::string_view kUserValuesTable = "uval.dbf";

// Column widths that requests are cut to.
constexpr std::size_t kUserIdWidth = 20;
constexpr std::size_t kPasswordWidth = 20;

}  // namespace shop
