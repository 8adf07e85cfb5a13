// writer.cpp - choosing a writer and the names of the formats.
#include "output/writer.h"

namespace blockseg::host {

namespace {

struct FormatName {
    Format format;
    const char* option;
    const char* extension;
};

// A new format needs a row here and a case in make_writer; without the row, entry() would give it
// json's option name and extension.
constexpr FormatName kFormats[] = {
    {Format::json, "json", ".json"},     {Format::tsv, "tsv", ".tsv"},
    {Format::page, "page", ".page.xml"}, {Format::hocr, "hocr", ".hocr"},
    {Format::alto, "alto", ".alto.xml"},
};

const FormatName& entry(Format format) {
    for (const FormatName& f : kFormats)
        if (f.format == format) return f;
    // Reached only for a value with no row; json matches the writer that make_writer falls back
    // to.
    return kFormats[0];
}

}  // namespace

std::unique_ptr<DocumentWriter> make_writer(Format format, const DocumentSettings& settings) {
    switch (format) {
        case Format::tsv: return make_tsv_writer(settings);
        case Format::page: return make_page_xml_writer(settings);
        case Format::hocr: return make_hocr_writer(settings);
        case Format::alto: return make_alto_writer(settings);
        // Leaves the switch for the shared return below, which also serves values outside the
        // enumerators.
        case Format::json: break;
    }
    return make_json_writer(settings);
}

std::optional<Format> parse_format(std::string_view name) {
    for (const FormatName& f : kFormats)
        if (name == f.option) return f.format;
    return std::nullopt;
}

// Here nullopt means an unknown name, but in DocumentSettings::level it means no choice was made,
// so a caller has to check the result before storing it.
std::optional<Level> parse_level(std::string_view name) {
    if (name == "blocks") return Level::kBlocks;
    if (name == "regions") return Level::kRegions;
    return std::nullopt;
}

const char* format_option_name(Format format) { return entry(format).option; }

const char* file_extension(Format format) { return entry(format).extension; }

}  // namespace blockseg::host
