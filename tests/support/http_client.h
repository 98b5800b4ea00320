// A plain HTTP/1.0 client for end-to-end tests against servers on 127.0.0.1.
#pragma once
#include <string>

struct HttpResponse {
  int status = 0;       // 0 when no valid answer came
  std::string headers;  // the header block, status line included
  std::string body;
};

HttpResponse http_request(int port, const std::string& method, const std::string& path, const std::string& body = "");
