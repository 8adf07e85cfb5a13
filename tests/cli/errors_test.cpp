// errors_test.cpp - every way a run can fail: broken inputs (each one line naming file, page and
// reason, the rest of the batch still done, exit 1), usage errors (exit 2) and outputs that
// cannot be written (exit 1).  No input crashes the command.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <random>

#include "cli_harness.h"

namespace blockseg::clitest {
namespace {

using Json = nlohmann::json;

// Fixture that gives each test its own scratch directory with one drawn page in four formats and a
// three-page TIFF, from which the tests derive their broken files.
class Errors : public ::testing::Test {
protected:
    void SetUp() override {
        PixPtr page = draw_article(1240, 1754, 150);
        write_image(page.get(), dir_.file("good.png"), IFF_PNG, 150);
        write_image(page.get(), dir_.file("good.tif"), IFF_TIFF_G4, 150);
        write_image(page.get(), dir_.file("good.jpg"), IFF_JFIF_JPEG, 150);
        write_image(page.get(), dir_.file("good.pbm"), IFF_PNM, 0);
        // The array takes copies, so `page` keeps its own image and pixaDestroy frees only the
        // three copies.
        PIXA* pages = pixaCreate(3);
        for (int i = 0; i < 3; ++i) pixaAddPix(pages, page.get(), L_COPY);
        pixaWriteMultipageTiff(dir_.file("book.tif").c_str(), pages);
        pixaDestroy(&pages);
    }
    // Returns the first `bytes` bytes of a file already in the scratch directory, or the whole
    // file if it is shorter.
    std::string head(const std::string& name, size_t bytes) {
        const std::string data = read_file(dir_.file(name));
        return data.substr(0, std::min(bytes, data.size()));
    }
    ScratchDir dir_;
};

TEST_F(Errors, BrokenInputsFailOneLineEachAndTheBatchGoesOn) {
    std::string corrupt = read_file(dir_.file("good.png"));
    // XOR with a nonzero mask changes each of these 200 bytes. The PNG signature in the first 8
    // stays whole, so the file is still recognised as PNG and fails later, in its data.
    for (size_t i = 100; i < 300; ++i) corrupt[i] = char(corrupt[i] ^ 0x5a);
    const std::string book = read_file(dir_.file("book.tif"));
    // Each message is what follows the path, and only its beginning has to match. Messages with a
    // page number belong to files that could be opened; the others reject the whole input.
    const struct {
        const char* name;
        std::string bytes;  // written unless the file is meant to be missing or a directory
        const char* message;
    } cases[] = {
        {"missing.png", "", ": No such file or directory"},
        {"folder", "", ": is a directory"},
        {"empty.png", "", ": empty file"},
        {"text.png", "just some words, not an image\n", ": not an image format that blockseg reads"},
        {"cut.png", head("good.png", 5000), ": page 1: corrupt or truncated PNG data"},
        {"corrupt.png", corrupt, ": page 1: corrupt or truncated PNG data"},
        {"cut.jpg", head("good.jpg", 4000), ": page 1: corrupt or truncated JPEG data"},
        {"cut.pbm", head("good.pbm", 3000), ": page 1: corrupt or truncated PNM data"},
        {"cut.tif", head("good.tif", 2000), ": corrupt or truncated TIFF: cannot read its first page directory"},
        {"cut-book.tif", book.substr(0, book.size() - 200), ": page 3: corrupt or truncated TIFF: this page and any after"},
        {"zero.pbm", "P4\n# a page without pixels\n0 0\n", ": page 1: corrupt or truncated PNM: cannot read the image header"},
        {"huge.pbm", "P4\n60000 60000\n", ": page 1: page of 60000 x 60000 pixels exceeds the limit of 256000000 pixels (raise it with --max-pixels)"},
        {"tiny.pbm", "P4\n2 2\n\xc0\xc0", ": page 1: page of 2 x 2 pixels is too small for 300 dpi"},
    };
    // The broken files stand between two good ones, so good.tif at the end shows that the run went
    // on past all of them.
    std::vector<std::string> args = {dir_.file("good.png")};
    for (const auto& c : cases) {
        const std::string path = dir_.file(c.name);
        // The directory is created and the missing file is not, but both paths are still passed to
        // the command.
        if (std::string(c.name) == "folder") std::filesystem::create_directory(path);
        else if (std::string(c.name) != "missing.png") write_file(path, c.bytes);
        args.push_back(path);
    }
    args.push_back(dir_.file("good.tif"));
    const CommandResult r = run_blockseg(args);
    EXPECT_EQ(r.exit_code, 1);
    // The good pages are all there, in order (two good files and two pages of the cut book).
    std::istringstream out(r.out);
    std::vector<std::string> files;
    for (std::string line; std::getline(out, line);) files.push_back(Json::parse(line)["file"]);
    // The cut book is listed twice because its first two pages are read before the third fails.
    EXPECT_EQ(files, (std::vector<std::string>{dir_.file("good.png"), dir_.file("cut-book.tif"),
                                               dir_.file("cut-book.tif"), dir_.file("good.tif")}));
    const std::vector<std::string> lines = stderr_lines(r);
    for (const auto& c : cases) {
        const std::string expected = "blockseg: " + dir_.file(c.name) + c.message;
        // rfind with position 0 tests for a prefix. The count has to be exactly 1, so a failure
        // reported twice is caught as well.
        const auto found = std::count_if(lines.begin(), lines.end(),
                                         [&](const std::string& l) { return l.rfind(expected, 0) == 0; });
        EXPECT_EQ(found, 1) << expected << "\n" << r.err;
    }
    EXPECT_EQ(lines.size(), std::size(cases) + 1) << r.err;  // plus the summary
    // Five inputs fail as a whole: missing.png, folder, empty.png, text.png and cut.tif. The other
    // ten hold 12 pages: two good files, three pages of the cut book and seven files of one page.
    // Those seven and the book's third page make the 8 failures. A new case changes these totals.
    EXPECT_EQ(lines.back(), "blockseg: 8 of 12 pages failed, 5 of 15 inputs could not be read");
}

TEST_F(Errors, DamagedBytesNeverCrashTheCommand) {
    // Headers of every format followed by noise, and good files with bytes flipped: each run ends
    // with a status, never with a signal.
    std::mt19937 rng(3);
    std::vector<std::string> args;
    const std::vector<std::string> headers = {"\x89PNG\r\n\x1a\n", "II*\0", "MM\0*", "\xff\xd8\xff\xe0", "BM", "GIF89a",
                                              "P4\n16 16\n", "P5\n16 16\n255\n", "RIFF\x20\0\0\0WEBPVP8 ", "\0\0\0\x0cjP  "};
    // The counter runs on through both loops, so no file name is used twice.
    int n = 0;
    for (const std::string& h : headers) {
        std::string bytes = h;
        for (int i = 0; i < 300; ++i) bytes += char(rng());
        args.push_back(dir_.file("noise" + std::to_string(n++)));
        write_file(args.back(), bytes);
    }
    for (const char* good : {"good.png", "good.tif", "good.jpg", "book.tif"}) {
        std::string bytes = read_file(dir_.file(good));
        for (int k = 0; k < 10; ++k) {
            // Each variant starts from the intact bytes, so damage does not add up from one to the
            // next.
            std::string damaged = bytes;
            // Up to 20 bytes change: a position can be drawn twice, or a byte replaced by its own
            // value. The modulo needs a file that is not empty.
            for (int i = 0; i < 20; ++i) damaged[rng() % damaged.size()] = char(rng());
            args.push_back(dir_.file("damaged" + std::to_string(n++)));
            write_file(args.back(), damaged);
        }
    }
    // All files go through a single run, so a crash on one of them ends the run and shows up as
    // its signal.
    const CommandResult r = run_blockseg(args);
    EXPECT_EQ(r.signal, 0) << r.err;
    // Either status will do, since it depends on what the random bytes hit.
    EXPECT_TRUE(r.exit_code == 0 || r.exit_code == 1) << r.exit_code << "\n" << r.err;
    // The prefix is required on each line, so a message printed directly by an image library fails
    // the test too.
    for (const std::string& line : stderr_lines(r)) EXPECT_EQ(line.rfind("blockseg: ", 0), 0u) << line;
}

TEST_F(Errors, UsageErrorsExitWithTwo) {
    const std::string good = dir_.file("good.png");
    // Each command line is refused with its own message, matched from its start. The PAGE XML case
    // counts pages and not files: one in good.png and three in book.tif make the 4.
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{}, "blockseg: no input files"},
        {{good, "--bogus"}, "blockseg: unknown option --bogus"},
        {{good, "-f", "xml"}, "blockseg: unknown format 'xml' (use json, tsv, page, hocr or alto)"},
        {{good, "--coords", "page"}, "blockseg: unknown coordinates 'page' (use source or working)"},
        {{good, "--level", "lines"}, "blockseg: unknown level 'lines' (use blocks or regions)"},
        {{good, "--dpi", "0"}, "blockseg: --dpi must be between 1 and 1000000"},
        {{good, "--dpi", "many"}, "blockseg: --dpi wants a whole number or auto, not 'many'"},
        {{good, "--roi", "1,2,3"}, "blockseg: --roi wants four integers L,T,R,B, not '1,2,3'"},
        {{good, "--roi=1,2,3,x"}, "blockseg: --roi wants four integers L,T,R,B, not '1,2,3,x'"},
        {{good, "-j", "-3"}, "blockseg: --jobs must be between 1 and 1024"},
        {{good, "--max-pixels", "0"}, "blockseg: --max-pixels must be at least 1"},
        {{"-", "-"}, "blockseg: standard input can be read only once ('-' given 2 times)"},
        {{"--files-from", dir_.file("no-list")}, "blockseg: " + dir_.file("no-list") + ": cannot read the list: No such file"},
        {{good, dir_.file("book.tif"), "-f", "page"}, "blockseg: PAGE XML holds one page per file and the input has 4 pages"},
        {{dir_.file("book.tif"), "--overlay", dir_.file("o.png")}, "blockseg: --overlay FILE.png holds one page"},
    };
    for (const auto& c : cases) {
        const CommandResult r = run_blockseg(c.args);
        EXPECT_EQ(r.exit_code, 2) << c.message;
        // Nothing may reach standard output, even where the command line also names a good file.
        EXPECT_EQ(r.out, "") << c.message;
        EXPECT_EQ(r.err.rfind(c.message, 0), 0u) << "expected: " << c.message << "\ngot: " << r.err;
    }
}

