// rivals.h - the page segmentations users would run instead of blockseg, behind one small interface.
//
//   leptonica_regions()   Leptonica's pixGetRegionsBinary on a 1-bit page
//   TesseractLayout       Tesseract's layout analysis (AnalyseLayout, automatic page segmentation)
#pragma once

#include <cstdint>
#include <memory>
#include <string>

struct Pix;

namespace blockseg::bench {

// leptonica_regions: runs pixGetRegionsBinary on pix and frees its three masks.  Returns true when
// it succeeded; false also when the bench was built without Leptonica.
bool leptonica_regions(Pix* pix);

// One initialised Tesseract engine, set up once for layout analysis with English data.
class TesseractLayout {
public:
    TesseractLayout();
    ~TesseractLayout();
    TesseractLayout(const TesseractLayout&) = delete;
    TesseractLayout& operator=(const TesseractLayout&) = delete;

    // ready: whether the engine could be initialised; when not, error() says why.
    bool ready() const { return ready_; }
    const std::string& error() const { return error_; }

    // analyse: sets pix as the image (at dpi) and runs the layout analysis.  Returns the number of
    // blocks found, or -1 when the analysis failed.
    int32_t analyse(Pix* pix, int32_t dpi);

    // version: e.g. "tesseract 5.3.0"; "not built" without Tesseract.
    static std::string version();

private:
    struct Engine;
    std::unique_ptr<Engine> engine_;
    bool ready_ = false;
    std::string error_;
};

}  // namespace blockseg::bench
