/*
 * Builds and sends one command to the payment server. parse_url picks the host, port and path, or
 * the proxy. The request pairs are encoded and encrypted by mck_encr and put under an HTTP/1.0
 * POST head. exchange_with_payment_server sends it, and mck_dec decrypts the reply body into
 * pairs. A failure at any of these steps becomes a reply of mck_failure_reply, so callers always
 * receive pairs.
 */
#include "shop/payment/send_to_payment_server.h"

#include <optional>

#include "base/trimmed.h"
#include "shop/payment/mck_crypt.h"
#include "shop/payment/mck_errors.h"
#include "shop/payment/payment_server_connection.h"

namespace shop {

namespace {

// Used whenever the configured time-out is 0 or less.
constexpr long kDefaultTimeoutSeconds = 90;
// 86400 seconds; a longer configured value is cut to this.
constexpr long kLongestTimeoutSeconds = 24 * 60 * 60;
constexpr const char* kWhite = " \t\r\n";

// Host and port stay optional because the proxy values are copied from the configuration
// unchecked; if either is absent, the exchange fails with -334.
struct Destination {
  std::optional<std::string> host;
  std::optional<std::string> port;
  std::string path;
};

// Where to connect and which path to post to; 0 or the failure code.
int parse_url(std::string_view url, const MckConfig& config, Destination& destination) {
  // Blanks around the URL are dropped first, so a URL read with its line end still parses.
  url = base::trimmed(url, kWhite);
  std::size_t scheme_end = url.find("://");
  // Text without "://" is treated like an unknown scheme.
  if (scheme_end == std::string_view::npos) return kUnexpectedMethod;
  std::string_view scheme = url.substr(0, scheme_end);
  if (scheme == "https") return kSslUnsupported;
  if (scheme != "http") return kUnexpectedMethod;
  std::string_view rest = url.substr(scheme_end + 3);
  // With a proxy, the path is everything after "://", host part included, and the proxy's port is
  // taken even when unset.
  if (config.http_proxy_host && !config.http_proxy_host->empty()) {
    destination = {config.http_proxy_host, config.http_proxy_port, std::string(rest)};
    return 0;
  }
  std::size_t slash = rest.find('/');
  if (slash == std::string_view::npos) return kUrlMalformed;
  std::string_view host_port = rest.substr(0, slash);
  // "h:81/a/b" gives host "h", port "81" and path "a/b". Without a colon the port is "80". The
  // leading slash is dropped because the message adds its own.
  std::size_t colon = host_port.find(':');
  destination.host = std::string(host_port.substr(0, colon));
  destination.port = colon == std::string_view::npos ? "80" : std::string(host_port.substr(colon + 1));
  destination.path = rest.substr(slash + 1);
  return 0;
}

// A configured time-out of 0 or less would end every exchange at once; it
// gets the default. Very long ones are cut to a day.
long timeout_in_force(long configured) {
  if (configured <= 0) return kDefaultTimeoutSeconds;
  // For example, 100000 becomes 86400, 0 becomes 90, and 3600 stays 3600.
  return std::min(configured, kLongestTimeoutSeconds);
}

void log_request_pairs(const MckLog& log, const NvList& request) {
  mck_debug(log, 5, "## Name-Value pairs to send ##\n");
  for (std::size_t i = 0; i < request.pairs.size(); ++i) {
    const NameValuePair& pair = request.pairs[i];
    std::string shown(mck_shown_value(pair.name, pair.value, "***"));
    mck_debug(log, 5, "%d %s => %s\n", static_cast<int>(i), pair.name.c_str(), shown.c_str());
  }
}

}  // namespace

// MErrLoc starts as "CCMckDirectLib". nv_set then replaces it for a server rejection or a
// configuration failure.
NvList mck_failure_reply(const MckLog& log, int code, const std::string* status) {
  mck_debug(log, 2, "response was %s\n", status ? status->c_str() : "NULL");
  NvList reply;
  nvl_add(reply, "MStatus", "failure-hard");
  nvl_add(reply, "MErrLoc", "CCMckDirectLib");
  if (code == kServerRejected) nv_set(reply, "MErrLoc", "MPMT");
  if (code == kConfigOpenFailed || code == kConfigMissing) nv_set(reply, "MErrLoc", "MCK Configuration");
  std::string message = mck_error_short(code);
  // Only for -333 is the status appended; a null status leaves just the trailing blank.
  if (code == kHttpRequestFailed) message += " " + (status ? *status : std::string());
  nvl_add(reply, "MErrMsg", message);
  return reply;
}

NvList send_to_payment_server(MckThreadState& state, std::string_view url, const NvList& request) {
  const MckLog log = state.log();
  mck_debug(log, 3, "SendCCServer\n");
  // Without a configuration, nothing is parsed, logged or sent.
  if (!state.config) return mck_failure_reply(log, kConfigMissing, nullptr);
  const MckConfig& config = *state.config;

  Destination destination;
  if (int code = parse_url(url, config, destination); code != 0) return mck_failure_reply(log, code, nullptr);
  // An unset id is empty, which leaves the POST path ending in "/".
  const std::string cybercash_id = config.cybercash_id.value_or("");
  mck_debug(log, 2, "\n== Entering SendCCServer ==\n");
  mck_debug(log, 2, "POST to host: %s, port: %s\n", destination.host.value_or("(null)").c_str(),
            destination.port.value_or("(null)").c_str());
  mck_debug(log, 2, "secret: %s, command: %s\n\n", cybercash_id.c_str(), destination.path.c_str());
  log_request_pairs(log, request);

  std::string body;
  if (int code = mck_encr(state, nv_encode(log, request), body); code != 0)
    return mck_failure_reply(log, code, nullptr);
  std::string message = "POST /" + destination.path + "/" + cybercash_id + " HTTP/1.0\r\n";
  message += std::string("User-Agent: CCMCK-") + kMckVersion + "\r\n";
  message += "Content-type: application/x-www-form-urlencoded\r\n";
  // Content-length is taken from the body alone, before the body is appended to the head.
  message += "Content-length: " + std::to_string(body.size()) + "\r\n\r\n";
  mck_debug(log, 3, "Encoded/ Encrypted name-value pairs length = %d\n", static_cast<int>(body.size()));
  mck_debug(log, 5, "Message:\n%s\n", message.c_str());  // the head alone: the body holds the session key
  message += body;

  std::string response;
  int code = exchange_with_payment_server(state, destination.host, destination.port, message,
                                          timeout_in_force(config.timeout), response);
  // Only for -333 does `response` hold the server's status text worth showing in MErrMsg.
  if (code != 0) return mck_failure_reply(log, code, code == kHttpRequestFailed ? &response : nullptr);
  NvList reply;
  // The response body is decrypted straight into the reply pairs; a decryption failure replaces
  // them with a failure reply.
  if (code = mck_dec(state, response, reply); code != 0) return mck_failure_reply(log, code, nullptr);
  mck_debug(log, 2, "\n\n== Exiting SendCCServer ==\n\n\n");
  return reply;
}

NvList mck_send_command(MckThreadState& state, std::string_view command, const NvList& request) {
  if (!state.config) return mck_failure_reply(state.log(), kConfigMissing, nullptr);
  // With CCPS_HOST unset, the URL is "cr21api.cgi/<command>". It has no "://", so parse_url
  // answers kUnexpectedMethod.
  std::string url = state.config->ccps_host.value_or("") + "cr21api.cgi/" + std::string(command);
  mck_debug(state.log(), 2, "Url is $url\n");
  return send_to_payment_server(state, url, request);
}

}  // namespace shop
