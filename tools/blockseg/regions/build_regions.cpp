// build_regions.cpp - regions from blocks: figures first, then text joined into paragraphs and
// column pieces, roles, and the reading order of the regions.
#include "regions/build_regions.h"

#include <algorithm>

#include "regions/displays.h"
#include "regions/divide_blocks.h"
#include "regions/figures.h"
#include "regions/grow_lines.h"
#include "regions/headings.h"
#include "regions/ink_rows.h"
#include "regions/join_text.h"
#include "regions/line_art.h"
#include "regions/reading_order.h"
#include "regions/text_in_figures.h"
#include "regions/trim_rules.h"
#include "regions/region_group.h"

namespace blockseg::host {

namespace {

constexpr uint8_t kTextType = 0;          // the library's block types: text in rows,
constexpr uint8_t kVerticalTextType = 1;  // and vertical text
constexpr int32_t kSpeckRowsPerInch = 75;  // a column needs dpi / this inked pixels in a line to hold ink
                                           // (the dots of a leader have as many; most specks fewer)

// text_kind: the kind of a text region whose members the library typed some as text in rows,
// some as vertical text: the type that covers more of their own rectangles (a column of page
// numbers typed as vertical text does not make the entries it joined vertical text); the group's
// own kind otherwise.
RegionKind text_kind(const RegionGroup& g, const std::vector<PageBlock>& blocks) {
    if (!is_text(g)) return g.kind;
    int64_t rows = 0;
    int64_t vertical = 0;
    for (int32_t member : g.members) {
        const PageBlock& block = blocks[size_t(member)];
        if (block.type == kVerticalTextType) vertical += area(block.source);
        else if (block.type == kTextType) rows += area(block.source);
    }
    if (rows == 0 || vertical == 0) return g.kind;
    return vertical > rows ? RegionKind::kVerticalText : RegionKind::kText;
}

}  // namespace

void build_regions(PIX* ink, PageResult* page) {
    page->regions.clear();
    if (page->blocks.empty()) return;
    const InkRows rows(ink, std::max(1, page->dpi / kSpeckRowsPerInch));
    GroupSet set(*page, rows);
    const int32_t body_line = page_line_height(set);
    retype_drawings(&set, body_line);
    grow_line_art(ink, &set, body_line);
    // Text is looked for in each block typed as a figure before the pieces of one figure join,
    // while a line set beside a picture still lies at the edge of that picture's block.
    find_text_in_figures(ink, &set, body_line);
    join_figures(&set);
    mark_text_in_figures(&set);
    trim_rules(&set, body_line);
    divide_headings(&set, body_line);
    divide_text_blocks(&set);
    join_nested_text(&set);
    grow_text_lines(&set, body_line);
    extend_text_columns(&set, body_line);
    join_text(&set);
    // Columns joined by a piece that reached across their gutter are parted again, and their
    // pieces may then join their own columns.
    if (divide_joined_columns(&set, page->blocks)) join_text(&set);
    divide_displays(&set, page->blocks);
    divide_joined_headings(&set, page->blocks, body_line);
    const int32_t line = page_line_height(set);
    mark_captions(&set, line);
    mark_headings(&set, line);

    int32_t order = 0;
    for (size_t index : order_groups(set, line)) {
        const RegionGroup& g = set.groups()[index];
        PageRegion region;
        region.order = ++order;
        region.kind = text_kind(g, page->blocks);
        region.role = is_text(g) ? g.role : TextRole::kParagraph;
        region.working = union_of(g.working, set.working_of(g.box));
        region.source = g.box;
        for (int32_t member : g.members) region.blocks.push_back(page->blocks[size_t(member)].order);
        // Two pieces of one divided block may have joined again: list the block once.
        std::sort(region.blocks.begin(), region.blocks.end());
        region.blocks.erase(std::unique(region.blocks.begin(), region.blocks.end()), region.blocks.end());
        page->regions.push_back(std::move(region));
    }
}

}  // namespace blockseg::host
