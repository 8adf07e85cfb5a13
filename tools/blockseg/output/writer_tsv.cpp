// writer_tsv.cpp - tab-separated lines, one per block (the default) or, with --level regions, one
// per region, in reading order.
//
// A block line is "left top right bottom type": the rectangle is inclusive and the type is the
// library's code (0 to 3).  A region line is "left top right bottom kind role blocks": kind is
// text, vertical_text, figure or drawing, role paragraph, heading or caption for text regions and
// "-" for the others, blocks the member blocks' numbers joined by commas ("2,3").  A document of
// several pages puts the file and the page number in front of every line ("file page ..."), so that
// each line stands on its own.  No header line: the block output of a one-page document is exactly
// the library's table.
#include <sstream>

#include "output/block_types.h"
#include "output/concat.h"
#include "output/valid_text.h"
#include "output/writer.h"

namespace blockseg::host {

namespace {

// A file name as one TSV field of UTF-8 text: tabs and line breaks become spaces.
std::string field(const std::string& name) {
    std::string text = utf8_text(name);
    for (char& c : text)
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    return text;
}

void write_box(std::ostream& out, const Rect& box) {
    out << box.left << '\t' << box.top << '\t' << box.right << '\t' << box.bottom << '\t';
}

class TsvWriter final : public DocumentWriter {
public:
    explicit TsvWriter(const DocumentSettings& settings) : settings_(settings) {}

    std::string add_page(const PageResult& page) override {
        std::ostringstream out;
        const bool several = settings_.expected_pages != 1;
        const std::string prefix = several ? concat(field(page.file), '\t', page.page, '\t') : std::string();
        if (level_or(settings_, Level::kBlocks) == Level::kBlocks) {
            for (const PageBlock& block : page.blocks) {
                out << prefix;
                write_box(out, block_box(block, settings_.coords));
                out << int(block.type) << '\n';
            }
            return out.str();
        }
        for (const PageRegion& region : page.regions) {
            const RegionKindInfo& kind = region_kind_info(region.kind);
            out << prefix;
            write_box(out, region_box(region, settings_.coords));
            out << kind.name << '\t' << (kind.text ? text_role_name(region.role) : "-") << '\t';
            for (size_t i = 0; i < region.blocks.size(); ++i) out << (i ? "," : "") << region.blocks[i];
            out << '\n';
        }
        return out.str();
    }

    std::string finish() override { return ""; }

private:
    DocumentSettings settings_;
};

}  // namespace

std::unique_ptr<DocumentWriter> make_tsv_writer(const DocumentSettings& settings) {
    return std::make_unique<TsvWriter>(settings);
}

}  // namespace blockseg::host
