// input.cpp - surveying images and decoding pages with Leptonica's in-memory readers.
#include "input/input.h"

#include <cstring>
#include <sstream>

#include "input/decoder_choice.h"
#include "input/document_hint.h"
#include "input/jpeg_reader.h"
#include "input/png_reader.h"
#include "input/tiff_direct.h"
#include "input/tiff_pages.h"

namespace blockseg::host {

namespace {

bool is_tiff(int32_t format) {
    switch (format) {
        case IFF_TIFF: case IFF_TIFF_PACKBITS: case IFF_TIFF_RLE: case IFF_TIFF_G3:
        case IFF_TIFF_G4: case IFF_TIFF_LZW: case IFF_TIFF_ZIP: case IFF_TIFF_JPEG:
            return true;
        default:
            return false;
    }
}

bool is_readable(int32_t format) {
    switch (format) {
        case IFF_BMP: case IFF_JFIF_JPEG: case IFF_PNG: case IFF_PNM: case IFF_GIF: case IFF_JP2:
        case IFF_WEBP: case IFF_SPIX:
            return true;
        default:
            return is_tiff(format);
    }
}

// signature_format: IFF_PNG or IFF_TIFF where Leptonica's test of the first bytes finds that format
// (PNG's eight-byte signature; "II" or "MM" for TIFF, which no earlier test of it takes), told
// without loading Leptonica; IFF_UNKNOWN for every other input, left to Leptonica.
l_int32 signature_format(const uint8_t* data, size_t size) {
    if (is_png(data, size)) return IFF_PNG;
    if (size >= 2 && data[0] == data[1] && (data[0] == 'I' || data[0] == 'M')) return IFF_TIFF;
    return IFF_UNKNOWN;
}

// Leptonica's readers want at least this many bytes (they look for a signature of 12).
constexpr size_t kMinReaderBytes = 12;

// Bytes of a tiny input, padded with zeros to the size Leptonica's readers accept (a 1 x 1 PBM is
// 8 bytes long); larger inputs are used as they are.
class ReaderBytes {
public:
    ReaderBytes(const uint8_t* data, size_t size) : data_(data), size_(size) {
        if (size_ < kMinReaderBytes) {
            std::memcpy(padded_, data, size);
            data_ = padded_;
            size_ = kMinReaderBytes;
        }
    }
    const uint8_t* data() const { return data_; }
    size_t size() const { return size_; }

private:
    uint8_t padded_[kMinReaderBytes] = {};
    const uint8_t* data_;
    size_t size_;
};

// libpng refuses images wider or taller than this, pixels (its default user limit).
constexpr l_int32 kPngMaxSide = 1'000'000;

// is_allocation_failure: whether a Leptonica message reports memory it could not allocate.
bool is_allocation_failure(const std::string& message) {
    return message.find("malloc fail") != std::string::npos || message.find("calloc fail") != std::string::npos ||
           message.find("alloc fail") != std::string::npos;
}

std::string detail(const char* what) {
    std::string message = what;
    const std::string lept = take_leptonica_message();
    if (!lept.empty()) message += " (" + lept + ")";
    return message;
}

// read_direct: page of the image through a direct decoder, when one takes it and gives the size of
// the header (w x h); a TIFF page is read at the offset of its directory, when the survey found it;
// false leaves the page to Leptonica.
bool read_direct(const uint8_t* data, size_t size, int32_t format, const uint64_t* tiff_directory, int32_t w,
                 int32_t h, LoadedPage* page) {
    DirectPage direct;
    const bool read = (format == IFF_PNG && read_png_direct(data, size, &direct)) ||
                      (format == IFF_JFIF_JPEG && read_jpeg_direct(data, size, &direct)) ||
                      (tiff_directory != nullptr && read_tiff_direct(data, size, *tiff_directory, &direct));
    if (!read || pixGetWidth(direct.pix.get()) != w || pixGetHeight(direct.pix.get()) != h) return false;
    page->pix = std::move(direct.pix);
    page->x_dpi = direct.x_dpi;
    page->y_dpi = direct.y_dpi;
    page->normalised = true;
    page->rows = std::move(direct.rows);
    return true;
}

// read_header: width, height, bits per sample and samples per pixel of page `index` (0 for the
// last two when they are not known: a TIFF page read at its offset).  A TIFF page of the survey is
// read at its directory's offset; without offsets, by its number.
bool read_header(const uint8_t* data, size_t size, const ImageSurvey& survey, int32_t index, l_int32* w, l_int32* h,
                 l_int32* bps, l_int32* spp) {
    const int32_t format = survey.format;
    // A PNG of a kind the direct reader takes: its header chunk read here, as Leptonica reads it.
    if (format == IFF_PNG && direct_decoders() && read_png_header(data, size, w, h, bps)) {
        *spp = 1;
        return true;
    }
    l_int32 res = 0, cmap = 0, fmt = 0;
    if (is_tiff(format) && survey.page_offsets && index >= 0 && size_t(index) < survey.page_offsets->size())
        return tiff_page_size(data, size, (*survey.page_offsets)[size_t(index)], w, h);
    if (is_tiff(format)) return readHeaderMemTiff(data, size, index, w, h, bps, spp, &res, &cmap, &fmt) == 0;
    return pixReadHeaderMem(data, size, &fmt, w, h, bps, spp, &cmap) == 0;
}

// Peak bytes per pixel of a page in the pipeline, by what it decodes to: a colour page (its
// decoded copy, a grey copy, the thresholds and the ink), a grey page, a 1-bit page (a few copies
// of a bit per pixel).
constexpr int64_t kColourPageBytesPerPixel = 8;
constexpr int64_t kGreyPageBytesPerPixel = 4;
constexpr int64_t kOneBitPageBytesPerPixel = 1;

}  // namespace

int64_t page_footprint(const uint8_t* input, size_t input_size, const ImageSurvey& survey, int32_t index) {
    const ReaderBytes bytes(input, input_size);
    l_int32 w = 0, h = 0, bps = 0, spp = 0;
    if (!read_header(bytes.data(), bytes.size(), survey, index, &w, &h, &bps, &spp) || w <= 0 || h <= 0) return 0;
    const int64_t per_pixel = bps == 1 && spp == 1 ? kOneBitPageBytesPerPixel
                              : spp == 1           ? kGreyPageBytesPerPixel
                                                   : kColourPageBytesPerPixel;  // colour, or not known
    return int64_t(w) * int64_t(h) * per_pixel;
}

bool survey_image(const uint8_t* data, size_t size, ImageSurvey* survey, std::string* reason) {
    take_leptonica_message();
    if (size == 0) {
        *reason = "empty file";
        return false;
    }
    const ReaderBytes bytes(data, size);
    l_int32 format = IFF_UNKNOWN;
    // PNG and TIFF are told here; every other format, by Leptonica.
    if (direct_decoders() && signature_format(data, size) != IFF_UNKNOWN) {
        format = signature_format(data, size);
    } else if (findFileFormatBuffer(bytes.data(), &format) != 0 || !is_readable(format)) {
        *reason = document_hint(data, size);
        if (reason->empty())
            *reason = "not an image format that blockseg reads (PNG, TIFF, PNM, JPEG, BMP, GIF, WebP, "
                      "JPEG 2000)";
        return false;
    }
    *survey = ImageSurvey{};
    survey->format = format;
    survey->pages = 1;
    if (!is_tiff(format)) return true;
    TiffChain chain;
    if (!tiff_pages(bytes.data(), bytes.size(), &chain)) {
        *reason = "corrupt or truncated TIFF: cannot read its first page directory";
        return false;
    }
    if (chain.too_many) {
        std::ostringstream text;
        text << "TIFF of more than " << kMaxTiffPages << " pages, more than blockseg reads from one file "
             << "(split it, e.g. with tiffsplit)";
        *reason = text.str();
        return false;
    }
    survey->pages = int32_t(chain.offsets.size());
    survey->truncated = !chain.complete;
    survey->loops_to = chain.loops_to;
    survey->page_offsets = std::make_shared<const std::vector<uint64_t>>(std::move(chain.offsets));
    return true;
}

bool load_page(const uint8_t* input, size_t input_size, const ImageSurvey& survey, int32_t index,
               int64_t max_pixels, LoadedPage* page, std::string* reason) {
    take_leptonica_message();
    const int32_t format = survey.format;
    const ReaderBytes bytes(input, input_size);
    const uint8_t* data = bytes.data();
    const size_t size = bytes.size();
    const bool at_offset = is_tiff(format) && survey.page_offsets && index >= 0 &&
                           size_t(index) < survey.page_offsets->size();
    l_int32 w = 0, h = 0, bps = 0, spp = 0;
    const bool header = read_header(data, size, survey, index, &w, &h, &bps, &spp);
    if (!header) {
        std::ostringstream text;
        text << "corrupt or truncated " << format_name(format) << ": cannot read the image header";
        *reason = detail(text.str().c_str());
        return false;
    }
    if (w <= 0 || h <= 0) {
        std::ostringstream text;
        text << "page has zero size (" << w << " x " << h << " pixels)";
        *reason = text.str();
        return false;
    }
    if (int64_t{w} * int64_t{h} > max_pixels) {
        std::ostringstream text;
        text << "page of " << w << " x " << h << " pixels exceeds the limit of " << max_pixels
             << " pixels (raise it with --max-pixels)";
        *reason = text.str();
        return false;
    }
    const uint64_t* tiff_directory = at_offset ? &(*survey.page_offsets)[size_t(index)] : nullptr;
    if (direct_decoders() && read_direct(data, size, format, tiff_directory, w, h, page)) return true;
    if (format == IFF_PNG && (w > kPngMaxSide || h > kPngMaxSide)) {
        std::ostringstream text;
        text << "PNG of " << w << " x " << h << " pixels: the PNG decoder reads at most " << kPngMaxSide
             << " pixels per side";
        *reason = text.str();
        return false;
    }
    PIX* pix = nullptr;
    if (at_offset) {
        // Leptonica reads the first page for offset 0 and the page whose directory starts at any other.
        size_t offset = index == 0 ? 0 : size_t((*survey.page_offsets)[size_t(index)]);
        pix = pixReadMemFromMultipageTiff(data, size, &offset);
    } else {
        pix = is_tiff(format) ? pixReadMemTiff(data, size, index) : pixReadMem(data, size);
    }
    if (pix == nullptr) {
        const std::string lept = take_leptonica_message();
        std::ostringstream text;
        if (is_allocation_failure(lept))
            text << "not enough memory to decode the page of " << w << " x " << h << " pixels";
        else
            text << "corrupt or truncated " << format_name(format) << " data" << (lept.empty() ? "" : " (" + lept + ")");
        *reason = text.str();
        return false;
    }
    page->pix.reset(pix);
    if (pixGetWidth(pix) != w || pixGetHeight(pix) != h) {
        std::ostringstream text;
        text << "corrupt " << format_name(format) << ": header says " << w << " x " << h
             << " pixels, data holds " << pixGetWidth(pix) << " x " << pixGetHeight(pix);
        *reason = text.str();
        page->pix.reset();
        return false;
    }
    page->x_dpi = pixGetXRes(pix);
    page->y_dpi = pixGetYRes(pix);
    return true;
}

const char* format_name(int32_t format) {
    if (is_tiff(format)) return "TIFF";
    switch (format) {
        case IFF_BMP: return "BMP";
        case IFF_JFIF_JPEG: return "JPEG";
        case IFF_PNG: return "PNG";
        case IFF_PNM: return "PNM";
        case IFF_GIF: return "GIF";
        case IFF_JP2: return "JPEG 2000";
        case IFF_WEBP: return "WebP";
        case IFF_SPIX: return "SPIX";
        default: return "image";
    }
}

}  // namespace blockseg::host
