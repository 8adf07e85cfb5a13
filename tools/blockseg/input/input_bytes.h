// input_bytes.h - the bytes of an input file, a pipe or standard input, held in memory.
//
//   InputBytes::open()        read a file (a very large one is mapped), a pipe or standard input
//   InputBytes::open_head()   the first bytes of a file (a pipe or standard input still whole)
//   InputBytes::from_bytes()  wrap bytes already in memory (tests, fuzzing)
//
// Regular files up to 64 MiB are read whole; larger ones are mapped instead of copied.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace blockseg::host {

class InputBytes {
public:
    // open: the contents of `path`, or of standard input for "-".  Returns null and sets *reason
    // (e.g. "No such file or directory", "is a directory", "empty file") when that fails.
    static std::unique_ptr<InputBytes> open(const std::string& path, std::string* reason);
    // open_head: as open(), but of a regular file only its first `most` bytes are read (whole()
    // tells whether that was all of it); a pipe or standard input is read whole, as it cannot be
    // read again.  The same reasons as open(), "empty file" included.
    static std::unique_ptr<InputBytes> open_head(const std::string& path, size_t most, std::string* reason);
    static std::unique_ptr<InputBytes> from_bytes(std::vector<uint8_t> bytes);

    InputBytes(const InputBytes&) = delete;
    InputBytes& operator=(const InputBytes&) = delete;
    ~InputBytes();

    const uint8_t* data() const { return data_; }
    size_t size() const { return size_; }
    // reopenable: whether open() of the same path gives the same bytes again (a regular file); a
    // pipe or standard input must be kept.
    bool reopenable() const { return reopenable_; }
    // whole: whether the bytes are the input's last byte included (false only after open_head()
    // of a longer file).
    bool whole() const { return whole_; }

private:
    InputBytes() = default;
    std::vector<uint8_t> owned_;         // a pipe's, standard input's or the caller's bytes
    std::unique_ptr<uint8_t[]> file_;    // a regular file's bytes, read without clearing them first
    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
    bool mapped_ = false;
    bool reopenable_ = false;
    bool whole_ = true;
};

}  // namespace blockseg::host
