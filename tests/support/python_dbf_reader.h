// A dBASE table as an independent reader sees it: Debian's python3-dbf, run
// by python_dbf_dump.py beside this file (see there for the line format).
#pragma once
#include <string>
#include <vector>

struct IndependentDbf {
  bool ok = false;
  std::string error;              // the reader's complaint when not ok
  std::string fields;             // "fields NAME TYPE LENGTH DECIMALS, ..."
  std::vector<std::string> rows;  // " " or "*", then the values joined by "|"
};

IndependentDbf read_with_independent_reader(const std::string& table_path);
