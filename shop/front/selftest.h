// The HTML self-test page, answered to every request that is not a POST. It
// shows that the web server can run the program, whether the program may open
// the TCP sockets that mail and payment need ("<!-- TEST PASSED -->" or
// "<!-- TEST FAILED -->", the marker the installer looks for), and what the
// program sees of its directories and of the request. The environment is
// listed whole, but values only of the variables that describe the request
// (those of the CGI standard and the request's header lines, less the
// credentials among them: cookies and authorization): the server's own
// variables and the merchant's settings for the program (the safeguards,
// anything set for it alone) show their names only. Texts that come from the
// request's environment are HTML-escaped. `program_path` is the program's own
// path as it was started (argv[0]). The page is written to `out`.
#pragma once
#include <string>

#include "shop/front/reply.h"

namespace shop {

void selftest_page(Reply& out, const std::string& program_path);

}  // namespace shop
