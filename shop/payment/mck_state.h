// The payment client's state for one run, and its initialisation.
//
// The payment command owns one `MckThreadState` for its run and hands it to
// every step of the exchange; nothing of it outlives the command. `log`
// gives the debug log of the state as it stands (mck_log.h): it points at
// the state's configuration record, so it is taken afresh after the record
// changes and not kept beyond the state.
//
// The payment command names the default debug log, "CCMckLib.log" in the
// database directory (kDefaultLogName), beside the merchant's other files.
//
// `mck_init` reads the configuration file (`mck_read_config`) once per
// state: after a success later calls return 0 at once, even with another
// path. It returns 0 or a negative code of the error table (-350 no file,
// -352 a read error); each failure also goes to the debug log. (POSIX
// sockets need no start-up, so the original's failure to start them, with its
// positive platform code, cannot happen.)
#pragma once
#include <optional>
#include <string>

#include "shop/payment/mck_config.h"
#include "shop/payment/mck_log.h"

namespace shop {

struct MckThreadState {
  std::string default_currency = "usd";
  std::optional<MckConfig> config;
  std::string application_name = "unknown MCK";
  bool config_loaded = false;
  int debug_level_without_config = 1;
  bool errors_to_debug_log = true;
  bool timed_out = false;
  std::string default_log_file;  // the debug log without a configured DEBUG_FILE; empty: none

  MckLog log() const {
    return {config ? &*config : nullptr, debug_level_without_config, errors_to_debug_log, default_log_file};
  }
};

constexpr const char* kMckVersion = "3.2.0.2";
constexpr const char* kDefaultLogName = "CCMckLib.log";

int mck_init(MckThreadState& state, const std::string& config_path);
int mck_read_config(MckThreadState& state, const std::string& config_path);

}  // namespace shop
