// Sending one command to the payment server.
//
// `mck_send_command` posts the request pairs to the configured CCPS_HOST
// + "cr21api.cgi/" + `command` and returns the reply pairs, never nothing:
// the server's decrypted reply, or a failure reply that the client makes
// itself. `send_to_payment_server` does the work for a whole URL: only
// "http" URLs are served; with HTTP_PROXY_HOST set the request goes to the
// proxy and carries the whole URL after "://" as its path. The request is
// "POST /<path>/<CYBERCASH_ID> HTTP/1.0" with a User-Agent, Content-type and
// Content-length, and the protected pairs as its body.
//
// Both work with the run's configuration and debug log in `state`
// (mck_state.h); without a configuration the reply is the failure -351.
//
// `mck_failure_reply` is the reply of a failure found by the client:
// MStatus "failure-hard", MErrLoc (where it happened) and MErrMsg, the short
// text of `code` (for -333 followed by a blank and `status`).
#pragma once
#include <string>
#include <string_view>

#include "shop/payment/mck_state.h"
#include "shop/payment/nv_list.h"

namespace shop {

NvList mck_send_command(MckThreadState& state, std::string_view command, const NvList& request);
NvList send_to_payment_server(MckThreadState& state, std::string_view url, const NvList& request);
NvList mck_failure_reply(const MckLog& log, int code, const std::string* status);

}  // namespace shop
