#include "shop/front/database_root.h"

#include <cstdio>

#include "shop/port/path.h"
#include "shop/port/process.h"

std::optional<std::string> database_root() { return port::env_var("TRADEWELL_DATABASE_ROOT"); }

bool database_dir_allowed(const std::string& database_dir, const std::optional<std::string>& root) {
  if (!root) return true;
  std::optional<std::string> resolved_root = port::canonical_path(*root);
  std::optional<std::string> resolved_dir = port::canonical_path(database_dir);
  if (!resolved_root || !resolved_dir) return false;
  if (*resolved_dir == *resolved_root) return true;
  const std::string below = resolved_root->ends_with('/') ? *resolved_root : *resolved_root + "/";
  return resolved_dir->starts_with(below);
}

void refuse_unwritable_directory(const std::string& database_dir) {
  std::printf("Could not write to directory '%s'. Might be it is not exists. Please check permissions.\n",
              database_dir.c_str());
  port::end_process(-1);
}
