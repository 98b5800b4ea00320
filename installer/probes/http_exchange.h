// The two pieces of HTTP that the probes speak: the request they send and the
// Server field they read back.
//
// http_get_request builds a well-formed HTTP/1.0 request for `path` on `host`
// and `port`: the request line "GET <path> HTTP/1.0", a Host line (the port
// is added unless it is "80") and an empty line, each ended by CR LF. It
// returns an empty text, and nothing may be sent, when the path does not
// begin with "/" or holds a blank, a control byte or a byte above 126, or
// when the host or port holds anything but letters, digits, "-", "_" and ".".
// http_post_request builds the same for a POST that carries `body` as
// text/plain with its Content-Length, under the same refusals.
//
// server_header_value reads the head of an answer (status line, header lines,
// empty line; lines end in LF, a CR before it is dropped) and returns the
// value of its first Server field: the field name matched without case, the
// value without surrounding blanks. Empty when no complete header line of
// that name comes before the empty line or the end of the text; an unfinished
// last line is never read. header_complete tells whether the empty line that
// ends the head has arrived.
#pragma once

#include <string>
#include <string_view>

namespace installer::probes {

std::string http_get_request(const std::string& host, const std::string& port, const std::string& path);
std::string http_post_request(const std::string& host, const std::string& port, const std::string& path,
                              const std::string& body);
std::string server_header_value(std::string_view head);
bool header_complete(std::string_view head);

}  // namespace installer::probes
