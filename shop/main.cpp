/*
 * Starts the shop program with its table of commands.
 */
#include "shop/command_table.h"
#include "shop/front/run.h"

int main(int argc, char** argv) { return shop::run_shop(argc, argv, shop::command_table()); }
