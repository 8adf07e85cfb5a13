// cli_harness.cpp - process spawning, scratch directories, drawn pages and output parsers.
#include "cli_harness.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

// POSIX leaves this declaration to the program. Handing it to posix_spawn lets the command see
// variables that a test has set with setenv.
extern char** environ;

namespace blockseg::clitest {

namespace fs = std::filesystem;

namespace {

// In Leptonica's 1-bit images a set pixel is black.
constexpr int32_t kBlack = 1;

// PIX_SET needs no source picture, and pixRasterop clips the rectangle to the image.
void fill(PIX* pix, int32_t x, int32_t y, int32_t w, int32_t h) {
    pixRasterop(pix, x, y, w, h, PIX_SET, nullptr, 0, 0);
}

// text_line: words of random width separated by word gaps, from x0 to at most x1.
void text_line(PIX* pix, std::mt19937* rng, int32_t x0, int32_t x1, int32_t y, int32_t height, int32_t gap) {
    // For a height of 12 the words are 24 to 84 pixels wide.
    std::uniform_int_distribution<int32_t> word(2 * height, 7 * height);
    for (int32_t x = x0; x < x1;) {
        // The last word is cut at x1, so a line never runs into the margin or the next column.
        const int32_t w = std::min(word(*rng), x1 - x);
        fill(pix, x, y, w, height);
        x += w + gap;
    }
}

void wait_for(pid_t pid, CommandResult* result) {
    int status = 0;
    // A signal to the test process can interrupt the wait, which is then simply repeated.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Just one of the two fields is set; the other keeps its initial value, so a test can tell an
    // exit from a death by signal.
    if (WIFEXITED(status)) result->exit_code = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result->signal = WTERMSIG(status);
}

}  // namespace

ScratchDir::ScratchDir() {
    // mkdtemp replaces the X's in place, so path_ is taken from the string after the call.
    std::string pattern = (fs::temp_directory_path() / "blockseg-cli-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
    path_ = pattern;
}

ScratchDir::~ScratchDir() {
    std::error_code ec;
    // The overload with an error code does not throw for a failed removal, which in a destructor
    // would end the program.
    fs::remove_all(path_, ec);
}

// `scratch` must exist until finish_blockseg has read the two output files in it. Files rather
// than pipes mean that the command cannot block on output nobody is reading yet.
Running start_blockseg(const std::vector<std::string>& args, const std::string& scratch) {
    Running running;
    running.out_path = scratch + "/.stdout";
    running.err_path = scratch + "/.stderr";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string in_path = scratch + "/.stdin";
    // Without a prepared .stdin the command reads end of file at once, instead of waiting on the
    // test's own input.
    posix_spawn_file_actions_addopen(&actions, 0, fs::exists(in_path) ? in_path.c_str() : "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, running.out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, running.err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<std::string> argv_strings = {BLOCKSEG_CLI};
    argv_strings.insert(argv_strings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // These pointers lead into argv_strings, which must not change from here until the spawn.
    for (std::string& s : argv_strings) argv.push_back(s.data());
    argv.push_back(nullptr);
    // posix_spawn returns an error number rather than -1. The pid of -1 set below tells
    // finish_blockseg that there is nothing to wait for.
    if (posix_spawn(&running.pid, BLOCKSEG_CLI, &actions, nullptr, argv.data(), environ) != 0) {
        ADD_FAILURE() << "cannot start " << BLOCKSEG_CLI;
        running.pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    return running;
}

// Call it once for each start, since waiting reaps the process. The outputs are read after the
// wait, when they are complete.
CommandResult finish_blockseg(const Running& running) {
    CommandResult result;
    if (running.pid < 0) return result;
    wait_for(running.pid, &result);
    result.out = read_file(running.out_path);
    result.err = read_file(running.err_path);
    return result;
}

CommandResult run_blockseg(const std::vector<std::string>& args, const std::string& input) {
    ScratchDir scratch;
    // The file must be there before the start, which looks for it. Empty input needs none, as
    // /dev/null reads the same.
    if (!input.empty()) write_file(scratch.file(".stdin"), input);
    return finish_blockseg(start_blockseg(args, scratch.path()));
}

// Equal arguments give an equal picture with the same standard library. The distributions may
// differ between libraries, so tests should not rely on exact word positions.
PixPtr draw_article(int32_t width, int32_t height, int32_t dpi, uint32_t seed) {
    PixPtr pix(pixCreate(width, height, 1));
    pixSetResolution(pix.get(), dpi, dpi);
    std::mt19937 rng(seed);
    // Fractions are cut off: at 150 dpi the pitch of 0.11 inch is 16.5, so 16 pixels.
    const auto at = [dpi](double inches) { return int32_t(inches * dpi); };
    const int32_t margin = at(0.5), gutter = at(0.3);
    const int32_t x_height = at(0.08), pitch = at(0.11), word_gap = at(0.04);
    // Title: one tall line across the page.
    text_line(pix.get(), &rng, margin, width - margin, margin, at(0.16), at(0.08));
    // For 1240 pixels at 150 dpi: (1240 - 2 * 75 - 45) / 2 = 522, with the columns starting at 75
    // and 642.
    const int32_t column = (width - 2 * margin - gutter) / 2;
    const int32_t top = margin + at(0.45), bottom = height - margin;
    for (int c = 0; c < 2; ++c) {
        const int32_t x0 = margin + c * (column + gutter);
        int32_t y = top;
        if (c == 1) {
            // The picture: a block of dense random dots on top of the right column.
            const int32_t h = at(1.2);
            std::bernoulli_distribution dot(0.45);
            for (int32_t py = y; py < y + h; ++py)
                for (int32_t px = x0; px < x0 + column; ++px)
                    if (dot(rng)) pixSetPixel(pix.get(), px, py, kBlack);
            // At 150 dpi the picture is 180 pixels high and the gap 45, so the right column's text
            // starts 225 pixels below the left's.
            y += h + at(0.3);
        }
        int line_in_paragraph = 0;
        // Tests the bottom of the line about to be drawn, which keeps it above the lower margin.
        while (y + x_height < bottom) {
            // Every fifth line ends its paragraph and is only two thirds as long, 348 of 522
            // pixels.
            const bool last = ++line_in_paragraph == 5;
            text_line(pix.get(), &rng, x0, last ? x0 + column * 2 / 3 : x0 + column, y, x_height, word_gap);
            y += pitch;
            if (last) {
                y += at(0.15);  // paragraph gap
                line_in_paragraph = 0;
            }
        }
    }
    return pix;
}

void write_image(PIX* pix, const std::string& path, int32_t format, int32_t dpi) {
    // This changes the caller's picture too, not just the file.
    pixSetResolution(pix, dpi, dpi);
    if (format == IFF_JFIF_JPEG) {
        // ASSERT returns from this function only; the calling test records the failure but goes
        // on.
        ASSERT_EQ(pixWriteJpeg(path.c_str(), pix, 90, 0), 0) << path;
        return;
    }
    ASSERT_EQ(pixWrite(path.c_str(), pix, format), 0) << path;
}

// Calls the library directly on the same ink, bypassing the command. The copy goes pixel by pixel,
// so it depends on neither image's memory layout.
std::vector<Block> library_blocks(PIX* ink, int32_t dpi, const int32_t* roi) {
    testing::PackedPage page(pixGetWidth(ink), pixGetHeight(ink));
    for (int32_t y = 0; y < page.height; ++y)
        for (int32_t x = 0; x < page.width; ++x) {
            l_uint32 v = 0;
            pixGetPixel(ink, x, y, &v);
            if (v) page.set(x, y);
        }
    std::vector<Block> blocks;
    EXPECT_EQ(testing::segment(page, dpi, roi, &blocks), 0);
    return blocks;
}

std::vector<Block> parse_tsv(const std::string& text) {
    std::vector<Block> blocks;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        Block b{};
        // Fields after the fifth are ignored. A line with fewer, even an empty one, fails the test
        // and is left out.
        if (fields >> b.left >> b.top >> b.right >> b.bottom >> b.type) blocks.push_back(b);
        else ADD_FAILURE() << "not a TSV block line: '" << line << "'";
    }
    return blocks;
}

std::string validate_xml(const std::string& document, const std::string& schema) {
    ScratchDir scratch;
    const std::string doc = scratch.file("doc.xml"), report = scratch.file("report");
    write_file(doc, document);
    const std::string dir = BLOCKSEG_SCHEMA_DIR;
    const std::string command = "XML_CATALOG_FILES='" + dir + "/catalog.xml' '" XMLLINT "' --nonet --noout --schema '" +
                                dir + "/" + schema + "' '" + doc + "' >'" + report + "' 2>&1";
    const int status = std::system(command.c_str());
    // Empty means valid. An error always yields text, even with an empty report, because the
    // status is appended. That is the raw wait status: on Linux exit code 3 shows as 768.
    return status == 0 ? std::string() : read_file(report) + "(status " + std::to_string(status) + ")";
}

// A file that cannot be opened reads as an empty string.
std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void write_file(const std::string& path, const std::string& bytes) {
    // Opening truncates, so earlier contents are replaced. Binary mode keeps the bytes as given.
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

std::vector<std::string> stderr_lines(const CommandResult& result) {
    std::vector<std::string> lines;
    std::istringstream in(result.err);
    std::string line;
    // Blank lines are dropped, so the size of the result counts lines with text.
    while (std::getline(in, line))
        if (!line.empty()) lines.push_back(line);
    return lines;
}

}  // namespace blockseg::clitest
