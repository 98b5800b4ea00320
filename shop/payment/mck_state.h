// The payment client's state, one per thread, and its initialisation.
//
// `mck_init` reads the configuration file (`mck_read_config`) once per
// thread: after a success later calls return 0 at once, even with another
// path. It returns 0 or a negative code of the error table (-350 no file,
// -352 a read error); each failure also goes to the debug log. (POSIX
// sockets need no start-up, so the original's failure to start them, with its
// positive platform code, cannot happen.)
#pragma once
#include <optional>
#include <string>

#include "shop/payment/mck_config.h"

struct MckThreadState {
  bool sockets_started = false;
  std::string default_currency = "usd";
  std::optional<MckConfig> config;
  std::string application_name = "unknown MCK";
  bool config_loaded = false;
  int debug_level_without_config = 1;
  bool errors_to_debug_log = true;
  bool timed_out = false;
};

constexpr const char* kMckVersion = "3.2.0.2";

MckThreadState& mck_state();
int mck_init(const std::string& config_path);
int mck_read_config(const std::string& config_path);
