// on_demand_libraries_test.cpp - the command loads Leptonica, libtiff and libjpeg only for the pages
// that need them.  With files of their names that cannot be loaded first on the library path, a
// 1-bit PNG page is read and segmented as usual (the command itself starts without them), and a
// page that needs Leptonica ends the run with one line naming it and the loader's reason.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "cli_harness.h"

namespace blockseg::clitest {
namespace {

class OnDemandLibraries : public ::testing::Test {
protected:
    void SetUp() override {
        PixPtr page = draw_article(1240, 1754, 150);
        write_image(page.get(), dir_.file("page.png"), IFF_PNG, 150);
        write_image(page.get(), dir_.file("page.pbm"), IFF_PNM, 150);
        // An empty file of each name: the dynamic loader finds it first and refuses it.
        for (const char* soname : {BLOCKSEG_LEPTONICA_SONAME, BLOCKSEG_TIFF_SONAME, BLOCKSEG_JPEG_SONAME})
            write_file(dir_.file(soname), "");
    }

    // run_without_libraries: the command run with the unloadable files first on the library path.
    CommandResult run_without_libraries(const std::vector<std::string>& args) {
        const char* before = std::getenv("LD_LIBRARY_PATH");
        const std::string saved = before ? before : "";
        setenv("LD_LIBRARY_PATH", (dir_.path() + (before ? ":" + saved : "")).c_str(), 1);
        CommandResult result = run_blockseg(args);
        if (before) setenv("LD_LIBRARY_PATH", saved.c_str(), 1);
        else unsetenv("LD_LIBRARY_PATH");
        return result;
    }

    ScratchDir dir_;
};

TEST_F(OnDemandLibraries, AOneBitPngPageNeedsNoneOfThem) {
    for (const std::vector<std::string>& options :
         {std::vector<std::string>{}, {"--no-preprocess"}, {"-f", "page", "--level", "regions"}}) {
        std::vector<std::string> args = options;
        args.push_back(dir_.file("page.png"));
        const CommandResult usual = run_blockseg(args);
        ASSERT_EQ(usual.exit_code, 0) << usual.err;
        const CommandResult without = run_without_libraries(args);
        EXPECT_EQ(without.exit_code, 0) << without.err;
        EXPECT_EQ(without.err, "");
        if (options.empty() || options[0] != "-f") {  // PAGE XML holds the time it was made
            EXPECT_EQ(without.out, usual.out);
        }
        EXPECT_FALSE(without.out.empty());
    }
}

TEST_F(OnDemandLibraries, APageThatNeedsLeptonicaEndsTheRunNamingIt) {
    const CommandResult r = run_without_libraries({dir_.file("page.pbm")});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, "");
    const std::vector<std::string> lines = stderr_lines(r);
    ASSERT_EQ(lines.size(), 1u) << r.err;
    EXPECT_EQ(lines[0].rfind("blockseg: cannot load Leptonica (", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find(BLOCKSEG_LEPTONICA_SONAME), std::string::npos) << lines[0];
}

}  // namespace
}  // namespace blockseg::clitest
