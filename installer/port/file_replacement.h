// Replacing a file whole, so that a reader sees either the old bytes or the
// new ones and a failure leaves the old file as it was.
//
// `FileReplacement::begin` opens the target's directory through a walk that
// refuses every component another account than root could change
// (trusted_path.h), and works through that descriptor from then on. It
// creates a new file under a unique name (".<name>.<6 random characters>",
// created exclusively, never through a link) in that directory, so that two
// runs never share it and the final rename stays on one volume. The new file
// gets `mode`, or, when none is given, the permission bits, the access ACL
// and (where allowed) the owner of the existing regular file (0644 and no
// ACL if there is none). `commit` flushes and syncs the new file, renames it
// over the target and syncs the directory; a program that is running from
// the target keeps running from the old bytes, and a link of that name is
// replaced, never followed. Any failure, and an object dropped without
// `commit`, removes the new file and leaves the target untouched. Paths are
// in the program's notation (os/path.h).
#pragma once
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "installer/port/file_descriptor.h"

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
    std::string temporary_path() const;
    bool commit();

private:
    FileReplacement(std::FILE* stream, FileDescriptor directory, std::string directory_path,
                    std::string temporary_name, std::string target_name);
    void discard();

    std::FILE* stream_;
    FileDescriptor directory_;
    std::string directory_path_;
    std::string temporary_name_;
    std::string target_name_;
};

// Copies `source` over `target` by a FileReplacement with `mode`. The source
// is opened as trusted_path.h's `open_in_trusted_directory` opens it and must
// be a regular file. False when it cannot be read or the replacement fails.
bool replace_with_copy(std::string_view source, std::string_view target, unsigned mode);

}  // namespace installer::port
