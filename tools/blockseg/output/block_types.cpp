// block_types.cpp - the table of block types.
#include "output/block_types.h"

namespace blockseg::host {

namespace {

constexpr BlockTypeInfo kTypes[kBlockTypeCount + 1] = {
    {"hbands", "text lines", "TextRegion", "ocr_carea", "TextBlock", nullptr, 0, 90, 230},
    {"vbands", "vertical text", "TextRegion", "ocr_carea", "TextBlock", nullptr, 0, 160, 60},
    {"fine_strokes", "drawing", "LineDrawingRegion", "ocr_linedrawing", "Illustration", "drawing", 240, 120, 0},
    {"irregular", "picture", "ImageRegion", "ocr_image", "Illustration", "image", 200, 0, 160},
    {"unknown", "unknown", "UnknownRegion", "ocr_image", "Illustration", "unknown", 128, 128, 128},
};

}  // namespace

const BlockTypeInfo& block_type_info(uint8_t code) {
    return kTypes[code < kBlockTypeCount ? code : kBlockTypeCount];
}

}  // namespace blockseg::host
