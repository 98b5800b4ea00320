// What an installation proves through the web server before it reports
// success, for each sample shop under the alias URL:
//   its page "<alias>/<shop>/index.html" answers 200 (the new roots are
//   served);
//   its database folder "<alias>/<shop>/db/" and a table in it
//   "<alias>/<shop>/db/user.dbf" are refused (an answer of 400 to 499).
// `status` answers the status code of a GET for a path (0: no answer). The
// answer is nothing when every check held, else what failed, naming the URL
// and what came back.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace installer::engine {

using GetStatus = std::function<int(const std::string& path)>;

std::optional<std::string> check_served_shops(const GetStatus& status, const std::string& alias_url,
                                              const std::vector<std::string>& shops);

// The URL of a path below the alias: "/" + path for the alias "/", else alias + "/" + path.
std::string below_alias(const std::string& alias_url, const std::string& path);

}  // namespace installer::engine
