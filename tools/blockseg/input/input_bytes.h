// input_bytes.h - the bytes of an input file, a pipe or standard input, held in memory.
//
//   InputBytes::open()        read a file (a very large one is mapped), a pipe or standard input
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
    static std::unique_ptr<InputBytes> from_bytes(std::vector<uint8_t> bytes);

    InputBytes(const InputBytes&) = delete;
    InputBytes& operator=(const InputBytes&) = delete;
    ~InputBytes();

    const uint8_t* data() const { return data_; }
    size_t size() const { return size_; }
    // reopenable: whether open() of the same path gives the same bytes again (a regular file); a
    // pipe or standard input must be kept.
    bool reopenable() const { return reopenable_; }

private:
    InputBytes() = default;
    std::vector<uint8_t> owned_;         // a pipe's, standard input's or the caller's bytes
    std::unique_ptr<uint8_t[]> file_;    // a regular file's bytes, read without clearing them first
    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
    bool mapped_ = false;
    bool reopenable_ = false;
};

}  // namespace blockseg::host
