// synth_tool.cpp - blockseg_synth: draws one synthetic page, writes it as a PBM file and prints the
// blocks the library finds on it, for looking at the generator's pages and their segmentation.
//
//   blockseg_synth OUT.pbm [key=value ...]
//   keys: dpi, width, height (inches), columns, title (0/1), pictures, drawings, rules,
//         vertical (0/1), specks (per square inch), margin (tenths of an inch), seed,
//         grid (a block grid of that many blocks instead of a text page)
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/pbm.h"
#include "support/synthetic_page.h"

int main(int argc, char** argv) {
    using namespace blockseg::testing;
    if (argc < 2 || std::string(argv[1]).find('=') != std::string::npos) {
        std::fputs("usage: blockseg_synth OUT.pbm [key=value ...]\n"
                   "keys: dpi width height columns title pictures drawings rules vertical specks margin seed grid\n",
                   stderr);
        return 2;
    }
    SynthLayout layout;
    long grid = -1;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        const size_t eq = arg.find('=');
        char* end = nullptr;
        const double v = eq == std::string::npos ? 0 : std::strtod(arg.c_str() + eq + 1, &end);
        if (eq == std::string::npos || end == arg.c_str() + eq + 1 || *end != '\0') {
            std::fprintf(stderr, "blockseg_synth: '%s' is not key=number\n", arg.c_str());
            return 2;
        }
        const std::string key = arg.substr(0, eq);
        if (key == "dpi") layout.dpi = int32_t(v);
        else if (key == "width") layout.width_in = v;
        else if (key == "height") layout.height_in = v;
        else if (key == "columns") layout.columns = int32_t(v);
        else if (key == "title") layout.title = v != 0;
        else if (key == "pictures") layout.pictures = int32_t(v);
        else if (key == "drawings") layout.drawings = int32_t(v);
        else if (key == "rules") layout.rules = int32_t(v);
        else if (key == "vertical") layout.vertical_text = v != 0;
        else if (key == "specks") layout.speck_density = v;
        else if (key == "margin") layout.margin_in_tenths = int32_t(v);
        else if (key == "seed") layout.seed = uint32_t(v);
        else if (key == "grid") grid = long(v);
        else {
            std::fprintf(stderr, "blockseg_synth: unknown key '%s'\n", key.c_str());
            return 2;
        }
    }
    const PackedPage page = grid >= 0 ? synth_block_grid(layout.dpi, int32_t(grid), layout.seed) : synth_page(layout);
    if (!write_pbm(argv[1], page)) {
        std::fprintf(stderr, "blockseg_synth: cannot write %s\n", argv[1]);
        return 1;
    }
    std::vector<Block> blocks;
    if (segment(page, layout.dpi, nullptr, &blocks) != BLOCKSEG_OK) {
        std::fprintf(stderr, "blockseg_synth: local_topdown failed\n");
        return 1;
    }
    std::fprintf(stderr, "%s: %d x %d at %d dpi, %zu blocks\n", argv[1], page.width, page.height,
                 layout.dpi, blocks.size());
    std::fputs(format_blocks(blocks).c_str(), stdout);
    return 0;
}
