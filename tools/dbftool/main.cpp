// dbftool: the merchant's tool for the catalogue table (and any other dBASE
// III table of the shop): export it as CSV, edit it, import it back.
//
//   dbftool export FILE.dbf > FILE.csv
//   dbftool import FILE.dbf < FILE.csv
#include <cstdio>
#include <string>

#include "tools/dbftool/export_table.h"
#include "tools/dbftool/failure.h"
#include "tools/dbftool/import_table.h"

namespace {

constexpr const char* kUsage =
    "usage: dbftool export FILE.dbf > FILE.csv\n"
    "       dbftool import FILE.dbf < FILE.csv\n"
    "The CSV (RFC 4180) begins with a row that describes the fields as\n"
    "NAME:TYPE:LENGTH[:DECIMALS], TYPE being C (text), N (number) or D (date).\n";

}  // namespace

int main(int argc, char** argv) {
  dbftool::take_over_table_errors();
  const std::string command = argc == 3 ? argv[1] : "";
  const std::string file_name = argc == 3 ? argv[2] : "";
  if (command != "export" && command != "import") {
    std::fputs(kUsage, stderr);
    return 2;
  }
  if (file_name.size() <= 4 || !file_name.ends_with(".dbf")) dbftool::fail("the table's file name must end in .dbf");
  if (command == "export")
    dbftool::export_table(file_name);
  else
    dbftool::import_table(file_name);
  return 0;
}
