// block_types.h - the library's four block types and the four region kinds, and how each output
// names and draws them.
//
//   BlockTypeInfo             name, legend label, PAGE, hOCR and ALTO names, overlay colour
//   block_type_info()         the entry of a type code
//   kBlockTypeCount           number of type codes (0 to 3)
//   RegionKindInfo            a region kind's names in the outputs and its overlay colour
//   region_kind_info()        the entry of a region kind
//   text_role_name()          "paragraph", "heading" or "caption"
#pragma once

#include <cstdint>

#include "pipeline/page_result.h"

namespace blockseg::host {

struct BlockTypeInfo {
    const char* name;          // JSON name: the library's type without its prefix
    const char* label;         // overlay legend
    const char* page_region;   // PAGE XML region element
    const char* hocr_class;    // hOCR element class
    const char* alto_element;  // ALTO block element
    const char* alto_type;     // ALTO Illustration TYPE, or null
    uint8_t red, green, blue;  // overlay colour
};

inline constexpr int kBlockTypeCount = 4;

// block_type_info: the entry of type code 0 (hbands), 1 (vbands), 2 (fine strokes) or 3 (irregular);
// any other code gets an "unknown" entry.
const BlockTypeInfo& block_type_info(uint8_t code);

struct RegionKindInfo {
    const char* name;          // JSON and TSV name: text, vertical_text, figure, drawing
    const char* label;         // overlay legend
    uint8_t colour_type;       // block type whose overlay colour the kind shares
    const char* page_region;   // PAGE XML region element
    const char* hocr_class;    // hOCR element class
    const char* alto_element;  // ALTO block element
    const char* alto_type;     // ALTO Illustration TYPE, or null
    bool text;                 // a text region (has a role; its blocks are paragraphs)
};

// region_kind_info: the names of a region kind.
const RegionKindInfo& region_kind_info(RegionKind kind);

// text_role_name: "paragraph", "heading" or "caption" (PAGE XML's TextRegion types).
const char* text_role_name(TextRole role);

}  // namespace blockseg::host
