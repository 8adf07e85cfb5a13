// output_checks.cpp - checking the documents the command's writers produce.
#include "output_checks.h"

#include <nlohmann/json.hpp>
#include <pugixml.hpp>

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <vector>

namespace blockseg::fuzz {

namespace {

// valid_utf8: whether text is well-formed UTF-8 (no overlong forms, surrogates or values past
// U+10FFFF).
bool valid_utf8(const std::string& text) {
    // Unsigned bytes are needed because plain char may be signed, in which case a lead byte such
    // as 0xE2 would compare as negative and fall through the ranges below.
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    for (size_t i = 0; i < n;) {
        const unsigned c = s[i];
        size_t len = 0;
        uint32_t cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            cp = c & 0x07;
        } else {
            return false;
        }
        // A sequence cut off by the end of the text is refused here, which also keeps s[i + k] in
        // the loop below inside the buffer.
        if (i + len > n) return false;
        for (size_t k = 1; k < len; ++k) {
            if ((s[i + k] & 0xC0) != 0x80) return false;
            // Each continuation byte adds six bits. E2 82 AC gives 0x02, then 0x82, then 0x20AC.
            cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        // The smallest value that needs this many bytes; anything lower is an overlong form. E0 80
        // 80 decodes to 0, below 0x800, and is refused, while F4 90 80 80 gives 0x110000 and fails
        // the upper limit.
        const uint32_t least = len == 2 ? 0x80 : len == 3 ? 0x800 : 0x10000;
        if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += len;
    }
    return true;
}

bool allowed_xml_char(uint32_t cp) {
    if (cp < 0x20) return cp == 0x09 || cp == 0x0A || cp == 0x0D;
    return !(cp >= 0xD800 && cp <= 0xDFFF) && cp != 0xFFFE && cp != 0xFFFF && cp <= 0x10FFFF;
}

// xml_chars_problem: "" when text holds only characters XML 1.0 allows, raw and as references.
std::string xml_chars_problem(const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // Only bytes below 0x20 are tested, so the bytes of multi-byte characters pass; the caller
        // has already established that the text is UTF-8.
        if (c < 0x20 && !allowed_xml_char(c)) {
            std::ostringstream why;
            why << "raw control character " << int(c) << " at byte " << i;
            return why.str();
        }
        // A control character written as a reference is as forbidden as a raw one. "&#x1F;" skips
        // three characters, parses 1F as 31 and is reported; "&#10;" skips two and is a permitted
        // line feed. A reference without digits or a closing semicolon is passed over.
        if (c == '&' && i + 2 < text.size() && text[i + 1] == '#') {
            const bool hex = text[i + 2] == 'x' || text[i + 2] == 'X';
            const char* start = text.c_str() + i + (hex ? 3 : 2);
            char* end = nullptr;
            const unsigned long cp = std::strtoul(start, &end, hex ? 16 : 10);
            if (end != start && *end == ';' && !allowed_xml_char(uint32_t(cp))) {
                std::ostringstream why;
                why << "character reference to " << cp << " at byte " << i;
                return why.str();
            }
        }
    }
    return "";
}

// count_of: adds the size of page[key] to *found; false when it is not an array.
bool count_of(const nlohmann::json& page, const char* key, size_t* found) {
    // contains() has to come first: operator[] on a const object must not be given a missing key.
    if (!page.contains(key) || !page[key].is_array()) return false;
    *found += page[key].size();
    return true;
}

std::string check_json(const std::string& text, int pages, size_t blocks, size_t regions,
                       std::optional<host::Level> level) {
    std::vector<std::string> values;
    // A single page is taken as one value whatever line breaks it contains; otherwise each
    // non-empty line is a value, so a page there must not span lines.
    if (pages == 1) {
        values.push_back(text);
    } else {
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);)
            if (!line.empty()) values.push_back(line);
    }
    if (int(values.size()) != pages) return "JSON values: " + std::to_string(values.size());
    // An unset level compares unequal to both constants, so both arrays are then required.
    const bool with_blocks = level != host::Level::kRegions, with_regions = level != host::Level::kBlocks;
    size_t found_blocks = 0, found_regions = 0;
    for (const std::string& v : values) {
        // accept() reports bad syntax without throwing, so the parse() after it is not the place
        // where malformed text surfaces as an exception.
        if (!nlohmann::json::accept(v)) return "not JSON: " + v.substr(0, 200);
        const nlohmann::json page = nlohmann::json::parse(v);
        if (!page.is_object()) return "a page that is not an object";
        if (with_blocks && !count_of(page, "blocks", &found_blocks)) return "a page without a blocks array";
        if (with_regions && !count_of(page, "regions", &found_regions)) return "a page without a regions array";
    }
    // The counts are totals over all pages, so how blocks are spread among the pages is not
    // checked.
    if (with_blocks && found_blocks != blocks) return "JSON blocks: " + std::to_string(found_blocks);
    if (with_regions && found_regions != regions) return "JSON regions: " + std::to_string(found_regions);
    return "";
}

// check_tsv: `expected_lines` lines of `fields_of_one_page` fields each (two more on a document of several
// pages).
std::string check_tsv(const std::string& text, int pages, size_t expected_lines, size_t fields_of_one_page) {
    const size_t fields = fields_of_one_page + (pages == 1 ? 0 : 2);
    std::istringstream lines(text);
    size_t n = 0;
    for (std::string line; std::getline(lines, line); ++n) {
        // Fields are counted as tabs plus one, so a stray tab inside a field shows up as an extra
        // field, and an empty line counts as one field.
        size_t tabs = 0;
        for (char c : line) tabs += c == '\t';
        if (tabs + 1 != fields) return "TSV line with " + std::to_string(tabs + 1) + " fields";
    }
    if (n != expected_lines) return "TSV lines: " + std::to_string(n);
    // getline returns a last line without its line break just like any other, so the missing break
    // needs its own test. Empty text passes when no lines are expected.
    if (!text.empty() && text.back() != '\n') return "TSV without a final line break";
    return "";
}

std::string check_xml(host::Format format, const std::string& text) {
    const std::string chars = xml_chars_problem(text);
    if (!chars.empty()) return chars;
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed = doc.load_buffer(text.data(), text.size());
    if (!parsed) return std::string("not well-formed XML: ") + parsed.description();
    const char* root = format == host::Format::page   ? "PcGts"
                       : format == host::Format::hocr ? "html"
                                                      : "alto";
    if (std::string(doc.document_element().name()) != root)
        return std::string("root element ") + doc.document_element().name();
    return "";
}

}  // namespace

std::string check_document(host::Format format, const std::string& text, int pages, size_t blocks,
                           size_t regions, std::optional<host::Level> level) {
    if (!valid_utf8(text)) return "not valid UTF-8";
    switch (format) {
        case host::Format::json:
            return check_json(text, pages, blocks, regions, level);
        case host::Format::tsv:
            return level == host::Level::kRegions ? check_tsv(text, pages, regions, 7) : check_tsv(text, pages, blocks, 5);
        default:
            return check_xml(format, text);
    }
}

}  // namespace blockseg::fuzz
