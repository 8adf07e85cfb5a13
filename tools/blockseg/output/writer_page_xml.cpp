// writer_page_xml.cpp - PAGE XML (schema 2019-07-15): one Page with a PAGE region per region of the
// page (the default) or, with --level blocks, per block.
//
// Text regions become TextRegion with type paragraph, heading or caption, figures ImageRegion,
// drawings LineDrawingRegion.  With --level blocks, text blocks become TextRegion, fine strokes
// LineDrawingRegion, irregular blocks ImageRegion.  Vertical text has readingDirection top-to-bottom
// and textLineOrder right-to-left.  The PAGE regions stay flat (PAGE consumers read nested regions
// unevenly); the blocks are there with --level blocks.  PAGE regions stand in reading order and the
// ReadingOrder lists them with index 0, 1, ... in the same order; a page without any has no
// ReadingOrder (an empty one is invalid).  Points are the corner pixels of the rectangle
// (inclusive), so every point lies on the page.  After --deskew, Page@orientation holds the
// clockwise correction and each region is the block's rectangle turned back onto the page as
// scanned (four points), as PAGE coordinates refer to the image file.  imageFilename is a relative
// image path made relative to the PAGE file's directory (absolute ones, and any on standard output,
// as given).  The page is always written in the scan's pixels, whatever --coords says: PAGE points
// refer to the image imageFilename names, and the working image is no file.  Metadata records the
// page number, the coordinates, where the resolution came from and, one MetadataItem each, the
// preprocessing steps that changed the page.
//
// The text is formatted directly, in the layout of the pugixml documents the writer was first
// built on: one space of indentation a level, empty elements as <Name ... />.
#include <filesystem>
#include <string>
#include <vector>

#include "output/block_types.h"
#include "layout_api.h"
#include "pipeline/mapping.h"
#include "output/valid_text.h"
#include "output/text_format.h"
#include "output/writer.h"
#include "output/xml_output.h"
#include "pipeline/names.h"

namespace blockseg::host {

namespace {

// image_filename: the page's file as PAGE consumers resolve it: a relative path is made relative
// to the directory of the PAGE file (OCR workspaces open the image from there); an absolute path,
// standard input and any file written to standard output (no directory) stay as given.
std::string image_filename(const std::string& file, const std::string& document_dir) {
    if (file == "-" || document_dir.empty() || std::filesystem::path(file).is_absolute()) return file;
    std::error_code ec;
    const std::filesystem::path image = std::filesystem::absolute(file, ec);
    if (ec) return file;
    const std::filesystem::path dir = std::filesystem::absolute(document_dir, ec);
    if (ec) return file;
    const std::filesystem::path relative = image.lexically_normal().lexically_relative(dir.lexically_normal());
    return relative.empty() ? file : relative.generic_string();
}

constexpr const char* kNamespace = "http://schema.primaresearch.org/PAGE/gts/pagecontent/2019-07-15";
constexpr const char* kSchemaLocation =
    "http://schema.primaresearch.org/PAGE/gts/pagecontent/2019-07-15 "
    "http://schema.primaresearch.org/PAGE/gts/pagecontent/2019-07-15/pagecontent.xsd";
// One PAGE region to write: a region of the page or a block.
struct PageItem {
    int32_t order;            // reading-order number: its id is "r<order>"
    const char* element;      // TextRegion, ImageRegion, ...
    const char* text_type;    // TextRegion@type, or null
    bool vertical;            // vertical text
    Rect box;                 // in the document's coordinates
};

// page_items: what the page's PAGE regions are made of, in reading order.
std::vector<PageItem> page_items(const PageResult& page, Coords coords, Level level) {
    std::vector<PageItem> items;
    if (level == Level::kBlocks) {
        for (const PageBlock& block : page.blocks)
            items.push_back({block.order, block_type_info(block.type).page_region, nullptr,
                             block.type == BLOCKSEG_TYPE_VBANDS, block_box(block, coords)});
        return items;
    }
    for (const PageRegion& region : page.regions) {
        const RegionKindInfo& kind = region_kind_info(region.kind);
        items.push_back({region.order, kind.page_region, kind.text ? text_role_name(region.role) : nullptr,
                         region.kind == RegionKind::kVerticalText, region_box(region, coords)});
    }
    return items;
}

// Bytes of text a PAGE region takes at most, near enough, to reserve the document's text at once.
constexpr size_t kItemBytes = 200;
// Bytes of the document around its regions.
constexpr size_t kFrameBytes = 1200;

// append_points: "l,t r,t r,b l,b" of a rectangle, turned back onto the scanned page when it was
// straightened.
void append_points(std::string& out, const PageResult& page, const Rect& box, Coords coords) {
    const int32_t xs[4] = {box.left, box.right, box.right, box.left};
    const int32_t ys[4] = {box.top, box.top, box.bottom, box.bottom};
    const bool turned = coords == Coords::source && page.deskew && page.deskew->applied != 0.0;
    for (int i = 0; i < 4; ++i) {
        int32_t x = xs[i], y = ys[i];
        if (turned) rotate_to_source(x, y, page.width, page.height, page.deskew->applied, &x, &y);
        if (i != 0) out += ' ';
        append_int(out, x);
        out += ',';
        append_int(out, y);
    }
}

// append_attribute: ` name="value"`, the value escaped.
void append_attribute(std::string& out, const char* name, std::string_view value) {
    out += ' ';
    out += name;
    out += "=\"";
    append_xml_attribute(out, value);
    out += '"';
}

void append_attribute(std::string& out, const char* name, int64_t value) {
    out += ' ';
    out += name;
    out += "=\"";
    append_int(out, value);
    out += '"';
}

// append_metadata_item: one MetadataItem line.
void append_metadata_item(std::string& out, const char* type, const char* name, int64_t value) {
    out += "  <MetadataItem";
    append_attribute(out, "type", type);
    append_attribute(out, "name", name);
    append_attribute(out, "value", value);
    out += " />\n";
}

void append_metadata_item(std::string& out, const char* type, const char* name, const char* value) {
    out += "  <MetadataItem";
    append_attribute(out, "type", type);
    append_attribute(out, "name", name);
    append_attribute(out, "value", value);
    out += " />\n";
}

// append_text_element: `  <name>text</name>` on a line of its own.
void append_text_element(std::string& out, const char* name, const std::string& text) {
    out += "  <";
    out += name;
    out += '>';
    append_xml_text(out, text);
    out += "</";
    out += name;
    out += ">\n";
}

class PageXmlWriter final : public DocumentWriter {
public:
    explicit PageXmlWriter(const DocumentSettings& settings) : settings_(settings) {}

