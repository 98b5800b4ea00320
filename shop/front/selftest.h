// The HTML self-test page, answered to every request that is not a POST. It
// shows that the web server can run the program, whether the program may open
// the TCP sockets that mail and payment need ("<!-- TEST PASSED -->" or
// "<!-- TEST FAILED -->", the marker the installer looks for), and what the
// program sees of its directories and environment. Texts that come from the
// request's environment are HTML-escaped. `program_path` is the program's
// own path as it was started (argv[0]).
#pragma once
#include <string>

void selftest_page(const std::string& program_path);
