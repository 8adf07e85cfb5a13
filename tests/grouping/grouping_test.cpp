// grouping_test.cpp - the grouping pass over tables of leaves: the worked example and its variants,
// the area vote, the union of member rectangles, the pair rule and the three-member rule, a full
// group stack and counters that do not balance.  Every pass must only reorder the records.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "grouping/build_groups.h"
#include "support/unit_fixture.h"

namespace blockseg::testing {
namespace {

CBlock rec(int32_t l, int32_t t, int32_t r, int32_t b, uint8_t type, uint16_t open = 0,
           uint16_t close = 0) {
    return CBlock{l, t, r, b, type, open, close};
}

// run_pass: fills the table, runs the grouping pass, checks that it kept every record and returns
// the rectangles in their new order.
std::vector<Rect> run_pass(const std::vector<CBlock>& records) {
    g_table.count = 0;
    for (const CBlock& b : records) g_table.blocks[g_table.count++] = b;
    build_groups();
    expect_same_records(records, table_blocks());
    return table_rects();
}

std::vector<Rect> rects(std::initializer_list<CBlock> records) {
    std::vector<Rect> out;
    for (const CBlock& b : records) out.push_back(bounds(b));
    return out;
}

// The worked example: {0, 0, 199, 99} cut between columns into L and R, L cut between rows into L1
// and L2.  With L1 and R of vertical bands the group of L is voted BT_VBANDS (4050 against 3960)
// and R comes first.  With L1 of horizontal bands the group is BT_HBANDS, and R still comes first
// when it is narrower (89 against 90), but not at width 99.
TEST(BuildGroups, WorkedExample) {
    struct Case {
        const char* name;
        uint8_t l1_type;
        int32_t r_left;
        bool r_first;
    };
    const Case cases[] = {
        {"vbands", BT_VBANDS, 110, true},
        {"hbands_r_narrower", BT_HBANDS, 110, true},
        {"hbands_r_width_99", BT_HBANDS, 100, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CBlock l1 = rec(0, 0, 90, 45, c.l1_type, 2, 0);
        const CBlock l2 = rec(0, 55, 90, 99, BT_HBANDS, 0, 1);
        const CBlock r = rec(c.r_left, 0, 199, 99, BT_VBANDS, 0, 1);
        EXPECT_EQ(run_pass({l1, l2, r}), c.r_first ? rects({r, l1, l2}) : rects({l1, l2, r}));
        // The whole page's group is what stays on the stack.
        ASSERT_EQ(g_groups.count, 1);
        const CGroupEntry& page = g_groups.entries[0];
        EXPECT_EQ(page.is_marker, 0);
        EXPECT_EQ(page.first_index, 0);
        EXPECT_EQ(page.block_count, 3);
        EXPECT_EQ(bounds(page.block), (Rect{0, 0, 199, 99}));
        EXPECT_EQ(page.block.type, BT_VBANDS);  // R's area leads in every case
    }
}

// A leaf never cut gives no group: the table stays as it is.
TEST(BuildGroups, UncutTableIsUnchanged) {
    const CBlock a = rec(110, 0, 199, 99, BT_VBANDS), b = rec(0, 0, 90, 99, BT_VBANDS);
    EXPECT_EQ(run_pass({a, b}), rects({a, b}));
    EXPECT_EQ(run_pass({}), std::vector<Rect>{});
    EXPECT_EQ(g_groups.count, 0);
}

// The vote over leaf areas (right - left) * (bottom - top) by type; a tie for the lead among
// BT_HBANDS, BT_VBANDS and BT_IRREGULAR gives BT_IRREGULAR, and fine-stroke and tiny leaves never
// decide.
TEST(VoteGroupType, AreaSumsAndTies) {
    struct Case {
        const char* name;
        std::vector<CBlock> leaves;
        uint8_t expected;
    };
    const Case cases[] = {
        {"hbands_and_vbands_tie_above_irregular",
         {rec(0, 0, 10, 10, BT_HBANDS), rec(0, 0, 10, 10, BT_VBANDS),
          rec(0, 0, 5, 10, BT_IRREGULAR)},
         BT_IRREGULAR},
        {"hbands_lead_over_a_tie",
         {rec(0, 0, 10, 10, BT_HBANDS), rec(0, 0, 5, 10, BT_VBANDS),
          rec(0, 0, 5, 10, BT_IRREGULAR)},
         BT_HBANDS},
        {"vbands_lead_over_a_tie",
         {rec(0, 0, 10, 10, BT_VBANDS), rec(0, 0, 5, 10, BT_HBANDS),
          rec(0, 0, 5, 10, BT_IRREGULAR)},
         BT_VBANDS},
        {"irregular_leads",
         {rec(0, 0, 10, 10, BT_IRREGULAR), rec(0, 0, 5, 10, BT_HBANDS)},
         BT_IRREGULAR},
        {"only_fine_strokes_and_tiny",
         {rec(0, 0, 10, 10, BT_FINE_STROKES), rec(0, 0, 20, 20, BT_TINY)},
         BT_IRREGULAR},
        {"fine_strokes_and_tiny_never_decide",
         {rec(0, 0, 1, 10, BT_HBANDS), rec(0, 0, 99, 99, BT_FINE_STROKES),
          rec(0, 0, 99, 99, BT_TINY)},
         BT_HBANDS},
        // 100 against 99, though the pixels covered are 121 against 200.
        {"areas_are_right_minus_left_times_bottom_minus_top",
         {rec(0, 0, 10, 10, BT_HBANDS), rec(0, 0, 1, 99, BT_VBANDS)},
         BT_HBANDS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_table.count = 0;
        std::vector<CGroupEntry> members;
        for (const CBlock& b : c.leaves) {
            members.push_back(CGroupEntry{0, b, g_table.count, 1});
            g_table.blocks[g_table.count++] = b;
        }
        EXPECT_EQ(vote_group_type(members.data(), int32_t(members.size())), c.expected);
    }
}

// The vote counts the leaves of the whole subtree, not the members: a BT_VBANDS leaf of area 900
// beside a sub-group of a BT_HBANDS leaf (500) and a BT_IRREGULAR leaf (600).  The sub-group is
// voted BT_IRREGULAR, the group BT_VBANDS.
TEST(BuildGroups, VoteCountsLeavesNotMembers) {
    const CBlock v = rec(0, 0, 30, 30, BT_VBANDS, 1, 0);
    const CBlock h = rec(40, 0, 65, 20, BT_HBANDS, 1, 0);
    const CBlock i = rec(40, 25, 70, 45, BT_IRREGULAR, 0, 2);
    // The sub-group, voted irregular, stands right of the BT_VBANDS leaf: they are exchanged.
    EXPECT_EQ(run_pass({v, h, i}), rects({h, i, v}));
    ASSERT_EQ(g_groups.count, 1);
    EXPECT_EQ(g_groups.entries[0].block.type, BT_VBANDS);
    EXPECT_EQ(bounds(g_groups.entries[0].block), (Rect{0, 0, 70, 45}));

    g_table.count = 0;
    g_table.blocks[g_table.count++] = h;
    g_table.blocks[g_table.count++] = i;
    const CGroupEntry members[] = {{0, i, 1, 1}, {0, h, 0, 1}};
    EXPECT_EQ(vote_group_type(members, 2), BT_IRREGULAR);
}

// A member rectangle with right <= left or bottom <= top is left out of the union; when all are,
// the group's rectangle is {0, 0, 0, 0}.
TEST(BuildGroups, UnionLeavesOutEmptyMembers) {
    struct Case {
        const char* name;
        CBlock first, second;
        Rect expected;
    };
    const Case cases[] = {
        {"both_full",
         rec(10, 10, 50, 50, BT_HBANDS),
         rec(60, 5, 90, 40, BT_HBANDS),
         {10, 5, 90, 50}},
        {"second_one_column_wide",
         rec(10, 10, 50, 50, BT_HBANDS),
         rec(60, 5, 60, 80, BT_HBANDS),
         {10, 10, 50, 50}},
        {"second_one_row_high",
         rec(10, 10, 50, 50, BT_HBANDS),
         rec(60, 30, 90, 30, BT_HBANDS),
         {10, 10, 50, 50}},
        {"first_empty",
         rec(5, 5, 5, 40, BT_HBANDS),
         rec(60, 5, 90, 40, BT_HBANDS),
         {60, 5, 90, 40}},
        {"both_empty", rec(5, 5, 5, 40, BT_HBANDS), rec(10, 10, 30, 10, BT_HBANDS), {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CBlock a = c.first, b = c.second;
        a.group_open = 1;
        b.group_close = 1;
        run_pass({a, b});
        ASSERT_EQ(g_groups.count, 1);
        EXPECT_EQ(bounds(g_groups.entries[0].block), c.expected);
        EXPECT_EQ(g_groups.entries[0].block_count, 2);
    }
}

struct PairCase {
    const char* name;
    CBlock a, b;  // a in front of b in the table
    bool exchanged;
};

const PairCase kPairCases[] = {
    {"two_vbands_columns", rec(0, 0, 90, 99, BT_VBANDS), rec(110, 0, 199, 99, BT_VBANDS), true},
    {"two_hbands_columns", rec(0, 0, 90, 99, BT_HBANDS), rec(110, 0, 199, 99, BT_HBANDS), false},
    {"wide_hbands_left_of_narrow_vbands", rec(0, 0, 300, 99, BT_HBANDS),
     rec(310, 0, 430, 99, BT_VBANDS), true},
    {"narrow_hbands_left_of_wide_vbands", rec(0, 0, 120, 99, BT_HBANDS),
     rec(130, 0, 430, 99, BT_VBANDS), false},
    {"hbands_and_vbands_of_equal_width", rec(0, 0, 120, 99, BT_HBANDS),
     rec(130, 0, 250, 99, BT_VBANDS), false},
    {"wide_vbands_left_of_narrow_hbands", rec(0, 0, 300, 99, BT_VBANDS),
     rec(310, 0, 430, 99, BT_HBANDS), true},
    {"narrow_vbands_left_of_wide_hbands", rec(0, 0, 120, 99, BT_VBANDS),
     rec(130, 0, 430, 99, BT_HBANDS), false},
    {"vbands_and_hbands_of_equal_width", rec(0, 0, 120, 99, BT_VBANDS),
     rec(130, 0, 250, 99, BT_HBANDS), false},
    {"vbands_left_of_irregular", rec(0, 0, 90, 99, BT_VBANDS), rec(110, 0, 399, 99, BT_IRREGULAR),
     true},
    {"irregular_left_of_vbands", rec(0, 0, 290, 99, BT_IRREGULAR), rec(310, 0, 399, 99, BT_VBANDS),
     true},
    {"vbands_left_of_fine_strokes", rec(0, 0, 90, 99, BT_VBANDS),
     rec(110, 0, 399, 99, BT_FINE_STROKES), true},
    {"fine_strokes_left_of_vbands", rec(0, 0, 290, 99, BT_FINE_STROKES),
     rec(310, 0, 399, 99, BT_VBANDS), true},
    {"vbands_left_of_tiny", rec(0, 0, 90, 99, BT_VBANDS), rec(110, 0, 115, 99, BT_TINY), true},
    {"tiny_left_of_vbands", rec(0, 0, 5, 99, BT_TINY), rec(110, 0, 199, 99, BT_VBANDS), true},
    {"hbands_left_of_irregular", rec(0, 0, 90, 99, BT_HBANDS), rec(110, 0, 199, 99, BT_IRREGULAR),
     false},
    {"irregular_left_of_fine_strokes", rec(0, 0, 90, 99, BT_IRREGULAR),
     rec(110, 0, 199, 99, BT_FINE_STROKES), false},
    {"irregular_left_of_irregular", rec(0, 0, 90, 99, BT_IRREGULAR),
     rec(110, 0, 199, 99, BT_IRREGULAR), false},
    // A may reach 2 columns past B's left edge, not 3.
    {"a_right_is_b_left_plus_2", rec(0, 0, 92, 99, BT_VBANDS), rec(90, 0, 199, 99, BT_VBANDS),
     true},
    {"a_right_is_b_left_plus_3", rec(0, 0, 93, 99, BT_VBANDS), rec(90, 0, 199, 99, BT_VBANDS),
     false},
    // Two rows in common are needed; one shared edge row is not enough.
    {"one_shared_row_below", rec(0, 0, 90, 50, BT_VBANDS), rec(110, 50, 199, 99, BT_VBANDS), false},
    {"two_shared_rows_below", rec(0, 0, 90, 51, BT_VBANDS), rec(110, 50, 199, 99, BT_VBANDS), true},
    {"one_shared_row_above", rec(0, 50, 90, 99, BT_VBANDS), rec(110, 0, 199, 50, BT_VBANDS), false},
    {"two_shared_rows_above", rec(0, 50, 90, 99, BT_VBANDS), rec(110, 0, 199, 51, BT_VBANDS), true},
    // The parts of a cut between rows stay in their order.
    {"cut_between_rows", rec(0, 0, 199, 45, BT_VBANDS), rec(0, 55, 199, 99, BT_VBANDS), false},
};

class PairRuleTest : public ::testing::TestWithParam<PairCase> {};

TEST_P(PairRuleTest, RightBeforeLeftWithVerticalBands) {
    const PairCase& c = GetParam();
    CBlock a = c.a, b = c.b;
    a.group_open = 1;
    b.group_close = 1;
    EXPECT_EQ(run_pass({a, b}), c.exchanged ? rects({b, a}) : rects({a, b}));
}

INSTANTIATE_TEST_SUITE_P(Cases, PairRuleTest, ::testing::ValuesIn(kPairCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// Members of several records move as a whole, each keeping its own order.
TEST(BuildGroups, MembersMoveAsAWhole) {
    // A of two records (a cut between rows, voted BT_VBANDS) in front of B.
    const CBlock a1 = rec(0, 0, 90, 45, BT_VBANDS, 2, 0);
    const CBlock a2 = rec(0, 55, 90, 99, BT_VBANDS, 0, 1);
    const CBlock b = rec(110, 0, 199, 99, BT_VBANDS, 0, 1);
    EXPECT_EQ(run_pass({a1, a2, b}), rects({b, a1, a2}));
    // A of one record in front of B of two.
    const CBlock a = rec(0, 0, 90, 99, BT_VBANDS, 1, 0);
    const CBlock b1 = rec(110, 0, 199, 45, BT_VBANDS, 1, 0);
    const CBlock b2 = rec(110, 55, 199, 99, BT_VBANDS, 0, 2);
    EXPECT_EQ(run_pass({a, b1, b2}), rects({b1, b2, a}));
}

// The three-member rule: a BT_VBANDS part X left of both others, a middle part Y that is not
// BT_VBANDS and a BT_VBANDS part Z give Y, Z, X, whether or not the pair rule exchanged X and Y.
TEST(BuildGroups, ThreeMemberRule) {
    struct Case {
        const char* name;
        CBlock x, y, z;
        std::vector<int> order;  // of x, y, z as 0, 1, 2
    };
    const CBlock x = rec(0, 0, 50, 99, BT_VBANDS);
    const CBlock z = rec(60, 55, 250, 99, BT_VBANDS);
    const Case cases[] = {
        {"y_hbands_wider_than_x", x, rec(60, 0, 250, 45, BT_HBANDS), z, {1, 2, 0}},
        {"y_irregular", x, rec(60, 0, 250, 45, BT_IRREGULAR), z, {1, 2, 0}},
        {"y_hbands_narrower_than_x",
         rec(0, 0, 200, 99, BT_VBANDS),
         rec(210, 0, 300, 45, BT_HBANDS),
         rec(210, 55, 300, 99, BT_VBANDS),
         {1, 2, 0}},
        // With Y of vertical bands the rule does not apply; the pair rule alone gives Y, X, Z.
        {"y_vbands", x, rec(60, 0, 250, 45, BT_VBANDS), z, {1, 0, 2}},
        {"z_below_x",
         rec(0, 0, 50, 60, BT_VBANDS),
         rec(60, 0, 250, 45, BT_HBANDS),
         rec(60, 62, 250, 99, BT_VBANDS),
         {0, 1, 2}},
        {"z_not_vbands",
         x,
         rec(60, 0, 250, 45, BT_HBANDS),
         rec(60, 55, 250, 99, BT_HBANDS),
         {0, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CBlock xs = c.x, ys = c.y, zs = c.z;
        xs.group_open = 1;
        zs.group_close = 1;
        const CBlock in[] = {xs, ys, zs};
        std::vector<Rect> expected;
        for (const int k : c.order) expected.push_back(bounds(in[k]));
        EXPECT_EQ(run_pass({xs, ys, zs}), expected);
    }
}

TEST(BuildGroups, ThreeMemberRuleMovesAMemberOfThreeRecords) {
    const CBlock x = rec(0, 0, 50, 99, BT_VBANDS, 1, 0);
    const CBlock y1 = rec(60, 0, 250, 12, BT_HBANDS, 1, 0);
    const CBlock y2 = rec(60, 16, 250, 28, BT_HBANDS);
    const CBlock y3 = rec(60, 32, 250, 45, BT_HBANDS, 0, 1);
    const CBlock z = rec(60, 55, 250, 99, BT_VBANDS, 0, 1);
    EXPECT_EQ(run_pass({x, y1, y2, y3, z}), rects({y1, y2, y3, z, x}));
}

TEST(BuildGroups, ThreeMemberRuleNeverAppliesToFourMembers) {
    const CBlock x = rec(0, 0, 50, 99, BT_VBANDS, 1, 0);
    const CBlock y = rec(60, 0, 250, 45, BT_HBANDS);
    const CBlock z = rec(60, 55, 250, 99, BT_VBANDS);
    const CBlock w = rec(0, 110, 250, 150, BT_HBANDS, 0, 1);
    EXPECT_EQ(run_pass({x, y, z, w}), rects({x, y, z, w}));
}

// A chain of nested cuts, depth d: record 0 opens d groups and every later record closes one.  The
// innermost group, records 0 and 1, stands side by side with vertical bands; every later record
// lies below the others.  With d markers and the entries the stack needs d + 2 slots: up to 2048
// the pass runs through and exchanges records 0 and 1; beyond, it ends at once and nothing moves.
TEST(BuildGroups, FullGroupStackEndsThePass) {
    for (const int32_t depth : {2046, 2047, 2048}) {
        SCOPED_TRACE(::testing::Message() << "depth " << depth);
        std::vector<CBlock> records;
        records.push_back(rec(0, 0, 90, 20, BT_VBANDS, uint16_t(depth), 0));
        records.push_back(rec(110, 0, 199, 20, BT_VBANDS, 0, 1));
        for (int32_t k = 2; k <= depth; ++k)
            records.push_back(rec(0, 30 * k, 199, 30 * k + 20, BT_HBANDS, 0, 1));
        const std::vector<Rect> after = run_pass(records);
        ASSERT_EQ(after.size(), records.size());
        const bool ran = depth == 2046;
        EXPECT_EQ(after[0], bounds(records[ran ? 1 : 0]));
        EXPECT_EQ(after[1], bounds(records[ran ? 0 : 1]));
    }
}

// A close that finds no marker ends the pass: groups closed before it keep their new order, later
// ones are not looked at.
TEST(BuildGroups, UnbalancedCountersEndThePass) {
    const CBlock a = rec(0, 0, 90, 99, BT_VBANDS, 1, 0);
    const CBlock b = rec(110, 0, 199, 99, BT_VBANDS, 0, 1);
    const CBlock c = rec(0, 120, 199, 150, BT_HBANDS, 0, 1);  // one close too many
    const CBlock d = rec(0, 200, 90, 299, BT_VBANDS, 1, 0);
    const CBlock e = rec(110, 200, 199, 299, BT_VBANDS, 0, 1);
    EXPECT_EQ(run_pass({a, b, c, d, e}), rects({b, a, c, d, e}));
}

}  // namespace
}  // namespace blockseg::testing
