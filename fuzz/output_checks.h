// output_checks.h - what a document written by the blockseg command must be, whatever the page.
//
//   check_document()   the written text of a format is well formed and holds every block
//
// Used by the fuzz targets of the command's host code.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "output/writer.h"

namespace blockseg::fuzz {

// check_document: text is a complete document of `format` with `pages` pages holding `blocks`
// blocks and `regions` regions in all, written at `level` (unset: the format's default).  Returns ""
// or what is wrong:
//   - every format: valid UTF-8;
//   - json: one JSON value (one page) or one per line (JSON Lines), each with its "blocks" array
//     (`blocks` entries in all) unless the level is regions, and its "regions" array (`regions`
//     entries in all) unless the level is blocks;
//   - tsv: `blocks` lines of 5 fields (one page) or 7 (several), each field free of tabs; at the
//     regions level `regions` lines of 7 or 9 fields;
//   - page, hocr, alto: well-formed XML with the format's root element, and no character that
//     XML 1.0 forbids (a C0 control other than tab, line feed and carriage return), neither raw
//     nor as a character reference.
std::string check_document(host::Format format, const std::string& text, int pages, size_t blocks,
                           size_t regions = 0, std::optional<host::Level> level = host::Level::kBlocks);

}  // namespace blockseg::fuzz
