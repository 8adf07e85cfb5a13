// reference_pages_test.cpp - end-to-end agreement with pages segmented by an independent
// implementation of the same rules: every block, in order, with its type.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/pbm.h"

namespace blockseg::testing {
namespace {

// One entry of list.tsv; name is also the stem of the page's .pbm and .blocks files.
struct ReferencePage {
    std::string name;
    int32_t dpi;
    std::string roi;  // "L,T,R,B" or "-"
};

// GoogleTest finds this overload by argument-dependent lookup and prints the page's name instead
// of the bytes of the struct.
void PrintTo(const ReferencePage& page, std::ostream* os) { *os << page.name; }

// Fields are split at any whitespace, so none may contain a space. Reading stops at the first
// entry that does not parse, and a list that cannot be opened gives no pages.
std::vector<ReferencePage> reference_pages() {
    std::vector<ReferencePage> pages;
    std::ifstream list(std::string(BLOCKSEG_REFERENCE_DIR) + "/list.tsv");
    ReferencePage p;
    while (list >> p.name >> p.dpi >> p.roi) pages.push_back(p);
    return pages;
}

// Reduces layout differences before comparison: runs of blanks become one space and blank lines
// vanish, so "1  2 " becomes "1 2". The order of lines and fields still counts.
std::string normalise(const std::string& text) {
    std::istringstream in(text);
    std::ostringstream out;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string f, joined;
        while (fields >> f) {
            if (!joined.empty()) joined += ' ';
            joined += f;
        }
        if (!joined.empty()) out << joined << '\n';
    }
    return out.str();
}

class ReferencePageTest : public ::testing::TestWithParam<ReferencePage> {};

TEST_P(ReferencePageTest, BlocksAgreeOneForOne) {
    const ReferencePage& ref = GetParam();
    const std::string dir = std::string(BLOCKSEG_REFERENCE_DIR) + "/pages/";
    PackedPage page;
    ASSERT_TRUE(read_pbm(dir + ref.name + ".pbm", &page)) << ref.name;
    int32_t roi[4];
    // Stays null when the entry has "-", so the uninitialised roi array is never passed on.
    const int32_t* roi_ptr = nullptr;
    if (ref.roi != "-") {
        ASSERT_EQ(std::sscanf(ref.roi.c_str(), "%d,%d,%d,%d", &roi[0], &roi[1], &roi[2], &roi[3]), 4);
        roi_ptr = roi;
    }
    std::vector<Block> blocks;
    ASSERT_EQ(segment(page, ref.dpi, roi_ptr, &blocks), BLOCKSEG_OK);
    std::ifstream expected_file(dir + ref.name + ".blocks");
    std::stringstream expected;
    expected << expected_file.rdbuf();
    EXPECT_EQ(normalise(format_blocks(blocks)), normalise(expected.str())) << ref.name;
}

// The page name becomes part of the test name, so it must be unique in the list and use only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Pages, ReferencePageTest, ::testing::ValuesIn(reference_pages()),
                         [](const auto& page_info) { return page_info.param.name; });

}  // namespace
}  // namespace blockseg::testing
