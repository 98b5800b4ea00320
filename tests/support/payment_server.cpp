/*
 * Plays the payment server on a loopback socket for the tests. A thread accepts one connection at
 * a time, reads one request, opens it with keys derived from the merchant key and the request's
 * session text, records it, and writes what the responder returns. Requests and replies share one
 * scheme: URL-encoded pairs end in a zero byte, are encrypted with triple DES under 32 bytes of
 * key material and authenticated with a keyed SHA-1 under the following 20 bytes, then travel
 * Base64- and URL-encoded as the session-key, mac and message fields. The key derivations are
 * exported so tests can cross-check the client's values.
 */
#include "tests/support/payment_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/sha.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "shop/payment/mck_fixed_keys.h"

namespace {

// Gives the raw 20-byte digest, not hex.
std::string sha1_of(const std::string& bytes) {
  unsigned char digest[SHA_DIGEST_LENGTH];
  SHA1(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest);
  return std::string(reinterpret_cast<char*>(digest), sizeof digest);
}

// XORs `a` with the start of `b` and keeps `a`'s length, so `b` must be at least as long; here it
// is the 40-byte merchant material against 32 bytes.
std::string xor_bytes(std::string a, const std::string& b) {
  for (std::size_t i = 0; i < a.size(); ++i) a[i] = static_cast<char>(a[i] ^ b[i]);
  return a;
}

// Gives 40 bytes: two keyed digests of the merchant key under fixed keys. Both key derivations
// below mix them in.
std::string merchant_material(const std::string& merchant_key) {
  return server_keyed_sha1(std::string(shop::kMckKeyB), merchant_key) +
         server_keyed_sha1(std::string(shop::kMckKeyA), merchant_key);
}

std::string base64(const std::string& bytes) {
  // Reserves four characters for each started group of three bytes, plus one for the zero byte
  // that EVP_EncodeBlock writes after the text; a 20-byte MAC gives 28 characters.
  std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()),
                          reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
  text.resize(static_cast<std::size_t>(n));
  return text;
}

// Text that is empty, ragged or undecodable yields an empty string, which then fails to decrypt or
// to match a MAC.
std::string unbase64(const std::string& text) {
  if (text.empty() || text.size() % 4 != 0) return "";
  std::string bytes(text.size() / 4 * 3, '\0');
  int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
                          reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  if (n < 0) return "";
  // EVP_DecodeBlock counts the bytes that '=' padding stands for, so they are taken off again:
  // "YQ==" decodes to 3 bytes, padding is 2, and the result is the single byte "a".
  std::size_t padding = text.size() - text.find_last_not_of('=') - 1;
  bytes.resize(static_cast<std::size_t>(n) - padding);
  return bytes;
}

// Triple DES EDE CBC with PKCS #5 padding under 32 bytes of key material.
std::optional<std::string> des3(const std::string& material, const std::string& input, bool encrypt) {
  EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
  // Leaves room for the padding block that encryption adds; decryption never needs more than the
  // input size.
  std::string output(input.size() + 16, '\0');
  int written = 0, tail = 0;
  auto* key = reinterpret_cast<const unsigned char*>(material.data());
  // Going by EVP_CipherInit_ex's argument order, the cipher key is bytes 8 to 31 of the material
  // and the IV is bytes 0 to 7.
  bool ok =
      EVP_CipherInit_ex(context, EVP_des_ede3_cbc(), nullptr, key + 8, key, encrypt ? 1 : 0) == 1 &&
      EVP_CipherUpdate(context, reinterpret_cast<unsigned char*>(output.data()), &written,
                       reinterpret_cast<const unsigned char*>(input.data()), static_cast<int>(input.size())) == 1 &&
      EVP_CipherFinal_ex(context, reinterpret_cast<unsigned char*>(output.data()) + written, &tail) == 1;
  EVP_CIPHER_CTX_free(context);
  // Decryption whose padding does not check out, or input that is not whole 8-byte blocks, ends
  // here with nullopt.
  if (!ok) return std::nullopt;
  output.resize(static_cast<std::size_t>(written + tail));
  return output;
}

