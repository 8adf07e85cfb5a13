// fixture.cpp - small working images drawn directly by tests.
#include "support/fixture.h"

#include <sstream>

#include "image/column_image.h"

namespace blockseg::testing {

// Draws test input straight into g_work and g_table, with no request or scaling in between.
// make_working_image comes first: it sizes the rows that ink writes to and empties the table.
// ink_rect and draw go through ink pixel by pixel, and coordinates must lie inside the image, as
// nothing here clips them.
void make_working_image(int32_t width, int32_t height) {
    obtain_working_image(width / 8, height);
    g_work.valid = 1;
    g_table.count = 0;
}

void ink(int32_t x, int32_t y) {
    drop_column_image();  // the transposed copy no longer matches
    // Eight pixels share a byte: x = 13 is bit index 5 of byte 1.
    g_work.work_rows[y][x >> 3] |= kPixelMask[x & 7];
}

void ink_rect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    for (int32_t y = top; y <= bottom; ++y)
        for (int32_t x = left; x <= right; ++x) ink(x, y);
}

void draw(int32_t x0, int32_t y0, std::initializer_list<const char*> rows) {
    int32_t y = y0;
    for (const char* row : rows) {
        // Other characters leave their pixel as it was, so a picture can be laid over earlier ink.
        for (int32_t i = 0; row[i] != '\0'; ++i)
            if (row[i] == '#' || row[i] == 'X') ink(x0 + i, y);
        ++y;
    }
}

void put_blocks(std::initializer_list<CBlock> blocks) {
    g_table.count = 0;
    for (const CBlock& b : blocks) g_table.blocks[g_table.count++] = b;
}

CBlock block(int32_t left, int32_t top, int32_t right, int32_t bottom, uint8_t type) {
    return CBlock{left, top, right, bottom, type, 0, 0};
}

std::vector<CBlock> table_blocks() {
    return std::vector<CBlock>(g_table.blocks, g_table.blocks + g_table.count);
}

std::string rect_of(const CBlock& b) {
    std::ostringstream out;
    out << '{' << b.left << ", " << b.top << ", " << b.right << ", " << b.bottom << '}';
    return out.str();
}

}  // namespace blockseg::testing
