// writer_alto.cpp - ALTO 4.4: a Page per page with a block per segmented block, in pixels.
//
// Text blocks become TextBlock, fine strokes Illustration TYPE="drawing", irregular blocks
// Illustration TYPE="image"; HPOS and VPOS are the block's first column and row, WIDTH and HEIGHT its
// size in pixels (right - left + 1).  One ReadingOrder (ALTO 4.3 and later) lists the blocks of all
// pages in order; it is left out when there is no block.  Each page refers to a Processing element
// that records its file, page number, resolution, coordinates and deskew angle.
#include <pugixml.hpp>

#include <set>
#include <sstream>
#include <vector>

#include "output/block_types.h"
#include "output/concat.h"
#include "output/valid_text.h"
#include "output/writer.h"
#include "output/xml_output.h"

namespace blockseg::host {

namespace {

constexpr const char* kNamespace = "http://www.loc.gov/standards/alto/ns-v4#";
constexpr const char* kSchemaLocation =
    "http://www.loc.gov/standards/alto/ns-v4# http://www.loc.gov/standards/alto/v4/alto-4-4.xsd";
constexpr int kAngleDecimals = 3;

const char* dpi_from_words(DpiFrom from) {
    switch (from) {
        case DpiFrom::option: return "from --dpi";
        case DpiFrom::assumed: return "assumed";
        case DpiFrom::file: break;
    }
    return "from the file";
}

std::string block_id(size_t page_seq, const PageBlock& block) {
    return concat("p", page_seq, "_b", block.order);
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
            std::ostringstream step;
            step << "segmentation of " << xml_text(page.file) << " page " << page.page << " of " << page.pages << " at "
                 << page.dpi << " dpi (" << dpi_from_words(page.dpi_from) << "); coordinates in "
                 << (coords == Coords::working ? "working-image" : "source") << " pixels";
            if (page.deskew)
                step << "; straightened by " << format_number(page.deskew->applied, kAngleDecimals)
                     << " degrees clockwise";
            processing.append_child("processingStepSettings").text() = step.str().c_str();
            pugi::xml_node software = processing.append_child("processingSoftware");
            software.append_child("softwareName").text() = settings_.program.c_str();
            software.append_child("softwareVersion").text() = settings_.version.c_str();
        }

        bool any_block = false;
        for (const PageResult& page : pages_) any_block = any_block || !page.blocks.empty();
        if (any_block) {
            pugi::xml_node group = alto.append_child("ReadingOrder").append_child("OrderedGroup");
            group.append_attribute("ID") = "ro1";
            size_t ref = 0;
            for (size_t seq = 1; seq <= pages_.size(); ++seq) {
                for (const PageBlock& block : pages_[seq - 1].blocks) {
                    pugi::xml_node element = group.append_child("ElementRef");
                    element.append_attribute("ID") = concat("ro1_", ++ref).c_str();
                    element.append_attribute("REF") = block_id(seq, block).c_str();
                }
            }
        }

        pugi::xml_node layout = alto.append_child("Layout");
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
            for (const PageBlock& block : page.blocks) {
                const BlockTypeInfo& info = block_type_info(block.type);
                const Rect& box = block_box(block, coords);
                pugi::xml_node b = space.append_child(info.alto_element);
                b.append_attribute("ID") = block_id(seq, block).c_str();
                if (info.alto_type != nullptr) b.append_attribute("TYPE") = info.alto_type;
                b.append_attribute("HPOS") = box.left;
                b.append_attribute("VPOS") = box.top;
                b.append_attribute("WIDTH") = static_cast<long long>(box.right) - box.left + 1;
                b.append_attribute("HEIGHT") = static_cast<long long>(box.bottom) - box.top + 1;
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
