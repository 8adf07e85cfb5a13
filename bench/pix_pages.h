// pix_pages.h - packed pages to and from Leptonica images, for the sample page and the rivals.
//
//   leptonica_version()   the library's version line, or "not built" without Leptonica
//   read_page_image()     any image Leptonica reads, made 1 bit per pixel, as a packed page
//   PixHandle             a Leptonica image of a packed page, freed with the handle
#pragma once

#include <cstdint>
#include <string>

#include "support/pbm.h"

struct Pix;

namespace blockseg::bench {

// leptonica_version: e.g. "leptonica-1.82.0"; "not built" when the bench has no Leptonica.
std::string leptonica_version();

// read_page_image: reads path, thresholds it to 1 bit per pixel at half intensity when it is not
// already binary, and returns it as a packed page (1 is ink) with its resolution (0 when the file
// has none).  Returns false with *error set when the file cannot be read or Leptonica is missing.
bool read_page_image(const std::string& path, testing::PackedPage* page, int32_t* dpi,
                     std::string* error);

// A 1-bit Leptonica image with the content of a packed page; empty without Leptonica.
class PixHandle {
public:
    PixHandle() = default;
    PixHandle(const testing::PackedPage& page, int32_t dpi);
    PixHandle(const PixHandle&) = delete;
    PixHandle& operator=(const PixHandle&) = delete;
    PixHandle(PixHandle&& other) noexcept : pix_(other.pix_) { other.pix_ = nullptr; }
    PixHandle& operator=(PixHandle&& other) noexcept;
    ~PixHandle();
    Pix* get() const { return pix_; }

private:
    Pix* pix_ = nullptr;
};

}  // namespace blockseg::bench