TEST_F(Errors, OutputsThatCannotBeWrittenAreReported) {
    const std::string good = dir_.file("good.png");
    const std::string under_file = good + "/out";  // a path below a regular file: writing fails, also as root
    // The paths below good.png fail because a regular file is used as a directory. /dev/full can
    // be opened but refuses each write with "No space left on device", so it tests errors that
    // come up only while writing.
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{good, "-o", under_file + ".json"}, "blockseg: " + under_file + ".json: cannot write: Not a directory"},
        {{good, "-o", under_file + "/"}, "blockseg: " + under_file + "/: cannot create the directory: Not a directory"},
        {{good, "-o", "/dev/full"}, "blockseg: /dev/full: cannot write: No space left on device"},
        {{good, dir_.file("good.tif"), "-o", "/dev/full", "-f", "alto"}, "blockseg: /dev/full: cannot write: No space left on device"},
        {{good, "-o", dir_.file("out.json"), "--overlay", under_file + ".png"},
         "blockseg: " + good + ": page 1: cannot write " + under_file + ".png: Not a directory"},
    };
    for (const auto& c : cases) {
        const CommandResult r = run_blockseg(c.args);
        EXPECT_EQ(r.exit_code, 1) << c.message;
        // The whole of standard error has to be this one line, so neither a second report nor a
        // summary may follow it, even with two inputs.
        EXPECT_EQ(stderr_lines(r), std::vector<std::string>{c.message});
    }
    // The output that could be written was, in spite of the failed overlay.
    EXPECT_EQ(Json::parse(read_file(dir_.file("out.json")))["file"], good);
}

}  // namespace
}  // namespace blockseg::clitest
