// grey_pages.cpp - building a Leptonica page from grey or colour pixels and binarising it.
#include "grey_pages.h"

#include "input/binarise.h"

namespace blockseg::python {

namespace {

// Leptonica's 32-bit pixels: red in the most significant byte, then green, blue and alpha.
constexpr int kRedShift = 24, kGreenShift = 16, kBlueShift = 8;

// Copies the caller's pixels into a new page, 8 bits deep for grey and 32 for colour; null when
// Leptonica cannot allocate it.
host::PixPtr page_pix(const GreyGrid& g) {
    const int32_t depth = g.samples == 1 ? 8 : 32;
    host::PixPtr pix(pixCreate(int32_t(g.width), int32_t(g.height), depth));
    if (!pix) return nullptr;
    // Leptonica takes a 32-bit page as three samples by default, so alpha counts only once 4 is
    // set.
    if (g.samples != 1) pixSetSpp(pix.get(), g.samples);
    l_uint32* data = pixGetData(pix.get());
    // Counted in 32-bit words, whereas the grid's strides are bytes and may be negative.
    const int32_t wpl = pixGetWpl(pix.get());
    for (int64_t y = 0; y < g.height; ++y) {
        const uint8_t* row = g.data + y * g.row_stride;
        l_uint32* line = data + y * wpl;
        for (int64_t x = 0; x < g.width; ++x) {
            const uint8_t* p = row + x * g.column_stride;
            if (g.samples == 1) {
                // The macro picks the byte's place within its word, which differs with the
                // machine's byte order.
                SET_DATA_BYTE(line, int32_t(x), *p);
            } else {
                // RGB 255, 128, 0 gives 0xFF800000; an alpha of 255 then makes it 0xFF8000FF.
                l_uint32 v = (l_uint32(p[0]) << kRedShift) | (l_uint32(p[g.sample_stride]) << kGreenShift) |
                             (l_uint32(p[2 * g.sample_stride]) << kBlueShift);
                if (g.samples == 4) v |= l_uint32(p[3 * g.sample_stride]);
                line[x] = v;
            }
        }
    }
    return pix;
}

}  // namespace

host::PixPtr binarise_grid(const GreyGrid& grid, int32_t dpi, std::string* reason) {
    host::PixPtr page = page_pix(grid);
    if (!page) {
        *reason = "out of memory";
        return nullptr;
    }
    host::PixPtr grey = host::normalise_page(page.get());
    // Only the grey page is needed from here, so the copy is not held during thresholding.
    page.reset();
    if (!grey) {
        *reason = "cannot convert the image to grey levels (out of memory?)";
        return nullptr;
    }
    host::PixPtr ink = host::binarise_grey(grey.get(), dpi);
    if (!ink) *reason = "cannot binarise the page (out of memory?)";
    return ink;
}

}  // namespace blockseg::python
