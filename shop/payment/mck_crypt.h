// Protection of the payment messages, under the merchant key of the run's
// configuration (`state`, mck_state.h), with its debug log.
//
// `mck_encr` turns the URL-encoded request pairs `plain` into the request
// body: the encoded list "session-key" (a fresh session text: the local time
// as "Www Mmm dd hh:mm:ss yyyy", " #" and the process id), "mac" (Base64 of
// the keyed SHA-1 of the plain bytes under the request MAC key) and "message"
// (Base64 of the plain bytes, with their terminating zero byte, encrypted
// with triple DES CBC under the request keys). See mck_keys.h.
//
// `mck_dec` reverses this for a reply body with the reply keys of the
// reply's own session text, checks the mac and decodes the plain bytes, up to
// their first zero byte, into `reply`. A mac that is not exactly 20 bytes is
// refused; the comparison takes the same time whatever the bytes.
//
// Both return 0, -351 (no configuration), -380 (no merchant key), -381 (a
// cipher or hash step failed; the inner code goes to the debug log) or, for
// `mck_dec`, -382 (the mac does not match; `reply` is left alone).
#pragma once
#include <string>
#include <string_view>

#include "shop/payment/mck_state.h"
#include "shop/payment/nv_list.h"

namespace shop {

int mck_encr(const MckThreadState& state, std::string_view plain, std::string& body);
int mck_dec(const MckThreadState& state, std::string_view body, NvList& reply);

// The session text of a request made now.
std::string mck_session_text();

}  // namespace shop
