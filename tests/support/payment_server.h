// A payment server for the tests: the other side of the payment client's
// direct-connection protocol, written again from the protocol on OpenSSL's
// SHA-1, triple DES and Base64 so that it checks the client rather than
// mirroring its code.
//
// It listens on a free port of 127.0.0.1 from construction until the
// destructor, which stops and joins its thread. Each connection carries one
// HTTP/1.0 request: the server reads it whole, derives the request keys from
// the merchant key and the request's session text, checks the MAC, decrypts
// and decodes the pairs, records all of it, and writes what the responder
// returns (nothing, and the connection held open until the client goes,
// when the responder returns no answer). A request that does not decrypt or
// whose MAC is wrong gets an X-Go-Away-Message answer instead.
#pragma once
#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using Pairs = std::vector<std::pair<std::string, std::string>>;

struct ReceivedRequest {
  std::string request_line;
  std::vector<std::string> headers;  // in the order sent, without line ends
  std::string body;
  std::string session;
  bool mac_ok = false;
  bool decrypted = false;
  Pairs pairs;  // the decrypted request pairs
};

// How a protected reply is spoiled, to see the client refuse it.
struct ReplyShape {
  bool flip_mac_bit = false;   // one bit of the mac off
  bool cut_message = false;    // message not a whole number of blocks
  bool body_in_lines = false;  // body broken into lines of 40 characters
};

class PaymentServer {
 public:
  using Responder = std::function<std::optional<std::string>(const ReceivedRequest&)>;

  explicit PaymentServer(std::string merchant_key);
  ~PaymentServer();
  PaymentServer(const PaymentServer&) = delete;
  PaymentServer& operator=(const PaymentServer&) = delete;

  int port() const { return port_; }
  void set_responder(Responder responder);
  std::vector<ReceivedRequest> requests() const;

  // An HTTP 200 answer whose body is `pairs` protected with the reply keys.
  std::string protected_answer(const Pairs& pairs, ReplyShape shape = {}) const;

 private:
  void serve();
  void handle(int connection);

  std::string merchant_key_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  mutable std::mutex mutex_;
  Responder responder_;
  std::vector<ReceivedRequest> requests_;
  std::thread thread_;
};

// The protocol's pieces as the server computes them, for cross-checks.
std::string server_keyed_sha1(const std::string& key, const std::string& message);
// 32 bytes of cipher key material followed by the 20-byte MAC key.
std::string server_request_keys(const std::string& merchant_key, const std::string& session);
std::string server_reply_keys(const std::string& merchant_key, const std::string& session);
std::string server_url_encode(const Pairs& pairs);
Pairs server_url_decode(const std::string& text);
