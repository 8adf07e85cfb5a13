// writer.h - the output formats: one document of one or more pages.
//
//   Format                    json, tsv, page (PAGE XML), hocr, alto
//   Level                     blocks or regions: what a document is made of
//   DocumentSettings          coordinates, level, creator, timestamp and the number of pages expected
//   DocumentWriter            add pages in order, then finish
//   make_writer()             the writer of a format
//   parse_format(), format_option_name(), file_extension(), one_page_per_document()
//   parse_level(), level_or()
//
// Coordinates: the library's rectangles are inclusive.  JSON, TSV and PAGE XML keep them so
// (right and bottom are the last pixel column and row of the block; PAGE points are pixel
// positions and so all lie on the page); hOCR's bbox gives the corners, right and bottom exclusive
// (bbox 0 0 width height is the whole page); ALTO gives HPOS, VPOS and WIDTH, HEIGHT in pixels
// (right - left + 1).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pipeline/page_result.h"

namespace blockseg::host {

enum class Format { json, tsv, page, hocr, alto };

// What a document is made of: the library's blocks, or the regions built from them (which hold
// their member blocks where the format can nest them).
enum class Level { kBlocks, kRegions };

struct DocumentSettings {
    Coords coords = Coords::source;
    std::optional<Level> level;        // --level; unset: what the format's users expect (level_or)
    std::string program = "blockseg";  // name of the program
    std::string version;               // its version
    std::string timestamp;             // UTC, ISO 8601: 2024-01-31T12:00:00Z
    int32_t expected_pages = 1;        // pages the document will hold if none fails; 1 only when
                                       // the command line names a single one-page input
    std::string document_dir;          // directory of the output file; "" for standard output

    // creator: "blockseg 0.1.0"
    std::string creator() const { return version.empty() ? program : program + " " + version; }
};

class DocumentWriter {
public:
    virtual ~DocumentWriter() = default;
    // add_page: adds the next page of the document; returns the text that can be written now
    // (formats that need every page first return "").
    virtual std::string add_page(const PageResult& page) = 0;
    // finish: the rest of the document; "" when no page was added (no document at all).
    virtual std::string finish() = 0;
};

// WholeDocumentWriter: a writer of a format that needs every page before it writes anything (hOCR,
// ALTO): it keeps the pages and renders the document at finish.
class WholeDocumentWriter : public DocumentWriter {
public:
    explicit WholeDocumentWriter(const DocumentSettings& settings) : settings_(settings) {}

    std::string add_page(const PageResult& page) final {
        pages_.push_back(page);
        return "";
    }

    std::string finish() final { return pages_.empty() ? "" : render(); }

protected:
    // render: the whole document of pages_ (never empty).
    virtual std::string render() = 0;

    DocumentSettings settings_;
    std::vector<PageResult> pages_;
};

std::unique_ptr<DocumentWriter> make_writer(Format format, const DocumentSettings& settings);

// parse_format: "json", "tsv", "page", "hocr" or "alto".
std::optional<Format> parse_format(std::string_view name);
const char* format_option_name(Format format);

// parse_level: "blocks" or "regions".
std::optional<Level> parse_level(std::string_view name);

// level_or: the level asked for in settings, else the format's default.
inline Level level_or(const DocumentSettings& settings, Level format_default) {
    return settings.level.value_or(format_default);
}

// file_extension: ".json", ".tsv", ".page.xml", ".hocr", ".alto.xml".
const char* file_extension(Format format);

// one_page_per_document: PAGE XML describes exactly one page.
inline bool one_page_per_document(Format format) { return format == Format::page; }

// Writers of each format (writer_*.cpp).
std::unique_ptr<DocumentWriter> make_json_writer(const DocumentSettings& settings);
std::unique_ptr<DocumentWriter> make_tsv_writer(const DocumentSettings& settings);
std::unique_ptr<DocumentWriter> make_page_xml_writer(const DocumentSettings& settings);
std::unique_ptr<DocumentWriter> make_hocr_writer(const DocumentSettings& settings);
std::unique_ptr<DocumentWriter> make_alto_writer(const DocumentSettings& settings);

}  // namespace blockseg::host
