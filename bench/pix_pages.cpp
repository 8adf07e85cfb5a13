// pix_pages.cpp - conversion between packed pages and Leptonica's 1-bit images.
#include "pix_pages.h"

#include <utility>

#ifdef BLOCKSEG_BENCH_LEPTONICA
#include <leptonica/allheaders.h>
#endif

namespace blockseg::bench {

#ifdef BLOCKSEG_BENCH_LEPTONICA

namespace {

// Grey level below which a pixel of a grey or colour image is ink.
constexpr l_int32 kInkThreshold = 128;

}  // namespace

std::string leptonica_version() {
    // The version string is allocated for the caller, so it is copied before being freed.
    char* v = getLeptonicaVersion();
    std::string s = v != nullptr ? v : "leptonica (unknown version)";
    lept_free(v);
    return s;
}

// On failure only *error is written; *page and *dpi are set once the whole conversion has
// succeeded.
bool read_page_image(const std::string& path, testing::PackedPage* page, int32_t* dpi,
                     std::string* error) {
    PIX* pix = pixRead(path.c_str());
    if (pix == nullptr) {
        *error = "cannot be read";
        return false;
    }
    // A clone shares the image and adds a reference, so in both branches bin survives the release
    // of pix and needs one pixDestroy of its own.
    PIX* bin = pixGetDepth(pix) == 1 ? pixClone(pix) : pixConvertTo1(pix, kInkThreshold);
    pixDestroy(&pix);
    if (bin == nullptr) {
        *error = "cannot be made 1 bit per pixel";
        return false;
    }
    const l_int32 w = pixGetWidth(bin), h = pixGetHeight(bin), wpl = pixGetWpl(bin);
    testing::PackedPage out(w, h);
    const l_uint32* data = pixGetData(bin);
    // Shifting word values makes the copy independent of the machine's byte order: byte 5 comes
    // from word 1, shifted right by 16. With w = 13, the mask afterwards is 0xF8, keeping five
    // pixels of the second byte.
    for (l_int32 y = 0; y < h; ++y) {
        const l_uint32* line = data + size_t(y) * size_t(wpl);
        uint8_t* row = out.row(y);
        // Leptonica keeps pixel 0 in the most significant bit of a 32-bit word.
        for (int32_t i = 0; i < out.bytes_per_row; ++i)
            row[i] = uint8_t(line[i >> 2] >> (24 - 8 * (i & 3)));
    }
    // The padding bits of the last byte of a row must be white.
    if (const int32_t used = w & 7; used != 0)
        for (l_int32 y = 0; y < h; ++y) out.row(y)[out.bytes_per_row - 1] &= uint8_t(0xFF00u >> used);
    *dpi = pixGetXRes(bin);
    pixDestroy(&bin);
    *page = std::move(out);
    return true;
}

// If the image cannot be created, the handle stays empty and get() returns null.
PixHandle::PixHandle(const testing::PackedPage& page, int32_t dpi) {
    pix_ = pixCreate(page.width, page.height, 1);
    if (pix_ == nullptr) return;
    pixSetResolution(pix_, dpi, dpi);
    const l_int32 wpl = pixGetWpl(pix_);
    l_uint32* data = pixGetData(pix_);
    for (int32_t y = 0; y < page.height; ++y) {
        l_uint32* line = data + size_t(y) * size_t(wpl);
        const uint8_t* row = page.row(y);
        // pixCreate returns a zeroed image, so OR-ing each byte into its place in the word is
        // enough.
        for (int32_t i = 0; i < page.bytes_per_row; ++i)
            line[i >> 2] |= l_uint32{row[i]} << (24 - 8 * (i & 3));
    }
    // Clears whatever lies between the page width and the end of each 32-bit word, including
    // padding bits copied from the packed row.
    pixSetPadBits(pix_, 0);
}

PixHandle::~PixHandle() {
    if (pix_ != nullptr) pixDestroy(&pix_);
}

#else

std::string leptonica_version() { return "not built"; }

bool read_page_image(const std::string&, testing::PackedPage*, int32_t*, std::string* error) {
    *error = "the bench was built without Leptonica (libleptonica-dev)";
    return false;
}

// pix_ keeps its null initialiser, so benchmarks that need an image skip themselves.
PixHandle::PixHandle(const testing::PackedPage&, int32_t) {}
PixHandle::~PixHandle() = default;

#endif

// The image held before passes to other and is freed by its destructor; moving a handle onto
// itself changes nothing.
PixHandle& PixHandle::operator=(PixHandle&& other) noexcept {
    std::swap(pix_, other.pix_);
    return *this;
}

}  // namespace blockseg::bench
