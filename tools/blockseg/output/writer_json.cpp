// writer_json.cpp - JSON: one object per page; a document of several pages is JSON Lines.
//
// A page object holds the file, page number and page count, the page size in pixels, the
// resolution and where it came from, the working image's size, the coordinate system, the
// rectangle of interest, the deskew angle, the blocks in reading order and the regions in reading
// order (each with its kind, its role when it is text, its rectangle and the numbers of its member
// blocks).  Rectangles are inclusive: right and bottom are the last column and row.  Without
// --level a page holds both arrays; --level blocks or --level regions keeps only that one.
//
// The text is formatted directly, member by member, in the layout of nlohmann-json's dump: a
// one-page document indented by two spaces a level, a document of several pages one compact line a
// page.  Only the deskew angles go through nlohmann-json, for its exact shortest form of a double.
#include <nlohmann/json.hpp>

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "output/block_types.h"
#include "output/text_format.h"
#include "output/valid_text.h"
#include "output/writer.h"
#include "pipeline/names.h"

namespace blockseg::host {

namespace {

// Spaces of indentation per level of a one-page document.
constexpr int kIndent = 2;
// Bytes of text a block or a region takes at most, near enough, to reserve the page's text at once.
constexpr size_t kItemBytes = 320;
// Bytes of the text a member's key is put together in (separator, line break, indentation, quoted
// name and colon); a longer one is appended piece by piece.
constexpr size_t kKeyChars = 96;
// Bytes of that text besides the indentation and the name: ',' '\n' '"' '"' ':' ' '.
constexpr size_t kKeyFrameChars = 6;

// JsonText: a JSON value written piece by piece, with the separators and indentation of nlohmann's
// dump (pretty: a member or element per line, "key": value; compact: no whitespace at all).
class JsonText {
public:
    JsonText(std::string& out, bool pretty) : out_(out), pretty_(pretty) {}

    // open, close: an object ('{' '}') or an array ('[' ']'); an empty one is "{}" or "[]".
    void open(char bracket) {
        out_ += bracket;
        ++depth_;
        first_ = true;
    }
    void close(char bracket) {
        --depth_;
        if (!first_ && pretty_) newline();
        out_ += bracket;
        first_ = false;
    }
    // key: the start of the next member of an object; its separator, line break, indentation and
    // quoted name appended at once (a page has thousands of them).
    void key(std::string_view name) {
        char text[kKeyChars];
        const size_t indent = pretty_ ? size_t(depth_ * kIndent) : 0;
        if (name.size() + indent + kKeyFrameChars > sizeof text) {
            element();
            out_ += '"';
            out_ += name;  // the writer's own names: nothing to escape
            out_ += pretty_ ? "\": " : "\":";
            return;
        }
        size_t n = 0;
        if (!first_) text[n++] = ',';
        first_ = false;
        if (pretty_) {
            text[n++] = '\n';
            std::memset(text + n, ' ', indent);
            n += indent;
        }
        text[n++] = '"';
        std::memcpy(text + n, name.data(), name.size());  // the writer's own names: nothing to escape
        n += name.size();
        text[n++] = '"';
        text[n++] = ':';
        if (pretty_) text[n++] = ' ';
        out_.append(text, n);
    }
    // element: the start of the next element of an array.
    void element() {
        if (!first_) out_ += ',';
        if (pretty_) newline();
        first_ = false;
    }
    // Values: after key() or element().
    void value(int64_t v) { append_int(out_, v); }
    void value(std::string_view text) { append_json_string(out_, text); }
    void null() { out_ += "null"; }
    // number: a double exactly as nlohmann-json writes it ("0.52", "-1.0", "null" when not finite).
    void number(double v) { out_ += nlohmann::ordered_json(v).dump(); }

private:
    void newline() {
        out_ += '\n';
        out_.append(size_t(depth_ * kIndent), ' ');
    }

