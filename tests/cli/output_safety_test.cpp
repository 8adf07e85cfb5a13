// output_safety_test.cpp - outputs that can never destroy an input or each other, --skip-existing
// that resumes only what was really done, a shape of standard output fixed by the command line, and
// summaries that say what failed.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "cli_harness.h"

namespace blockseg::clitest {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// Runs the command on files in a scratch directory and judges it by exit code, messages and the
// files found afterwards. SetUp draws the same inputs for each test: two single-page PNGs, a
// three-page TIFF and a symbolic link to one of the PNGs; the tests add lists, broken images and
// output folders of their own. Exit code 2 stands for a command line that is refused, 1 for a run
// in which some input or page failed, 0 for success. Where JSON is written to a file, its "file"
// member shows which input the document came from.
class OutputSafety : public ::testing::Test {
protected:
    void SetUp() override {
        PixPtr page = draw_article(1240, 1754, 150);
        write_image(page.get(), dir_.file("scan.png"), IFF_PNG, 150);
        write_image(page.get(), dir_.file("other.png"), IFF_PNG, 150);
        PIXA* pages = pixaCreate(3);
        for (uint32_t seed = 1; seed <= 3; ++seed) {
            PixPtr p = draw_article(1240, 1754, 150, seed);
            // L_COPY stores a copy in the array, so p still frees its own page at the end of each
            // pass and pixaDestroy frees the copies.
            pixaAddPix(pages, p.get(), L_COPY);
        }
        pixaWriteMultipageTiff(dir_.file("scan.tif").c_str(), pages);
        pixaDestroy(&pages);
        // A second name for scan.png: comparing path strings would not show that writing here
        // reaches the input.
        fs::create_symlink(dir_.file("scan.png"), dir_.file("link.png"));
    }
    ScratchDir dir_;
};

// Names an output in ways that reach an input or the other output: the same path, a symbolic link,
// a "./" prefix, a path that leaves the folder and comes back, and a name derived from another
// input. Each must be refused with exit code 2.
TEST_F(OutputSafety, AnOutputThatIsAnInputOrAnotherOutputIsAUsageError) {
    const std::string scan = dir_.file("scan.png");
    const std::string before = read_file(scan);
    fs::create_directory(dir_.file("out"));
    fs::copy_file(scan, dir_.file("out/x.json"));  // an image whose name is the output name of x.png
    write_file(dir_.file("x.png"), before);
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{scan, "-o", scan}, "is the input"},
        {{scan, "-o", dir_.file("link.png")}, "is the input"},
        {{scan, "--overlay", scan}, "is the input"},
        {{scan, "--overlay", dir_.file("./link.png")}, "is the input"},
        {{dir_.file("other.png"), scan, "-o", dir_.file("../") + fs::path(dir_.path()).filename().string() + "/scan.png"},
         "is the input"},
        {{dir_.file("x.png"), dir_.file("out/x.json"), "-o", dir_.file("out/")}, "is the input"},
        {{scan, "-o", dir_.file("both"), "--overlay", dir_.file("both")}, "name the same file"},
        {{scan, "-o", dir_.file("both"), "--overlay", dir_.file("./both")}, "name the same file"},
    };
    // The contents are compared after every run, not just at the end, so the case that overwrote
    // an input is the one that fails. That "both" does not exist shows the refusal comes before
    // anything is written.
    for (const auto& c : cases) {
        const CommandResult r = run_blockseg(c.args);
        EXPECT_EQ(r.exit_code, 2) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(read_file(scan), before);
        EXPECT_EQ(read_file(dir_.file("out/x.json")), before);
        EXPECT_FALSE(fs::exists(dir_.file("both")));
    }
}

TEST_F(OutputSafety, SkipExistingNeverHidesAClashOrTheRestOfABook) {
    const std::string out = dir_.file("out/");
    // scan.png and scan.tif both want out/scan.json; the book has three pages (scan-0001..3).
    const std::vector<std::string> args = {dir_.file("scan.png"), dir_.file("scan.tif"), dir_.file("other.png"),
                                           "-o", out, "-q"};
    CommandResult first = run_blockseg(args);
    EXPECT_EQ(first.exit_code, 0) << first.err;
    EXPECT_TRUE(fs::exists(dir_.file("out/scan-0003.json")));
    // A one-page TIFF of the same name: its output scan.json exists (from scan.png), and it clashes.
    PixPtr page = draw_article(1240, 1754, 150, 7);
    fs::remove(dir_.file("out/scan-0001.json"));
    fs::create_directory(dir_.file("single"));
    write_image(page.get(), dir_.file("single/scan.tif"), IFF_TIFF_G4, 150);
    // out/scan.json is there from the first run, so with --skip-existing the clashing page could
    // pass for one already done. The message and exit code 1 are wanted with and without the
    // option.
    for (const bool skip : {false, true}) {
        std::vector<std::string> again = {dir_.file("scan.png"), dir_.file("single/scan.tif"), dir_.file("scan.tif"),
                                          "-o", out};
        if (skip) again.push_back("--skip-existing");
        const CommandResult r = run_blockseg(again);
        EXPECT_EQ(r.exit_code, 1) << r.err;
        EXPECT_NE(r.err.find("single/scan.tif: page 1: " + out + "scan.json is also the output of"), std::string::npos)
            << r.err;
        EXPECT_TRUE(fs::exists(dir_.file("out/scan-0001.json"))) << "the book's missing page is segmented again";
    }
}

