// block_table_test.cpp - the block table's operations: insertion, child blocks, group counters.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "support/unit_fixture.h"
#include "blocks/block_table.h"
#include "image/working_image.h"

namespace blockseg::testing {
namespace {

// Side of the square working image of the tests, pixels.
constexpr int32_t kSide = 64;

std::vector<int32_t> lefts() {
    std::vector<int32_t> out;
    for (const CBlock& b : table_blocks()) out.push_back(b.left);
    return out;
}

std::vector<std::pair<int, int>> counters() {
    std::vector<std::pair<int, int>> out;
    for (const CBlock& b : table_blocks()) out.emplace_back(b.group_open, b.group_close);
    return out;
}

TEST(BlockTable, InsertBlockAtTheEndAndAtTheFront) {
    make_working_image(kSide, kSide);
    put_blocks({block(1, 0, 9, 9), block(2, 0, 9, 9), block(3, 0, 9, 9)});
    CBlock appended{4, 5, 6, 7, BT_VBANDS, 2, 3};
    insert_block(3, appended);
    EXPECT_EQ(lefts(), (std::vector<int32_t>{1, 2, 3, 4}));
    const CBlock& last = g_table.blocks[3];
    EXPECT_EQ(rect_of(last), "{4, 5, 6, 7}");
    EXPECT_EQ(last.type, BT_VBANDS);
    EXPECT_EQ(last.group_open, 2);
    EXPECT_EQ(last.group_close, 3);

    insert_block(0, block(0, 0, 9, 9));
    EXPECT_EQ(lefts(), (std::vector<int32_t>{0, 1, 2, 3, 4}));
    insert_block(2, block(9, 0, 9, 9));
    EXPECT_EQ(lefts(), (std::vector<int32_t>{0, 1, 9, 2, 3, 4}));
    EXPECT_EQ(g_table.blocks[5].group_close, 3) << "a moved record keeps its contents";
}

TEST(BlockTable, AddChildBlockInsertsAnUndecidedTightenedBlock) {
    make_working_image(kSide, kSide);
    ink_rect(20, 20, 29, 29);
    put_blocks({block(1, 1, 2, 2, BT_HBANDS), block(3, 3, 4, 4, BT_IRREGULAR)});
    g_table.blocks[1].group_close = 1;

    add_child_block(1, 10, 10, 40, 40);
    ASSERT_EQ(g_table.count, 3);
    const CBlock& child = g_table.blocks[1];
    EXPECT_EQ(rect_of(child), "{18, 18, 31, 31}");  // fitted two lines outside the ink
    EXPECT_EQ(child.type, BT_UNDECIDED);
    EXPECT_EQ(child.group_open, 0);
    EXPECT_EQ(child.group_close, 0);
    EXPECT_EQ(g_table.blocks[2].type, BT_IRREGULAR);
    EXPECT_EQ(g_table.blocks[2].group_close, 1);

    add_child_block(3, 40, 40, 60, 60);  // no ink: shrinks to the point (right, bottom)
    EXPECT_EQ(rect_of(g_table.blocks[3]), "{60, 60, 60, 60}");
    EXPECT_EQ(g_table.blocks[3].type, BT_UNDECIDED);
}

TEST(BlockTable, RecordSplitKeepsTheBracketsBalanced) {
    make_working_image(kSide, kSide);
    put_blocks({block(0, 0, 63, 63)});
    const auto split = [](int32_t first, int32_t n) {
        for (int32_t k = 1; k < n; ++k) insert_block(first + k, block(0, 0, 63, 63));
        record_split(first, n);
    };
    using Counters = std::vector<std::pair<int, int>>;

    split(0, 2);  // the root in two
    EXPECT_EQ(counters(), (Counters{{1, 0}, {0, 1}}));
    split(0, 2);  // its first part in two
    EXPECT_EQ(counters(), (Counters{{2, 0}, {0, 1}, {0, 1}}));
    split(2, 2);  // a last part: the new last part takes over its closing brackets
    EXPECT_EQ(counters(), (Counters{{2, 0}, {0, 1}, {1, 0}, {0, 2}}));
    split(1, 3);  // a middle part in three
    EXPECT_EQ(counters(), (Counters{{2, 0}, {1, 0}, {0, 0}, {0, 2}, {1, 0}, {0, 2}}));
    split(5, 4);
    EXPECT_EQ(counters(),
              (Counters{{2, 0}, {1, 0}, {0, 0}, {0, 2}, {1, 0}, {1, 0}, {0, 0}, {0, 0}, {0, 3}}));
}

}  // namespace
}  // namespace blockseg::testing
