// on_demand_libraries_test.cpp - the command loads Leptonica, libtiff and libjpeg only for the pages
// that need them.  With files of their names that cannot be loaded first on the library path, a
// page that the command's own readers take is read and segmented as usual (the command itself
// starts without them), and a page that needs Leptonica ends the run with one line naming it and
// the loader's reason.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "cli_harness.h"

namespace blockseg::clitest {
namespace {

class OnDemandLibraries : public ::testing::Test {
protected:
    void SetUp() override {
        if (!BLOCKSEG_ON_DEMAND) GTEST_SKIP() << "the command was built linked to its image libraries";
        PixPtr page = draw_article(1240, 1754, 150);
        write_image(page.get(), dir_.file("page.png"), IFF_PNG, 150);
        write_image(page.get(), dir_.file("page.tif"), IFF_TIFF_G4, 150);
        write_image(page.get(), dir_.file("page.pbm"), IFF_PNM, 150);
    }

    // run_without: the command run with an empty file of each of `sonames` (which the dynamic loader
    // finds first and refuses) first on the library path.
    CommandResult run_without(const std::vector<std::string>& sonames, const std::vector<std::string>& args) {
        const ScratchDir libraries;
        for (const std::string& soname : sonames) write_file(libraries.file(soname), "");
        const char* before = std::getenv("LD_LIBRARY_PATH");
        const std::string saved = before ? before : "";
        setenv("LD_LIBRARY_PATH", (libraries.path() + (before ? ":" + saved : "")).c_str(), 1);
        CommandResult result = run_blockseg(args);
        if (before) setenv("LD_LIBRARY_PATH", saved.c_str(), 1);
        else unsetenv("LD_LIBRARY_PATH");
        return result;
    }

    ScratchDir dir_;
};

TEST_F(OnDemandLibraries, PagesOfTheCommandsOwnReadersNeedNoneOrOnlyTheirs) {
    const std::vector<std::string> all = {BLOCKSEG_LEPTONICA_SONAME, BLOCKSEG_TIFF_SONAME, BLOCKSEG_JPEG_SONAME};
    const struct {
        std::vector<std::string> options;
        std::vector<std::string> unloadable;  // libtiff needs libjpeg: a TIFF run loads both
    } cases[] = {
        {{"page.png"}, all},
        {{"--no-preprocess", "page.png"}, all},
        {{"-f", "tsv", "--level", "regions", "page.png"}, all},
        {{"page.tif"}, {BLOCKSEG_LEPTONICA_SONAME}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args;
        for (const std::string& option : c.options)
            args.push_back(option.rfind("page.", 0) == 0 ? dir_.file(option) : option);
        const CommandResult usual = run_blockseg(args);
        ASSERT_EQ(usual.exit_code, 0) << usual.err;
        const CommandResult without = run_without(c.unloadable, args);
        EXPECT_EQ(without.exit_code, 0) << without.err;
        EXPECT_EQ(without.err, "");
        EXPECT_EQ(without.out, usual.out);
        EXPECT_FALSE(without.out.empty());
    }
}

TEST_F(OnDemandLibraries, APageThatNeedsLeptonicaEndsTheRunNamingIt) {
    const CommandResult r = run_without({BLOCKSEG_LEPTONICA_SONAME}, {dir_.file("page.pbm")});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, "");
    const std::vector<std::string> lines = stderr_lines(r);
    ASSERT_EQ(lines.size(), 1u) << r.err;
    EXPECT_EQ(lines[0].rfind("blockseg: cannot load Leptonica (", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find(BLOCKSEG_LEPTONICA_SONAME), std::string::npos) << lines[0];
}

}  // namespace
}  // namespace blockseg::clitest
