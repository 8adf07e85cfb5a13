// output_file.cpp - temporary files, renames and output names.
#include "output/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>

#include "output/concat.h"

namespace blockseg::host {

namespace {

// Attempts at a unique temporary name before giving up.
constexpr int kNameAttempts = 100;

// A bare name such as "p12.json" has an empty parent, but open() needs a directory, hence ".".
std::string directory_of(const std::string& path) {
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    return parent.empty() ? std::string(".") : parent.string();
}

// temp_name: a hidden name beside the target, ".blockseg-XXXXXXXX.tmp".  Its length does not depend
// on the target's, so that a target of the longest name the file system allows can still be written.
std::string temp_name(const std::string& path) {
    // One generator per thread needs no lock; a name that is already taken is met by the callers'
    // retry on EEXIST.
    thread_local std::mt19937 rng{std::random_device{}()};
    const std::filesystem::path p(path);
    char name[32];
    std::snprintf(name, sizeof name, ".blockseg-%08x.tmp", unsigned(rng()));
    return (p.parent_path() / name).string();
}

std::string errno_text() { return std::strerror(errno); }

}  // namespace

// Chooses among a direct write, an unnamed file and a named temporary file. The choice is kept in
// direct_ and temp_, by which commit() and discard() later know what to do.
bool AtomicFile::open(const std::string& path, std::string* reason) {
    discard();
    path_ = path;
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        if (S_ISDIR(st.st_mode)) {
            *reason = "is a directory";
            return false;
        }
        fd_ = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd_ < 0) {
            *reason = errno_text();
            return false;
        }
        direct_ = true;
        return true;
    }
    const std::string dir = directory_of(path);
    fd_ = ::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd_ >= 0) return true;
    // These three errors are taken as missing O_TMPFILE support. Others, such as a missing
    // directory, would stop a named file as well, so they are reported at once.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
        *reason = errno_text();
        return false;
    }
    // No O_TMPFILE here: a hidden named temporary file instead.
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        temp_ = temp_name(path);
        // O_EXCL makes a taken name fail with EEXIST rather than open someone else's file.
        fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ >= 0) return true;
        if (errno != EEXIST) break;
    }
    *reason = errno_text();
    temp_.clear();
    return false;
}

bool AtomicFile::open_new(const std::string& path) {
    discard();
    path_ = path;
    fd_ = ::open(directory_of(path).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    return fd_ >= 0;
}

// Needs the state open_new() leaves: an open descriptor, no temporary name and no direct write.
// The link goes straight to the target name, and only a taken name leads on to commit() and its
// rename.
AtomicFile::Linked AtomicFile::commit_new(std::string* reason) {
    if (fd_ < 0 || direct_ || !temp_.empty()) {
        *reason = "not open";
        return Linked::failed;
    }
    const std::string proc = concat("/proc/self/fd/", fd_);
    // AT_SYMLINK_FOLLOW makes linkat() name the open file itself rather than the symbolic link
    // under /proc.
    if (::linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, path_.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        const int fd = fd_;
        // Cleared before close(), so that a later discard() cannot close the same number again
        // after another thread has been given it.
        fd_ = -1;
        if (::close(fd) != 0) {
            *reason = errno_text();
            ::unlink(path_.c_str());  // the file just linked, whose last bytes may be missing
            return Linked::failed;
        }
        return Linked::done;
    }
    if (errno != EEXIST) {
        *reason = errno_text();
        discard();
        return Linked::failed;
    }
    struct stat st {};
    // If the target has vanished since the link attempt, stat() fails and commit() takes over; its
    // rename works with or without a target.
    if (::stat(path_.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        discard();
        return Linked::exists;
    }
    return commit(reason) ? Linked::done : Linked::failed;
}

bool AtomicFile::write(std::string_view bytes, std::string* reason) {
    while (!bytes.empty()) {
        // write() may accept only part: after 4096 of 10000 bytes the loop goes on with the
        // remaining 5904.
        const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            *reason = errno_text();
            return false;
        }
        bytes.remove_prefix(size_t(n));
    }
    return true;
}

bool AtomicFile::commit(std::string* reason) {
    if (fd_ < 0) {
        *reason = "not open";
        return false;
    }
    // The bytes are already in the target, so only an error from close() is left to report.
    if (direct_) {
        const int fd = fd_;
        fd_ = -1;
        direct_ = false;
        if (::close(fd) != 0) {
            *reason = errno_text();
            return false;
        }
        return true;
    }
    if (temp_.empty()) {
        // Give the unnamed file a hidden name first: link cannot replace an existing target, rename can.
        const std::string proc = concat("/proc/self/fd/", fd_);
        bool linked = false;
        for (int attempt = 0; attempt < kNameAttempts && !linked; ++attempt) {
            temp_ = temp_name(path_);
            linked = ::linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, temp_.c_str(), AT_SYMLINK_FOLLOW) == 0;
            if (!linked && errno != EEXIST) break;
        }
        if (!linked) {
            *reason = errno_text();
            // The last name tried was not created by this object and may be another file's, so
            // discard() must not unlink it.
            temp_.clear();
            discard();
            return false;
        }
    }
    const int fd = fd_;
    fd_ = -1;
    // The rename waits for a successful close(), which can still report a failed write; until then
    // the old target stays intact.
    if (::close(fd) != 0 || ::rename(temp_.c_str(), path_.c_str()) != 0) {
        *reason = errno_text();
        discard();
        return false;
    }
    temp_.clear();
    return true;
}

// Can be called repeatedly, and does nothing after a successful commit(). Closing an unnamed file
// is enough to remove it, whereas a named one must be unlinked.
void AtomicFile::discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temp_.empty()) ::unlink(temp_.c_str());
    temp_.clear();
    direct_ = false;
}

bool write_file_atomically(const std::string& path, std::string_view bytes, std::string* reason) {
    AtomicFile file;
    if (file.open_new(path)) {
        if (!file.write(bytes, reason)) return false;
        const AtomicFile::Linked linked = file.commit_new(reason);
        // Only "exists" falls through: the target is not a regular file, so open() below writes to
        // it directly or reports a directory.
        if (linked != AtomicFile::Linked::exists) return linked == AtomicFile::Linked::done;
    }
    return file.open(path, reason) && file.write(bytes, reason) && file.commit(reason);
}

std::string output_stem(const std::string& input) {
    if (input == "-") return "stdin";
    std::filesystem::path p(input);
    std::string stem = p.stem().string();
    if (stem.empty() || stem == "." || stem == "..") stem = p.filename().string();
    // A path ending in a slash, such as "scans/", has neither stem nor file name and gives "page".
    return stem.empty() ? std::string("page") : stem;
}

std::string page_file_name(const std::string& stem, int32_t page, int32_t pages, std::string_view suffix) {
    std::string name = stem;
    if (pages > 1) {
        char number[16];
        // Page 3 of 12 gives "-0003" and page 12345 gives "-12345": four digits are a minimum, and
        // 16 bytes hold any int32_t.
        std::snprintf(number, sizeof number, "-%04d", int(page));
        name += number;
    }
    name += suffix;
    return name;
}

}  // namespace blockseg::host
