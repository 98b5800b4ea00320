/*
 * Holds the two banner texts and the handlers of CHECK, which reads and drops one argument line,
 * and VERSION.
 */
#include "shop/front/banners.h"

namespace shop {

const char* const kProtocolBanner = "Velcora Tradewell protocol 3.41";
const char* const kVersionBanner = "Velcora Tradewell 3.41 (POSIX)";

void cmd_check(Request& request, Reply& reply) {
  std::string ignored;
  request.next_arg(ignored, 255);
  reply.write("Ok\n");
}

void cmd_version(Request&, Reply& reply) { reply.print("Ok\n%s\n", kVersionBanner); }

}  // namespace shop
