// input_bytes.cpp - the bytes of an input: a file read whole (a very large one mapped), or a pipe or
// standard input read whole.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "input/input_bytes.h"

namespace blockseg::host {

namespace {

// Chunk in which pipes and standard input are read, bytes.
constexpr size_t kReadChunk = size_t{1} << 16;
// Regular files up to this size are read into memory; larger ones are mapped.  Unmapping a file
// makes every core that runs one of the batch's threads flush its address translations, which for
// the usual page files costs more than reading them.
constexpr off_t kLargestReadFile = off_t{64} << 20;

// read_file: the size bytes of a regular file into *bytes (whose contents are not cleared before:
// the read writes them), their number in *used; fewer when the file shrank meanwhile.
bool read_file(int fd, size_t size, std::unique_ptr<uint8_t[]>* bytes, size_t* used, std::string* reason) {
    bytes->reset(new uint8_t[size]);
    *used = 0;
    while (*used < size) {
        const ssize_t got = ::read(fd, bytes->get() + *used, size - *used);
        if (got < 0) {
            if (errno == EINTR) continue;
            *reason = std::strerror(errno);
            return false;
        }
        if (got == 0) break;
        *used += size_t(got);
    }
    return true;
}

bool read_all(int fd, std::vector<uint8_t>* bytes, std::string* reason) {
    for (;;) {
        const size_t used = bytes->size();
        bytes->resize(used + kReadChunk);
        const ssize_t got = ::read(fd, bytes->data() + used, kReadChunk);
        if (got < 0) {
            bytes->resize(used);
            if (errno == EINTR) continue;
            *reason = std::strerror(errno);
            return false;
        }
        bytes->resize(used + size_t(got));
        if (got == 0) return true;
    }
}

}  // namespace

std::unique_ptr<InputBytes> InputBytes::open(const std::string& path, std::string* reason) {
    return open_head(path, SIZE_MAX, reason);
}

std::unique_ptr<InputBytes> InputBytes::open_head(const std::string& path, size_t most, std::string* reason) {
    std::unique_ptr<InputBytes> input(new InputBytes());
    if (path == "-") {
        if (!read_all(STDIN_FILENO, &input->owned_, reason)) return nullptr;
    } else {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            *reason = std::strerror(errno);
            return nullptr;
        }
        struct stat st {};
        if (::fstat(fd, &st) != 0) {
            *reason = std::strerror(errno);
            ::close(fd);
            return nullptr;
        }
        if (S_ISDIR(st.st_mode)) {
            *reason = "is a directory";
            ::close(fd);
            return nullptr;
        }
        if (S_ISREG(st.st_mode) && st.st_size > 0 && (st.st_size <= kLargestReadFile || uint64_t(st.st_size) > most)) {
            input->whole_ = uint64_t(st.st_size) <= most;
            size_t used = 0;
            const bool ok = read_file(fd, input->whole_ ? size_t(st.st_size) : most, &input->file_, &used, reason);
            ::close(fd);
            if (!ok) return nullptr;
            if (used == 0) {
                *reason = "empty file";
                return nullptr;
            }
            input->data_ = input->file_.get();
            input->size_ = used;
            input->reopenable_ = true;
            return input;
        } else if (S_ISREG(st.st_mode) && st.st_size > 0) {
            void* map = ::mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
            const int map_errno = errno;
            ::close(fd);
            if (map == MAP_FAILED) {
                *reason = std::strerror(map_errno);
                return nullptr;
            }
            input->data_ = static_cast<const uint8_t*>(map);
            input->size_ = size_t(st.st_size);
            input->mapped_ = true;
            input->reopenable_ = true;
            return input;
        } else {
            const bool ok = read_all(fd, &input->owned_, reason);
            ::close(fd);
            if (!ok) return nullptr;
        }
    }
    if (input->owned_.empty()) {
        *reason = "empty file";
        return nullptr;
    }
    input->data_ = input->owned_.data();
    input->size_ = input->owned_.size();
    return input;
}

std::unique_ptr<InputBytes> InputBytes::from_bytes(std::vector<uint8_t> bytes) {
    std::unique_ptr<InputBytes> input(new InputBytes());
    input->owned_ = std::move(bytes);
    input->data_ = input->owned_.data();
    input->size_ = input->owned_.size();
    return input;
}

InputBytes::~InputBytes() {
    if (mapped_) ::munmap(const_cast<uint8_t*>(data_), size_);
}

}  // namespace blockseg::host