    std::string add_page(const PageResult& page) override {
        if (!page_) page_ = page;
        return "";
    }

    std::string finish() override {
        if (!page_) return "";
        const PageResult& page = *page_;
        // Always the scan's pixels: a PAGE consumer opens imageFilename and reads every point on that
        // image, and the working image exists in no file.
        const Coords coords = Coords::source;
        const std::vector<PageItem> items = page_items(page, coords, level_or(settings_, Level::kRegions));
        std::string out;
        out.reserve(kFrameBytes + page.file.size() + kItemBytes * items.size());
        out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PcGts";
        append_attribute(out, "xmlns", kNamespace);
        append_attribute(out, "xmlns:xsi", "http://www.w3.org/2001/XMLSchema-instance");
        append_attribute(out, "xsi:schemaLocation", kSchemaLocation);
        out += ">\n <Metadata>\n";
        append_text_element(out, "Creator", settings_.creator());
        append_text_element(out, "Created", settings_.timestamp);
        append_text_element(out, "LastChange", settings_.timestamp);
        append_metadata_item(out, "imageProperties", "page", page.page);
        append_metadata_item(out, "imageProperties", "pages", page.pages);
        append_metadata_item(out, "processingStep", "coordinates", coords_name(coords));
        append_metadata_item(out, "processingStep", "resolution", dpi_from_name(page.dpi_from));
        for (const std::string& step : page.preprocessing)
            append_metadata_item(out, "processingStep", "preprocessing", xml_text(step).c_str());
        out += " </Metadata>\n <Page";
        append_attribute(out, "imageFilename", xml_text(image_filename(page.file, settings_.document_dir)));
        append_attribute(out, "imageWidth", page_width(page, coords));
        append_attribute(out, "imageHeight", page_height(page, coords));
        const int32_t dpi = page_dpi(page, coords);
        append_attribute(out, "imageXResolution", dpi);
        append_attribute(out, "imageYResolution", dpi);
        append_attribute(out, "imageResolutionUnit", "PPI");
        if (coords == Coords::source && page.deskew && page.deskew->applied != 0.0)
            append_attribute(out, "orientation", format_number(page.deskew->applied, kAngleDecimals));
        append_attribute(out, "type", "content");
        if (items.empty()) {
            out += " />\n</PcGts>\n";
            return out;
        }
        out += ">\n  <ReadingOrder>\n   <OrderedGroup id=\"ro1\" caption=\"Regions reading order\">\n";
        int64_t index = 0;
        for (const PageItem& it : items) {
            out += "    <RegionRefIndexed";
            append_attribute(out, "index", index++);
            out += " regionRef=\"r";
            append_int(out, it.order);
            out += "\" />\n";
        }
        out += "   </OrderedGroup>\n  </ReadingOrder>\n";
        for (const PageItem& it : items) {
            out += "  <";
            out += it.element;
            out += " id=\"r";
            append_int(out, it.order);
            out += '"';
            if (it.text_type != nullptr) append_attribute(out, "type", it.text_type);
            if (it.vertical) out += " readingDirection=\"top-to-bottom\" textLineOrder=\"right-to-left\"";
            out += ">\n   <Coords points=\"";
            append_points(out, page, it.box, coords);
            out += "\" />\n  </";
            out += it.element;
            out += ">\n";
        }
        out += " </Page>\n</PcGts>\n";
        return out;
    }

private:
    DocumentSettings settings_;
    std::optional<PageResult> page_;
};

}  // namespace

std::unique_ptr<DocumentWriter> make_page_xml_writer(const DocumentSettings& settings) {
    return std::make_unique<PageXmlWriter>(settings);
}

}  // namespace blockseg::host
