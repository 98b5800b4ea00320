/*
 * Loads setup.so, trying the copy in the program directory before the system's library search, and
 * fills SetupEntryPoints with its three functions. The && chain stops at the first name that is
 * missing, so the slots filled before it keep their addresses.
 */
#include "installer/port/setup_library.h"

#include <dlfcn.h>

namespace installer::port {

namespace {

constexpr const char* kLibraryName = "setup.so";

template <typename Fn>
bool look_up(void* library, const char* name, Fn& slot) {
  void* address = dlsym(library, name);
  if (address == nullptr) return false;
  // The cast turns dlsym's object pointer into the slot's function-pointer type Fn.
  slot = reinterpret_cast<Fn>(address);
  return true;
}

}  // namespace

bool load_setup_library(const std::string& program_directory, SetupEntryPoints& entry_points) {
  const std::string beside = program_directory + "/" + kLibraryName;
  void* library = dlopen(beside.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) library = dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return false;
  return look_up(library, "FATCheck", entry_points.fat_check) &&
         look_up(library, "ValidUser", entry_points.valid_user) &&
         look_up(library, "AddSecurity", entry_points.add_security);
}

}  // namespace installer::port
