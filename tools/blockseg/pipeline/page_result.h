// page_result.h - what the command knows about one segmented page, as the writers receive it.
//
//   PageResult                the page, its resolution, working geometry and blocks
//   PageBlock                 one block in working and in source pixels
//   PageRegion                a region a reader sees (paragraph, column piece, figure), built from blocks
//   Coords                    which of the two the outputs report
//   block_box(), region_box() a block's or a region's rectangle in the chosen coordinates
//   page_width(), page_height(), page_dpi()   the page's size and resolution in the chosen coordinates
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pipeline/geometry.h"

namespace blockseg::host {

enum class Coords { source, working };

// Where the resolution came from.
enum class DpiFrom { file, option, assumed, kEstimated };

struct DeskewInfo {
    double estimate = 0.0;    // Leptonica's skew estimate, degrees (clockwise correction)
    double confidence = 0.0;  // its confidence
    double applied = 0.0;     // degrees the page was turned clockwise before segmenting (0: not turned)
};

struct PageBlock {
    int32_t order = 0;  // position in reading order, 1 for the first
    uint8_t type = 0;   // the library's type code, 0 to 3
    Rect working;       // inclusive, working-image pixels
    Rect source;        // inclusive, pixels of the page (of the straightened page after --deskew)
};

// What a region holds, as the outputs name it.
enum class RegionKind { kText, kVerticalText, kFigure, kDrawing };

// What a text region is to the page, where the region layer can tell (else kParagraph).
enum class TextRole { kParagraph, kHeading, kCaption };

struct PageRegion {
    int32_t order = 0;              // position in the regions' reading order, 1 for the first
    RegionKind kind = RegionKind::kText;
    TextRole role = TextRole::kParagraph;
    Rect working;                   // inclusive, working-image pixels
    Rect source;                    // inclusive, pixels of the page, as PageBlock::source
    std::vector<int32_t> blocks;    // reading-order numbers of the member blocks, ascending
};

struct PageResult {
    std::string file;   // the path as given; "-" for standard input
    int32_t page = 1;   // 1-based
    int32_t pages = 1;  // pages of the file
    int32_t width = 0;  // the page in pixels
    int32_t height = 0;
    int32_t dpi = 0;
    DpiFrom dpi_from = DpiFrom::file;
    WorkingGeometry working;
    std::optional<Rect> roi;            // rectangle of interest, source pixels, when given
    std::optional<DeskewInfo> deskew;   // when --deskew was asked for, or the page was straightened
    std::vector<std::string> preprocessing;  // steps that changed the page, in order ("inverted", ...)
    std::vector<PageBlock> blocks;      // in reading order
    std::vector<PageRegion> regions;    // in reading order; every block belongs to one (each piece of a
                                        // block divided at a column gutter to one)
};

inline const Rect& block_box(const PageBlock& block, Coords coords) {
    return coords == Coords::working ? block.working : block.source;
}

inline const Rect& region_box(const PageRegion& region, Coords coords) {
    return coords == Coords::working ? region.working : region.source;
}

inline int64_t page_width(const PageResult& page, Coords coords) {
    return coords == Coords::working ? page.working.width : page.width;
}

inline int64_t page_height(const PageResult& page, Coords coords) {
    return coords == Coords::working ? page.working.height : page.height;
}

// page_dpi: the page's resolution in the chosen coordinates (the working image is kWorkingDpi).
inline int32_t page_dpi(const PageResult& page, Coords coords) {
    return coords == Coords::working ? int32_t{kWorkingDpi} : page.dpi;
}

}  // namespace blockseg::host
