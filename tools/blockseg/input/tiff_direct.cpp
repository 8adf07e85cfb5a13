// tiff_direct.cpp - 1-bit TIFF strips into the page bitmap, with Leptonica's photometry and resolution.
#include "input/tiff_direct.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

#include "input/g4_decoder.h"
#include "input/pix_rows.h"
#include "input/tiff_memory.h"

namespace blockseg::host {

namespace {

// Leptonica refuses wider or taller TIFF pages (pixels); so does this reader, so that they keep
// failing as they did.
constexpr uint32_t kMaxSide = 1u << 20;
// Leptonica's bound on a resolution, pixels per unit, against overflow.
constexpr float kMaxResolution = float(1L << 29);
constexpr double kCentimetresPerInch = 2.54;

struct TiffClose {
    void operator()(TIFF* tif) const { TIFFClose(tif); }
};

// resolution: Leptonica's reading of the resolution tags (the missing one of the two copies the
// other; centimetres converted to inches, rounded; inches truncated); 0 x 0 when neither is there or
// they are out of range.
void resolution(TIFF* tif, int32_t* x_dpi, int32_t* y_dpi) {
    *x_dpi = *y_dpi = 0;
    uint16_t unit = RESUNIT_INCH;
    float x = 0, y = 0;
    TIFFGetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
    const bool have_x = TIFFGetField(tif, TIFFTAG_XRESOLUTION, &x) != 0;
    const bool have_y = TIFFGetField(tif, TIFFTAG_YRESOLUTION, &y) != 0;
    if (!have_x && !have_y) return;
    if (!have_x) x = y;
    if (!have_y) y = x;
    if (std::isnan(x) || std::isnan(y) || x < 0 || x > kMaxResolution || y < 0 || y > kMaxResolution) return;
    if (unit == RESUNIT_CENTIMETER) {
        *x_dpi = static_cast<int32_t>(kCentimetresPerInch * static_cast<double>(x) + 0.5);
        *y_dpi = static_cast<int32_t>(kCentimetresPerInch * static_cast<double>(y) + 0.5);
    } else {
        *x_dpi = static_cast<int32_t>(x);
        *y_dpi = static_cast<int32_t>(y);
    }
}

// ink_is_zero: whether a stored 0 is black (to be inverted), from the photometric tag or, without
// one, Leptonica's guess from the compression; false with *known = false for anything but white-is-
// zero and black-is-zero.
bool ink_is_zero(TIFF* tif, uint16_t compression, bool* known) {
    uint16_t photometric = 0;
    if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric)) {
        const bool fax = compression == COMPRESSION_CCITTFAX3 || compression == COMPRESSION_CCITTFAX4 ||
                         compression == COMPRESSION_CCITTRLE || compression == COMPRESSION_CCITTRLEW;
        photometric = fax ? PHOTOMETRIC_MINISWHITE : PHOTOMETRIC_MINISBLACK;
    }
    *known = photometric == PHOTOMETRIC_MINISWHITE || photometric == PHOTOMETRIC_MINISBLACK;
    return photometric == PHOTOMETRIC_MINISBLACK;
}

// read_g4_strip: decodes strip s of a Group 4 page of width w (its bytes straight from the file's
// memory) into `rows`, row_bytes a row; false when its bytes lie outside the file or are not a
// well-formed strip, which libtiff then decodes.
bool read_g4_strip(TIFF* t, const uint8_t* data, size_t size, uint32_t s, uint32_t w, uint32_t count,
                   uint8_t* rows, size_t row_bytes) {
    int error = 0;
    const uint64_t offset = TIFFGetStrileOffsetWithErr(t, s, &error);
    if (error != 0) return false;
    const uint64_t bytes = TIFFGetStrileByteCountWithErr(t, s, &error);
    if (error != 0 || offset > size || bytes > size - offset) return false;
    return decode_g4_strip(data + offset, size_t(bytes), w, count, rows, row_bytes);
}

}  // namespace

