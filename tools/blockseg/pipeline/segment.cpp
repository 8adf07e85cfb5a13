// segment.cpp - a Leptonica bitmap handed to local_topdown as the library's row table, and the call.
#include "pipeline/segment.h"

#include <bit>
#include <cstring>
#include <memory>
#include <new>
#include <sstream>

namespace blockseg::host {

namespace {

// Room the library may use in the result array, records.
constexpr size_t kMaxBlocksPerCall = BLOCKSEG_MAX_RESULTS;

// Largest byte-order buffer a thread keeps for its next page, bytes: a 300-dpi A4 page takes about
// 1.1 MB, a poster at 600 dpi tens of MB; a buffer grown past this is given back after its page.
constexpr size_t kKeptBufferBytes = size_t(64) << 20;

// ByteOrderBuffer: this thread's copy of the page being segmented, in byte order.
struct ByteOrderBuffer {
    // ReleaseAtEnd: release_if_large() of this thread's buffer when the scope ends.
    struct ReleaseAtEnd {
        ~ReleaseAtEnd();
    };
    std::vector<uint64_t> words;  // 8-byte units, so that two of Leptonica's words swap as one
    // release_if_large: gives the memory back when it exceeds kKeptBufferBytes.
    void release_if_large() {
        if (words.capacity() * sizeof(uint64_t) > kKeptBufferBytes) std::vector<uint64_t>().swap(words);
    }
};

thread_local ByteOrderBuffer byte_order_buffer;

ByteOrderBuffer::ReleaseAtEnd::~ReleaseAtEnd() { byte_order_buffer.release_if_large(); }

// in_byte_order: the rows of `pix` (every word of every row, pad words included) with the bytes of
// each 32-bit word reversed, in this thread's buffer; valid until the thread's next call.  On a
// big-endian machine Leptonica's words are already in byte order and the image's own data is returned.
const uint8_t* in_byte_order(PIX* pix) {
    const auto* words = pixGetData(pix);
    const size_t count = size_t(pixGetWpl(pix)) * size_t(pixGetHeight(pix));  // 32-bit words
    if constexpr (std::endian::native == std::endian::big) return reinterpret_cast<const uint8_t*>(words);
    std::vector<uint64_t>& out = byte_order_buffer.words;
    out.resize((count + 1) / 2);
    auto* dst = reinterpret_cast<unsigned char*>(out.data());
    const auto* src = reinterpret_cast<const unsigned char*>(words);
    size_t i = 0;
    // Two words at a time: reversing eight bytes reverses each word and exchanges the two, which the
    // rotation by 32 bits undoes.
    for (; i + 2 <= count; i += 2) {
        uint64_t pair;
        std::memcpy(&pair, src + i * 4, sizeof pair);
        pair = std::rotl(__builtin_bswap64(pair), 32);
        std::memcpy(dst + i * 4, &pair, sizeof pair);
    }
    if (i < count) {
        uint32_t last;
        std::memcpy(&last, src + i * 4, sizeof last);
        last = __builtin_bswap32(last);
        std::memcpy(dst + i * 4, &last, sizeof last);
    }
    return dst;
}

}  // namespace

bool segment_bitmap(PIX* ink, const PageRows& page_rows, int32_t dpi, const Rect* roi, int64_t max_working_pixels, Segmentation* out,
                    std::string* reason) {
    const int32_t width = pixGetWidth(ink), height = pixGetHeight(ink);
    const WorkingGeometry work = working_geometry(width, height, dpi);
    if (work.width <= 0 || work.height <= 0) {
        std::ostringstream text;
        text << "page of " << width << " x " << height << " pixels is too small for " << dpi
             << " dpi (its working image would be empty; check --dpi)";
        *reason = text.str();
        return false;
    }
    if (work.width * work.height > max_working_pixels) {
        std::ostringstream text;
        text << "working image of " << work.width << " x " << work.height << " pixels at " << dpi
             << " dpi exceeds the limit of " << max_working_pixels << " pixels (check --dpi or raise --max-pixels)";
        *reason = text.str();
        return false;
    }
    // Leptonica keeps 32-bit words in native byte order; the library wants bytes, leftmost pixel in
    // the most significant bit of the first byte.  The region layer and the overlay read the bitmap
    // afterwards, so the bytes go to a buffer of this thread's, kept from page to page.
    // A decoder that kept the rows in that order spares the copy.
    const ByteOrderBuffer::ReleaseAtEnd release;
    const size_t stride = page_rows ? page_rows.stride : size_t(pixGetWpl(ink)) * 4;
    const uint8_t* base = nullptr;
    try {
        base = page_rows ? page_rows.row(0) : in_byte_order(ink);
    } catch (const std::bad_alloc&) {
        *reason = "out of memory";
        return false;
    }
    std::vector<const uint8_t*> rows(static_cast<size_t>(height));
    for (size_t y = 0; y < rows.size(); ++y) rows[y] = base + y * stride;

    // The library's result array, kept by the thread: filling 200 KB with zeros for every page cost
    // more than copying out the few records a page gives.  Left unset (the library writes the records
    // it reports), so that only the memory pages of records ever written are touched: clearing it
    // cost a thread's first page about 50 page faults.
    thread_local std::unique_ptr<CBlockResult[]> results(new CBlockResult[kMaxBlocksPerCall]);
    const int32_t roi_values[4] = {roi ? roi->left : 0, roi ? roi->top : 0, roi ? roi->right : 0,
                                   roi ? roi->bottom : 0};
    CLayoutRequest request{};
    request.src_width = width;
    request.src_height = height;
    request.src_rows = rows.data();
    request.resolution = dpi;
    request.roi = roi ? roi_values : nullptr;
    request.result_count = 0;
    request.results = results.get();
    if (local_topdown(&request, 0) != BLOCKSEG_OK) {
        std::ostringstream text;
        text << "the library could not build its working image of " << work.width << " x " << work.height
             << " pixels";
        *reason = text.str();
        return false;
    }
    out->work = work;
    out->blocks.assign(results.get(), results.get() + request.result_count);
    return true;
}

}  // namespace blockseg::host
