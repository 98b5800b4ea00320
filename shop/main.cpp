#include "shop/command_table.h"
#include "shop/front/run.h"

int main(int argc, char** argv) { return run_shop(argc, argv, command_table()); }
