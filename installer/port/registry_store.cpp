/*
 * Keeps a registry-like store in one text file. parse turns the whole file into an ordered list of
 * keys, each with ordered values, and serialize writes it back. Every public call loads and parses
 * the file afresh, so a RegKey carries only the store path and the key path, never any value data.
 * Reads take no lock. write_reg_string holds StoreLock across load, change and replace_file, so
 * concurrent writers take turns at their read-modify-write. Key paths and value names match
 * through same_name, and reads refuse values that fail fits_buffer.
 */
#include "installer/port/registry_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <vector>

#include "base/ascii.h"
#include "installer/port/config_files.h"

namespace installer::port {
namespace {

constexpr std::string_view kHeader = "REGEDIT4";

struct Value {
  std::string name;
  std::string data;
};

struct Key {
  std::string path;
  std::vector<Value> values;
};

using Store = std::vector<Key>;

// Lengths must match first; then each byte is compared after ascii_upper, so "Alpha" and "ALPHA"
// are the same name.
bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (base::ascii_upper(a[i]) != base::ascii_upper(b[i])) return false;
  return true;
}

// Reads one quoted string starting at line[at] == '"'; at ends past it.
std::optional<std::string> unquote(std::string_view line, std::size_t& at) {
  if (at >= line.size() || line[at] != '"') return std::nullopt;
  std::string text;
  for (++at; at < line.size(); ++at) {
    char c = line[at];
    if (c == '"') {
      ++at;
      return text;
    }
    if (c == '\\') {
      // Only backslash and quote may follow a backslash; any other character there, or a backslash
      // at the very end of the line, fails the parse.
      if (++at == line.size() || (line[at] != '\\' && line[at] != '"')) return std::nullopt;
      c = line[at];
    }
    text += c;
  }
  // Running off the line without a closing quote fails, as in "a"="b with no final quote.
  return std::nullopt;
}

std::string quote(std::string_view text) {
  std::string quoted = "\"";
  for (char c : text) {
    // Mirrors unquote: both backslash and quote get a leading backslash, so unquote(quote(text))
    // gives text back.
    if (c == '\\' || c == '"') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

std::optional<Store> parse(std::string_view text) {
  Store store;
  bool header_seen = false;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // When no newline is left, the last line takes the rest of the text; otherwise the newline
    // itself is consumed too.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == ';') continue;
    if (!header_seen) {
      // The first line that is neither blank nor a comment must be exactly the header.
      if (line != kHeader) return std::nullopt;
      header_seen = true;
    } else if (line.front() == '[') {
      // At least one character must lie between the brackets; "[]" alone fails.
      if (line.back() != ']' || line.size() < 3) return std::nullopt;
      store.push_back({std::string(line.substr(1, line.size() - 2)), {}});
    } else {
      std::size_t at = 0;
      auto name = unquote(line, at);
      // A value line before any key, or one with no "=" right after the name, makes the whole
      // store unreadable.
      if (!name || store.empty() || at >= line.size() || line[at] != '=') return std::nullopt;
      ++at;
      auto data = unquote(line, at);
      // Nothing may follow the closing quote of the data.
      if (!data || at != line.size()) return std::nullopt;
      store.back().values.push_back({std::move(*name), std::move(*data)});
    }
  }
  // An empty or comments-only file never sees the header and fails.
  if (!header_seen) return std::nullopt;
  return store;
}

std::string serialize(const Store& store) {
  // Writes LF endings and a blank line before each key; comments and CRLF endings of the input are
  // not kept.
  std::string text = std::string(kHeader) + "\n";
  for (const Key& key : store) {
    text += "\n[" + key.path + "]\n";
    for (const Value& value : key.values) text += quote(value.name) + "=" + quote(value.data) + "\n";
  }
  return text;
}

std::optional<Store> load(const std::string& store_path) {
  auto text = read_whole_file(store_path);
  if (!text) return std::nullopt;
  return parse(*text);
}

// Returns the first case-insensitive match, or nullptr.
Key* find_key(Store& store, std::string_view path) {
  for (Key& key : store)
    if (same_name(key.path, path)) return &key;
  return nullptr;
}

// Holds the store's lock file locked exclusively while it lives.
class StoreLock {
 public:
  explicit StoreLock(const std::string& store_path)
      : fd_(open((store_path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
    // flock blocks until every other holder releases. On failure the descriptor is closed, so
    // held() reports false. The lock file is left in place afterwards.
    if (fd_ >= 0 && flock(fd_, LOCK_EX) != 0) {
      close(fd_);
      fd_ = -1;
    }
  }
  ~StoreLock() {
    if (fd_ >= 0) close(fd_);
  }
  StoreLock(const StoreLock&) = delete;
  StoreLock& operator=(const StoreLock&) = delete;
  bool held() const { return fd_ >= 0; }

 private:
  int fd_;
};

// Strictly less, to leave room for a terminating zero: 255 bytes fit, 256 do not.
bool fits_buffer(std::string_view text) { return text.size() < kRegBufferBytes; }

}  // namespace

std::optional<RegKey> open_reg_key(const std::string& store_path, std::string_view root, std::string_view sub_key) {
  // The access check comes before parsing, so a read-only store fails to open even when it is well
  // formed.
  if (!can_open_read_write(store_path)) return std::nullopt;
  auto store = load(store_path);
  if (!store) return std::nullopt;
  // root "HKEY_LOCAL_MACHINE" and sub_key "SOFTWARE\Test" give "HKEY_LOCAL_MACHINE\SOFTWARE\Test".
  // The store's own spelling of the key is returned for later lookups.
  std::string path = std::string(root) + "\\" + std::string(sub_key);
  Key* key = find_key(*store, path);
  if (!key) return std::nullopt;
  return RegKey{store_path, key->path};
}

bool read_reg_string(const RegKey& key, std::string_view name, std::string& text) {
  auto store = load(key.store_path);
  Key* found = store ? find_key(*store, key.key_path) : nullptr;
  if (!found) return false;
  for (const Value& value : found->values) {
    if (!same_name(value.name, name)) continue;
    if (!fits_buffer(value.data)) return false;
    // Data past a zero byte is dropped, as a C string read would end there.
    text = value.data.substr(0, value.data.find('\0'));
    return true;
  }
  return false;
}

bool write_reg_string(const RegKey& key, std::string_view name, std::string_view text) {
  // The cut happens before locking, so a value containing a zero byte stores only the part before
  // it.
  std::string data(text.substr(0, text.find('\0')));
  StoreLock lock(key.store_path);
  if (!lock.held()) return false;
  auto store = load(key.store_path);
  Key* found = store ? find_key(*store, key.key_path) : nullptr;
  if (!found) return false;
  bool replaced = false;
  for (Value& value : found->values) {
    // A matching name keeps its stored spelling; only the data changes.
    if (same_name(value.name, name)) {
      value.data = data;
      replaced = true;
      break;
    }
  }
  if (!replaced) found->values.push_back({std::string(name), data});
  // The whole store is written back, and the lock is released only after the replacement, when
  // lock goes out of scope.
  return replace_file(key.store_path, serialize(*store), 0600);
}

bool enum_reg_value(const RegKey& key, int index, std::string& name, std::string& data) {
  auto store = load(key.store_path);
  Key* found = store ? find_key(*store, key.key_path) : nullptr;
  // A negative or past-the-end index ends an enumeration.
  if (!found || index < 0 || static_cast<std::size_t>(index) >= found->values.size()) return false;
  const Value& value = found->values[static_cast<std::size_t>(index)];
  // A name or data that is too long fails this index, so a caller counting up stops here even when
  // later values would fit.
  if (!fits_buffer(value.name) || !fits_buffer(value.data)) return false;
  name = value.name;
  data = value.data;
  return true;
}

}  // namespace installer::port