std::string url_encode_text(const std::string& text) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : text) {
    // Letters, digits and "*-._" pass unchanged, a space becomes '+', and every other byte becomes
    // lower-case %xx: "a b/c" encodes as "a+b%2fc".
    if (std::isalnum(c) || std::strchr("*-._", c)) {
      out += static_cast<char>(c);
    } else if (c == ' ') {
      out += '+';
    } else {
      // Byte 8 is sent as %00, and url_decode_text turns %00 back into byte 8, so such values
      // round-trip through this server.
      if (c == 8) c = 0;
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::string url_decode_text(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      out += ' ';
    } else if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
               std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
      char byte = static_cast<char>(std::strtol(text.substr(i + 1, 2).c_str(), nullptr, 16));
      out += byte == 0 ? '\x08' : byte;
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// The first pair with that name wins; a missing name gives "".
std::string value_of(const Pairs& pairs, const std::string& name) {
  for (const auto& [n, v] : pairs)
    if (n == name) return v;
  return "";
}

// Reads one HTTP request: the head up to the empty line, then as many body
// bytes as Content-length says. Gives up when the client stops sending.
bool read_request(int connection, ReceivedRequest& request) {
  std::string bytes;
  std::size_t head_end = std::string::npos;
  std::size_t wanted = 0;
  char buffer[4096];
  for (;;) {
    // Stops once the head is found and the body holds Content-length bytes. A head ending at
    // offset 120 with Content-length 3 needs 127 bytes in all.
    if (head_end != std::string::npos && bytes.size() >= head_end + 4 + wanted) break;
    pollfd entry{connection, POLLIN, 0};
    // Ten seconds without data, a closed connection or an error ends the read with false, and
    // handle then records nothing.
    if (poll(&entry, 1, 10000) <= 0) return false;
    ssize_t n = recv(connection, buffer, sizeof buffer, 0);
    if (n <= 0) return false;
    bytes.append(buffer, static_cast<std::size_t>(n));
    // Parses the head only once, on the read that first shows the blank line.
    if (head_end == std::string::npos && (head_end = bytes.find("\r\n\r\n")) != std::string::npos) {
      std::string head = bytes.substr(0, head_end);
      std::size_t start = 0;
      for (std::size_t end; (end = head.find("\r\n", start)) != std::string::npos || start < head.size();
           start = end + 2) {
        if (end == std::string::npos) end = head.size();
        std::string line = head.substr(start, end - start);
        if (request.request_line.empty()) {
          request.request_line = line;
        } else {
          request.headers.push_back(line);
          // Only this exact spelling sets the body length; without it the body is taken as empty.
          if (line.rfind("Content-length: ", 0) == 0) wanted = std::strtoul(line.c_str() + 16, nullptr, 10);
        }
      }
    }
  }
  // Bytes beyond the stated length are dropped.
  request.body = bytes.substr(head_end + 4, wanted);
  return true;
}

void open_request(const std::string& merchant_key, ReceivedRequest& request) {
  Pairs fields = server_url_decode(request.body);
  request.session = value_of(fields, "session-key");
  // Uses the first 32 bytes as the cipher material and the remaining 20 as the MAC key. The
  // session is recorded even when nothing else opens.
  std::string keys = server_request_keys(merchant_key, request.session);
  std::optional<std::string> plain = des3(keys.substr(0, 32), unbase64(value_of(fields, "message")), false);
  // A message that fails to decrypt or lacks the closing zero byte leaves decrypted and mac_ok
  // false and pairs empty.
  if (!plain || plain->empty() || plain->back() != '\0') return;
  request.decrypted = true;
  // The MAC covers the plaintext with its zero byte, so it is compared before that byte is
  // dropped.
  request.mac_ok = server_keyed_sha1(keys.substr(32), *plain) == unbase64(value_of(fields, "mac"));
  plain->pop_back();
  request.pairs = server_url_decode(*plain);
}

void write_all(int connection, const std::string& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    // MSG_NOSIGNAL keeps a client that has gone away from raising SIGPIPE; any error simply stops
    // the write.
    ssize_t n = send(connection, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return;
    sent += static_cast<std::size_t>(n);
  }
}

}  // namespace

std::string server_keyed_sha1(const std::string& key, const std::string& message) {
  // Follows the HMAC pattern but with 80-byte pads instead of SHA-1's 64. Key bytes past the 80th
  // are ignored, and unused positions keep the bare pad bytes, as if the key were zero-filled.
  std::string inner(80, '\x36'), outer(80, '\x5c');
  for (std::size_t i = 0; i < key.size() && i < 80; ++i) {
    inner[i] = static_cast<char>(inner[i] ^ key[i]);
    outer[i] = static_cast<char>(outer[i] ^ key[i]);
  }
  return sha1_of(outer + sha1_of(inner + message));
}

std::string server_request_keys(const std::string& merchant_key, const std::string& session) {
  std::string m = merchant_material(merchant_key);
  std::string x = server_keyed_sha1(std::string(shop::kMckKeyC), session);
  // Appending a zero byte to the 20-byte digest makes `y` 21 bytes long, so its index cycles with
  // a different period from x and m.
  std::string y = server_keyed_sha1(std::string(shop::kMckKeyD), "Bomr nallcpzd ek XUWZ") + std::string(1, '\0');
  std::string material(32, '\0');
  // Each byte mixes three cycling sources: for i = 17 it is x[17] ^ y[0] ^ m[17], and for i = 31
  // it is x[11] ^ y[14] ^ m[31].
  for (std::size_t i = 0; i < 32; ++i) material[i] = static_cast<char>(x[i % 20] ^ y[(i + 4) % 21] ^ m[i % 40]);
  std::string mac_key = server_keyed_sha1(session, server_keyed_sha1(m, "Jcpwhrtz hjvrb wazi."));
  // The result is 52 bytes: 32 of cipher material, then the 20-byte MAC key.
  return material + mac_key;
}

std::string server_reply_keys(const std::string& merchant_key, const std::string& session) {
  std::string m = merchant_material(merchant_key);
  std::string x = server_keyed_sha1(std::string(shop::kMckKeyE), session);
  // Repeats the 20-byte digest and cuts it to 32 bytes, so byte 25 of the material is x[5] ^
  // m[25].
  std::string x32 = (x + x).substr(0, 32);
  std::string material = xor_bytes(x32, m);
  // The reply MAC key nests session and merchant material in the other order from the request's.
  std::string mac_key = server_keyed_sha1(server_keyed_sha1(session, m), "Pzfd ub pobkolrw ljkw.");
  return material + mac_key;
}

std::string server_url_encode(const Pairs& pairs) {
  std::string text;
  for (const auto& [name, value] : pairs) {
    if (!text.empty()) text += '&';
    text += url_encode_text(name) + '=' + url_encode_text(value);
  }
  return text;
}

Pairs server_url_decode(const std::string& text) {
  Pairs pairs;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('&', start);
    if (end == std::string::npos) end = text.size();
    std::string part = url_decode_text(text.substr(start, end - start));
    start = end + 1;
    if (part.empty()) continue;
    std::size_t equals = part.find('=');
    pairs.emplace_back(part.substr(0, equals), equals == std::string::npos ? "" : part.substr(equals + 1));
  }
  return pairs;
}

