// call_plan.h - one call of local_topdown as a fuzz input describes it: the request, the page and
// the host's conditions around the call.
//
//   read_call()    decode the next call from a fuzz input, bounded so that a run stays fast
//   write_call()   encode a call the way read_call() decodes it (for the seed corpus)
//
// Layout of one call in the input (ByteReader fields, in this order):
//   u8  flags         kFlag* bits below
//   i32 reuse         only with kFlagReuse; 0 is read as 1
//   u8 u8 / u16 u16   width and height: indexes into kExtremeSides with kFlagExtreme, else
//                     1 + value % kMaxSide
//   u8  resolution    index into kResolutions below kResolutionRaw; kResolutionRaw: an i32 follows;
//                     otherwise the value itself (dots per inch)
//   u8  already       records already in the result array, modulo kMaxAlready
//   u8  pattern       fill pattern of the result array
//   u8  fail_after    only with kFlagFailAllocations: allocations granted before they fail, mod 8
//   roi               only with kFlagRoi: four i32 with kFlagRoiRaw, else four i16
//   page              u8 fill (Fill), u8 row period, then the fill's own fields (see write_call)
#pragma once

#include <cstdint>
#include <vector>

#include "byte_stream.h"

namespace blockseg::fuzz {

// Bits of the flags byte.
inline constexpr uint8_t kFlagReuse = 0x01;            // a reuse call (the page is not read)
inline constexpr uint8_t kFlagRoi = 0x02;              // a rectangle of interest is given
inline constexpr uint8_t kFlagRoiRaw = 0x04;           // its coordinates are full 32-bit values
inline constexpr uint8_t kFlagRowsNull = 0x08;         // the request has no row table
inline constexpr uint8_t kFlagFailAllocations = 0x10;  // storage is refused after a few requests
inline constexpr uint8_t kFlagRecheckReuse = 0x20;     // after a success, the same call with reuse
inline constexpr uint8_t kFlagExtreme = 0x40;          // width and height from kExtremeSides
inline constexpr uint8_t kFlagTailBits = 0x80;         // ink in the bits behind the last pixel

// Largest source width and height of an ordinary call, pixels.
inline constexpr int32_t kMaxSide = 1200;
// Largest working image a call may build, pixels; a resolution that would give more is doubled
// until it fits, so that every run stays fast.
inline constexpr int64_t kMaxWorkingPixels = int64_t{1} << 20;
// Records already in the result array are fewer than this.
inline constexpr int32_t kMaxAlready = 64;
// Largest number of allocations granted before the injected failure.
inline constexpr int32_t kMaxFailAfter = 8;

// Widths and heights that probe the edges of the geometry.
inline constexpr int32_t kExtremeSides[] = {
    0, -1, -8, INT32_MIN, INT32_MAX, INT32_MAX - 7, 1 << 20, 1, 2, 3, 7, 8, 9, 16};
inline constexpr int32_t kExtremeSideCount =
    int32_t(sizeof kExtremeSides / sizeof kExtremeSides[0]);
// Resolutions chosen by the first selector values.
inline constexpr int32_t kResolutions[] = {100, 300, 200, 150, 72,   600,       1200,      400,
                                           50,  1,   0,   -1,  -300, INT32_MIN, INT32_MAX, 96};
inline constexpr int32_t kResolutionCount = int32_t(sizeof kResolutions / sizeof kResolutions[0]);
inline constexpr uint8_t kResolutionRaw = 255;

// How the page is painted.
enum class Fill : uint8_t {
    kWhite,       // no ink
    kBlack,       // every pixel ink
    kRawBytes,    // the given bytes, repeated over the rows
    kNoise,       // each pixel ink with probability density / 256
    kRectangles,  // rectangles drawn in ink or erased, in order
    kText,        // columns of lines of words
    kCount,
};

struct PaintedRect {
    uint16_t x, y, w, h;
    bool erase;
};

struct TextLayout {
    uint8_t margin;       // white border, pixels
    uint8_t columns;      // 1 + value % 4
    uint8_t column_gap;   // pixels between columns
    uint8_t line_height;  // 1 + value, pixels
    uint8_t line_gap;     // pixels between lines
    uint8_t word_width;   // 1 + value, pixels
    uint8_t word_gap;     // pixels between words
};

struct PagePlan {
    Fill fill = Fill::kWhite;
    uint8_t row_period = 0;  // 0: every row its own buffer; k: row y shares the buffer of y % k
    bool tail_bits = false;
    std::vector<uint8_t> raw;        // kRawBytes
    uint8_t density = 0;             // kNoise
    uint32_t seed = 0;               // kNoise
    std::vector<PaintedRect> rects;  // kRectangles
    TextLayout text{};               // kText
};

struct CallPlan {
    int32_t reuse = 0;
    int32_t src_width = 1;
    int32_t src_height = 1;
    int32_t resolution = 100;
    bool extreme = false;
    bool rows_null = false;
    bool has_roi = false;
    bool roi_raw = false;
    int32_t roi[4] = {0, 0, 0, 0};
    int32_t already = 0;
    uint8_t pattern = 0;
    int32_t fail_after = -1;  // < 0: no injected failure
    bool recheck_reuse = false;
    PagePlan page;
    // Set by read_call when the request could not be served with real rows (a working image that
    // is valid but larger than the bounds allow); such a call is not made.
    bool skip = false;
};

// read_call: decodes the next call.  Ordinary sizes are bounded by kMaxSide, and a resolution whose
// working image would exceed kMaxWorkingPixels is raised until it does not.
CallPlan read_call(ByteReader& in);

// write_call: encodes plan so that read_call gives it back (before the bounds are applied).  Widths
// and heights must be in 1..kMaxSide, or members of kExtremeSides with plan.extreme set.
void write_call(const CallPlan& plan, ByteWriter& out);

}  // namespace blockseg::fuzz
