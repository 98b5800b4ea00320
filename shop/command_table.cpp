#include "shop/command_table.h"

#include "shop/front/banners.h"

namespace {

const CommandEntry kCommands[] = {
    {"CHECK", cmd_check, 0},
    {"VERSION", cmd_version, 0},
};

}  // namespace

std::span<const CommandEntry> command_table() { return kCommands; }
