#include "shop/payment/payment_commands.h"

#include <array>
#include <cstdio>
#include <optional>

#include "base/files.h"
#include "base/paths.h"
#include "shop/front/readers.h"
#include "shop/payment/card_check.h"
#include "shop/payment/mck_errors.h"
#include "shop/payment/send_to_payment_server.h"
#include "shop/payment/mck_state.h"

namespace {

// The request pairs in the order they go to the server; all but the first
// come from the nine request lines.
const std::array<const char*, 9> kCardLineNames = {
    "amount", "card-number", "card-name", "card-address", "card-city",
    "card-state", "card-zip", "card-country", "card-exp",
};
constexpr std::size_t kCardNumberLine = 1;
constexpr const char* kApplicationName = "Tradewell";
constexpr const char* kNoReasonGiven = "Problem at the Cash Register";

// The nine lines; after the end of input or the end mark the rest are empty.
std::array<std::string, 9> read_card_lines() {
  std::array<std::string, 9> lines;
  for (std::string& line : lines) {
    std::optional<std::string> read = read_long_line(request_stream());
    if (!read) break;
    line = std::move(*read);
  }
  return lines;
}

}  // namespace

void cmd_validate_simple(const std::string&) {
  std::array<std::string, 9> lines = read_card_lines();
  if (card_number_passes(lines[kCardNumberLine]))
    std::printf("Ok");
  else
    std::printf("Credit card number did not pass LUH-10 checksum\n");
}

void cmd_validate_cybercash(const std::string& database_dir) {
  std::string order_id = make_txn_id();
  std::array<std::string, 9> lines = read_card_lines();
  MckThreadState state;
  state.default_log_file = join_path(database_dir, kDefaultLogName);
  int code = mck_init(state, join_path(database_dir, "merchant_conf"));
  state.application_name = kApplicationName;
  if (code != 0) {
    std::printf("%s: %s [%d] \n", state.application_name.c_str(), mck_error_text(code), code);
    return;
  }
  NvList request;
  nvl_add(request, "order-id", order_id);
  for (std::size_t i = 0; i < lines.size(); ++i) nvl_add(request, kCardLineNames[i], lines[i]);
  NvList reply = mck_send_command(state, "mauthonly", request);
  std::optional<std::string> status = nv_get(reply, "MStatus");
  if (status == "success" || status == "success-duplicate") {
    std::printf("Ok\n");
    return;
  }
  std::printf("%s\n", nv_get(reply, "MErrMsg").value_or(kNoReasonGiven).c_str());
}
