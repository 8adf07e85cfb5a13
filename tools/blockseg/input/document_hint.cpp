// document_hint.cpp - recognising PDF, PostScript and SVG documents by their first bytes.
#include "input/document_hint.h"

#include <algorithm>
#include <string_view>

namespace blockseg::host {

namespace {

// Bytes of the start of a file searched for an <svg element (after an XML declaration, comments
// or a doctype).
constexpr size_t kSvgSearchBytes = 4096;

bool starts_with(const uint8_t* data, size_t size, std::string_view prefix) {
    return size >= prefix.size() && std::equal(prefix.begin(), prefix.end(), data, [](char a, uint8_t b) {
               return static_cast<uint8_t>(a) == b;
           });
}

}  // namespace

std::string document_hint(const uint8_t* data, size_t size) {
    if (starts_with(data, size, "%PDF-"))
        return "a PDF document, not a page image: render its pages first, e.g. "
               "'pdftoppm -r 300 -gray FILE.pdf page' (then blockseg page-*.pgm)";
    if (starts_with(data, size, "%!PS"))
        return "a PostScript document, not a page image: render its pages first, e.g. "
               "'gs -sDEVICE=pnggray -r300 -o page-%03d.png FILE.ps'";
    const std::string_view head(reinterpret_cast<const char*>(data), std::min(size, kSvgSearchBytes));
    const size_t first = head.find_first_not_of(" \t\r\n\xef\xbb\xbf");
    if (first != std::string_view::npos && head[first] == '<' && head.find("<svg") != std::string_view::npos)
        return "an SVG drawing, not a page image: render it first, e.g. "
               "'rsvg-convert -d 300 -p 300 -b white FILE.svg -o page.png'";
    return "";
}

}  // namespace blockseg::host
