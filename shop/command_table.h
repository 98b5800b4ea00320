// The shop's command table: every command a request can name, in the order
// in which the dispatcher tries them.
#pragma once
#include <span>

#include "shop/front/dispatch.h"

namespace shop {

std::span<const CommandEntry> command_table();

}  // namespace shop