PaymentServer::PaymentServer(std::string merchant_key) : merchant_key_(std::move(merchant_key)) {
  listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // Leaves the port at 0 so that bind takes a free port, which getsockname then reads back.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  // Any failure leaves port_ at 0 and starts no thread; the destructor copes, since the thread is
  // then not joinable.
  if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener_, 8) != 0 || getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    return;
  port_ = ntohs(address.sin_port);
  // Set before the thread starts, so no lock is needed yet. By default every authenticated request
  // gets a protected MStatus=success answer.
  responder_ = [this](const ReceivedRequest&) { return protected_answer({{"MStatus", "success"}}); };
  thread_ = std::thread([this] { serve(); });
}

PaymentServer::~PaymentServer() {
  // serve and handle poll in 50 ms steps and check this flag between them. The listener is closed
  // only after the join, when the thread no longer polls it.
  stopping_ = true;
  if (thread_.joinable()) thread_.join();
  if (listener_ >= 0) close(listener_);
}

void PaymentServer::set_responder(Responder responder) {
  std::lock_guard lock(mutex_);
  responder_ = std::move(responder);
}

std::vector<ReceivedRequest> PaymentServer::requests() const {
  std::lock_guard lock(mutex_);
  // Returns a copy taken under the lock, so the test can read it while the server thread appends.
  return requests_;
}

