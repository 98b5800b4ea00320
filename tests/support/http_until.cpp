/*
 * Polls with GET every 50 ms, up to 100 times, returning the first answer with the expected status
 * or else the last one.
 */
#include "tests/support/http_until.h"

#include <chrono>
#include <thread>

HttpResponse http_get_until(int port, const std::string& path, int expected_status) {
  HttpResponse response;
  for (int attempt = 0; attempt < 100; ++attempt) {
    response = http_request(port, "GET", path);
    if (response.status == expected_status) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return response;
}
