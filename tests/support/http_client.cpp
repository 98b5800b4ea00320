/*
 * Sends one HTTP/1.0 request over a fresh loopback connection, reads until the server closes it,
 * and splits the reply into status, header block and body; any failure leaves status 0.
 */
#include "tests/support/http_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>

HttpResponse http_request(int port, const std::string& method, const std::string& path, const std::string& body) {
  HttpResponse response;
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  timeval timeout{30, 0};
  // A 30-second receive timeout keeps a silent server from hanging the test.
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return response;
  }
  std::string request = method + " " + path + " HTTP/1.0\r\nHost: 127.0.0.1\r\n";
  if (method == "POST")
    request += "Content-Type: text/plain\r\nContent-Length: " + std::to_string(body.size()) + "\r\n";
  request += "\r\n" + body;
  // send may write only part of the request, so it loops; MSG_NOSIGNAL turns a closed peer into an
  // error instead of a SIGPIPE.
  for (std::size_t sent = 0; sent < request.size();) {
    ssize_t n = send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) break;
    sent += static_cast<std::size_t>(n);
  }
  // The server closes the connection after an HTTP/1.0 answer, so reading until recv returns 0 or
  // fails collects the whole reply.
  std::string raw;
  char buffer[65536];
  ssize_t n;
  while ((n = recv(fd, buffer, sizeof buffer, 0)) > 0) raw.append(buffer, static_cast<std::size_t>(n));
  close(fd);
  std::size_t end = raw.find("\r\n\r\n");
  if (raw.rfind("HTTP/", 0) != 0 || end == std::string::npos) return response;
  // headers keeps the CRLF of the last header line and the body starts after the blank line; e.g.
  // end 40 gives 42 header bytes and a body from byte 44.
  response.headers = raw.substr(0, end + 2);
  response.body = raw.substr(end + 4);
  response.status = std::atoi(raw.c_str() + raw.find(' ') + 1);
  return response;
}
