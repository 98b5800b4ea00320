/*
 * Fetches one page with a well-formed GET and classifies it by the self-test markers.
 */
#include "installer/probes/program_probe.h"

#include <optional>

#include "installer/probes/http_exchange.h"
#include "installer/probes/http_fetch.h"

namespace installer::probes {

ProgramCheck classify_page(const std::string& page) {
  // Checked first, so marker texts inside a served program image do not count.
  if (page.find('\0') != std::string::npos) return kNoMarker;
  // PASSED is tested before FAILED, so a page with both is kPassed.
  if (page.find("<!-- TEST PASSED -->") != std::string::npos) return kPassed;
  if (page.find("<!-- TEST FAILED -->") != std::string::npos) return kFailed;
  return kNoMarker;
}

ProgramCheck ProgramProbe::request(const std::string& host, const std::string& port, const std::string& path,
                                   std::string& received) {
  // Cleared first, so a stale value never survives a kNoPage result.
  received.clear();
  std::string request = http_get_request(host, port, path);
  if (request.empty()) return kNoPage;
  std::optional<std::string> answer = http_fetch(loop_, host, port, request, wait_seconds_);
  if (!answer) return kNoPage;
  received = std::move(*answer);
  return classify_page(received);
}

}  // namespace installer::probes
