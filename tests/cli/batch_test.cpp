// batch_test.cpp - runs of many pages: output directories and their names, resuming with
// --skip-existing, the same results for any number of jobs, overlays, and an interrupted batch
// that leaves only complete outputs behind.
#include <gtest/gtest.h>

#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <set>
#include <thread>
#include <tuple>

#include "output/block_types.h"
#include "output/overlay.h"
#include "cli_harness.h"

namespace blockseg::clitest {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// A sorted set makes comparisons independent of the order in which the directory is listed. Names
// starting with a dot are included, and a missing directory throws, so the caller must know that
// it exists.
std::set<std::string> names_in(const std::string& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

// gtest builds a new fixture for each test, so no test sees another's outputs. The inputs come to
// four pages: one in a.png and three in book.tif. The counts expected below rest on that.
class Batch : public ::testing::Test {
protected:
    void SetUp() override {
        PixPtr page = draw_article(1240, 1754, 150);
        write_image(page.get(), dir_.file("a.png"), IFF_PNG, 150);
        PIXA* pages = pixaCreate(3);
        for (uint32_t seed = 1; seed <= 3; ++seed) {
            PixPtr p = draw_article(1240, 1754, 150, seed);
            // L_COPY gives the array a page of its own, because PixPtr frees this one at the end
            // of the iteration.
            pixaAddPix(pages, p.get(), L_COPY);
        }
        pixaWriteMultipageTiff(dir_.file("book.tif").c_str(), pages);
        pixaDestroy(&pages);
    }
    ScratchDir dir_;
};

TEST_F(Batch, DirectoryOutputsAreNamedAfterTheirInputAndPage) {
    const std::string out = dir_.file("out") + "/";  // created by the command
    // The slash already ends `out`, so the names below are appended to it directly.
    const CommandResult r = run_blockseg({dir_.file("a.png"), dir_.file("book.tif"), "-f", "page", "-o", out,
                                          "--overlay", out, "--dpi", "150"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, "");
    // Comparing the whole set also catches stray files. The input with one page gets no number,
    // while those of the book are numbered from 0001.
    EXPECT_EQ(names_in(out), (std::set<std::string>{"a.page.xml", "a.overlay.png", "book-0001.page.xml",
                                                     "book-0001.overlay.png", "book-0002.page.xml", "book-0002.overlay.png",
                                                     "book-0003.page.xml", "book-0003.overlay.png"}));
    for (const char* name : {"a.page.xml", "book-0002.page.xml"})
        EXPECT_EQ(validate_xml(read_file(out + name), "pagecontent-2019-07-15.xsd"), "") << name;
    // The page number inside the document must agree with the one in the file name, both counted
    // from 1.
    EXPECT_NE(read_file(out + "book-0002.page.xml").find("name=\"page\" value=\"2\""), std::string::npos);

    // Two inputs that would write the same name: the second page fails, the first is kept.
    fs::create_directory(dir_.file("sub"));
    // Same file name, other directory: both inputs map to json/a.json.
    fs::copy_file(dir_.file("a.png"), dir_.file("sub/a.png"));
    const CommandResult clash = run_blockseg({dir_.file("a.png"), dir_.file("sub/a.png"), "-o", dir_.file("json") + "/"});
    EXPECT_EQ(clash.exit_code, 1);
    EXPECT_NE(clash.err.find("blockseg: " + dir_.file("sub/a.png") + ": page 1: " + dir_.file("json") +
                             "/a.json is also the output of " + dir_.file("a.png") + " page 1"),
              std::string::npos)
        << clash.err;
    // The two pictures are identical, so only the "file" field can tell which input wrote the
    // output.
    EXPECT_EQ(Json::parse(read_file(dir_.file("json/a.json")))["file"], dir_.file("a.png"));
}

TEST_F(Batch, SkipExistingResumesWhereARunStopped) {
    const std::string out = dir_.file("out");
    fs::create_directory(out);
    const std::vector<std::string> args = {dir_.file("a.png"), dir_.file("book.tif"), "-o", out, "--skip-existing"};
    // With an empty directory there is nothing to skip, so this run writes all four outputs that
    // the rerun then finds.
    ASSERT_EQ(run_blockseg(args).exit_code, 0);
    // Keep two outputs with a mark, drop one: the rerun writes only the missing one.
    write_file(out + "/a.json", "kept");
    // The mark is not JSON the command could have written, so rewriting the file would show.
    write_file(out + "/book-0001.json", "kept");
    fs::remove(out + "/book-0002.json");
    const CommandResult r = run_blockseg(args);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(read_file(out + "/a.json"), "kept");
    EXPECT_EQ(read_file(out + "/book-0001.json"), "kept");
    // Parsing also proves that the missing output was written as a whole document.
    EXPECT_EQ(Json::parse(read_file(out + "/book-0002.json"))["page"], 2);
    // a.json and three pages of the book: the rerun added no other name.
    EXPECT_EQ(names_in(out).size(), 4u);

    // One output file for everything: there is nothing to do when it exists.
    write_file(dir_.file("all.json"), "kept");
    const CommandResult whole = run_blockseg({dir_.file("a.png"), "-o", dir_.file("all.json"), "--skip-existing"});
    EXPECT_EQ(whole.exit_code, 0);
    EXPECT_EQ(read_file(dir_.file("all.json")), "kept");
}

TEST_F(Batch, ResultsDoNotDependOnTheNumberOfJobs) {
    std::vector<std::string> args;
    // Even turns add a.png (1 page) and odd turns book.tif (3 pages), so 3 * 1 + 3 * 3 = 12 pages,
    // the number looked for at the end.
    for (int i = 0; i < 6; ++i) {
        args.push_back(i % 2 ? dir_.file("book.tif") : dir_.file("a.png"));
    }
    args.insert(args.end(), {"-f", "hocr"});
    // Works on a copy, so that the two runs differ in nothing but the value of -j.
    auto with_jobs = [&args](const char* jobs) {
        std::vector<std::string> a = args;
        a.insert(a.end(), {"-j", jobs});
        return a;
    };
    ::setenv("SOURCE_DATE_EPOCH", "1700000000", 1);
    // The command inherits this process's environment, so both runs see the same SOURCE_DATE_EPOCH
    // and a time taken from it cannot make them differ.
    const CommandResult one = run_blockseg(with_jobs("1"));
    const CommandResult four = run_blockseg(with_jobs("4"));
    ::unsetenv("SOURCE_DATE_EPOCH");
    // The variable is unset before this point because a failing ASSERT returns from the test,
    // which would leave it set for later tests.
    ASSERT_EQ(one.exit_code, 0) << one.err;
    ASSERT_EQ(four.exit_code, 0) << four.err;
    // Equal bytes also mean equal page order, whichever job finished first.
    EXPECT_EQ(one.out, four.out);
    EXPECT_NE(one.out.find("content='12'"), std::string::npos);  // ocr-number-of-pages
}

// colour_at: the colour of the overlay's pixel (x, y).
std::tuple<l_int32, l_int32, l_int32> colour_at(PIX* picture, const Json& x, const Json& y) {
    // Starting from zero gives a defined colour, black, if the pixel cannot be read.
    l_int32 red = 0, green = 0, blue = 0;
    // The JSON values convert to integers here; a value that is not a number throws.
    pixGetRGBPixel(picture, x, y, &red, &green, &blue);
    return {red, green, blue};
}

TEST_F(Batch, OverlayShowsThePageWithBlocksInTheColoursOfTheirTypesAndRegionsOverThem) {
    // The first pass uses the default level, where region outlines lie on top. The second asks for
    // blocks alone, so that their own outlines can be sampled. It overwrites the files of the
    // first.
    for (const bool regions : {true, false}) {
        std::vector<std::string> args = {dir_.file("a.png"), "-o", dir_.file("a.json"), "--overlay", dir_.file("a-overlay.png")};
        if (!regions) args.insert(args.end(), {"--level", "blocks"});
        const CommandResult r = run_blockseg(args);
        ASSERT_EQ(r.exit_code, 0) << r.err;
        const Json page = Json::parse(read_file(dir_.file("a.json")));
        PixPtr overlay(pixRead(dir_.file("a-overlay.png").c_str()));
        ASSERT_TRUE(overlay);
        // Equal widths mean the overlay is not scaled, so the coordinates in the JSON can be used
        // directly as its pixels.
        EXPECT_EQ(pixGetWidth(overlay.get()), page["width"]);
        EXPECT_GT(pixGetHeight(overlay.get()), page["height"]);  // the legend below the page
        if (regions) {
            // Each region's outline passes through its bottom right corner, over the blocks'.
            ASSERT_FALSE(page["regions"].empty());
            for (const Json& g : page["regions"]) {
                // Text is the fallback: a kind with any other name is checked against the colour
                // of text.
                const auto kind = g["kind"] == "figure" ? host::RegionKind::kFigure
                                  : g["kind"] == "drawing" ? host::RegionKind::kDrawing
                                  : g["kind"] == "vertical_text" ? host::RegionKind::kVerticalText
                                                                  : host::RegionKind::kText;
                const host::OverlayColour c = host::region_colour(kind);
                // "right" and "bottom" are taken as they stand: a region ending at 600, 800 is
                // sampled at pixel (600, 800).
                EXPECT_EQ(colour_at(overlay.get(), g["right"], g["bottom"]),
                          std::make_tuple(l_int32(c.red), l_int32(c.green), l_int32(c.blue))) << g.dump();
            }
            continue;
        }
        // At this level the key is absent altogether, not an empty array.
        EXPECT_FALSE(page.contains("regions"));
        for (const Json& b : page["blocks"]) {
            // The outline passes through the block's bottom right corner, in the colour of its type.
            const host::BlockTypeInfo& info = host::block_type_info(uint8_t(b["type_code"]));
            EXPECT_EQ(colour_at(overlay.get(), b["right"], b["bottom"]),
                      std::make_tuple(l_int32(info.red), l_int32(info.green), l_int32(info.blue))) << b.dump();
        }
    }
}

// on_terminal: runs the command with a terminal as its standard error; returns what it wrote there.
std::string on_terminal(const std::vector<std::string>& args) {
    // execv wants writable pointers, so the arguments are copied. The vector must be complete
    // before pointers into it are taken, as growing it could move the strings.
    std::vector<std::string> strings = {BLOCKSEG_CLI};
    strings.insert(strings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& s : strings) argv.push_back(s.data());
    argv.push_back(nullptr);
    int master = -1;
    // The child gets the terminal as its standard input, output and error, so `seen` holds both
    // output streams. An empty result therefore means that neither was written to.
    const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
    if (pid == 0) {
        // execv returns only on failure. _exit then ends the child without running the exit
        // handlers it shares with the test process, and 127 fails the status check below.
        execv(BLOCKSEG_CLI, argv.data());
        _exit(127);
    }
    std::string seen;
    char buffer[4096];
    // Reading has to come before waitpid: a child that fills the terminal's buffer blocks until
    // someone reads. The loop ends on 0 or on an error, which is how Linux reports that the
    // child's side has closed.
    for (ssize_t n; (n = read(master, buffer, sizeof buffer)) > 0;) seen.append(buffer, size_t(n));
    int status = 0;
    waitpid(pid, &status, 0);
    close(master);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << seen;
    return seen;
}

TEST_F(Batch, ProgressBarOnlyOnATerminalAndForSeveralPages) {
    const std::string out = dir_.file("out") + "/";
    // All three pages must have been counted by the end, hence 3/3.
    const std::string bar = on_terminal({dir_.file("book.tif"), "-o", out});
    EXPECT_NE(bar.find("] 3/3 pages"), std::string::npos) << bar;
    EXPECT_NE(bar.find(" pages/s"), std::string::npos) << bar;
    EXPECT_EQ(on_terminal({dir_.file("book.tif"), "-o", out, "-q"}), "");
    EXPECT_EQ(on_terminal({dir_.file("a.png"), "-o", out}), "");
    // run_blockseg sends standard error to a file, so the same batch has to stay silent without
    // -q.
    EXPECT_EQ(run_blockseg({dir_.file("book.tif"), "-o", out}).err, "");  // not a terminal
}

TEST_F(Batch, InterruptedBatchLeavesOnlyCompleteOutputs) {
    // Grey pages take long enough (Sauvola) for the signal to arrive in the middle of the batch.
    PixPtr page = draw_article(1240, 1754, 150);
    // Paper (0) becomes 230 and ink (1) becomes 20: dark text on light grey.
    PixPtr grey(pixConvert1To8(nullptr, page.get(), 230, 20));
    write_image(grey.get(), dir_.file("grey.jpg"), IFF_JFIF_JPEG, 150);
    std::string list;
    constexpr int kPages = 60;
    fs::create_directory(dir_.file("in"));
    for (int i = 0; i < kPages; ++i) {
        const std::string link = dir_.file("in/p" + std::to_string(i) + ".jpg");
        // Links give the one picture 60 names, and so 60 separate outputs, without 60 copies.
        fs::create_symlink(dir_.file("grey.jpg"), link);
        list += link + "\n";
    }
    write_file(dir_.file("list"), list);
    const std::string out = dir_.file("out");
    fs::create_directory(out);

    // The first pass writes a file for each page into `out`, the second a single document. The
    // checks after the signal differ accordingly.
    for (const bool one_file : {false, true}) {
        // With one output file the overlays show how far the run has come.
        const std::string target = one_file ? dir_.file("all.json") : out;
        const std::string progress = one_file ? dir_.file("overlays") : out;
        std::vector<std::string> args = {"--files-from", dir_.file("list"), "-o", target, "-j", "2"};
        if (one_file) args.insert(args.end(), {"--overlay", progress + "/"});
        // Started without waiting, so that the pid can be signalled during the run. The captured
        // streams go to the fixture's directory, not to `out`, where they would be counted as
        // outputs.
        const Running running = start_blockseg(args, dir_.path());
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        // The exists test comes first because names_in throws for a directory the command has not
        // created yet. Three names show that the batch is under way. After 60 seconds the signal
        // is sent regardless and the checks below decide.
        while (std::chrono::steady_clock::now() < deadline && (!fs::exists(progress) || names_in(progress).size() < 3))
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ::kill(running.pid, SIGINT);
        // Only this call reaps the child, so the pid above still belongs to it even if it has
        // already ended.
        const CommandResult r = finish_blockseg(running);
        // 130 is 128 + 2, the number of SIGINT. exit_code is filled in only for a normal exit, so
        // the command must handle the signal and exit by itself.
        EXPECT_EQ(r.exit_code, 130) << r.err;
        EXPECT_NE(r.err.find("blockseg: interrupted: "), std::string::npos) << r.err;
        if (one_file) {
            EXPECT_FALSE(fs::exists(target));  // never half a document
            EXPECT_NE(r.err.find(target + " was not written"), std::string::npos) << r.err;
            continue;
        }
        const std::set<std::string> written = names_in(out);
        EXPECT_GE(written.size(), 3u);
        // With all 60 outputs present the signal would have come too late to test anything.
        EXPECT_LT(written.size(), size_t(kPages));
        for (const std::string& name : written) {
            EXPECT_TRUE(name.ends_with(".json") && name[0] != '.') << name;  // no temporary files
            EXPECT_TRUE(Json::accept(read_file(out + "/" + name))) << name;  // a whole JSON document
        }
    }
}

}  // namespace
}  // namespace blockseg::clitest
