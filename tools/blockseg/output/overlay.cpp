// overlay.cpp - drawing blocks, regions, numbers and the legend with Leptonica.
#include "output/overlay.h"

#include <algorithm>
#include <map>
#include <memory>
#include <sstream>

#include "output/block_types.h"
#include "output/concat.h"
#include "pipeline/names.h"

namespace blockseg::host {

namespace {

constexpr l_uint32 kWhite = 0xffffff00;      // Leptonica RGBA
constexpr l_uint32 kInkGrey = 0x60606000;    // ink drawn in dark grey so that the colours stand out
constexpr l_uint32 kLabelText = 0xffffff00;  // numbers in white on the block's colour
constexpr l_uint32 kLegendText = 0x20202000;
constexpr l_float32 kTint = 0.18f;           // share of the type colour blended into a block
constexpr int32_t kReferenceDpi = 300;       // sizes below are for a 300-dpi page and scale with it
constexpr int32_t kLineWidthAt300 = 4;       // block outline when the blocks are drawn alone, pixels
constexpr int32_t kThinLineWidthAt300 = 2;   // block outline under the regions, pixels
constexpr int32_t kRegionLineWidthAt300 = 8; // region outline, pixels
constexpr l_float32 kRegionShade = 0.55f;    // a region's outline: its kind's colour darkened to this share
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

l_uint32 rgb(uint8_t red, uint8_t green, uint8_t blue) {
    return (l_uint32(red) << 24) | (l_uint32(green) << 16) | (l_uint32(blue) << 8);
}

l_uint32 rgb(const BlockTypeInfo& info) { return rgb(info.red, info.green, info.blue); }

l_uint32 rgb(const OverlayColour& c) { return rgb(c.red, c.green, c.blue); }

BOX* box_of(const Rect& r) { return boxCreate(r.left, r.top, r.right - r.left + 1, r.bottom - r.top + 1); }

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

// place_label: a tab of w x h pixels at (x, y), moved down below the tabs placed just before it
// that it would cover.
LabelBox place_label(int32_t x, int32_t y, int32_t w, int32_t h, const std::vector<LabelBox>& placed) {
    LabelBox label{x, y, w, h};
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

// block_label_x: a block's number goes left of its top left corner when the page has room there
// (so that it hides none of the block), else just inside that corner.
int32_t block_label_x(const Rect& block, int32_t w, int32_t gap) {
    return block.left - gap - w >= 0 ? block.left - gap - w : block.left;
}

// region_label_x: a region's number goes right of its top right corner when the page has room
// there (away from the numbers of its blocks), else just inside that corner.
int32_t region_label_x(const Rect& region, int32_t w, int32_t gap, int32_t page_width) {
    return region.right + gap + w < page_width ? region.right + 1 + gap : std::max(0, region.right + 1 - w);
}

// draw_label: the number in white on a tab filled with the block's or region's colour.
void draw_label(PIX* pix, L_BMF* f, const std::string& text, const LabelBox& label, l_uint32 colour, int32_t pad) {
    fill(pix, label.x, label.y, label.w, label.h, colour);
    pixSetTextline(pix, f, text.c_str(), kLabelText, label.x + pad, label.y + pad / 2 + f->baselinetab[int('0')],
                   nullptr, nullptr);
}

// Sizes of the drawing for a page of `dpi`.
struct Sizes {
    int32_t block_line, region_line, pad, label_pad;
    L_BMF* font;        // legend
    L_BMF* label_font;  // numbers
};

// draw_shapes: blocks tinted and outlined in their type's colour, then (when asked) the regions
// outlined thickly over them.
void draw_shapes(PIX* picture, const PageResult& page, bool regions, const Sizes& sizes) {
    for (const PageBlock& block : page.blocks) {
        const BlockTypeInfo& info = block_type_info(block.type);
        BOX* box = box_of(block.source);
        pixBlendInRect(picture, box, rgb(info), kTint);
        pixRenderBoxArb(picture, box, sizes.block_line, info.red, info.green, info.blue);
        boxDestroy(&box);
    }
    if (!regions) return;
    for (const PageRegion& region : page.regions) {
        const OverlayColour shade = region_colour(region.kind);
        BOX* box = box_of(region.source);
        pixRenderBoxArb(picture, box, sizes.region_line, shade.red, shade.green, shade.blue);
        boxDestroy(&box);
    }
}

// draw_numbers: the blocks' reading-order numbers and (when asked) the regions' ("R1", ...), last
// so that no outline crosses them.
void draw_numbers(PIX* picture, const PageResult& page, bool regions, const Sizes& sizes) {
    L_BMF* f = sizes.label_font;
    const int32_t page_width = pixGetWidth(picture);
    std::vector<LabelBox> labels;
    labels.reserve(page.blocks.size() + (regions ? page.regions.size() : 0));
    for (const PageBlock& block : page.blocks) {
        const std::string text = std::to_string(block.order);
        const int32_t w = text_width(f, text) + 2 * sizes.label_pad;
        labels.push_back(place_label(block_label_x(block.source, w, sizes.block_line), block.source.top, w,
                                     f->lineheight, labels));
        draw_label(picture, f, text, labels.back(), rgb(block_type_info(block.type)), sizes.label_pad);
    }
    if (!regions) return;
    for (const PageRegion& region : page.regions) {
        const std::string text = concat("R", region.order);
        const int32_t w = text_width(f, text) + 2 * sizes.label_pad;
        labels.push_back(place_label(region_label_x(region.source, w, sizes.region_line, page_width),
                                     region.source.top, w, f->lineheight, labels));
        draw_label(picture, f, text, labels.back(), rgb(region_colour(region.kind)), sizes.label_pad);
    }
}

// One swatch and name of the legend.
struct LegendEntry {
    std::string text;
    l_uint32 colour;
    int32_t x, row;
};

// add_legend_entry: appends an entry after the previous one on its row, or at the start of the
// next row when it would pass the page's right edge.
void add_legend_entry(std::vector<LegendEntry>* entries, std::string text, l_uint32 colour, int32_t width,
                      int32_t swatch, const Sizes& sizes, int32_t* x, int32_t* row) {
    const int32_t w = swatch + sizes.pad + text_width(sizes.font, text) + 2 * sizes.pad;
    if (*x > sizes.pad && *x + w > width) {
        *x = sizes.pad;
        ++*row;
    }
    entries->push_back({std::move(text), colour, *x, *row});
    *x += w;
}

// add_legend: the picture with a band below the page (so that the page keeps its coordinates): the
// file and page on the first line, then a swatch and name per block type, then (when drawn) per
// region kind, wrapped to the page width.  Null when Leptonica fails.
PixPtr add_legend(PIX* picture, const PageResult& page, bool regions, const Sizes& sizes) {
    L_BMF* f = sizes.font;
    const int32_t pad = sizes.pad;
    const int32_t width = pixGetWidth(picture);
    const int32_t height = pixGetHeight(picture);
    std::ostringstream heading;
    heading << display_name(page.file) << "  page " << page.page << "/" << page.pages << "  " << page.blocks.size()
            << " blocks  ";
    if (regions) heading << page.regions.size() << " regions  ";
    heading << page.dpi << " dpi";
    if (page.deskew && page.deskew->applied != 0.0) heading << "  deskewed";
    std::vector<LegendEntry> entries;
    const int32_t swatch = f->lineheight - pad / 2;
    int32_t x = pad, row = 1;
    for (uint8_t code = 0; code < kBlockTypeCount; ++code) {
        const BlockTypeInfo& info = block_type_info(code);
        add_legend_entry(&entries, concat(int(code), " ", info.label), rgb(info), width, swatch, sizes, &x, &row);
    }
    if (regions) {
        x = pad;
        ++row;
        for (const RegionKind kind :
             {RegionKind::kText, RegionKind::kVerticalText, RegionKind::kFigure, RegionKind::kDrawing}) {
            add_legend_entry(&entries, concat("R ", region_kind_info(kind).label, " region"),
                             rgb(region_colour(kind)), width, swatch, sizes, &x, &row);
        }
    }
    const int32_t band = (row + 1) * f->lineheight + 2 * pad;
    PixPtr framed(pixAddBorderGeneral(picture, 0, 0, 0, band, kWhite));
    if (!framed) return nullptr;
    const int32_t baseline = f->baselinetab[int('0')];
    pixSetTextline(framed.get(), f, heading.str().c_str(), kLegendText, pad, height + pad + baseline, nullptr,
                   nullptr);
    for (const LegendEntry& e : entries) {
        const int32_t top = height + pad + e.row * f->lineheight;
        fill(framed.get(), e.x, top + pad / 4, swatch, swatch, e.colour);
        pixSetTextline(framed.get(), f, e.text.c_str(), kLegendText, e.x + swatch + pad, top + baseline, nullptr,
                       nullptr);
    }
    fill(framed.get(), 0, height, width, std::max(1, sizes.block_line / 2), kInkGrey);
    return framed;
}

}  // namespace

OverlayColour region_colour(RegionKind kind) {
    const BlockTypeInfo& info = block_type_info(region_kind_info(kind).colour_type);
    const auto dark = [](uint8_t c) { return static_cast<uint8_t>(l_float32(c) * kRegionShade); };
    return {dark(info.red), dark(info.green), dark(info.blue)};
}

PixPtr render_overlay(PIX* ink, const PageResult& page, bool regions) {
    const int32_t dpi = std::max(1, page.dpi);
    const auto scaled = [dpi](int32_t at300) { return std::max(1, at300 * dpi / kReferenceDpi); };
    const auto font_size = [&scaled](int32_t at300) {
        return std::clamp(scaled(at300) / 2 * 2, kMinFontSize, kMaxFontSize);
    };
    Sizes sizes;
    sizes.block_line = scaled(regions ? kThinLineWidthAt300 : kLineWidthAt300);
    sizes.region_line = scaled(kRegionLineWidthAt300);
    sizes.pad = scaled(kPaddingAt300);
    sizes.label_pad = std::max(1, sizes.pad / 2);
    sizes.font = font(font_size(kFontSizeAt300));
    sizes.label_font = font(font_size(kLabelFontSizeAt300));
    if (sizes.font == nullptr || sizes.label_font == nullptr) return nullptr;

    PixPtr picture(pixConvert1To32(nullptr, ink, kWhite, kInkGrey));
    if (!picture) return nullptr;
    draw_shapes(picture.get(), page, regions, sizes);
    draw_numbers(picture.get(), page, regions, sizes);
    return add_legend(picture.get(), page, regions, sizes);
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
