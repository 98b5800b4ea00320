// The two banner lines of every command answer, and the two commands that
// answer with nothing but the front end: CHECK ("Ok" after reading and
// ignoring one argument line) and VERSION ("Ok" and the version banner).
#pragma once
#include "shop/front/reply.h"
#include "shop/front/request.h"

namespace shop {

extern const char* const kProtocolBanner;
extern const char* const kVersionBanner;

void cmd_check(Request& request, Reply& reply);
void cmd_version(Request& request, Reply& reply);

}  // namespace shop
