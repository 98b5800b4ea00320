// The payment client's debug log.
//
// The log is the configured DEBUG_FILE, or else the default log that the run
// names (the database directory's "CCMckLib.log"; none: no log), a text file
// opened, appended to and closed for every entry; when it cannot be opened the
// entry is dropped. The default log is never opened through a symbolic link. The level in force is the configured
// DEBUG_LEVEL (1 while no configuration exists); 0 turns the log off. Levels: 1 errors and notes, 2 the progress of a
// request, 3 socket steps and lengths, 5 whole messages.
//
// An `MckLog` names the log of one run: the run's configuration record once
// one exists (its DEBUG_FILE and DEBUG_LEVEL), the level while none does, and
// whether errors are written. It only points at the record, which its owner
// keeps (mck_state.h). `mck_debug` writes when the level in force is at least
// `level`. `mck_error` writes "\nERROR: <text>\n" whatever the level, unless
// it is 0 or errors are off.
//
// The log is created readable and writable by its owner only, and an existing
// log loses the group's and others' rights before an entry is written; when
// they cannot be taken away the entry is dropped (os/file.h).
//
// Card, check and payment-instrument data never go to the log in clear, nor
// anything that would open the protected message (the merchant key in
// merchant_conf turns a session key and a message into the card record):
// `mck_shown_value` gives the mask in place of the value of a pair whose name
// contains "card-", "check-" or "cpi.", or is "session-key" or "message".
#pragma once
#include <string_view>

#include "shop/payment/mck_config.h"

namespace shop {

struct MckLog {
  const MckConfig* config = nullptr;
  long level_without_config = 1;
  bool errors_on = true;
  std::string_view default_file;  // kept by the log's owner; empty: none
};

void mck_debug(const MckLog& log, int level, const char* format, ...) __attribute__((format(printf, 3, 4)));
void mck_error(const MckLog& log, const char* format, ...) __attribute__((format(printf, 2, 3)));

std::string_view mck_shown_value(std::string_view name, std::string_view value, std::string_view mask);

}  // namespace shop
