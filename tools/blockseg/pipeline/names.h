// names.h - how the command names a file, a coordinate system and the origin of a resolution, the
// same in its messages and in every output format.
//
//   display_name()            the file name as messages and documents show it
//   coords_name()             "source" or "working"
//   dpi_from_name()           "file", "option", "assumed" or "estimated"
#pragma once

#include <string>

#include "pipeline/page_result.h"

namespace blockseg::host {

// display_name: "(standard input)" for "-", the path otherwise.
inline std::string display_name(const std::string& file) { return file == "-" ? "(standard input)" : file; }

// coords_name: the --coords word of a coordinate system.
inline const char* coords_name(Coords coords) { return coords == Coords::working ? "working" : "source"; }

// dpi_from_name: where a page's resolution came from: the file, the --dpi option, assumed, or
// estimated from the page (--dpi auto).
inline const char* dpi_from_name(DpiFrom from) {
    switch (from) {
        case DpiFrom::option: return "option";
        case DpiFrom::assumed: return "assumed";
        case DpiFrom::kEstimated: return "estimated";
        case DpiFrom::file: break;
    }
    return "file";
}

}  // namespace blockseg::host
