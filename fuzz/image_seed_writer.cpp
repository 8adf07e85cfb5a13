// image_seed_writer.cpp - writes the seed corpus of fuzz_host_image: one small page in every image
// format and depth the command reads, written by Leptonica.
//
//   fuzz_image_seed_writer DIR   writes the seeds into DIR (which must exist); formats this
//                                Leptonica cannot write are left out, with a note on stderr
#include <leptonica/allheaders.h>

#include <cstdio>
#include <string>

namespace {

// The page: 240 x 180 pixels at 300 dpi, two columns of text-like lines and a solid picture.
constexpr int kWidth = 240, kHeight = 180, kDpi = 300;

PIX* one_bit_page() {
    PIX* pix = pixCreate(kWidth, kHeight, 1);
    pixSetResolution(pix, kDpi, kDpi);
    for (int column : {12, 126})
        for (int y = 14; y + 6 < 120; y += 10)
            for (int x = column; x < column + 100; x += 17)
                pixRasterop(pix, x, y, 12 + (x + y) % 5, 6, PIX_SET, nullptr, 0, 0);
    pixRasterop(pix, 20, 130, 200, 36, PIX_SET, nullptr, 0, 0);
    return pix;
}

bool write(const std::string& dir, const char* name, PIX* pix, int format) {
    l_uint8* data = nullptr;
    size_t size = 0;
    if (pixWriteMem(&data, &size, pix, format) != 0 || data == nullptr) {
        std::fprintf(stderr, "fuzz_image_seed_writer: %s: not written by this Leptonica\n", name);
        return true;
    }
    const std::string path = dir + "/" + name;
    FILE* out = std::fopen(path.c_str(), "wb");
    const bool ok = out != nullptr && std::fwrite(data, 1, size, out) == size;
    if (out != nullptr) std::fclose(out);
    lept_free(data);
    if (!ok) std::fprintf(stderr, "fuzz_image_seed_writer: cannot write %s\n", path.c_str());
    return ok;
}

bool write_multipage_tiff(const std::string& dir, PIX* page) {
    PIXA* pixa = pixaCreate(3);
    for (int k = 0; k < 3; ++k) pixaAddPix(pixa, page, L_COPY);
    l_uint8* data = nullptr;
    size_t size = 0;
    const bool made = pixaWriteMemMultipageTiff(&data, &size, pixa) == 0 && data != nullptr;
    pixaDestroy(&pixa);
    if (!made) return false;
    const std::string path = dir + "/three-pages.tif";
    FILE* out = std::fopen(path.c_str(), "wb");
    const bool ok = out != nullptr && std::fwrite(data, 1, size, out) == size;
    if (out != nullptr) std::fclose(out);
    lept_free(data);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_image_seed_writer DIR\n");
        return 2;
    }
    setMsgSeverity(L_SEVERITY_NONE);
    const std::string dir = argv[1];
    PIX* bits = one_bit_page();
    PIX* grey = pixConvertTo8(bits, 0);
    PIX* colour = pixConvertTo32(bits);
    pixSetResolution(grey, kDpi, kDpi);
    pixSetResolution(colour, kDpi, kDpi);
    // Uncompressed grey and colour files of the whole page would be large: a third of it does.
    BOX* corner = boxCreate(0, 0, kWidth / 3, kHeight / 3);
    PIX* small_grey = pixClipRectangle(grey, corner, nullptr);
    PIX* small_colour = pixClipRectangle(colour, corner, nullptr);
    boxDestroy(&corner);
    bool ok =
        write(dir, "page-1bit.png", bits, IFF_PNG) && write(dir, "page-grey.png", grey, IFF_PNG) &&
        write(dir, "page-colour.png", colour, IFF_PNG) &&
        write(dir, "page-g4.tif", bits, IFF_TIFF_G4) &&
        write(dir, "page-grey-lzw.tif", grey, IFF_TIFF_LZW) &&
        write(dir, "page.pbm", bits, IFF_PNM) && write(dir, "page.pgm", small_grey, IFF_PNM) &&
        write(dir, "page.ppm", small_colour, IFF_PNM) && write(dir, "page.bmp", bits, IFF_BMP) &&
        write(dir, "page-grey.jpg", grey, IFF_JFIF_JPEG) && write(dir, "page.gif", bits, IFF_GIF) &&
        write(dir, "page.webp", colour, IFF_WEBP) && write(dir, "page.jp2", grey, IFF_JP2) &&
        write_multipage_tiff(dir, bits);
    pixDestroy(&bits);
    pixDestroy(&grey);
    pixDestroy(&colour);
    pixDestroy(&small_grey);
    pixDestroy(&small_colour);
    return ok ? 0 : 1;
}