TEST_F(OutputSafety, ShapeOfStandardOutputFollowsTheCommandLine) {
    const std::string good = dir_.file("scan.png"), bad = dir_.file("broken.png");
    write_file(bad, "not an image");
    write_file(dir_.file("list"), good + "\n");
    // several is true as soon as the command line may give more than one page: a second input
    // counts even if it cannot be read, and a list counts even if it holds one name. A script can
    // then rely on one shape whatever the inputs turn out to hold.
    const struct {
        std::vector<std::string> args;
        bool several;
    } cases[] = {
        {{good}, false},
        {{good, dir_.file("other.png")}, true},
        {{good, bad}, true},
        {{"--files-from", dir_.file("list")}, true},
        {{dir_.file("scan.tif")}, true},
    };
    for (const auto& c : cases) {
        std::vector<std::string> json = c.args, tsv = c.args;
        json.push_back("-q");
        tsv.insert(tsv.end(), {"-f", "tsv", "-q"});
        // Exit codes are left unchecked here because the case with broken.png has an input that
        // fails; only the shape of the output matters.
        const CommandResult j = run_blockseg(json), t = run_blockseg(tsv);
        // JSON Lines: one object per line, no indentation.
        EXPECT_EQ(j.out.rfind("{\n", 0) != 0, c.several) << c.args[0] << "\n" << j.out.substr(0, 40);
        std::string first_line = t.out.substr(0, t.out.find('\n'));
        // Columns are the tabs of the first line plus one: 5 for a lone page, 7 when several pages
        // may share the output.
        const auto columns = std::count(first_line.begin(), first_line.end(), '\t') + 1;
        EXPECT_EQ(columns, c.several ? 7 : 5) << first_line;
    }
}

// Linux file systems commonly allow 255 bytes for one name. At 255 (250 letters and ".json")
// nothing can be added to the name, so a temporary file called after the output with a suffix
// would fail to open.
TEST_F(OutputSafety, LongestOutputNamesCanBeWritten) {
    for (const size_t length : {240u, 250u, 255u}) {
        const std::string name = std::string(length - 5, 'n') + ".json";
        const CommandResult r = run_blockseg({dir_.file("scan.png"), "-o", dir_.file(name), "-q"});
        EXPECT_EQ(r.exit_code, 0) << length << ": " << r.err;
        EXPECT_EQ(Json::parse(read_file(dir_.file(name)))["file"], dir_.file("scan.png"));
    }
}

TEST_F(OutputSafety, WhatLiesUnderAnOutputNameIsReplacedOnlyWhenItIsAFile) {
    // Under the names of three outputs: a stale file, a link to a file of the user's, a directory.
    fs::copy_file(dir_.file("scan.png"), dir_.file("third.png"));
    const std::string out = dir_.file("out");
    fs::create_directories(out + "/third.json");
    write_file(out + "/scan.json", "stale");
    write_file(dir_.file("keep.txt"), "keep");
    fs::create_symlink(dir_.file("keep.txt"), out + "/other.json");
    const CommandResult r = run_blockseg(
        {dir_.file("scan.png"), dir_.file("other.png"), dir_.file("third.png"), "-q", "-o", out + "/"});
    EXPECT_EQ(r.exit_code, 1);
    // The whole of standard error is compared, so the directory in the way must give exactly one
    // line, and the two pages before it none.
    EXPECT_EQ(stderr_lines(r), std::vector<std::string>{"blockseg: " + dir_.file("third.png") + ": page 1: cannot write " +
                                                        out + "/third.json: is a directory"});
    EXPECT_EQ(Json::parse(read_file(out + "/scan.json"))["file"], dir_.file("scan.png"));
    // The link itself gives way to a regular file. Had the command written through it, keep.txt
    // would now hold JSON.
    EXPECT_FALSE(fs::is_symlink(out + "/other.json"));
    EXPECT_EQ(Json::parse(read_file(out + "/other.json"))["file"], dir_.file("other.png"));
    EXPECT_EQ(read_file(dir_.file("keep.txt")), "keep");
    std::vector<std::string> names;  // no temporary file left behind
    for (const auto& entry : fs::directory_iterator(out)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"other.json", "scan.json", "third.json"}));
    // A target that is no regular file is written as it is.
    const CommandResult device = run_blockseg({dir_.file("scan.png"), "-q", "-o", out + "/one.json", "--overlay", "/dev/null"});
    EXPECT_EQ(device.exit_code, 0) << device.err;
}

