// writer_hocr.cpp - hOCR 1.2: an XHTML document with an ocr_page per page and an element per block.
//
// Text blocks become ocr_carea, fine strokes ocr_linedrawing, irregular blocks ocr_image, in reading
// order (hOCR's reading order is document order).  Every element has a bbox "x0 y0 x1 y1": its
// top left corner and the corner after its last pixel, so right and bottom are exclusive and the
// page is "bbox 0 0 width height".  ocr-capabilities lists every class the writer can emit.
// ppageno is the 0-based page of the input file, the ids count the pages of the document from 1.
#include <pugixml.hpp>

#include <sstream>
#include <vector>

#include "output/block_types.h"
#include "output/concat.h"
#include "output/valid_text.h"
#include "output/writer.h"
#include "output/xml_output.h"

namespace blockseg::host {

namespace {

constexpr const char* kCapabilities = "ocr_page ocr_carea ocr_linedrawing ocr_image";
constexpr int kAngleDecimals = 3;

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
            const int32_t dpi = coords == Coords::working ? int32_t(kWorkingDpi) : page.dpi;
            title << "image " << quoted(xml_text(page.file)) << "; "
                  << bbox(0, 0, page_width(page, coords), page_height(page, coords)) << "; ppageno "
                  << page.page - 1 << "; scan_res " << dpi << ' ' << dpi;
            if (page.deskew && coords == Coords::source)
                title << "; x_deskew_angle " << format_number(page.deskew->applied, kAngleDecimals);
            pugi::xml_node div = body.append_child("div");
            div.append_attribute("class") = "ocr_page";
            div.append_attribute("id") = concat("page_", sequence).c_str();
            div.append_attribute("title") = title.str().c_str();
            for (const PageBlock& block : page.blocks) {
                const Rect& box = block_box(block, coords);
                pugi::xml_node area = div.append_child("div");
                area.append_attribute("class") = block_type_info(block.type).hocr_class;
                area.append_attribute("id") =
                    concat("block_", sequence, "_", block.order).c_str();
                area.append_attribute("title") =
                    bbox(box.left, box.top, int64_t{box.right} + 1, int64_t{box.bottom} + 1).c_str();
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
