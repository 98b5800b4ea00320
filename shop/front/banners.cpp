#include "shop/front/banners.h"

#include <cstdio>

#include "shop/front/readers.h"

const char* const kProtocolBanner = "Velcora Tradewell protocol 3.41";
const char* const kVersionBanner = "Velcora Tradewell 3.41 (POSIX)";

void cmd_check(const std::string&) {
  std::string ignored;
  next_arg(ignored, 255);
  std::printf("Ok\n");
}

void cmd_version(const std::string&) { std::printf("Ok\n%s\n", kVersionBanner); }