TEST_F(OutputSafety, SummaryNamesOnlyWhatFailed) {
    write_file(dir_.file("broken.png"), "not an image");
    const CommandResult r = run_blockseg({dir_.file("scan.png"), dir_.file("broken.png"), dir_.file("missing.png")});
    EXPECT_EQ(r.exit_code, 1);
    // The unreadable image and the missing file are counted together: 2 of the 3 inputs.
    EXPECT_NE(r.err.find("blockseg: 2 of 3 inputs could not be read\n"), std::string::npos) << r.err;
    // A kind of failure that did not occur must be left out, not reported with a count of zero.
    EXPECT_EQ(r.err.find("0 of"), std::string::npos) << r.err;
}

TEST_F(OutputSafety, ListsFormatsAndOutputFoldersAsUsersWriteThem) {
    const std::string scan = dir_.file("scan.png");
    // Only the third line names an input. The others are a comment, an empty line, a line of
    // blanks and an indented comment, which must be skipped too.
    write_file(dir_.file("list"), "# pages of the first chapter\n\n" + scan + "\n   \n  # " + scan + "\n");
    const CommandResult listed = run_blockseg({"--files-from", dir_.file("list"), "-f", "TSV", "-q"});
    EXPECT_EQ(listed.exit_code, 0) << listed.err;
    EXPECT_EQ(listed.out, run_blockseg({"--files-from", dir_.file("list"), "-f", "tsv", "-q"}).out);
    const std::string alone = run_blockseg({scan, "-f", "tsv"}).out;
    // Line counts are compared instead of the text, since a list gives 7 columns and a lone input
    // 5. Equal counts show that the list led to one page and no more.
    EXPECT_EQ(std::count(listed.out.begin(), listed.out.end(), '\n'), std::count(alone.begin(), alone.end(), '\n'));

    const CommandResult folder = run_blockseg({"--files-from", dir_.path()});
    EXPECT_EQ(folder.exit_code, 2);
    EXPECT_NE(folder.err.find("cannot read the list: is a directory"), std::string::npos) << folder.err;

    // Neither new nor new/deeper exists yet, so the command has to create both folders.
    const CommandResult nested = run_blockseg({scan, "-o", dir_.file("new/deeper/scan.json"), "-q"});
    EXPECT_EQ(nested.exit_code, 0) << nested.err;
    EXPECT_EQ(Json::parse(read_file(dir_.file("new/deeper/scan.json")))["file"], scan);
}

// One page of 1240 x 1754 pixels takes about 270 kB even at 1 bit per pixel, far over the budget
// of 1k. The run must neither refuse such pages nor wait forever for room, and its output must
// equal that of a single worker, in the same order, although four are allowed.
TEST_F(OutputSafety, AMemoryBudgetSmallerThanAnyPageStillDoesEveryPage) {
    const std::vector<std::string> inputs = {dir_.file("scan.tif"), dir_.file("scan.png"), dir_.file("other.png")};
    std::vector<std::string> one_at_a_time = inputs, squeezed = inputs;
    one_at_a_time.insert(one_at_a_time.end(), {"-j", "1", "-f", "tsv"});
    squeezed.insert(squeezed.end(), {"-j", "4", "--max-memory", "1k", "-f", "tsv"});
    const CommandResult expected = run_blockseg(one_at_a_time), r = run_blockseg(squeezed);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, expected.out);
    // A word, zero, a negative size and an unknown unit are all usage errors.
    for (const char* bad : {"lots", "0", "-5G", "12Q"}) {
        const CommandResult u = run_blockseg({dir_.file("scan.png"), "--max-memory", bad});
        EXPECT_EQ(u.exit_code, 2) << bad;
        EXPECT_NE(u.err.find("--max-memory wants a size such as 4G or 512M"), std::string::npos) << u.err;
    }
}

TEST_F(OutputSafety, PageXmlNamesItsImageFromWhereThePageFileLies) {
    const std::string relative = fs::relative(dir_.file("scan.png")).string();  // as a user in this folder types it
    // A relative input is named as seen from the folder of the XML file: one level down, scan.png
    // becomes ../scan.png. An absolute input keeps its path, and on standard output, which lies in
    // no folder, the name stays as typed.
    const struct {
        std::vector<std::string> args;
        std::string document;  // "" for standard output
        std::string expected;
    } cases[] = {
        {{relative, "-f", "page", "-o", dir_.file("out/")}, dir_.file("out/scan.page.xml"), "../scan.png"},
        {{relative, "-f", "page", "-o", dir_.file("deeper/one.xml")}, dir_.file("deeper/one.xml"), "../scan.png"},
        {{relative, "-f", "page", "-o", dir_.file("two.xml")}, dir_.file("two.xml"), "scan.png"},
        {{relative, "-f", "page"}, "", relative},
        {{dir_.file("scan.png"), "-f", "page", "-o", dir_.file("out/")}, dir_.file("out/scan.page.xml"), dir_.file("scan.png")},
    };
    for (const auto& c : cases) {
        const CommandResult r = run_blockseg(c.args);
        // Stops at a failed run, since the document read next might not exist.
        ASSERT_EQ(r.exit_code, 0) << r.err;
        const std::string xml = c.document.empty() ? r.out : read_file(c.document);
        EXPECT_NE(xml.find("imageFilename=\"" + c.expected + "\""), std::string::npos) << c.expected << "\n" << xml.substr(0, 900);
    }
}

}  // namespace
}  // namespace blockseg::clitest
