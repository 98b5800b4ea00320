// Runs build/bin/shop as the web server would: REQUEST_METHOD and the CGI
// variables in a small environment, the request body on standard input, a
// working directory of the test's choosing. The binary is the one CTest names
// in SHOP_BIN; the other programs of the build lie beside it.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "tests/support/process.h"

struct ShopRequest {
  std::string body;
  std::string method = "POST";
  std::string cwd;
  std::map<std::string, std::string> env;  // added to (or replacing) the defaults
  std::vector<std::string> wrapper;        // a launcher to run shop under, if any
};

std::string shop_binary();
// Another program of the same build (bin/<name> beside shop).
std::string built_program(const std::string& name);
// A file of the source tree, by its path relative to the project root.
std::string source_path(const std::string& relative);
ProcessResult run_shop_request(const ShopRequest& request);

// The body lines joined with "\n" after each; a request's first four lines.
std::string request_body(const std::vector<std::string>& lines);

// The header and banners that begin every command answer.
std::string answer_header();

// A text with every "\n" written as "\r\n", as the program's text streams do.
std::string crlf(const std::string& text);

// The part of a run's output after the answer header, "\r\n" read as "\n";
// the whole output when the header is missing.
std::string answer_text(const ProcessResult& run);
// A text-mode log without the "[dd/mm/yy hh:mm:ss] " stamps, one entry a line.
std::vector<std::string> log_lines(const std::string& log_text);
