// writer_alto.cpp - ALTO 4.4: a Page per page with a block per region (the default) or, with
// --level blocks, per segmented block, in pixels.
//
// A text region becomes a TextBlock, a figure an Illustration TYPE="image", a drawing an
// Illustration TYPE="drawing"; a region of several blocks becomes a ComposedBlock (TYPE paragraph,
// heading or caption for text, figure or drawing) holding one such element per member block, cut
// to the region.  With --level blocks, text blocks become TextBlock, fine strokes Illustration
// TYPE="drawing", irregular blocks Illustration TYPE="image".  HPOS and VPOS are the first column
// and row, WIDTH and HEIGHT the size in pixels (right - left + 1).  One ReadingOrder (ALTO 4.3 and
// later) lists the top-level blocks of all pages in order; it is left out when there is none.  Each page refers to a Processing element
// that records its file, page number, resolution, coordinates and deskew angle, and the
// preprocessing steps that changed the page, one processingStepDescription each.
#include <pugixml.hpp>

#include <set>
#include <sstream>
#include <vector>

#include "output/block_types.h"
#include "output/concat.h"
#include "output/region_members.h"
#include "output/valid_text.h"
#include "output/writer.h"
#include "output/xml_output.h"
#include "pipeline/names.h"

namespace blockseg::host {

namespace {

constexpr const char* kNamespace = "http://www.loc.gov/standards/alto/ns-v4#";
constexpr const char* kSchemaLocation =
    "http://www.loc.gov/standards/alto/ns-v4# http://www.loc.gov/standards/alto/v4/alto-4-4.xsd";
// append_block: an ALTO block element `name` (TYPE `type` unless null) with `id` and the position
// and size of `box` under `parent`.
pugi::xml_node append_block(pugi::xml_node parent, const char* name, const char* type, const std::string& id,
                            const Rect& box) {
    pugi::xml_node b = parent.append_child(name);
    b.append_attribute("ID") = id.c_str();
    if (type != nullptr) b.append_attribute("TYPE") = type;
    b.append_attribute("HPOS") = box.left;
    b.append_attribute("VPOS") = box.top;
    b.append_attribute("WIDTH") = static_cast<long long>(box.right) - box.left + 1;
    b.append_attribute("HEIGHT") = static_cast<long long>(box.bottom) - box.top + 1;
    return b;
}

// append_blocks: a block element per block of the page; their IDs, in order, into *ids.
void append_blocks(pugi::xml_node space, const PageResult& page, size_t seq, Coords coords,
                   std::vector<std::string>* ids) {
    for (const PageBlock& block : page.blocks) {
        const BlockTypeInfo& info = block_type_info(block.type);
        ids->push_back(concat("p", seq, "_b", block.order));
        append_block(space, info.alto_element, info.alto_type, ids->back(), block_box(block, coords));
    }
}

// append_regions: a block element per region of the page, a ComposedBlock of the member blocks for
// a region of several; the IDs of the top-level elements, in order, into *ids.
void append_regions(pugi::xml_node space, const PageResult& page, size_t seq, Coords coords,
                    std::vector<std::string>* ids) {
    for (const PageRegion& region : page.regions) {
        const RegionKindInfo& kind = region_kind_info(region.kind);
        ids->push_back(concat("p", seq, "_r", region.order));
        const Rect& box = region_box(region, coords);
        if (region.blocks.size() <= 1) {
            append_block(space, kind.alto_element, kind.alto_type, ids->back(), box);
            continue;
        }
        pugi::xml_node composed = append_block(space, "ComposedBlock", kind.text ? text_role_name(region.role) : kind.name,
                                               ids->back(), box);
        for (const int32_t number : region.blocks) {
            const std::optional<Rect> member = member_box(page, region, number, coords);
            if (member) append_block(composed, kind.alto_element, kind.alto_type, concat(ids->back(), "_b", number), *member);
        }
    }
}

class AltoWriter final : public WholeDocumentWriter {
public:
    using WholeDocumentWriter::WholeDocumentWriter;

private:
    std::string render() override {
        const Coords coords = settings_.coords;
        pugi::xml_document doc;
        pugi::xml_node alto = append_schema_root(doc, "alto", kNamespace, kSchemaLocation);

        pugi::xml_node description = alto.append_child("Description");
        description.append_child("MeasurementUnit").text() = "pixel";
        std::set<std::string> files;
        for (const PageResult& page : pages_) files.insert(page.file);
        if (files.size() == 1)
            description.append_child("sourceImageInformation").append_child("fileName").text() =
                xml_text(pages_.front().file).c_str();
        for (size_t seq = 1; seq <= pages_.size(); ++seq) {
            const PageResult& page = pages_[seq - 1];
            pugi::xml_node processing = description.append_child("Processing");
            processing.append_attribute("ID") = concat("proc_p", seq).c_str();
            processing.append_child("processingDateTime").text() = settings_.timestamp.c_str();
            for (const std::string& step : page.preprocessing)
                processing.append_child("processingStepDescription").text() = xml_text(step).c_str();
            std::ostringstream step;
            step << "segmentation of " << xml_text(page.file) << " page " << page.page << " of " << page.pages << " at "
                 << page.dpi << " dpi (dpi_from " << dpi_from_name(page.dpi_from) << "); coords "
                 << coords_name(coords);
            if (page.deskew)
                step << "; straightened by " << format_number(page.deskew->applied, kAngleDecimals)
                     << " degrees clockwise";
            processing.append_child("processingStepSettings").text() = step.str().c_str();
            pugi::xml_node software = processing.append_child("processingSoftware");
            software.append_child("softwareName").text() = settings_.program.c_str();
            software.append_child("softwareVersion").text() = settings_.version.c_str();
        }

        // Layout first, so that the reading order can list what it holds; the reading order goes
        // before it in the document.
        const Level level = level_or(settings_, Level::kRegions);
        pugi::xml_node layout = alto.append_child("Layout");
        std::vector<std::string> ids;
        for (size_t seq = 1; seq <= pages_.size(); ++seq) {
            const PageResult& page = pages_[seq - 1];
            const long long width = page_width(page, coords), height = page_height(page, coords);
            pugi::xml_node p = layout.append_child("Page");
            p.append_attribute("ID") = concat("p", seq).c_str();
            p.append_attribute("PHYSICAL_IMG_NR") = page.page;
            p.append_attribute("WIDTH") = width;
            p.append_attribute("HEIGHT") = height;
            p.append_attribute("PROCESSING") = concat("proc_p", seq).c_str();
            pugi::xml_node space = p.append_child("PrintSpace");
            space.append_attribute("HPOS") = 0;
            space.append_attribute("VPOS") = 0;
            space.append_attribute("WIDTH") = width;
            space.append_attribute("HEIGHT") = height;
            if (level == Level::kBlocks) {
                append_blocks(space, page, seq, coords, &ids);
            } else {
                append_regions(space, page, seq, coords, &ids);
            }
        }
        if (!ids.empty()) {
            pugi::xml_node group = alto.insert_child_before("ReadingOrder", layout).append_child("OrderedGroup");
            group.append_attribute("ID") = "ro1";
            for (size_t ref = 0; ref < ids.size(); ++ref) {
                pugi::xml_node element = group.append_child("ElementRef");
                element.append_attribute("ID") = concat("ro1_", ref + 1).c_str();
                element.append_attribute("REF") = ids[ref].c_str();
            }
        }
        return xml_document_text(doc);
    }
};

}  // namespace

std::unique_ptr<DocumentWriter> make_alto_writer(const DocumentSettings& settings) {
    return std::make_unique<AltoWriter>(settings);
}

}  // namespace blockseg::host
