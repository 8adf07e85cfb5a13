// cli_harness.h - what the command-line tests share: running the blockseg binary, scratch
// directories, drawn test pages written as image files, and parsers of the outputs.
//
//   run_blockseg()            run the command, wait, collect exit status, stdout and stderr
//   start_blockseg()          start it in the background (for signals); finish_blockseg() waits
//   ScratchDir                a fresh directory removed after the test
//   draw_article()            a 1-bit two-column page: title, paragraphs of text lines, a picture
//   write_image()             a Leptonica picture as PNG, TIFF, PNM, JPEG, BMP or WebP file
//   library_blocks()          the library's own blocks for a 1-bit picture (working pixels)
//   parse_tsv()               "left top right bottom type" lines
//   validate_xml()            xmllint against a schema under tests/cli/schemas
//   read_file(), write_file(), stderr_lines()
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "pipeline/geometry.h"
#include "input/pix_ptr.h"
#include "support/pbm.h"

namespace blockseg::testing {

// Readable blocks in test messages.
inline void PrintTo(const Block& b, std::ostream* os) {
    *os << "{" << b.left << " " << b.top << " " << b.right << " " << b.bottom << " type " << b.type << "}";
}

}  // namespace blockseg::testing

namespace blockseg::host {

inline void PrintTo(const Rect& r, std::ostream* os) {
    *os << "{" << r.left << " " << r.top << " " << r.right << " " << r.bottom << "}";
}

}  // namespace blockseg::host

namespace blockseg::clitest {

using host::PixPtr;
using testing::Block;

struct CommandResult {
    int exit_code = -1;  // exit status, or -1 when killed by a signal
    int signal = 0;      // the signal that ended it, or 0
    std::string out;
    std::string err;
};

// run_blockseg: runs the blockseg binary with `args`; standard input holds `input`.
CommandResult run_blockseg(const std::vector<std::string>& args, const std::string& input = "");

struct Running {
    pid_t pid = -1;
    std::string out_path, err_path;
};
Running start_blockseg(const std::vector<std::string>& args, const std::string& scratch);
CommandResult finish_blockseg(const Running& running);

class ScratchDir {
public:
    ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    ~ScratchDir();
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// draw_article: a 1-bit page (1 = ink) of width x height pixels laid out for `dpi`: a full-width title
// line, two columns of paragraphs of text lines and a picture in the right column.  `seed` varies
// the word widths.
PixPtr draw_article(int32_t width, int32_t height, int32_t dpi, uint32_t seed = 1);

// write_image: writes pix to path in a Leptonica IFF_* format with resolution dpi (0: none stored).
void write_image(PIX* pix, const std::string& path, int32_t format, int32_t dpi);

// library_blocks: local_topdown's blocks for a 1-bit picture.
std::vector<Block> library_blocks(PIX* ink, int32_t dpi, const int32_t* roi = nullptr);

std::vector<Block> parse_tsv(const std::string& text);

// validate_xml: xmllint's verdict on a document against one of the schemas; "" when it is valid,
// else xmllint's report.
std::string validate_xml(const std::string& document, const std::string& schema);

std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& bytes);

// stderr_lines: the lines of a command's standard error.
std::vector<std::string> stderr_lines(const CommandResult& result);

}  // namespace blockseg::clitest