bool read_tiff_direct(const uint8_t* data, size_t size, uint64_t directory, DirectPage* page) {
    TiffMemory memory{data, toff_t(size), 0};
    const std::unique_ptr<TIFF, TiffClose> tif(open_tiff_memory_at(&memory, directory));
    if (!tif) return false;
    TIFF* t = tif.get();
    if (directory != uint64_t(TIFFCurrentDirOffset(t))) return false;
    uint16_t format = 0, compression = 0, bits = 0, samples = 0, orientation = ORIENTATION_TOPLEFT;
    uint16_t* red = nullptr;
    uint16_t* green = nullptr;
    uint16_t* blue = nullptr;
    uint32_t w = 0, h = 0;
    TIFFGetFieldDefaulted(t, TIFFTAG_SAMPLEFORMAT, &format);
    TIFFGetFieldDefaulted(t, TIFFTAG_COMPRESSION, &compression);
    TIFFGetFieldDefaulted(t, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(t, TIFFTAG_SAMPLESPERPIXEL, &samples);
    if (format != SAMPLEFORMAT_UINT || TIFFIsTiled(t) || compression == COMPRESSION_OJPEG || bits != 1 || samples != 1)
        return false;
    if (TIFFGetField(t, TIFFTAG_COLORMAP, &red, &green, &blue)) return false;
    if (TIFFGetField(t, TIFFTAG_ORIENTATION, &orientation) && orientation != ORIENTATION_TOPLEFT) return false;
    if (!TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &w) || !TIFFGetField(t, TIFFTAG_IMAGELENGTH, &h)) return false;
    if (w == 0 || h == 0 || w > kMaxSide || h > kMaxSide) return false;
    bool known = false;
    const bool invert = ink_is_zero(t, compression, &known);
    if (!known) return false;
    const size_t row_bytes = (size_t{w} + 7) / 8;
    if (TIFFScanlineSize(t) != tmsize_t(row_bytes)) return false;
    uint32_t rows_per_strip = 0;
    TIFFGetFieldDefaulted(t, TIFFTAG_ROWSPERSTRIP, &rows_per_strip);
    rows_per_strip = std::min(std::max(rows_per_strip, 1u), h);
    if (TIFFNumberOfStrips(t) != (h + rows_per_strip - 1) / rows_per_strip) return false;

    if (row_bytes > SIZE_MAX / h) return false;
    PixPtr pix(pixCreateNoInit(int32_t(w), int32_t(h), 1));
    std::unique_ptr<uint8_t[]> rows(new (std::nothrow) uint8_t[row_bytes * h]);
    if (!pix || !rows) return false;
    // White-is-zero Group 4 strips in the usual bit order go to the decoder of this reader, whose
    // black is the page's ink; any strip it declines to libtiff.
    uint16_t fill_order = FILLORDER_MSB2LSB;
    TIFFGetFieldDefaulted(t, TIFFTAG_FILLORDER, &fill_order);
    const bool own_g4 = compression == COMPRESSION_CCITTFAX4 && fill_order == FILLORDER_MSB2LSB && !invert;
    // The strips are decoded one after the other into the page's rows, which are made ink in place.
    for (uint32_t first = 0, s = 0; first < h; first += rows_per_strip, ++s) {
        const uint32_t count = std::min(rows_per_strip, h - first);
        const tmsize_t want = tmsize_t(row_bytes * count);
        uint8_t* strip = rows.get() + size_t{first} * row_bytes;
        if (!(own_g4 && read_g4_strip(t, data, size, s, w, count, strip, row_bytes)) &&
            TIFFReadEncodedStrip(t, s, strip, want) != want)
            return false;
        for (uint32_t r = 0; r < count; ++r) {
            uint8_t* row = strip + size_t{r} * row_bytes;
            make_ink_row(row, row_bytes, w, invert);
            store_pix_row(row, row_bytes, w, false, pix.get(), int32_t(first + r));
        }
    }
    int32_t x_dpi = 0, y_dpi = 0;
    resolution(t, &x_dpi, &y_dpi);
    pixSetResolution(pix.get(), x_dpi, y_dpi);
    page->pix = std::move(pix);
    page->x_dpi = x_dpi;
    page->y_dpi = y_dpi;
    page->rows.bytes = std::move(rows);
    page->rows.first = 0;
    page->rows.stride = row_bytes;
    return true;
}

}  // namespace blockseg::host
