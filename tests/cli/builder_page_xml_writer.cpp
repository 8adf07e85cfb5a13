// builder_page_xml_writer.cpp - the PAGE XML writer as it was built on pugixml documents: the
// reference whose bytes the command's direct PAGE XML writer must reproduce (test code only; the
// body is the former writer's, the factory renamed builder_page_xml_writer).
#include <pugixml.hpp>

#include <filesystem>
#include <sstream>
#include <vector>

#include "output/block_types.h"
#include "output/concat.h"
#include "layout_api.h"
#include "pipeline/mapping.h"
#include "output/valid_text.h"
#include "builder_writers.h"
#include "output/writer.h"
#include "output/xml_output.h"
#include "pipeline/names.h"

namespace blockseg::clitest {

using namespace host;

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

std::string region_id(const PageItem& item) { return concat("r", item.order); }

// points: "l,t r,t r,b l,b" of a rectangle, turned back onto the scanned page when it was
// straightened.
std::string points(const PageResult& page, const Rect& box, Coords coords) {
    const int32_t xs[4] = {box.left, box.right, box.right, box.left};
    const int32_t ys[4] = {box.top, box.top, box.bottom, box.bottom};
    const bool turned = coords == Coords::source && page.deskew && page.deskew->applied != 0.0;
    std::ostringstream out;
    for (int i = 0; i < 4; ++i) {
        int32_t x = xs[i], y = ys[i];
        if (turned) rotate_to_source(x, y, page.width, page.height, page.deskew->applied, &x, &y);
        out << (i ? " " : "") << x << ',' << y;
    }
    return out.str();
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
        pugi::xml_document doc;
        pugi::xml_node root = append_schema_root(doc, "PcGts", kNamespace, kSchemaLocation);

        pugi::xml_node meta = root.append_child("Metadata");
        meta.append_child("Creator").text() = settings_.creator().c_str();
        meta.append_child("Created").text() = settings_.timestamp.c_str();
        meta.append_child("LastChange").text() = settings_.timestamp.c_str();
        const auto item = [&meta](const char* type, const char* name, const std::string& value) {
            pugi::xml_node n = meta.append_child("MetadataItem");
            n.append_attribute("type") = type;
            n.append_attribute("name") = name;
            n.append_attribute("value") = value.c_str();
        };
        item("imageProperties", "page", std::to_string(page.page));
        item("imageProperties", "pages", std::to_string(page.pages));
        item("processingStep", "coordinates", coords_name(coords));
        item("processingStep", "resolution", dpi_from_name(page.dpi_from));
        for (const std::string& step : page.preprocessing) item("processingStep", "preprocessing", xml_text(step));

        pugi::xml_node p = root.append_child("Page");
        p.append_attribute("imageFilename") = xml_text(image_filename(page.file, settings_.document_dir)).c_str();
        p.append_attribute("imageWidth") = static_cast<long long>(page_width(page, coords));
        p.append_attribute("imageHeight") = static_cast<long long>(page_height(page, coords));
        const int32_t dpi = page_dpi(page, coords);
        p.append_attribute("imageXResolution") = dpi;
        p.append_attribute("imageYResolution") = dpi;
        p.append_attribute("imageResolutionUnit") = "PPI";
        if (coords == Coords::source && page.deskew && page.deskew->applied != 0.0)
            p.append_attribute("orientation") = format_number(page.deskew->applied, kAngleDecimals).c_str();
        p.append_attribute("type") = "content";

        const std::vector<PageItem> items = page_items(page, coords, level_or(settings_, Level::kRegions));
        if (!items.empty()) {
            pugi::xml_node group = p.append_child("ReadingOrder").append_child("OrderedGroup");
            group.append_attribute("id") = "ro1";
            group.append_attribute("caption") = "Regions reading order";
            int index = 0;
            for (const PageItem& it : items) {
                pugi::xml_node ref = group.append_child("RegionRefIndexed");
                ref.append_attribute("index") = index++;
                ref.append_attribute("regionRef") = region_id(it).c_str();
            }
        }
        for (const PageItem& it : items) {
            pugi::xml_node region = p.append_child(it.element);
            region.append_attribute("id") = region_id(it).c_str();
            if (it.text_type != nullptr) region.append_attribute("type") = it.text_type;
            if (it.vertical) {
                region.append_attribute("readingDirection") = "top-to-bottom";
                region.append_attribute("textLineOrder") = "right-to-left";
            }
            region.append_child("Coords").append_attribute("points") = points(page, it.box, coords).c_str();
        }
        return xml_document_text(doc);
    }

private:
    DocumentSettings settings_;
    std::optional<PageResult> page_;
};

}  // namespace

std::unique_ptr<DocumentWriter> builder_page_xml_writer(const DocumentSettings& settings) {
    return std::make_unique<PageXmlWriter>(settings);
}

}  // namespace blockseg::clitest
