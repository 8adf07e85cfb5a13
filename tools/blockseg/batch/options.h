// options.h - the command line of blockseg.
//
//   Options                   every setting of a run
//   parse_command_line()      read argv; print --help, --version or a usage error
//   parse_roi()               "L,T,R,B" -> Rect
//   kDefaultMaxPixels         the default of --max-pixels
//
// Exit codes: 0 every page done, 1 some page or output failed, 2 usage error, 128 + signal when
// interrupted (130 for Ctrl-C).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pipeline/geometry.h"
#include "pipeline/page_result.h"
#include "output/writer.h"

namespace blockseg::host {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitSignalBase = 128;

// 256 million pixels: an A2 page at 600 dpi, an A4 page at 1200 dpi; about 1 GB as colour.
inline constexpr int64_t kDefaultMaxPixels = 256'000'000;

struct Options {
    std::vector<std::string> inputs;  // FILE arguments, "-" for standard input
    std::string files_from;           // --files-from LIST ("-" for standard input), "" when not given
    std::string output;               // -o; "" or "-" for standard output
    Format format = Format::json;
    Coords coords = Coords::source;
    std::optional<Level> level;       // --level; unset: each format's default
    std::optional<int32_t> dpi;       // --dpi N
    bool estimate_dpi = false;        // --dpi auto
    std::optional<Rect> roi;
    std::string overlay;              // --overlay FILE.png or DIR, "" when not given
    bool skip_existing = false;
    int32_t jobs = 1;                 // pages in parallel; parse_command_line() turns -j 0 into one per core
    bool quiet = false;
    int64_t max_pixels = kDefaultMaxPixels;
    int64_t max_memory = 0;           // --max-memory: bytes pages in flight may hold (0: half the memory)
    std::optional<bool> deskew;       // --deskew / --no-deskew; none: straighten when sure
    bool preprocess = true;           // --no-preprocess turns every step off
    bool clear_frame = true;          // --no-crop keeps dark frames
};

struct ParsedCommand {
    Options options;
    std::optional<int> exit_code;  // set when the command is done (help, version, usage error)
};

// parse_command_line: the options of argv with every default resolved (-j 0 or none: one job per
// core), so that one Options describes the run.  --help and --version print to standard output and
// set exit_code 0; a usage error prints "blockseg: message" and a hint to standard error and sets 2.
ParsedCommand parse_command_line(int argc, const char* const* argv);

// parse_roi: four integers separated by commas.
std::optional<Rect> parse_roi(std::string_view text);

// version_text: the versions of blockseg, the library and Leptonica with its image libraries.
std::string version_text();

}  // namespace blockseg::host
