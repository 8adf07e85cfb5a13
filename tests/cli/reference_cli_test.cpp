// reference_cli_test.cpp - the command agrees block for block with the reference pages when it
// prints the library's own numbers (--format tsv --coords working), as the reference hook runs it.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "cli_harness.h"

namespace blockseg::clitest {
namespace {

struct ReferencePage {
    std::string name, dpi, roi;
};

std::vector<ReferencePage> reference_pages() {
    std::vector<ReferencePage> pages;
    std::ifstream list(std::string(BLOCKSEG_REFERENCE_DIR) + "/list.tsv");
    std::string line;
    while (std::getline(list, line)) {
        std::istringstream fields(line);
        ReferencePage p;
        if (std::getline(fields, p.name, '\t') && std::getline(fields, p.dpi, '\t') && std::getline(fields, p.roi))
            pages.push_back(p);
    }
    return pages;
}

TEST(ReferenceCli, EveryPageAgreesBlockForBlock) {
    const std::vector<ReferencePage> pages = reference_pages();
    ASSERT_EQ(pages.size(), 16u);
    for (const ReferencePage& p : pages) {
        const std::string dir = std::string(BLOCKSEG_REFERENCE_DIR) + "/pages/";
        std::vector<std::string> args = {dir + p.name + ".pbm", "--dpi", p.dpi, "--format", "tsv", "--coords", "working"};
        if (p.roi != "-") args.push_back("--roi=" + p.roi);
        const CommandResult r = run_blockseg(args);
        EXPECT_EQ(r.exit_code, 0) << p.name << ": " << r.err;
        EXPECT_EQ(parse_tsv(r.out), parse_tsv(read_file(dir + p.name + ".blocks"))) << p.name;
    }
}

}  // namespace
}  // namespace blockseg::clitest
