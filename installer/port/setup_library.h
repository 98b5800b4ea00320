// The outside library setup.so and its three C entry points.
//
//   int FATCheck(const char* path);          nonzero: the volume keeps no access rights
//   int ValidUser(const char* user);         nonzero: such an account exists
//   int AddSecurity(const char* directory, const char* user, unsigned int mask);
//                                            nonzero: the access was granted
//
// `load_setup_library` opens "setup.so" from `program_directory` first and,
// when it is not there, through the system's library search; then it looks up
// "FATCheck", "ValidUser" and "AddSecurity" in this order, storing each
// address as soon as it is found. It answers false as soon as the library or
// a name is missing (the addresses found so far stay stored), true when all
// three are found. The library is never unloaded.
#pragma once
#include <string>

extern "C" {
using FatCheckFn = int (*)(const char* path);
using ValidUserFn = int (*)(const char* user);
using AddSecurityFn = int (*)(const char* directory, const char* user, unsigned int mask);
}

namespace installer::port {

struct SetupEntryPoints {
  FatCheckFn fat_check = nullptr;
  ValidUserFn valid_user = nullptr;
  AddSecurityFn add_security = nullptr;
};

bool load_setup_library(const std::string& program_directory, SetupEntryPoints& entry_points);

}  // namespace installer::port
