// builder_json_writer.cpp - the JSON writer as it was built on nlohmann-json documents: the
// reference whose bytes the command's direct JSON writer must reproduce (test code only; the body
// is the former writer's, the factory renamed builder_json_writer).
#include <nlohmann/json.hpp>

#include "output/block_types.h"
#include "output/valid_text.h"
#include "builder_writers.h"
#include "output/writer.h"
#include "pipeline/names.h"

namespace blockseg::clitest {

using namespace host;

namespace {

using Json = nlohmann::ordered_json;

// Spaces of indentation of a one-page document.
constexpr int kIndent = 2;

Json rect_json(const Rect& r) {
    return Json{{"left", r.left}, {"top", r.top}, {"right", r.right}, {"bottom", r.bottom}};
}

// add_box: left, top, right and bottom of `box` into `out`, and the working rectangle as well when
// the document reports source pixels.
void add_box(Json& out, const Rect& box, const Rect& working, Coords coords) {
    out["left"] = box.left;
    out["top"] = box.top;
    out["right"] = box.right;
    out["bottom"] = box.bottom;
    if (coords == Coords::source) out["working"] = rect_json(working);
}

Json blocks_json(const PageResult& page, Coords coords) {
    Json blocks = Json::array();
    for (const PageBlock& block : page.blocks) {
        Json b;
        b["order"] = block.order;
        b["type"] = block_type_info(block.type).name;
        b["type_code"] = block.type;
        add_box(b, block_box(block, coords), block.working, coords);
        blocks.push_back(std::move(b));
    }
    return blocks;
}

Json regions_json(const PageResult& page, Coords coords) {
    Json regions = Json::array();
    for (const PageRegion& region : page.regions) {
        const RegionKindInfo& kind = region_kind_info(region.kind);
        Json r;
        r["order"] = region.order;
        r["kind"] = kind.name;
        if (kind.text) r["role"] = text_role_name(region.role);
        add_box(r, region_box(region, coords), region.working, coords);
        r["blocks"] = region.blocks;
        regions.push_back(std::move(r));
    }
    return regions;
}

class JsonWriter final : public DocumentWriter {
public:
    explicit JsonWriter(const DocumentSettings& settings) : settings_(settings) {}

    std::string add_page(const PageResult& page) override {
        Json out;
        out["file"] = utf8_text(page.file);
        // A name that is not valid UTF-8 loses bytes in "file"; "file_escaped" keeps every byte
        // (as %XX, '%' itself as %25), so that the file can be found again.
        if (utf8_text(page.file) != page.file) out["file_escaped"] = escaped_name(page.file);
        out["page"] = page.page;
        out["pages"] = page.pages;
        out["width"] = page.width;
        out["height"] = page.height;
        out["dpi"] = page.dpi;
        out["dpi_from"] = dpi_from_name(page.dpi_from);
        out["working"] = Json{{"width", page.working.width}, {"height", page.working.height}};
        out["coords"] = coords_name(settings_.coords);
        out["roi"] = page.roi ? Json::array({page.roi->left, page.roi->top, page.roi->right, page.roi->bottom})
                              : Json(nullptr);
        if (page.deskew) {
            out["deskew"] = Json{{"angle", page.deskew->applied},
                                 {"estimate", page.deskew->estimate},
                                 {"confidence", page.deskew->confidence}};
        } else {
            out["deskew"] = nullptr;
        }
        out["preprocessing"] = page.preprocessing;
        if (settings_.level != Level::kRegions) out["blocks"] = blocks_json(page, settings_.coords);
        if (settings_.level != Level::kBlocks) out["regions"] = regions_json(page, settings_.coords);
        const bool pretty = settings_.expected_pages == 1;
        return out.dump(pretty ? kIndent : -1, ' ', false, Json::error_handler_t::replace) + "\n";
    }

    std::string finish() override { return ""; }

private:
    DocumentSettings settings_;
};

}  // namespace

std::unique_ptr<DocumentWriter> builder_json_writer(const DocumentSettings& settings) {
    return std::make_unique<JsonWriter>(settings);
}

}  // namespace blockseg::clitest