    std::string& out_;
    bool pretty_;
    int depth_ = 0;
    bool first_ = true;  // nothing written yet in the innermost open object or array
};

// corners: left, top, right and bottom of `r` as members of the open object.
void corners(JsonText& j, const Rect& r) {
    j.key("left");
    j.value(r.left);
    j.key("top");
    j.value(r.top);
    j.key("right");
    j.value(r.right);
    j.key("bottom");
    j.value(r.bottom);
}

// rect: an object of left, top, right and bottom.
void rect(JsonText& j, const Rect& r) {
    j.open('{');
    corners(j, r);
    j.close('}');
}

// box: left, top, right and bottom of `box` as members of the open object, and the working
// rectangle as well when the document reports source pixels.
void box(JsonText& j, const Rect& b, const Rect& working, Coords coords) {
    corners(j, b);
    if (coords == Coords::source) {
        j.key("working");
        rect(j, working);
    }
}

void blocks(JsonText& j, const PageResult& page, Coords coords) {
    j.open('[');
    for (const PageBlock& block : page.blocks) {
        j.element();
        j.open('{');
        j.key("order");
        j.value(block.order);
        j.key("type");
        j.value(block_type_info(block.type).name);
        j.key("type_code");
        j.value(block.type);
        box(j, block_box(block, coords), block.working, coords);
        j.close('}');
    }
    j.close(']');
}

void regions(JsonText& j, const PageResult& page, Coords coords) {
    j.open('[');
    for (const PageRegion& region : page.regions) {
        const RegionKindInfo& kind = region_kind_info(region.kind);
        j.element();
        j.open('{');
        j.key("order");
        j.value(region.order);
        j.key("kind");
        j.value(kind.name);
        if (kind.text) {
            j.key("role");
            j.value(text_role_name(region.role));
        }
        box(j, region_box(region, coords), region.working, coords);
        j.key("blocks");
        j.open('[');
        for (const int32_t member : region.blocks) {
            j.element();
            j.value(member);
        }
        j.close(']');
        j.close('}');
    }
    j.close(']');
}

class JsonWriter final : public DocumentWriter {
public:
    explicit JsonWriter(const DocumentSettings& settings) : settings_(settings) {}

    std::string add_page(const PageResult& page) override {
        std::string out;
        out.reserve(kItemBytes * (1 + page.blocks.size() + page.regions.size()));
        JsonText j(out, settings_.expected_pages == 1);
        j.open('{');
        const std::string file = utf8_text(page.file);
        j.key("file");
        j.value(file);
        // A name that is not valid UTF-8 loses bytes in "file"; "file_escaped" keeps every byte
        // (as %XX, '%' itself as %25), so that the file can be found again.
        if (file != page.file) {
            j.key("file_escaped");
            j.value(escaped_name(page.file));
        }
        j.key("page");
        j.value(page.page);
        j.key("pages");
        j.value(page.pages);
        j.key("width");
        j.value(page.width);
        j.key("height");
        j.value(page.height);
        j.key("dpi");
        j.value(page.dpi);
        j.key("dpi_from");
        j.value(dpi_from_name(page.dpi_from));
        j.key("working");
        j.open('{');
        j.key("width");
        j.value(page.working.width);
        j.key("height");
        j.value(page.working.height);
        j.close('}');
        j.key("coords");
        j.value(coords_name(settings_.coords));
        j.key("roi");
        if (page.roi) {
            j.open('[');
            for (const int32_t v : {page.roi->left, page.roi->top, page.roi->right, page.roi->bottom}) {
                j.element();
                j.value(v);
            }
            j.close(']');
        } else {
            j.null();
        }
        j.key("deskew");
        if (page.deskew) {
            j.open('{');
            j.key("angle");
            j.number(page.deskew->applied);
            j.key("estimate");
            j.number(page.deskew->estimate);
            j.key("confidence");
            j.number(page.deskew->confidence);
            j.close('}');
        } else {
            j.null();
        }
        j.key("preprocessing");
        j.open('[');
        for (const std::string& step : page.preprocessing) {
            j.element();
            j.value(step);
        }
        j.close(']');
        if (settings_.level != Level::kRegions) {
            j.key("blocks");
            blocks(j, page, settings_.coords);
        }
        if (settings_.level != Level::kBlocks) {
            j.key("regions");
            regions(j, page, settings_.coords);
        }
        j.close('}');
        out += '\n';
        return out;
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
