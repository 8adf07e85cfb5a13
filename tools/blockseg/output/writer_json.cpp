// writer_json.cpp - JSON: one object per page; a document of several pages is JSON Lines.
//
// A page object holds the file, page number and page count, the page size in pixels, the
// resolution and where it came from, the working image's size, the coordinate system, the
// rectangle of interest, the deskew angle, and the blocks in reading order.  Block rectangles are
// inclusive: right and bottom are the block's last column and row.
#include <nlohmann/json.hpp>

#include "output/block_types.h"
#include "output/valid_text.h"
#include "output/writer.h"

namespace blockseg::host {

namespace {

using Json = nlohmann::ordered_json;

// Spaces of indentation of a one-page document.
constexpr int kIndent = 2;

const char* dpi_from_name(DpiFrom from) {
    switch (from) {
        case DpiFrom::option: return "option";
        case DpiFrom::assumed: return "assumed";
        case DpiFrom::file: break;
    }
    return "file";
}

Json rect_json(const Rect& r) {
    return Json{{"left", r.left}, {"top", r.top}, {"right", r.right}, {"bottom", r.bottom}};
}

class JsonWriter final : public DocumentWriter {
public:
    explicit JsonWriter(const DocumentSettings& settings) : settings_(settings) {}

    std::string add_page(const PageResult& page) override {
        Json out;
        out["file"] = utf8_text(page.file);
        out["page"] = page.page;
        out["pages"] = page.pages;
        out["width"] = page.width;
        out["height"] = page.height;
        out["dpi"] = page.dpi;
        out["dpi_from"] = dpi_from_name(page.dpi_from);
        out["working"] = Json{{"width", page.working.width}, {"height", page.working.height}};
        out["coords"] = settings_.coords == Coords::working ? "working" : "source";
        out["roi"] = page.roi ? Json::array({page.roi->left, page.roi->top, page.roi->right, page.roi->bottom})
                              : Json(nullptr);
        if (page.deskew) {
            out["deskew"] = Json{{"angle", page.deskew->applied},
                                 {"estimate", page.deskew->estimate},
                                 {"confidence", page.deskew->confidence}};
        } else {
            out["deskew"] = nullptr;
        }
        Json blocks = Json::array();
        for (const PageBlock& block : page.blocks) {
            Json b;
            b["order"] = block.order;
            b["type"] = block_type_info(block.type).name;
            b["type_code"] = block.type;
            const Rect& box = block_box(block, settings_.coords);
            b["left"] = box.left;
            b["top"] = box.top;
            b["right"] = box.right;
            b["bottom"] = box.bottom;
            if (settings_.coords == Coords::source) b["working"] = rect_json(block.working);
            blocks.push_back(std::move(b));
        }
        out["blocks"] = std::move(blocks);
        const bool pretty = settings_.expected_pages == 1;
        return out.dump(pretty ? kIndent : -1, ' ', false, Json::error_handler_t::replace) + "\n";
    }

    std::string finish() override { return ""; }

private:
    DocumentSettings settings_;
};

}  // namespace

std::unique_ptr<DocumentWriter> make_json_writer(const DocumentSettings& settings) {
    return std::make_unique<JsonWriter>(settings);
}

}  // namespace blockseg::host
