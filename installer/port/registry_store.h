// The registry store: the Windows web server family keeps its settings here,
// in one text file of our own instead of the Windows registry.
//
// File: a subset of the REGEDIT4 export format. The first line is "REGEDIT4";
// a line "[HKEY_LOCAL_MACHINE\<key path>]" starts a key; each line
// "name"="data" under it is one string value, "\\" and "\"" escaped inside
// the quotes. Blank lines and lines starting with ";" are skipped; a line
// ending in CR LF is read like one ending in LF. Any other line makes the
// whole store unreadable. Key paths and value names compare without regard
// to letter case; values enumerate in the order of the file.
//
// `open_reg_key` answers a key only when the store file can be opened for
// reading and writing ("full access"), parses, and holds the key; keys are
// never created. `read_reg_string` and `enum_reg_value` read into buffers of
// 256 bytes: a value whose name or data (with its terminating zero) does not
// fit is not read and ends an enumeration there, as the Windows calls fail
// with "more data". `write_reg_string` replaces the value in place or appends
// it to its key; the data is cut at a zero byte, as a C string is. Every
// write re-reads the store under an exclusive lock (the file "<store>.lock")
// and replaces the file whole: temporary file, sync, rename, directory sync;
// it answers false when any of that fails and the old file then stays.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace installer::port {

inline constexpr std::string_view kLocalMachine = "HKEY_LOCAL_MACHINE";
inline constexpr std::size_t kRegBufferBytes = 256;

struct RegKey {
  std::string store_path;
  std::string key_path;  // "HKEY_LOCAL_MACHINE\..." as found in the store
};

std::optional<RegKey> open_reg_key(const std::string& store_path, std::string_view root, std::string_view sub_key);
bool read_reg_string(const RegKey& key, std::string_view name, std::string& text);
bool write_reg_string(const RegKey& key, std::string_view name, std::string_view text);
bool enum_reg_value(const RegKey& key, int index, std::string& name, std::string& data);

}  // namespace installer::port
