// host_call.h - calling local_topdown as a careful host does, for the reliability tests.
//
//   call_checked()   one call on a page given by its row table; the outcome and every broken
//   invariant guarded_rows()   a copy of a page with every row in a heap block of its own
//   noise_page()     a page of random ink at a given density
//   random_page()    a page of random size and resolution with text-like lines, blobs and stray
//   dots
//
// Every call runs on a guarded result array (records in front of and behind the appended ones are
// checked) and is checked by check_call against the working image it used: the one its own geometry
// gives, or for a reuse call the one of the last fresh call that succeeded on this thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "support/call_checks.h"
#include "support/pbm.h"

namespace blockseg::reliability {

// What a call gave: its result code, the blocks appended, and "" or the first broken invariant.
struct HostCall {
    int32_t rc = -1;
    std::vector<AppendedBlock> blocks;
    std::string broken;
    Geometry image;  // the working image the blocks refer to
};

// call_checked: calls local_topdown with a request for the given rows (src_height = rows.size()
// unless height is given, rows null when the table is empty), an optional rectangle of interest,
// and `already` records in the host's array.
HostCall call_checked(const std::vector<const uint8_t*>& rows, int32_t width, int32_t dpi,
                      const int32_t* roi = nullptr, int32_t reuse = 0, int32_t already = 3,
                      std::optional<int32_t> height = std::nullopt);

// Rows of a page, each in a heap block of exactly (width + 7) / 8 bytes, so that the address
// sanitizer sees a read past the end of a row (in a packed page it would land in the next row).
struct GuardedRows {
    std::vector<std::vector<uint8_t>> buffers;
    std::vector<const uint8_t*> rows;
};

// guarded_rows: copies page into separately allocated rows.
GuardedRows guarded_rows(const testing::PackedPage& page);

// call_checked: the same for a packed page, through guarded rows.
HostCall call_checked(const testing::PackedPage& page, int32_t dpi, const int32_t* roi = nullptr,
                      int32_t reuse = 0);

// noise_page: width x height pixels, each ink with probability density / 256, from a fixed seed.
testing::PackedPage noise_page(int32_t width, int32_t height, uint32_t density, uint32_t seed);

// A page drawn by random_page, with the resolution it claims.
struct RandomPage {
    testing::PackedPage page;
    int32_t dpi;
};

// random_page: a page of up to max_side pixels each way (at least 1), at one of 75 to 600 dpi, with
// columns of text-like lines, solid blobs and stray dots; the same seed gives the same page.
RandomPage random_page(uint32_t seed, int32_t max_side);

}  // namespace blockseg::reliability
