/*
 * Loads the run's configuration file into its thread state once, and reports any failure to the
 * debug log.
 */
#include "shop/payment/mck_state.h"

#include "os/file.h"
#include "shop/payment/mck_errors.h"

namespace shop {

int mck_read_config(MckThreadState& state, const std::string& config_path) {
  if (state.config_loaded) return 0;
  // The record is emplaced before parsing, so the log taken below already points at it. A failed
  // read leaves config_loaded false, so the next call starts from a fresh record.
  state.config.emplace();
  int code = kConfigOpenFailed;
  if (std::FILE* file = os::open_file(config_path, "r")) {
    code = mck_parse_config(file, *state.config, state.default_currency);
    std::fclose(file);
  }
  if (code != 0) {
    mck_error(state.log(), "%s: %s [%d]", state.application_name.c_str(), mck_error_text(code), code);
    return code;
  }
  state.config_loaded = true;
  return 0;
}

int mck_init(MckThreadState& state, const std::string& config_path) {
  if (int code = mck_read_config(state, config_path); code != 0) {
    mck_error(state.log(), "%s: [%d] Could not read the Configuration File", state.application_name.c_str(), code);
    return code;
  }
  return 0;
}

}  // namespace shop
