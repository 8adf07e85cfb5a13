// call_checks.h - what every call of local_topdown must leave behind, checked from the host's side.
//
//   expected_geometry()   the working image a request builds (size), or none when it must fail
//   ResultArray           a host result array filled with a known pattern, room for 10000 more
//   records check_call()          the invariants of one call: result code, count, appended records,
//   guard appended_blocks()     the records a call appended, for comparing calls
//
// Shared by the reliability tests and the fuzz targets: header-only, no test framework, and it
// touches only the public interface.
#pragma once

#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "api/layout_api.h"

namespace blockseg::reliability {

// Records the host must have free behind result_count (the capacity of the block table).
inline constexpr int32_t kResultRoom = 10000;
// Every block handed back spans at least this much: right - left and bottom - top, pixels.
inline constexpr int32_t kMinBlockSpan = 10;
// Working resolution, pixels per inch.
inline constexpr int64_t kWorkingDpi = 100;
// Largest pixel storage the library builds, bytes.
inline constexpr int64_t kMaxWorkingBytes = INT32_MAX;

// Size of a working image; valid is false when no image can be built from the request.
struct Geometry {
    bool valid = false;
    int32_t width = 0;
    int32_t height = 0;
};

// expected_geometry: W = 8 * ((src_width * 100 / resolution + 7) / 8) and H = src_height * W /
// src_width, both truncating, in 64 bits.  Valid when resolution, src_width and src_height are
// positive, W and H are not 0 and the pixel storage stays within kMaxWorkingBytes.
inline Geometry expected_geometry(int32_t src_width, int32_t src_height, int32_t resolution) {
    if (resolution <= 0 || src_width <= 0 || src_height <= 0) return Geometry{};
    const int64_t bytes = (int64_t{src_width} * kWorkingDpi / resolution + 7) >> 3;
    const int64_t width = bytes * 8;
    if (width == 0 || width > INT32_MAX) return Geometry{};
    const int64_t height = int64_t{src_height} * width / src_width;
    if (height == 0 || height > INT32_MAX) return Geometry{};
    if (bytes * height > kMaxWorkingBytes) return Geometry{};
    return Geometry{true, static_cast<int32_t>(width), static_cast<int32_t>(height)};
}

// A host's result array: `already` records counted as present, then kResultRoom free ones, every
// byte set from a pattern so that any write shows; `before` keeps the contents as handed over.
struct ResultArray {
    int32_t already;
    std::vector<CBlockResult> records;
    std::vector<CBlockResult> before;

    explicit ResultArray(int32_t already_present, uint8_t pattern = 0xA5)
        : already(already_present), records(size_t(already_present) + size_t(kResultRoom)) {
        auto* bytes = reinterpret_cast<uint8_t*>(records.data());
        const size_t n = records.size() * sizeof(CBlockResult);
        // A pattern that differs from record to record, so that a record moved or copied shows.
        for (size_t k = 0; k < n; ++k) bytes[k] = static_cast<uint8_t>(pattern + 31 * k + (k >> 7));
        before = records;
    }
};

// same_record: whether two records hold the same 20 bytes.
inline bool same_record(const CBlockResult& a, const CBlockResult& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// check_call: the invariants of one call that returned rc and moved the host's count from
// count_before (== array.already) to count_after, on a working image of the given size (used only
// when rc is 0).  Returns "" when they hold, else a description of the first one broken:
//   - rc is 0 or 4;
//   - on 4 the count and every byte of the array are unchanged;
//   - on 0 at most kResultRoom records were appended, the records in front of them and behind them
//     are unchanged, and each appended record lies inside the working image with right - left and
//     bottom - top of at least kMinBlockSpan, a type of 0 to 3, its reserved byte 0 and its two
//     spare bytes as the host left them.
inline std::string check_call(int32_t rc, int32_t count_before, int32_t count_after,
                              const ResultArray& array, const Geometry& image) {
    std::ostringstream why;
    if (rc != BLOCKSEG_OK && rc != BLOCKSEG_NO_WORKING_IMAGE) {
        why << "result code " << rc;
        return why.str();
    }
    const int32_t n = count_after - count_before;
    const bool count_ok = rc == BLOCKSEG_OK ? n >= 0 && n <= kResultRoom : n == 0;
    if (!count_ok) {
        why << "count changed by " << n << " with result " << rc;
        return why.str();
    }
    if (rc == BLOCKSEG_OK && !image.valid) return "succeeded without a working image";

    const size_t first = size_t(count_before);
    const size_t end = first + size_t(n);
    for (size_t i = 0; i < array.records.size(); ++i) {
        if ((i < first || i >= end) && !same_record(array.records[i], array.before[i])) {
            why << "record " << i << " outside the appended ones [" << first << ", " << end
                << ") was written";
            return why.str();
        }
    }
    for (size_t i = first; i < end; ++i) {
        const CBlockResult& r = array.records[i];
        const CBlockResult& old = array.before[i];
        const bool inside =
            r.left >= 0 && r.top >= 0 && r.right < image.width && r.bottom < image.height;
        const bool big = int64_t{r.right} - r.left >= kMinBlockSpan &&
                         int64_t{r.bottom} - r.top >= kMinBlockSpan;
        const bool spare_kept = r.spare[0] == old.spare[0] && r.spare[1] == old.spare[1];
        if (!inside || !big || r.type > BLOCKSEG_TYPE_IRREGULAR || r.reserved != 0 || !spare_kept) {
            why << "record " << i << " {" << r.left << ", " << r.top << ", " << r.right << ", "
                << r.bottom << "} type " << int(r.type) << " reserved " << int(r.reserved)
                << " in a " << image.width << " x " << image.height << " image:";
            if (!inside) why << " outside the image";
            if (!big) why << " too small";
            if (!spare_kept) why << " spare bytes written";
            return why.str();
        }
    }
    return "";
}

// A block as appended: rectangle and type.
struct AppendedBlock {
    int32_t left, top, right, bottom;
    uint8_t type;
    bool operator==(const AppendedBlock&) const = default;
};

// appended_blocks: the n records from index first on.
inline std::vector<AppendedBlock> appended_blocks(const ResultArray& array, int32_t first,
                                                  int32_t n) {
    std::vector<AppendedBlock> out;
    for (int32_t i = first; i < first + n; ++i) {
        const CBlockResult& r = array.records[size_t(i)];
        out.push_back(AppendedBlock{r.left, r.top, r.right, r.bottom, r.type});
    }
    return out;
}

}  // namespace blockseg::reliability
