// rivals.cpp - Leptonica's and Tesseract's page segmentation, called the way their users call them.
#include "rivals.h"

#include <cstdlib>
#include <filesystem>
#include <vector>

#ifdef BLOCKSEG_BENCH_LEPTONICA
#include <leptonica/allheaders.h>
#endif
#ifdef BLOCKSEG_BENCH_TESSERACT
#include <tesseract/baseapi.h>
#include <tesseract/pageiterator.h>
#endif

namespace blockseg::bench {

bool leptonica_regions(Pix* pix) {
#ifdef BLOCKSEG_BENCH_LEPTONICA
    // The masks start as null because pixDestroy accepts a pointer to null, so the three destroys
    // can run after a failed call too, before rc is looked at.
    PIX* halftone = nullptr;
    PIX* textlines = nullptr;
    PIX* textblocks = nullptr;
    const l_ok rc = pixGetRegionsBinary(pix, &halftone, &textlines, &textblocks, nullptr);
    pixDestroy(&halftone);
    pixDestroy(&textlines);
    pixDestroy(&textblocks);
    return rc == 0;
#else
    (void)pix;
    return false;
#endif
}

#ifdef BLOCKSEG_BENCH_TESSERACT

namespace {

// Where Debian's tesseract-ocr-eng puts eng.traineddata, newest layout first; TESSDATA_PREFIX, when
// set, is tried before them.
constexpr const char* kTessdataDirs[] = {
    "/usr/share/tesseract-ocr/5/tessdata",
    "/usr/share/tesseract-ocr/4.00/tessdata",
    "/usr/share/tessdata",
};

// Tries the candidates in order and returns the first directory that holds eng.traineddata, or an
// empty string, which the constructor turns into an error.
std::string find_tessdata() {
    std::vector<std::string> dirs;
    if (const char* prefix = std::getenv("TESSDATA_PREFIX"); prefix != nullptr && *prefix != '\0') {
        // The variable may name the tessdata directory itself or its parent, so both are
        // candidates.
        dirs.emplace_back(prefix);
        dirs.push_back(std::string(prefix) + "/tessdata");
    }
    for (const char* d : kTessdataDirs) dirs.emplace_back(d);
    for (const std::string& d : dirs) {
        // With an error_code, a path that cannot be examined counts as not found instead of
        // throwing.
        std::error_code ec;
        if (std::filesystem::is_regular_file(d + "/eng.traineddata", ec)) return d;
    }
    return {};
}

}  // namespace

struct TesseractLayout::Engine {
    tesseract::TessBaseAPI api;
};

// ready_ turns true only at the end. Both early returns leave it false with error_ set, and
// analyse() and the destructor test it before they touch the engine.
TesseractLayout::TesseractLayout() : engine_(std::make_unique<Engine>()) {
    const std::string datapath = find_tessdata();
    if (datapath.empty()) {
        error_ = "eng.traineddata not found (install tesseract-ocr-eng, or set TESSDATA_PREFIX)";
        return;
    }
    if (engine_->api.Init(datapath.c_str(), "eng") != 0) {
        error_ = "Tesseract could not be initialised with its English data";
        return;
    }
    engine_->api.SetPageSegMode(tesseract::PSM_AUTO);
    ready_ = true;
}

TesseractLayout::~TesseractLayout() {
    if (ready_) engine_->api.End();
}

int32_t TesseractLayout::analyse(Pix* pix, int32_t dpi) {
    if (!ready_) return -1;
    // SetImage drops the results of the previous page: every call analyses the page afresh.
    engine_->api.SetImage(pix);
    engine_->api.SetSourceResolution(dpi);
    // The iterator belongs to the caller. It is null for an empty page as well as on an error, so
    // -1 covers both.
    tesseract::PageIterator* it = engine_->api.AnalyseLayout();
    if (it == nullptr) return -1;
    int32_t blocks = 0;
    it->Begin();
    // The iterator already stands on the first block, so counting comes before moving: with three
    // blocks Next gives true, true, false and the count is 3.
    do {
        ++blocks;
    } while (it->Next(tesseract::RIL_BLOCK));
    delete it;
    return blocks;
}

std::string TesseractLayout::version() { return std::string("tesseract ") + tesseract::TessBaseAPI::Version(); }

#else

// The type must be complete here because unique_ptr needs it to destroy the engine.
struct TesseractLayout::Engine {};

TesseractLayout::TesseractLayout() : error_("the bench was built without Tesseract (libtesseract-dev)") {}
TesseractLayout::~TesseractLayout() = default;
int32_t TesseractLayout::analyse(Pix*, int32_t) { return -1; }
std::string TesseractLayout::version() { return "not built"; }

#endif

}  // namespace blockseg::bench
