// The payment client's debug log.
//
// The log is the configured DEBUG_FILE, or "\tmp\CCMckLib.log", a text file
// opened, appended to and closed for every entry; when it cannot be opened the
// entry is dropped. The level in force is the configured DEBUG_LEVEL (1 while
// no configuration exists); 0 turns the log off. Levels: 1 errors and notes,
// 2 the progress of a request, 3 socket steps and lengths, 5 whole messages.
//
// `mck_debug` writes when the level in force is at least `level`.
// `mck_error` writes "\nERROR: <text>\n" whatever the level, unless it is 0.
//
// The log is created readable and writable by its owner only, and an existing
// log loses the group's and others' rights before an entry is written; when
// they cannot be taken away the entry is dropped (shop/port/file.h).
//
// Card, check and payment-instrument data never go to the log in clear, nor
// anything that would open the protected message (the merchant key in
// merchant_conf turns a session key and a message into the card record):
// `mck_shown_value` gives the mask in place of the value of a pair whose name
// contains "card-", "check-" or "cpi.", or is "session-key" or "message".
#pragma once
#include <string_view>

void mck_debug(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
void mck_error(const char* format, ...) __attribute__((format(printf, 1, 2)));

std::string_view mck_shown_value(std::string_view name, std::string_view value, std::string_view mask);
