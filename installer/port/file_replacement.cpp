#include "installer/port/file_replacement.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "installer/port/file_copy.h"
#include "installer/port/trusted_path.h"
#include "os/path.h"

namespace installer::port {
namespace {

constexpr int kMaxNameAttempts = 100;

std::string random_suffix() {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    unsigned char bytes[6] = {};
    if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) return {};
    std::string suffix;
    for (unsigned char byte : bytes) suffix += kLetters[byte % (sizeof kLetters - 1)];
    return suffix;
}

// A new file of our own in the directory, under a name nobody else has.
FileDescriptor create_hidden(int directory_fd, const std::string& name, std::string& hidden) {
    for (int attempt = 0; attempt < kMaxNameAttempts; ++attempt) {
        std::string suffix = random_suffix();
        if (suffix.empty()) break;
        hidden = "." + name + "." + suffix;
        int fd = ::openat(directory_fd, hidden.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) return FileDescriptor(fd);
        if (errno != EEXIST) break;
    }
    return FileDescriptor();
}

// The existing target's owner, permissions and access ACL carried over.
bool take_over_rights(int directory_fd, const std::string& name, int fd) {
    FileDescriptor existing(
        ::openat(directory_fd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat status {};
    if (!existing.valid() || ::fstat(existing.get(), &status) != 0 || !S_ISREG(status.st_mode))
        return ::fchmod(fd, 0644) == 0;
    return copy_rights(existing.get(), fd);
}

}  // namespace

std::optional<FileReplacement> FileReplacement::begin(std::string_view target, std::optional<unsigned> mode) {
    std::optional<std::string> host_target = os::host_path(target);
    if (!host_target) return std::nullopt;
    std::string::size_type slash = host_target->find_last_of('/');
    std::string name = slash == std::string::npos ? *host_target : host_target->substr(slash + 1);
    std::string directory = slash == std::string::npos ? "." : slash == 0 ? "/" : host_target->substr(0, slash);
    if (name.empty() || name == "." || name == "..") return std::nullopt;

    TrustedOpen opened = open_trusted_directory(directory);
    if (!opened) return std::nullopt;
    std::string hidden;
    FileDescriptor fd = create_hidden(opened.fd.get(), name, hidden);
    if (!fd.valid()) return std::nullopt;
    bool rights = mode ? ::fchmod(fd.get(), *mode) == 0 : take_over_rights(opened.fd.get(), name, fd.get());
    std::FILE* stream = rights ? ::fdopen(fd.get(), "wb") : nullptr;
    if (stream == nullptr) {
        ::unlinkat(opened.fd.get(), hidden.c_str(), 0);
        return std::nullopt;
    }
    fd.release();
    return FileReplacement(stream, std::move(opened.fd), std::move(opened.path), std::move(hidden), std::move(name));
}

FileReplacement::FileReplacement(std::FILE* stream, FileDescriptor directory, std::string directory_path,
                                 std::string temporary_name, std::string target_name)
    : stream_(stream),
      directory_(std::move(directory)),
      directory_path_(std::move(directory_path)),
      temporary_name_(std::move(temporary_name)),
      target_name_(std::move(target_name)) {}

FileReplacement::FileReplacement(FileReplacement&& other) noexcept
    : stream_(std::exchange(other.stream_, nullptr)),
      directory_(std::move(other.directory_)),
      directory_path_(std::move(other.directory_path_)),
      temporary_name_(std::move(other.temporary_name_)),
      target_name_(std::move(other.target_name_)) {}

FileReplacement::~FileReplacement() { discard(); }

std::string FileReplacement::temporary_path() const {
    return (directory_path_ == "/" ? "" : directory_path_) + "/" + temporary_name_;
}

void FileReplacement::discard() {
    if (stream_ == nullptr) return;
    std::fclose(stream_);
    stream_ = nullptr;
    ::unlinkat(directory_.get(), temporary_name_.c_str(), 0);
}

bool FileReplacement::commit() {
    if (stream_ == nullptr) return false;
    bool written = std::fflush(stream_) == 0 && !std::ferror(stream_) && sync_descriptor(::fileno(stream_));
    bool closed = std::fclose(stream_) == 0;
    stream_ = nullptr;
    if (!written || !closed ||
        ::renameat(directory_.get(), temporary_name_.c_str(), directory_.get(), target_name_.c_str()) != 0) {
        ::unlinkat(directory_.get(), temporary_name_.c_str(), 0);
        return false;
    }
    sync_descriptor(directory_.get());
    return true;
}

bool replace_with_copy(std::string_view source, std::string_view target, unsigned mode) {
    std::optional<std::string> host_source = os::host_path(source);
    if (!host_source) return false;
    TrustedOpen input = open_in_trusted_directory(*host_source, O_RDONLY | O_NONBLOCK | O_NOCTTY);
    struct stat status {};
    if (!input || ::fstat(input.fd.get(), &status) != 0 || !S_ISREG(status.st_mode)) return false;
    std::optional<FileReplacement> copy = FileReplacement::begin(target, mode);
    if (!copy || !copy_bytes(input.fd.get(), ::fileno(copy->stream()))) return false;
    return copy->commit();
}

}  // namespace installer::port
