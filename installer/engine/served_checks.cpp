/*
 * Walks each shop below the alias URL and asks a status callback about its page and two database
 * URLs. It stops at the first check that fails and returns that failure as a sentence for the
 * administrator.
 */
#include "installer/engine/served_checks.h"

namespace installer::engine {

namespace {

// 0 is the callback's code for no answer at all.
std::string answered(int code) { return code == 0 ? "no answer" : "the answer " + std::to_string(code); }

}  // namespace

std::string below_alias(const std::string& alias_url, const std::string& path) {
  std::string base = alias_url;
  while (!base.empty() && base.back() == '/') base.pop_back();
  // Trailing slashes are stripped first, so "/" becomes "" and "/tw/" becomes "/tw". These give
  // "/path" and "/tw/path".
  return base + "/" + path;
}

std::optional<std::string> check_served_shops(const GetStatus& status, const std::string& alias_url,
                                              const std::vector<std::string>& shops) {
  for (const std::string& shop : shops) {
    std::string page = below_alias(alias_url, shop + "/index.html");
    int code = status(page);
    // Only an exact 200 counts; a redirect from the page is a failure.
    if (code != 200) return "the shop's page " + page + " is not served (" + answered(code) + ")";
    for (const std::string& guarded : {shop + "/db/", shop + "/db/user.dbf"}) {
      std::string url = below_alias(alias_url, guarded);
      code = status(url);
      // Only 400 to 499 is a refusal. A 200, a 301 redirect, a 500 error or 0 all fail.
      if (code < 400 || code > 499)
        return "the web server does not refuse " + url + " (" + answered(code) +
               "): the customer tables would be public";
    }
  }
  return std::nullopt;
}

}  // namespace installer::engine
