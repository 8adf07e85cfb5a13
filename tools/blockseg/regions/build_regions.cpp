// build_regions.cpp - regions from blocks: for now one region per block, of the block's kind.
#include "regions/build_regions.h"

namespace blockseg::host {

namespace {

// region_kind: the region kind of a library block type (0 text in rows, 1 vertical text,
// 2 fine strokes, 3 picture).
RegionKind region_kind(uint8_t type) {
    switch (type) {
        case 1: return RegionKind::kVerticalText;
        case 2: return RegionKind::kDrawing;
        case 3: return RegionKind::kFigure;
        default: return RegionKind::kText;
    }
}

}  // namespace

void build_regions(PIX* /*ink*/, PageResult* page) {
    page->regions.clear();
    for (const PageBlock& block : page->blocks) {
        PageRegion region;
        region.order = block.order;
        region.kind = region_kind(block.type);
        region.working = block.working;
        region.source = block.source;
        region.blocks.push_back(block.order);
        page->regions.push_back(region);
    }
}

}  // namespace blockseg::host
