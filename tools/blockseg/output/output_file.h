// output_file.h - output files that appear complete or not at all, and their names.
//
//   AtomicFile                write to an unnamed (or hidden) temporary file, rename it into place
//   write_file_atomically()   the same for bytes at hand
//   output_stem()             "scans/p12.tif" -> "p12", "-" -> "stdin"
//   page_file_name()          "p12.json" for a one-page file, "p12-0003.json" for page 3 of several
//
// A temporary file is created in the target's directory (with O_TMPFILE where the file system has
// it, so that an interrupted run leaves nothing behind) and renamed over the target only when every
// byte has been written, so readers never see a half-written output.  An unnamed file whose target
// does not exist yet is linked in under the target's name directly, which is just as whole: the
// name appears only with every byte behind it, and a target made meanwhile is never replaced by
// the link (it fails, and the rename above takes over).  Its mode is 0666 less the
// umask, as for any new file.  A target that exists and is not a regular file (/dev/stdout,
// /dev/full, a pipe) is written directly.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace blockseg::host {

class AtomicFile {
public:
    AtomicFile() = default;
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;
    ~AtomicFile() { discard(); }

    // open: prepares to write `path`.  False with *reason ("No such file or directory", ...) when
    // the temporary file cannot be created.
    bool open(const std::string& path, std::string* reason);
    // open_new: prepares to write `path` as an unnamed file, without looking at the target first
    // (the cheap way for an output that most likely does not exist).  False, and nothing open, when
    // the file system has no unnamed files or the directory cannot take one: open() then says why.
    bool open_new(const std::string& path);
    // write: appends bytes; false with *reason (e.g. "No space left on device").
    bool write(std::string_view bytes, std::string* reason);
    // commit: closes the file and puts it in place under its name; false with *reason.
    bool commit(std::string* reason);
    // discard: drops what was written; the target is left as it was.
    void discard();

    enum class Linked { done, failed, exists };
    // commit_new: after open_new() and write(), links the file in under its name.  A target that
    // exists by then and is a regular file is replaced as commit() does (done); one that is not (a
    // device, a directory) is left alone and the file discarded (exists: write it again through
    // open()); failed with *reason.
    Linked commit_new(std::string* reason);

private:
    std::string path_;
    std::string temp_;  // name of a named temporary file, "" for an unnamed one or a direct write
    int fd_ = -1;
    bool direct_ = false;
};

// write_file_atomically: writes `bytes` to `path` through an AtomicFile.
bool write_file_atomically(const std::string& path, std::string_view bytes, std::string* reason);

std::string output_stem(const std::string& input);

// page_file_name: stem + suffix for a file of one page, stem + "-" + page (4 digits or more) +
// suffix for a page of a file of several.
std::string page_file_name(const std::string& stem, int32_t page, int32_t pages, std::string_view suffix);

}  // namespace blockseg::host
