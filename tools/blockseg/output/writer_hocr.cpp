// writer_hocr.cpp - hOCR 1.2: an XHTML document with an ocr_page per page and an element per region
// (the default) or, with --level blocks, per block.
//
// A text region becomes an ocr_carea holding an ocr_par per member block (cut to the region),
// a figure an ocr_image, a drawing an ocr_linedrawing.  With --level blocks, text blocks become
// ocr_carea, fine strokes ocr_linedrawing, irregular blocks ocr_image.  All in reading order
// (hOCR's reading order is document order).  Every element has a bbox "x0 y0 x1 y1": its
// top left corner and the corner after its last pixel, so right and bottom are exclusive and the
// page is "bbox 0 0 width height".  ocr-capabilities lists every class the writer can emit.
// ppageno is the 0-based page of the input file, the ids count the pages of the document from 1:
// block_<page>_<region or block>, par_<page>_<region>_<block>.
#include <pugixml.hpp>

#include <sstream>
#include <vector>

#include "output/block_types.h"
#include "output/concat.h"
#include "output/region_members.h"
#include "output/valid_text.h"
#include "output/writer.h"
#include "output/xml_output.h"

namespace blockseg::host {

namespace {

constexpr const char* kCapabilities = "ocr_page ocr_carea ocr_par ocr_linedrawing ocr_image";

// quoted: an hOCR string value, double quotes and backslashes escaped.
std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

std::string bbox(int64_t left, int64_t top, int64_t right_exclusive, int64_t bottom_exclusive) {
    std::ostringstream out;
    out << "bbox " << left << ' ' << top << ' ' << right_exclusive << ' ' << bottom_exclusive;
    return out.str();
}

// bbox of an inclusive rectangle.
std::string bbox(const Rect& box) { return bbox(box.left, box.top, int64_t{box.right} + 1, int64_t{box.bottom} + 1); }

// append_area: an element of `cls` with `id` and the bbox of `box` under `parent`.
pugi::xml_node append_area(pugi::xml_node parent, const char* tag, const char* cls, const std::string& id,
                           const Rect& box) {
    pugi::xml_node area = parent.append_child(tag);
    area.append_attribute("class") = cls;
    area.append_attribute("id") = id.c_str();
    area.append_attribute("title") = bbox(box).c_str();
    return area;
}

// append_blocks: an element per block of the page.
void append_blocks(pugi::xml_node div, const PageResult& page, size_t sequence, Coords coords) {
    for (const PageBlock& block : page.blocks)
        append_area(div, "div", block_type_info(block.type).hocr_class, concat("block_", sequence, "_", block.order),
                    block_box(block, coords));
}

// append_regions: an element per region of the page, text regions with a paragraph per member block.
void append_regions(pugi::xml_node div, const PageResult& page, size_t sequence, Coords coords) {
    for (const PageRegion& region : page.regions) {
        const RegionKindInfo& kind = region_kind_info(region.kind);
        pugi::xml_node area = append_area(div, "div", kind.hocr_class, concat("block_", sequence, "_", region.order),
                                          region_box(region, coords));
        if (!kind.text) continue;
        for (const int32_t number : region.blocks) {
            const std::optional<Rect> box = member_box(page, region, number, coords);
            if (box) append_area(area, "p", "ocr_par", concat("par_", sequence, "_", region.order, "_", number), *box);
        }
    }
}

class HocrWriter final : public WholeDocumentWriter {
public:
    using WholeDocumentWriter::WholeDocumentWriter;

private:
    std::string render() override {
        const Coords coords = settings_.coords;
        pugi::xml_document doc;
        pugi::xml_node doctype = doc.append_child(pugi::node_doctype);
        doctype.set_value(
            "html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
            "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\"");
        pugi::xml_node html = doc.append_child("html");
        html.append_attribute("xmlns") = "http://www.w3.org/1999/xhtml";
        html.append_attribute("xml:lang") = "en";
        html.append_attribute("lang") = "en";
        pugi::xml_node head = html.append_child("head");
        head.append_child("title").text() = xml_text(pages_.front().file).c_str();
        const auto meta = [&head](const char* key, const char* name, const std::string& content) {
            pugi::xml_node m = head.append_child("meta");
            m.append_attribute(key) = name;
            m.append_attribute("content") = content.c_str();
        };
        meta("http-equiv", "Content-Type", "text/html;charset=utf-8");
        meta("name", "ocr-system", settings_.creator());
        meta("name", "ocr-capabilities", kCapabilities);
        meta("name", "ocr-number-of-pages", std::to_string(pages_.size()));
        pugi::xml_node body = html.append_child("body");

        size_t sequence = 0;
        for (const PageResult& page : pages_) {
            ++sequence;
            std::ostringstream title;
            const int32_t dpi = page_dpi(page, coords);
            title << "image " << quoted(xml_text(page.file)) << "; "
                  << bbox(0, 0, page_width(page, coords), page_height(page, coords)) << "; ppageno "
                  << page.page - 1 << "; scan_res " << dpi << ' ' << dpi;
            if (page.deskew && coords == Coords::source)
                title << "; x_deskew_angle " << format_number(page.deskew->applied, kAngleDecimals);
            pugi::xml_node div = body.append_child("div");
            div.append_attribute("class") = "ocr_page";
            div.append_attribute("id") = concat("page_", sequence).c_str();
            div.append_attribute("title") = title.str().c_str();
            if (level_or(settings_, Level::kRegions) == Level::kBlocks) {
                append_blocks(div, page, sequence, coords);
            } else {
                append_regions(div, page, sequence, coords);
            }
        }
        return xml_document_text(doc, pugi::format_attribute_single_quote | pugi::format_no_empty_element_tags);
    }
};

}  // namespace

std::unique_ptr<DocumentWriter> make_hocr_writer(const DocumentSettings& settings) {
    return std::make_unique<HocrWriter>(settings);
}

}  // namespace blockseg::host
