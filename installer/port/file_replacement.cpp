#include "installer/port/file_replacement.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <utility>

#include "shop/port/durable.h"
#include "shop/port/path.h"

namespace installer::port {
namespace {

std::string directory_of(const std::string& path) {
    std::string::size_type slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

std::optional<FileReplacement> FileReplacement::begin(std::string_view target, std::optional<unsigned> mode) {
    std::optional<std::string> host_target = ::port::host_path(target);
    if (!host_target) return std::nullopt;
    std::string::size_type slash = host_target->find_last_of('/');
    std::string name = slash == std::string::npos ? *host_target : host_target->substr(slash + 1);
    if (name.empty()) return std::nullopt;
    std::string temporary = directory_of(*host_target) + "/." + name + ".XXXXXX";
    if (temporary.size() > ::port::kPathMaxChars) return std::nullopt;

    struct stat existing {};
    bool target_exists = ::stat(host_target->c_str(), &existing) == 0;
    int fd = ::mkstemp(temporary.data());
    if (fd < 0) return std::nullopt;
    unsigned permissions = mode ? *mode : target_exists ? (existing.st_mode & 07777) : 0644;
    if (!mode && target_exists && ::geteuid() == 0) (void)::fchown(fd, existing.st_uid, existing.st_gid);
    std::FILE* stream = ::fchmod(fd, permissions) == 0 ? ::fdopen(fd, "wb") : nullptr;
    if (stream == nullptr) {
        ::close(fd);
        ::unlink(temporary.c_str());
        return std::nullopt;
    }
    return FileReplacement(stream, std::move(temporary), std::move(*host_target));
}

FileReplacement::FileReplacement(std::FILE* stream, std::string temporary, std::string target)
    : stream_(stream), temporary_(std::move(temporary)), target_(std::move(target)) {}

FileReplacement::FileReplacement(FileReplacement&& other) noexcept
    : stream_(std::exchange(other.stream_, nullptr)),
      temporary_(std::move(other.temporary_)),
      target_(std::move(other.target_)) {}

FileReplacement::~FileReplacement() { discard(); }

void FileReplacement::discard() {
    if (stream_ == nullptr) return;
    std::fclose(stream_);
    stream_ = nullptr;
    ::unlink(temporary_.c_str());
}

bool FileReplacement::commit() {
    if (stream_ == nullptr) return false;
    bool written = !std::ferror(stream_) && ::port::sync_file(stream_);
    bool closed = std::fclose(stream_) == 0;
    stream_ = nullptr;
    if (!written || !closed || std::rename(temporary_.c_str(), target_.c_str()) != 0) {
        ::unlink(temporary_.c_str());
        return false;
    }
    ::port::sync_directory(directory_of(target_));
    return true;
}

bool replace_with_copy(std::string_view source, std::string_view target, unsigned mode) {
    std::optional<std::string> host_source = ::port::host_path(source);
    if (!host_source) return false;
    std::FILE* input = std::fopen(host_source->c_str(), "rb");
    if (input == nullptr) return false;
    std::optional<FileReplacement> copy = FileReplacement::begin(target, mode);
    bool copied = copy.has_value();
    char buffer[65536];
    while (copied) {
        std::size_t count = std::fread(buffer, 1, sizeof buffer, input);
        if (count > 0 && std::fwrite(buffer, 1, count, copy->stream()) != count) copied = false;
        if (count < sizeof buffer) break;
    }
    copied = copied && !std::ferror(input);
    std::fclose(input);
    return copied && copy->commit();
}

}  // namespace installer::port
