// writer_tsv.cpp - tab-separated blocks: "left top right bottom type" per block, in reading order.
//
// The rectangle is inclusive and the type is the library's code (0 to 3).  A document of several
// pages puts the file and the page number in front of every line ("file page left top right bottom
// type"), so that each line stands on its own.  No header line: the output of a one-page document
// is exactly the library's table.
#include <sstream>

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

class TsvWriter final : public DocumentWriter {
public:
    explicit TsvWriter(const DocumentSettings& settings) : settings_(settings) {}

    std::string add_page(const PageResult& page) override {
        std::ostringstream out;
        const bool several = settings_.expected_pages != 1;
        const std::string name = field(page.file);
        for (const PageBlock& block : page.blocks) {
            const Rect& box = block_box(block, settings_.coords);
            if (several) out << name << '\t' << page.page << '\t';
            out << box.left << '\t' << box.top << '\t' << box.right << '\t' << box.bottom << '\t'
                << int(block.type) << '\n';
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
