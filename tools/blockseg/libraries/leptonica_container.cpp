// leptonica_container.cpp - Leptonica's image container (PIX) made, read and freed without loading
// Leptonica.
//
// The command's own readers and everything after them keep a page in a PIX and only create it, read
// its fields and free it; these functions do that on the structure that Leptonica's header declares,
// so that such a run never loads Leptonica.  An image made here is the same as Leptonica's own
// (allocated with calloc and malloc, which Leptonica frees with free: no other allocator is set
// anywhere in the command), so Leptonica's functions take it once they are loaded.  Every case
// with a null argument, an error or anything these functions do not do themselves goes to
// Leptonica's own function, which then answers and reports exactly as before.
#include <cstdint>
#include <cstdlib>

#include "libraries/leptonica_library.h"

namespace {

// Leptonica's limits on an image: words per row, and bytes of image data.
constexpr uint64_t kMaxWordsPerLine = (uint64_t{1} << 24) - 1;
constexpr uint64_t kMaxDataBytes = (uint64_t{1} << 31) - 1;
constexpr uint32_t kBitsPerWord = 32;

bool known_depth(l_int32 depth) {
    return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16 || depth == 24 || depth == 32;
}

// clear_pad_bits: every bit of the last word of each row past the row's pixels set to 0 (any depth
// but 24 bits; rows of 32-bit pixels have none).
void clear_pad_bits(PIX* pix) {
    const uint64_t bits = uint64_t{pix->w} * pix->d;
    const uint32_t used = uint32_t(bits % kBitsPerWord);
    if (used == 0) return;
    const uint32_t keep = ~((uint32_t{1} << (kBitsPerWord - used)) - 1);  // the row's pixels, high bits first
    l_uint32* word = pix->data + bits / kBitsPerWord;
    for (l_uint32 y = 0; y < pix->h; ++y, word += pix->wpl) *word &= keep;
}

}  // namespace

extern "C" {

l_int32 pixGetWidth(const PIX* pix) { return pix ? l_int32(pix->w) : LEPTONICA_FUNCTION(pixGetWidth)(pix); }
l_int32 pixGetHeight(const PIX* pix) { return pix ? l_int32(pix->h) : LEPTONICA_FUNCTION(pixGetHeight)(pix); }
l_int32 pixGetDepth(const PIX* pix) { return pix ? l_int32(pix->d) : LEPTONICA_FUNCTION(pixGetDepth)(pix); }
l_int32 pixGetWpl(const PIX* pix) { return pix ? l_int32(pix->wpl) : LEPTONICA_FUNCTION(pixGetWpl)(pix); }
l_int32 pixGetSpp(const PIX* pix) { return pix ? l_int32(pix->spp) : LEPTONICA_FUNCTION(pixGetSpp)(pix); }
l_int32 pixGetXRes(const PIX* pix) { return pix ? pix->xres : LEPTONICA_FUNCTION(pixGetXRes)(pix); }
l_int32 pixGetYRes(const PIX* pix) { return pix ? pix->yres : LEPTONICA_FUNCTION(pixGetYRes)(pix); }
l_uint32* pixGetData(PIX* pix) { return pix ? pix->data : LEPTONICA_FUNCTION(pixGetData)(pix); }
PIXCMAP* pixGetColormap(PIX* pix) { return pix ? pix->colormap : LEPTONICA_FUNCTION(pixGetColormap)(pix); }

// pixSetData: the image's data pointer replaced (the old data are not freed).
l_int32 pixSetData(PIX* pix, l_uint32* data) {
    if (!pix) return LEPTONICA_FUNCTION(pixSetData)(pix, data);
    pix->data = data;
    return 0;
}

l_int32 pixSetInputFormat(PIX* pix, l_int32 format) {
    if (!pix) return LEPTONICA_FUNCTION(pixSetInputFormat)(pix, format);
    pix->informat = format;
    return 0;
}

// pixSetResolution: each resolution above 0 set, the other left as it is.
l_ok pixSetResolution(PIX* pix, l_int32 x_res, l_int32 y_res) {
    if (!pix) return LEPTONICA_FUNCTION(pixSetResolution)(pix, x_res, y_res);
    if (x_res > 0) pix->xres = x_res;
    if (y_res > 0) pix->yres = y_res;
    return 0;
}

l_int32 pixCopyResolution(PIX* to, const PIX* from) {
    if (!to || !from) return LEPTONICA_FUNCTION(pixCopyResolution)(to, from);
    to->xres = from->xres;
    to->yres = from->yres;
    return 0;
}

// pixSetPadBits: here only clearing them (an image of 32 bits per pixel has none; one of 24 is
// Leptonica's to answer).
l_ok pixSetPadBits(PIX* pix, l_int32 value) {
    if (!pix || value != 0 || pix->d == 24) return LEPTONICA_FUNCTION(pixSetPadBits)(pix, value);
    clear_pad_bits(pix);
    return 0;
}

// pixCreateHeader: an image without data, refused (by Leptonica, with its message) where Leptonica
// refuses it.
PIX* pixCreateHeader(l_int32 width, l_int32 height, l_int32 depth) {
    if (!known_depth(depth) || width <= 0 || height <= 0)
        return LEPTONICA_FUNCTION(pixCreateHeader)(width, height, depth);
    const uint64_t wpl = (uint64_t(width) * uint64_t(depth) + kBitsPerWord - 1) / kBitsPerWord;
    if (wpl > kMaxWordsPerLine || 4 * wpl * uint64_t(height) > kMaxDataBytes)
        return LEPTONICA_FUNCTION(pixCreateHeader)(width, height, depth);
    auto* pix = static_cast<PIX*>(std::calloc(1, sizeof(PIX)));
    if (pix == nullptr) return LEPTONICA_FUNCTION(pixCreateHeader)(width, height, depth);
    pix->w = l_uint32(width);
    pix->h = l_uint32(height);
    pix->d = l_uint32(depth);
    pix->wpl = l_uint32(wpl);
    pix->spp = depth == 24 || depth == 32 ? 3 : 1;
    pix->refcount = 1;
    pix->informat = IFF_UNKNOWN;
    return pix;
}

// pixCreateNoInit: an image whose data are allocated but not set, pad bits excepted (cleared).
PIX* pixCreateNoInit(l_int32 width, l_int32 height, l_int32 depth) {
    PIX* pix = pixCreateHeader(width, height, depth);
    if (pix == nullptr) return nullptr;
    pix->data = static_cast<l_uint32*>(std::malloc(size_t{4} * pix->wpl * pix->h));
    if (pix->data == nullptr) {
        std::free(pix);
        return LEPTONICA_FUNCTION(pixCreateNoInit)(width, height, depth);
    }
    pixSetPadBits(pix, 0);
    return pix;
}

// pixDestroy: one reference to *ppix given up, the image freed with the last; *ppix set to null.
// Once Leptonica is loaded, its own function frees every image (colormaps and texts included).
void pixDestroy(PIX** ppix) {
    if (!ppix || blockseg::host::leptonica_library().loaded()) return LEPTONICA_FUNCTION(pixDestroy)(ppix);
    PIX* pix = *ppix;
    if (pix == nullptr) return;
    *ppix = nullptr;
    if (--pix->refcount > 0) return;
    // Made here before Leptonica was loaded: no colormap and no text.
    std::free(pix->data);
    std::free(pix);
}

}  // extern "C"
