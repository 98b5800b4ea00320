/*
 * Implements VALIDATE_SIMPLE and VALIDATE_CYBERCASH, which both read the nine card lines from the
 * request. The first checks the card number locally. The second builds an authorisation list,
 * sends it to the payment server as "mauthonly", and turns the server's reply into the front end's
 * reply.
 */
#include "shop/payment/payment_commands.h"

#include <array>
#include <optional>

#include "base/files.h"
#include "base/paths.h"
#include "shop/payment/card_check.h"
#include "shop/payment/mck_errors.h"
#include "shop/payment/mck_state.h"
#include "shop/payment/send_to_payment_server.h"

namespace shop {

namespace {

// The request pairs in the order they go to the server; all but the first
// come from the nine request lines.
const std::array<const char*, 9> kCardLineNames = {
    "amount",     "card-number", "card-name",    "card-address", "card-city",
    "card-state", "card-zip",    "card-country", "card-exp",
};
// Index into the nine lines, where the card number is the second line.
constexpr std::size_t kCardNumberLine = 1;
constexpr const char* kApplicationName = "Tradewell";
constexpr const char* kNoReasonGiven = "Problem at the Cash Register";

// The nine lines; after the end of input or the end mark the rest are empty.
std::array<std::string, 9> read_card_lines(Request& request) {
  std::array<std::string, 9> lines;
  for (std::string& line : lines) {
    std::optional<std::string> read = request.next_long_line();
    // Reading stops at the first missing line, and the remaining entries keep their empty default.
    if (!read) break;
    line = std::move(*read);
  }
  return lines;
}

}  // namespace

void cmd_validate_simple(Request& request, Reply& reply) {
  std::array<std::string, 9> lines = read_card_lines(request);
  if (card_number_passes(lines[kCardNumberLine]))
    reply.write("Ok");
  else
    reply.write("Credit card number did not pass LUH-10 checksum\n");
}

void cmd_validate_cybercash(Request& request, Reply& reply) {
  const std::string& database_dir = request.database_dir();
  std::string order_id = base::make_txn_id();
  std::array<std::string, 9> lines = read_card_lines(request);
  MckThreadState state;
  state.default_log_file = base::join_path(database_dir, kDefaultLogName);
  int code = mck_init(state, base::join_path(database_dir, "merchant_conf"));
  state.application_name = kApplicationName;
  if (code != 0) {
    reply.print("%s: %s [%d] \n", state.application_name.c_str(), mck_error_text(code), code);
    return;
  }
  NvList authorisation;
  nvl_add(authorisation, "order-id", order_id);
  // Names and lines match by index, so the nine pairs follow "order-id" in the order of
  // kCardLineNames.
  for (std::size_t i = 0; i < lines.size(); ++i) nvl_add(authorisation, kCardLineNames[i], lines[i]);
  NvList server_reply = mck_send_command(state, "mauthonly", authorisation);
  std::optional<std::string> status = nv_get(server_reply, "MStatus");
  // A missing MStatus compares unequal to both strings, so it leads to the error reply.
  if (status == "success" || status == "success-duplicate") {
    reply.write("Ok\n");
    return;
  }
  // When the reply carries no MErrMsg, the fixed text is used instead.
  reply.print("%s\n", nv_get(server_reply, "MErrMsg").value_or(kNoReasonGiven).c_str());
}

}  // namespace shop
