// Giving the web server's account its rights on the sample shops' databases,
// through the entry points of setup.so.
//
// `set_permissions` first asks FATCheck about the first sample shop's
// database directory, where the rights would be set: a volume without
// per-user rights needs none, and the answer is true without a grant. Then
// AddSecurity with the mask 0xE0000000 for "sample/db" and, only when that
// succeeded, for "dbfsample/db". True when both were granted.
#pragma once
#include <string_view>

namespace installer::steps {

struct SetupEntryPoints {
    int (*fat_check)(const char* path);
    int (*valid_user)(const char* name);
    int (*add_security)(const char* directory, const char* user, unsigned int mask);
};

constexpr unsigned kGenericReadWriteExecute = 0xE0000000u;

bool set_permissions(const SetupEntryPoints& setup, std::string_view install_dir, std::string_view web_user);

}  // namespace installer::steps
