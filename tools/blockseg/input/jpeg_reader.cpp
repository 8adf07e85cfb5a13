// jpeg_reader.cpp - TurboJPEG decoding, JFIF resolution and Leptonica's luminance of colour pages.
#include "input/jpeg_reader.h"

#include <turbojpeg.h>

#include <cstring>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "input/pix_rows.h"

namespace blockseg::host {

namespace {

constexpr uint8_t kMarker = 0xff;
constexpr uint8_t kStartOfImage = 0xd8;
constexpr uint8_t kStartOfScan = 0xda;
constexpr uint8_t kApp0 = 0xe0;
constexpr size_t kJfifBytes = 14;       // of APP0 data the JPEG library examines for JFIF
constexpr uint8_t kUnitInch = 1;        // JFIF density units
constexpr uint8_t kUnitCentimetre = 2;
constexpr double kCentimetresPerInch = 2.54;
// Leptonica's weights of red, green and blue in a grey level.
constexpr float kRedWeight = 0.3f, kGreenWeight = 0.5f, kBlueWeight = 0.2f;
constexpr int kRgbBytes = 3;  // a colour pixel as decoded: red, green, blue

bool is_standalone(uint8_t m) { return m == 0x01 || (m >= 0xd0 && m <= 0xd7); }

// jfif_resolution: the resolution of the last JFIF APP0 segment before the first scan, as the JPEG
// library reads it and Leptonica converts it (0 when there is none or its unit is unknown).  False
// when the markers cannot be followed up to the scan.
bool jfif_resolution(const uint8_t* d, size_t size, int32_t* x_dpi, int32_t* y_dpi) {
    if (size < 2 || d[0] != kMarker || d[1] != kStartOfImage) return false;
    size_t at = 2;
    uint8_t unit = 0;
    uint32_t x = 0, y = 0;
    while (true) {
        while (at < size && d[at] == kMarker) ++at;  // a marker and its fill bytes
        if (at >= size || at < 3 || d[at - 1] != kMarker) return false;
        const uint8_t m = d[at++];
        if (m == kStartOfScan) break;
        if (is_standalone(m)) continue;
        if (size - at < 2) return false;
        const size_t length = size_t{d[at]} << 8 | d[at + 1];
        if (length < 2 || size - at < length) return false;
        const uint8_t* body = d + at + 2;
        if (m == kApp0 && length - 2 >= kJfifBytes && body[0] == 'J' && body[1] == 'F' && body[2] == 'I' &&
            body[3] == 'F' && body[4] == 0) {
            unit = body[7];
            x = uint32_t{body[8]} << 8 | body[9];
            y = uint32_t{body[10]} << 8 | body[11];
        }
        at += length;
    }
    *x_dpi = *y_dpi = 0;
    if (unit == kUnitInch) {
        *x_dpi = int32_t(x);
        *y_dpi = int32_t(y);
    } else if (unit == kUnitCentimetre) {
        *x_dpi = static_cast<int32_t>(static_cast<double>(static_cast<float>(x)) * kCentimetresPerInch + 0.5);
        *y_dpi = static_cast<int32_t>(static_cast<double>(static_cast<float>(y)) * kCentimetresPerInch + 0.5);
    }
    return true;
}

// load_pixel: red, green and blue of the pixel at p in the low three bytes.
uint32_t load_pixel(const uint8_t* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16;
}

// luminance_row: Leptonica's grey level of each of n RGB pixels: the weighted sum in float, rounded
// by adding one half in double and truncating.  The sum is below 256, so adding the half is exact in
// double: the level is the truncated sum, plus one when the sum's fraction is at least one half, which
// four pixels at a time compute alike in float.
void luminance_row(const uint8_t* rgb, int32_t n, uint8_t* grey) {
    int32_t x = 0;
#if defined(__SSE2__)
    const __m128 red = _mm_set1_ps(kRedWeight), green = _mm_set1_ps(kGreenWeight), blue = _mm_set1_ps(kBlueWeight);
    const __m128i low = _mm_set1_epi32(0xff);
    const __m128 half = _mm_set1_ps(0.5f);
    const __m128i one = _mm_set1_epi32(1);
    for (; x + 4 <= n; x += 4) {
        const uint8_t* p = rgb + size_t(x) * kRgbBytes;
        const __m128i v = _mm_setr_epi32(int(load_pixel(p)), int(load_pixel(p + 3)), int(load_pixel(p + 6)),
                                         int(load_pixel(p + 9)));
        const __m128 r = _mm_cvtepi32_ps(_mm_and_si128(v, low));
        const __m128 g = _mm_cvtepi32_ps(_mm_and_si128(_mm_srli_epi32(v, 8), low));
        const __m128 b = _mm_cvtepi32_ps(_mm_and_si128(_mm_srli_epi32(v, 16), low));
        const __m128 sum = _mm_add_ps(_mm_add_ps(_mm_mul_ps(red, r), _mm_mul_ps(green, g)), _mm_mul_ps(blue, b));
        const __m128i whole = _mm_cvttps_epi32(sum);
        const __m128 fraction = _mm_sub_ps(sum, _mm_cvtepi32_ps(whole));
        const __m128i up = _mm_and_si128(_mm_castps_si128(_mm_cmpge_ps(fraction, half)), one);
        const __m128i level = _mm_add_epi32(whole, up);
        const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(level, level), _mm_setzero_si128());
        const int32_t four = _mm_cvtsi128_si32(bytes);
        std::memcpy(grey + x, &four, 4);
    }
#endif
    for (; x < n; ++x) {
        const uint8_t* p = rgb + size_t(x) * kRgbBytes;
        const float sum = kRedWeight * float(p[0]) + kGreenWeight * float(p[1]) + kBlueWeight * float(p[2]);
        grey[x] = static_cast<uint8_t>(static_cast<int32_t>(static_cast<double>(sum) + 0.5));
    }
}

struct HandleFree {
    void operator()(void* handle) const { tjDestroy(handle); }
};

}  // namespace

