// block_types.cpp - the tables of block types and region kinds.
#include "output/block_types.h"

namespace blockseg::host {

namespace {

// Maps type codes, region kinds and text roles to fixed names and colours through tables and
// switches. A row's position in kTypes is its type code, with one extra row at the end for codes
// out of range. The lookups hand out references and strings with static lifetime, so callers
// neither free them nor check for null.
constexpr BlockTypeInfo kTypes[kBlockTypeCount + 1] = {
    {"hbands", "text lines", "TextRegion", "ocr_carea", "TextBlock", nullptr, 0, 90, 230},
    {"vbands", "vertical text", "TextRegion", "ocr_carea", "TextBlock", nullptr, 0, 160, 60},
    {"fine_strokes", "drawing", "LineDrawingRegion", "ocr_linedrawing", "Illustration", "drawing", 240, 120, 0},
    {"irregular", "picture", "ImageRegion", "ocr_image", "Illustration", "image", 200, 0, 160},
    {"unknown", "unknown", "UnknownRegion", "ocr_image", "Illustration", "unknown", 128, 128, 128},
};

// The third column indexes kTypes, not this table: figure takes 3 and drawing takes 2, so
// reordering kTypes changes the region colours.
constexpr RegionKindInfo kKinds[] = {
    {"text", "text", 0, "TextRegion", "ocr_carea", "TextBlock", nullptr, true},
    {"vertical_text", "vertical text", 1, "TextRegion", "ocr_carea", "TextBlock", nullptr, true},
    {"figure", "figure", 3, "ImageRegion", "ocr_image", "Illustration", "image", false},
    {"drawing", "drawing", 2, "LineDrawingRegion", "ocr_linedrawing", "Illustration", "drawing", false},
};

}  // namespace

const RegionKindInfo& region_kind_info(RegionKind kind) {
    switch (kind) {
        case RegionKind::kVerticalText: return kKinds[1];
        case RegionKind::kFigure: return kKinds[2];
        case RegionKind::kDrawing: return kKinds[3];
        case RegionKind::kText: break;
    }
    return kKinds[0];
}

const char* text_role_name(TextRole role) {
    switch (role) {
        case TextRole::kHeading: return "heading";
        case TextRole::kCaption: return "caption";
        case TextRole::kParagraph: break;
    }
    return "paragraph";
}

const BlockTypeInfo& block_type_info(uint8_t code) {
    // Code 3 reads row 3, while 4 and 255 both read row 4, the unknown one.
    return kTypes[code < kBlockTypeCount ? code : kBlockTypeCount];
}

}  // namespace blockseg::host
