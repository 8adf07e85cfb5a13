// block_types.h - the library's four block types and how each output names and draws them.
//
//   BlockTypeInfo             name, legend label, PAGE, hOCR and ALTO names, overlay colour
//   block_type_info()         the entry of a type code
//   kBlockTypeCount           number of type codes (0 to 3)
#pragma once

#include <cstdint>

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

}  // namespace blockseg::host
