// byte_stream.h - reading a fuzz input front to back, and writing one (for the seed corpus).
//
//   ByteReader   u8(), u16(), i16(), u32(), i32(), bytes(): little-endian; past the end every byte
//   is 0 ByteWriter   the same fields appended to a byte vector
//
// A short input is thus always a complete one: its missing fields read as 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace blockseg::fuzz {

class ByteReader {
public:
    ByteReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    uint8_t u8() { return pos_ < size_ ? data_[pos_++] : uint8_t{0}; }
    uint16_t u16() {
        const uint16_t lo = u8();
        return static_cast<uint16_t>(lo | (uint16_t{u8()} << 8));
    }
    int16_t i16() { return static_cast<int16_t>(u16()); }
    uint32_t u32() {
        const uint32_t lo = u16();
        return lo | (uint32_t{u16()} << 16);
    }
    int32_t i32() { return static_cast<int32_t>(u32()); }
    // bytes: the next n bytes (fewer when the input ends first).
    std::vector<uint8_t> bytes(size_t n) {
        const size_t take = n < size_ - pos_ ? n : size_ - pos_;
        std::vector<uint8_t> out(data_ + pos_, data_ + pos_ + take);
        pos_ += take;
        return out;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

class ByteWriter {
public:
    void u8(uint8_t v) { bytes_.push_back(v); }
    void u16(uint16_t v) {
        u8(static_cast<uint8_t>(v & 0xFF));
        u8(static_cast<uint8_t>(v >> 8));
    }
    void i16(int16_t v) { u16(static_cast<uint16_t>(v)); }
    void u32(uint32_t v) {
        u16(static_cast<uint16_t>(v & 0xFFFF));
        u16(static_cast<uint16_t>(v >> 16));
    }
    void i32(int32_t v) { u32(static_cast<uint32_t>(v)); }
    void bytes(const std::vector<uint8_t>& v) { bytes_.insert(bytes_.end(), v.begin(), v.end()); }
    const std::vector<uint8_t>& data() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

}  // namespace blockseg::fuzz