bool read_jpeg_direct(const uint8_t* data, size_t size, DirectPage* page) {
    int32_t x_dpi = 0, y_dpi = 0;
    if (!jfif_resolution(data, size, &x_dpi, &y_dpi)) return false;
    thread_local std::unique_ptr<void, HandleFree> handle(tjInitDecompress());
    if (!handle) return false;
    int width = 0, height = 0, subsampling = 0, colourspace = 0;
    if (tjDecompressHeader3(handle.get(), data, static_cast<unsigned long>(size), &width, &height, &subsampling,
                            &colourspace) != 0 ||
        width <= 0 || height <= 0)
        return false;
    const bool grey = colourspace == TJCS_GRAY;
    if (!grey && colourspace != TJCS_YCbCr && colourspace != TJCS_RGB) return false;
    const int sample_bytes = grey ? 1 : kRgbBytes;
    const size_t pitch = size_t(width) * size_t(sample_bytes);
    std::unique_ptr<uint8_t[]> pixels(new (std::nothrow) uint8_t[pitch * size_t(height)]);
    if (!pixels) return false;
    if (tjDecompress2(handle.get(), data, static_cast<unsigned long>(size), pixels.get(), width, int(pitch), height,
                      grey ? TJPF_GRAY : TJPF_RGB, TJFLAG_ACCURATEDCT | TJFLAG_STOPONWARNING) != 0)
        return false;

    PixPtr pix(pixCreateNoInit(width, height, 8));
    if (!pix) return false;
    std::unique_ptr<uint8_t[]> row(grey ? nullptr : new (std::nothrow) uint8_t[size_t(width)]);
    if (!grey && !row) return false;
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* src = pixels.get() + size_t(y) * pitch;
        if (!grey) {
            luminance_row(src, width, row.get());
            src = row.get();
        }
        store_pix_row(src, size_t(width), int64_t{width} * 8, false, pix.get(), y);
    }
    pixSetInputFormat(pix.get(), IFF_JFIF_JPEG);
    pixSetResolution(pix.get(), x_dpi, y_dpi);
    page->pix = std::move(pix);
    page->x_dpi = x_dpi;
    page->y_dpi = y_dpi;
    return true;
}

}  // namespace blockseg::host
