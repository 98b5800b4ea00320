/*
 * Table tests for the HTTP text helpers. The Server value comes only from complete header lines of
 * the head, and the first such line wins. The request builders give exact bytes, or an empty
 * string for any host, port or path holding a blank, CR, LF or non-ASCII byte.
 */
#include "installer/probes/http_exchange.h"

#include <gtest/gtest.h>

namespace installer::probes {
namespace {

TEST(ServerHeaderValue, ReadsTheFieldOfTheHeadOnly) {
  struct Case {
    const char* head;
    const char* expected;
  };
  // Covers a lower-case name with padded value, bare-LF heads, a duplicate field, a cut-off line,
  // a field in the body, lookalike names and a status line that starts with "Server:".
  const Case cases[] = {
      {"HTTP/1.0 200 OK\r\nServer: lighttpd/1.4.69\r\n\r\n", "lighttpd/1.4.69"},
      {"HTTP/1.1 400 Bad\r\nDate: x\r\nserver:   Apache/2.4.62 (Debian)  \r\n\r\nbody", "Apache/2.4.62 (Debian)"},
      {"HTTP/1.0 200 OK\nServer: Microsoft-IIS/4.0\n\n", "Microsoft-IIS/4.0"},
      {"HTTP/1.0 200 OK\r\nServer: A/1\r\nServer: B/2\r\n\r\n", "A/1"},
      // no complete Server line
      {"HTTP/1.0 200 OK\r\nServer: lighttpd/1.4", ""},
      {"HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\nServer: Evil/1.0\r\n", ""},
      {"HTTP/1.0 200 OK\r\nX-Server: other\r\nServers: many\r\n\r\n", ""},
      {"Server: first line is the status line\r\n\r\n", ""},
      {"", ""},
  };
  // The head is printed on failure to show which case broke.
  for (const Case& c : cases) EXPECT_EQ(server_header_value(c.head), c.expected) << c.head;
}

TEST(HttpGetRequest, WellFormedOrNothing) {
  struct Case {
    const char* host;
    const char* port;
    const char* path;
    const char* expected;
  };
  // The two valid cases show the Host rule: port 80 is left out and 8080 is kept. Each other case
  // is refused by a single character or byte.
  const Case cases[] = {
      {"www.example.com", "80", "/", "GET / HTTP/1.0\r\nHost: www.example.com\r\n\r\n"},
      {"127.0.0.1", "8080", "/cgi-bin/shop", "GET /cgi-bin/shop HTTP/1.0\r\nHost: 127.0.0.1:8080\r\n\r\n"},
      {"host", "80", "", ""},
      {"host", "80", "cgi-bin/shop", ""},
      {"host", "80", "/a b", ""},
      {"host", "80", "/a\r\nX-Evil: 1", ""},
      {"host", "80", "/caf\xc3\xa9", ""},
      {"ho st", "80", "/", ""},
      {"host", "80\r\n", "/", ""},
      {"", "80", "/", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(http_get_request(c.host, c.port, c.path), c.expected) << c.path;
}

TEST(HttpPostRequest, CarriesTheBodyWithItsLengthUnderTheSameRefusals) {
  // Content-Length 16 counts two LFs, "/srv/db" (7), an LF, "CHECK" (5) and an LF: 2+7+1+5+1.
  EXPECT_EQ(http_post_request("127.0.0.1", "8080", "/cgi-bin/shop", "\n\n/srv/db\nCHECK\n"),
            "POST /cgi-bin/shop HTTP/1.0\r\nHost: 127.0.0.1:8080\r\nContent-Type: text/plain\r\n"
            "Content-Length: 16\r\n\r\n\n\n/srv/db\nCHECK\n");
  // An empty body still gets Content-Length 0 and the blank line.
  EXPECT_EQ(http_post_request("host", "80", "/", ""),
            "POST / HTTP/1.0\r\nHost: host\r\nContent-Type: text/plain\r\nContent-Length: 0\r\n\r\n");
  // A CR LF in the path is refused for POST just as for GET.
  EXPECT_EQ(http_post_request("host", "80", "/a\r\nX-Evil: 1", "body"), "");
  EXPECT_EQ(http_post_request("ho st", "80", "/", "body"), "");
}

}  // namespace
}  // namespace installer::probes
