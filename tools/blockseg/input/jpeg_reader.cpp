// jpeg_reader.cpp - JPEG strips decoded by the JPEG library and stored as grey with Leptonica's levels.
#include "input/jpeg_reader.h"

// jpeglib.h uses FILE and size_t without including their headers.
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

#include <csetjmp>
#include <cstring>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#endif

#include "input/pix_rows.h"

namespace blockseg::host {

namespace {

constexpr JDIMENSION kStripRows = 16;   // rows decoded per call: one or two rows of JPEG blocks
constexpr int kRgbxBytes = 4;           // a colour pixel as decoded: red, green, blue, unused
constexpr uint8_t kUnitInch = 1;        // JFIF density units
constexpr uint8_t kUnitCentimetre = 2;
constexpr double kCentimetresPerInch = 2.54;
// Leptonica's weights of red, green and blue in a grey level.
constexpr float kRedWeight = 0.3f, kGreenWeight = 0.5f, kBlueWeight = 0.2f;

#if defined(__GNUC__) && defined(__x86_64__)
#define BLOCKSEG_LUMINANCE_AVX2 1
// luminance_avx2: luminance_row's levels eight pixels at a time with AVX2 (the same operations in
// the same order, no fused multiply-add); returns the pixels done, a multiple of eight.
__attribute__((target("avx2"))) int32_t luminance_avx2(const uint8_t* rgbx, int32_t n, uint8_t* grey) {
    const __m256 red = _mm256_set1_ps(kRedWeight), green = _mm256_set1_ps(kGreenWeight);
    const __m256 blue = _mm256_set1_ps(kBlueWeight), half = _mm256_set1_ps(0.5f);
    const __m256i low = _mm256_set1_epi32(0xff);
    int32_t x = 0;
    for (; x + 8 <= n; x += 8) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rgbx + size_t(x) * kRgbxBytes));
        const __m256 r = _mm256_cvtepi32_ps(_mm256_and_si256(v, low));
        const __m256 g = _mm256_cvtepi32_ps(_mm256_and_si256(_mm256_srli_epi32(v, 8), low));
        const __m256 b = _mm256_cvtepi32_ps(_mm256_and_si256(_mm256_srli_epi32(v, 16), low));
        const __m256 sum =
            _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(red, r), _mm256_mul_ps(green, g)), _mm256_mul_ps(blue, b));
        const __m256i whole = _mm256_cvttps_epi32(sum);
        const __m256 fraction = _mm256_sub_ps(sum, _mm256_cvtepi32_ps(whole));
        // The comparison's mask is -1 where the level rounds up.
        const __m256i level = _mm256_sub_epi32(whole, _mm256_castps_si256(_mm256_cmp_ps(fraction, half, _CMP_GE_OQ)));
        const __m256i words = _mm256_packs_epi32(level, level);
        const __m256i bytes = _mm256_packus_epi16(words, words);  // levels 0-3 and 4-7 at the start of each half
        const int32_t first = _mm_cvtsi128_si32(_mm256_castsi256_si128(bytes));
        const int32_t second = _mm_cvtsi128_si32(_mm256_extracti128_si256(bytes, 1));
        std::memcpy(grey + x, &first, 4);
        std::memcpy(grey + x + 4, &second, 4);
    }
    return x;
}
#endif

// luminance_row: Leptonica's grey level of each of n RGBX pixels: the weighted sum in float, rounded
// by adding one half in double and truncating.  The sum is below 256, so adding the half is exact in
// double: the level is the truncated sum, plus one when the sum's fraction is at least one half, which
// four pixels at a time compute alike in float (eight with AVX2, where the processor has it).
void luminance_row(const uint8_t* rgbx, int32_t n, uint8_t* grey) {
    int32_t x = 0;
#if defined(BLOCKSEG_LUMINANCE_AVX2)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2) x = luminance_avx2(rgbx, n, grey);
#endif
#if defined(__SSE2__)
    const __m128 red = _mm_set1_ps(kRedWeight), green = _mm_set1_ps(kGreenWeight), blue = _mm_set1_ps(kBlueWeight);
    const __m128i low = _mm_set1_epi32(0xff);
    const __m128 half = _mm_set1_ps(0.5f);
    const __m128i one = _mm_set1_epi32(1);
    for (; x + 4 <= n; x += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rgbx + size_t(x) * kRgbxBytes));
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
        const uint8_t* p = rgbx + size_t(x) * kRgbxBytes;
        const float sum = kRedWeight * float(p[0]) + kGreenWeight * float(p[1]) + kBlueWeight * float(p[2]);
        grey[x] = static_cast<uint8_t>(static_cast<int32_t>(static_cast<double>(sum) + 0.5));
    }
}

