/*
 * Keeps one process-wide string of answer text that commands append to, the dispatcher empties,
 * and printing sends to standard output.
 */
#include "shop/front/response_buffer.h"

#include <cstdio>
#include <string>

namespace {

std::string response;

}  // namespace

int resp_add(std::string_view text) {
  response.append(text);
  return 1;
}

void resp_clear() { std::string().swap(response); }

void resp_print() {
  if (!response.empty()) std::fwrite(response.data(), 1, response.size(), stdout);
}
