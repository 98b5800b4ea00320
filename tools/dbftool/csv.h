// Comma-separated values as RFC 4180 lays them out.
//
// `csv_field` quotes a value when it holds a comma, a double quote, a carriage
// return or a line feed, or begins with a blank (which spreadsheets would
// otherwise drop); inside quotes a double quote is doubled. Records end in
// CR LF; a record of one empty value is written as "" so that it is not an
// empty line.
//
// `parse_csv` reads records ended by CR LF or a bare LF (the last one may lack
// it); empty lines are no records. A value is either quoted, and may then hold any byte, commas and line
// ends included, or unquoted, and may then hold neither a double quote nor a
// carriage return. Each record remembers the line it starts on. On a syntax
// error the result holds the records before it, and `error` and `error_line`
// say what and on which line the value in error begins.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace dbftool {

std::string csv_field(std::string_view value);
std::string csv_record(const std::vector<std::string>& values);

struct CsvRecord {
  int line = 0;
  std::vector<std::string> values;
};

struct CsvText {
  std::vector<CsvRecord> records;
  std::string error;  // empty when the whole text was read
  int error_line = 0;
};

CsvText parse_csv(std::string_view text);

}  // namespace dbftool