// Where the decoded strips go: the page and the buffers, owned outside the frame that the JPEG
// library's error exit jumps out of.
struct Sink {
    PixPtr pix;
    std::unique_ptr<uint8_t[]> strip;  // kStripRows decoded rows
    std::unique_ptr<uint8_t[]> grey;   // one row of grey levels of a colour page
    size_t stride = 0;                 // bytes of a decoded row
    bool colour = false;
    int32_t x_dpi = 0, y_dpi = 0;
};

// start: the page and buffers for a w x h page; false when memory runs out.
bool start(Sink* sink, int32_t w, int32_t h, bool colour) {
    sink->colour = colour;
    sink->stride = size_t(w) * size_t(colour ? kRgbxBytes : 1);
    sink->pix.reset(pixCreateNoInit(w, h, 8));
    sink->strip.reset(new (std::nothrow) uint8_t[sink->stride * kStripRows]);
    if (colour) sink->grey.reset(new (std::nothrow) uint8_t[size_t(w)]);
    return sink->pix && sink->strip && (!colour || sink->grey);
}

// store: rows first .. first + rows - 1 of the page from the strip.
void store(Sink* sink, JDIMENSION first, JDIMENSION rows) {
    const int32_t w = pixGetWidth(sink->pix.get());
    for (JDIMENSION r = 0; r < rows; ++r) {
        const uint8_t* row = sink->strip.get() + size_t(r) * sink->stride;
        if (sink->colour) {
            luminance_row(row, w, sink->grey.get());
            row = sink->grey.get();
        }
        store_pix_row(row, size_t(w), int64_t{w} * 8, false, sink->pix.get(), int32_t(first + r));
    }
}

struct ErrorTrap {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

[[noreturn]] void on_error(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<ErrorTrap*>(cinfo->err)->jump, 1); }

void no_output(j_common_ptr) {}

// decode: the whole page into *sink, as Leptonica's reader decodes it (default settings: accurate
// inverse DCT, smooth upsampling; any warning while the rows are read ends it); false for CMYK or YCCK
// pages, errors and warnings.  Nothing in this frame needs destroying: the library's error exit
// jumps back here.
bool decode(const uint8_t* data, size_t size, Sink* sink) {
    jpeg_decompress_struct cinfo;
    ErrorTrap trap;
    cinfo.err = jpeg_std_error(&trap.manager);
    trap.manager.error_exit = on_error;
    trap.manager.output_message = no_output;
    if (setjmp(trap.jump) != 0) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&cinfo, TRUE);
    jpeg_calc_output_dimensions(&cinfo);
    const int components = cinfo.out_color_components;
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    if ((components != 1 && components != 3) || cmyk ||
        !start(sink, int32_t(cinfo.output_width), int32_t(cinfo.output_height), components == 3)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    if (components == 3) cinfo.out_color_space = JCS_EXT_RGBX;  // the RGB values of JCS_RGB, padded
    jpeg_start_decompress(&cinfo);
    JSAMPROW rows[kStripRows];
    for (JDIMENSION r = 0; r < kStripRows; ++r) rows[r] = sink->strip.get() + size_t(r) * sink->stride;
    while (cinfo.output_scanline < cinfo.output_height) {
        const JDIMENSION first = cinfo.output_scanline;
        const JDIMENSION read = jpeg_read_scanlines(&cinfo, rows, kStripRows);
        if (read == 0 || cinfo.err->num_warnings > 0) {
            jpeg_destroy_decompress(&cinfo);
            return false;
        }
        store(sink, first, read);
    }
    if (cinfo.density_unit == kUnitInch) {
        sink->x_dpi = cinfo.X_density;
        sink->y_dpi = cinfo.Y_density;
    } else if (cinfo.density_unit == kUnitCentimetre) {
        sink->x_dpi = static_cast<int32_t>(static_cast<double>(static_cast<float>(cinfo.X_density)) * kCentimetresPerInch + 0.5);
        sink->y_dpi = static_cast<int32_t>(static_cast<double>(static_cast<float>(cinfo.Y_density)) * kCentimetresPerInch + 0.5);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

}  // namespace

bool read_jpeg_direct(const uint8_t* data, size_t size, DirectPage* page) {
    Sink sink;
    if (!decode(data, size, &sink)) return false;
    pixSetInputFormat(sink.pix.get(), IFF_JFIF_JPEG);
    pixSetResolution(sink.pix.get(), sink.x_dpi, sink.y_dpi);
    page->pix = std::move(sink.pix);
    page->x_dpi = sink.x_dpi;
    page->y_dpi = sink.y_dpi;
    return true;
}

}  // namespace blockseg::host