std::string PaymentServer::protected_answer(const Pairs& pairs, ReplyShape shape) const {
  // Uses a fixed session text, so every reply for a given merchant key is protected with the same
  // reply keys.
  const std::string session = "Thu Jan  1 00:00:00 1998 #4242";
  std::string keys = server_reply_keys(merchant_key_, session);
  // The zero byte ends the plaintext, as open_request requires of requests, and both the
  // encryption and the MAC cover it.
  std::string plain = server_url_encode(pairs) + std::string(1, '\0');
  std::string cipher = des3(keys.substr(0, 32), plain, true).value_or("");
  std::string mac = server_keyed_sha1(keys.substr(32), plain);
  if (shape.flip_mac_bit) mac[7] = static_cast<char>(mac[7] ^ 0x10);
  if (shape.cut_message) cipher.resize(cipher.size() - 3);
  std::string body = server_url_encode({{"session-key", session}, {"mac", base64(mac)}, {"message", base64(cipher)}});
  // Inserts a CRLF after each 40 characters: first at 40, then at 82, since each insertion adds
  // two characters.
  if (shape.body_in_lines)
    for (std::size_t at = 40; at < body.size(); at += 42) body.insert(at, "\r\n");
  // This is an HTTP/1.0 answer with no Content-length; handle's write shutdown marks where the
  // body ends.
  return "HTTP/1.0 200 OK\r\nContent-type: application/x-www-form-urlencoded\r\n\r\n" + body + "\r\n";
}

void PaymentServer::serve() {
  while (!stopping_) {
    pollfd entry{listener_, POLLIN, 0};
    // The short timeout lets the loop see stopping_ even when no client connects.
    if (poll(&entry, 1, 50) <= 0) continue;
    int connection = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) continue;
    // Connections are served one after another on this thread, so a held connection delays the
    // next accept.
    handle(connection);
    close(connection);
  }
}

void PaymentServer::handle(int connection) {
  ReceivedRequest request;
  if (!read_request(connection, request)) return;
  open_request(merchant_key_, request);
  Responder responder;
  {
    std::lock_guard lock(mutex_);
    // Recorded before answering, so a test also sees requests that are then turned away.
    requests_.push_back(request);
    // Copied under the lock and called outside it, so set_responder cannot swap it mid-call and a
    // slow responder does not block requests().
    responder = responder_;
  }
  // A request that does not open under the merchant key is turned away, as
  // the real server turns away a shop whose secret it does not share.
  std::optional<std::string> answer =
      request.decrypted && request.mac_ok
          ? responder(request)
          : std::optional<std::string>("HTTP/1.0 200 OK\r\nX-Go-Away-Message: request not authenticated\r\n\r\n");
  if (answer) {
    write_all(connection, *answer);
    // The half-close ends the answer for a client that reads until end of file.
    shutdown(connection, SHUT_WR);
  }
  // Hold the connection until the client closes it (after reading the whole
  // answer, or when it gives up waiting for one) or the test ends.
  pollfd entry{connection, POLLIN, 0};
  char ignored[256];
  // A responder returning nullopt reaches this loop without writing anything, so the client waits
  // on an open connection until it gives up.
  while (!stopping_)
    if (poll(&entry, 1, 50) > 0 && recv(connection, ignored, sizeof ignored, 0) <= 0) break;
}
