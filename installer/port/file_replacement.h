// Replacing a file whole, so that a reader sees either the old bytes or the
// new ones and a failure leaves the old file as it was.
//
// `FileReplacement::begin` creates a new file under a unique name (".<name>.
// XXXXXX") in the target's own directory, so that two runs never share it and
// the final rename stays on one volume. The new file gets `mode`, or, when
// none is given, the permission bits (and, where allowed, the owner) of the
// existing target (0644 if there is none). `commit` flushes and syncs the new
// file, renames it over the target and syncs the directory; a program that is
// running from the target keeps running from the old bytes. Any failure, and
// an object dropped without `commit`, removes the new file and leaves the
// target untouched. Paths are in the program's notation (shop/port/path.h).
#pragma once
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace installer::port {

class FileReplacement {
public:
    static std::optional<FileReplacement> begin(std::string_view target, std::optional<unsigned> mode = std::nullopt);

    FileReplacement(FileReplacement&& other) noexcept;
    FileReplacement& operator=(FileReplacement&&) = delete;
    FileReplacement(const FileReplacement&) = delete;
    ~FileReplacement();

    // Where the new bytes go; binary, nothing translated.
    std::FILE* stream() const { return stream_; }
    const std::string& temporary_path() const { return temporary_; }
    bool commit();

private:
    FileReplacement(std::FILE* stream, std::string temporary, std::string target);
    void discard();

    std::FILE* stream_;
    std::string temporary_;
    std::string target_;
};

// Copies `source` over `target` by a FileReplacement with `mode`. False when
// the source cannot be read or the replacement fails.
bool replace_with_copy(std::string_view source, std::string_view target, unsigned mode);

}  // namespace installer::port
