// overlay.cpp - drawing blocks, numbers and the legend with Leptonica.
#include "output/overlay.h"

#include <algorithm>
#include <map>
#include <memory>
#include <sstream>

#include "output/block_types.h"

namespace blockseg::host {

namespace {

constexpr l_uint32 kWhite = 0xffffff00;      // Leptonica RGBA
constexpr l_uint32 kInkGrey = 0x60606000;    // ink drawn in dark grey so that the colours stand out
constexpr l_uint32 kLabelText = 0xffffff00;  // numbers in white on the block's colour
constexpr l_uint32 kLegendText = 0x20202000;
constexpr l_float32 kTint = 0.18f;           // share of the type colour blended into a block
constexpr int32_t kReferenceDpi = 300;       // sizes below are for a 300-dpi page and scale with it
constexpr int32_t kLineWidthAt300 = 4;       // outline, pixels
constexpr int32_t kFontSizeAt300 = 16;       // legend: Leptonica bitmap font size (4 to 20, even)
constexpr int32_t kLabelFontSizeAt300 = 12;  // block numbers
constexpr size_t kLabelsChecked = 16;        // a number tab is kept clear of the last this many
constexpr int32_t kMinFontSize = 6, kMaxFontSize = 20;
constexpr int32_t kPaddingAt300 = 12;        // space around labels and legend entries, pixels

// Leptonica's bitmap fonts, made once per thread and size.
struct FontCache {
    std::map<int32_t, L_BMF*> fonts;
    FontCache() = default;
    FontCache(const FontCache&) = delete;
    FontCache& operator=(const FontCache&) = delete;
    ~FontCache() {
        for (auto& [size, font] : fonts) bmfDestroy(&font);
    }
};

L_BMF* font(int32_t size) {
    thread_local FontCache cache;
    L_BMF*& f = cache.fonts[size];
    if (f == nullptr) f = bmfCreate(nullptr, size);
    return f;
}

l_uint32 rgb(const BlockTypeInfo& info) {
    return (l_uint32(info.red) << 24) | (l_uint32(info.green) << 16) | (l_uint32(info.blue) << 8);
}

int32_t text_width(L_BMF* f, const std::string& text) {
    l_int32 w = 0;
    bmfGetStringWidth(f, text.c_str(), &w);
    return w;
}

void fill(PIX* pix, int32_t x, int32_t y, int32_t w, int32_t h, l_uint32 colour) {
    BOX* box = boxCreate(x, y, w, h);
    pixSetInRectArbitrary(pix, box, colour);
    boxDestroy(&box);
}

struct LabelBox {
    int32_t x, y, w, h;
    bool overlaps(const LabelBox& o) const {
        return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h;
    }
};

// place_label: a tab of w x h pixels for a block's number: left of the block's top left corner when
// the page has room there (so that it hides none of the block), else just inside that corner; moved
// down below the tabs placed just before it that it would cover.
LabelBox place_label(const Rect& block, int32_t w, int32_t h, int32_t gap, const std::vector<LabelBox>& placed) {
    LabelBox label{block.left - gap - w >= 0 ? block.left - gap - w : block.left, block.top, w, h};
    const size_t first = placed.size() > kLabelsChecked ? placed.size() - kLabelsChecked : 0;
    for (bool moved = true; moved;) {
        moved = false;
        for (size_t i = first; i < placed.size(); ++i) {
            if (label.overlaps(placed[i])) {
                label.y = placed[i].y + placed[i].h;
                moved = true;
            }
        }
    }
    return label;
}

// draw_label: the number in white on a tab filled with the block's colour.
void draw_label(PIX* pix, L_BMF* f, const std::string& text, const LabelBox& label, l_uint32 colour, int32_t pad) {
    fill(pix, label.x, label.y, label.w, label.h, colour);
    pixSetTextline(pix, f, text.c_str(), kLabelText, label.x + pad, label.y + pad / 2 + f->baselinetab[int('0')],
                   nullptr, nullptr);
}

}  // namespace

PixPtr render_overlay(PIX* ink, const PageResult& page) {
    const int32_t dpi = std::max(1, page.dpi);
    const auto scaled = [dpi](int32_t at300) { return std::max(1, at300 * dpi / kReferenceDpi); };
    const int32_t line = scaled(kLineWidthAt300);
    const int32_t pad = scaled(kPaddingAt300);
    const auto font_size = [&scaled](int32_t at300) {
        return std::clamp(scaled(at300) / 2 * 2, kMinFontSize, kMaxFontSize);
    };
    L_BMF* f = font(font_size(kFontSizeAt300));
    L_BMF* label_font = font(font_size(kLabelFontSizeAt300));
    if (f == nullptr || label_font == nullptr) return nullptr;

    PixPtr picture(pixConvert1To32(nullptr, ink, kWhite, kInkGrey));
    if (!picture) return nullptr;
    for (const PageBlock& block : page.blocks) {
        const BlockTypeInfo& info = block_type_info(block.type);
        const Rect& r = block.source;
        BOX* box = boxCreate(r.left, r.top, r.right - r.left + 1, r.bottom - r.top + 1);
        pixBlendInRect(picture.get(), box, rgb(info), kTint);
        pixRenderBoxArb(picture.get(), box, line, info.red, info.green, info.blue);
        boxDestroy(&box);
    }
    // Numbers last, so that no outline crosses them.
    std::vector<LabelBox> labels;
    labels.reserve(page.blocks.size());
    const int32_t label_pad = std::max(1, pad / 2);
    for (const PageBlock& block : page.blocks) {
        const std::string text = std::to_string(block.order);
        const int32_t w = text_width(label_font, text) + 2 * label_pad;
        labels.push_back(place_label(block.source, w, label_font->lineheight, line, labels));
        draw_label(picture.get(), label_font, text, labels.back(), rgb(block_type_info(block.type)), label_pad);
    }

    // Legend in a band below the page (so that the page keeps its coordinates): the file and page on
    // the first line, then a swatch and name per type, wrapped to the page width.
    const int32_t width = pixGetWidth(picture.get());
    const int32_t height = pixGetHeight(picture.get());
    std::ostringstream heading;
    heading << display_name(page.file) << "  page " << page.page << "/" << page.pages << "  " << page.blocks.size()
            << " blocks  " << page.dpi << " dpi";
    if (page.deskew && page.deskew->applied != 0.0) heading << "  deskewed";
    struct Entry {
        std::string text;
        l_uint32 colour;
        int32_t x, row;
    };
    std::vector<Entry> entries;
    const int32_t swatch = f->lineheight - pad / 2;
    int32_t x = pad, row = 1;
    for (uint8_t code = 0; code < kBlockTypeCount; ++code) {
        const BlockTypeInfo& info = block_type_info(code);
        std::string text = std::to_string(code) + " " + info.label;
        const int32_t w = swatch + pad + text_width(f, text) + 2 * pad;
        if (x > pad && x + w > width) {
            x = pad;
            ++row;
        }
        entries.push_back({std::move(text), rgb(info), x, row});
        x += w;
    }
    const int32_t band = (row + 1) * f->lineheight + 2 * pad;
    PixPtr framed(pixAddBorderGeneral(picture.get(), 0, 0, 0, band, kWhite));
    if (!framed) return nullptr;
    const int32_t baseline = f->baselinetab[int('0')];
    pixSetTextline(framed.get(), f, heading.str().c_str(), kLegendText, pad, height + pad + baseline, nullptr,
                   nullptr);
    for (const Entry& e : entries) {
        const int32_t top = height + pad + e.row * f->lineheight;
        fill(framed.get(), e.x, top + pad / 4, swatch, swatch, e.colour);
        pixSetTextline(framed.get(), f, e.text.c_str(), kLegendText, e.x + swatch + pad, top + baseline, nullptr,
                       nullptr);
    }
    fill(framed.get(), 0, height, width, std::max(1, line / 2), kInkGrey);
    return framed;
}

bool overlay_png(PIX* picture, std::vector<uint8_t>* bytes) {
    l_uint8* data = nullptr;
    size_t size = 0;
    if (pixWriteMemPng(&data, &size, picture, 0.0f) != 0 || data == nullptr) {
        take_leptonica_message();
        return false;
    }
    bytes->assign(data, data + size);
    lept_free(data);
    return true;
}

}  // namespace blockseg::host
