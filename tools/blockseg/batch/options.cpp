// options.cpp - argument parsing with CLI11.
#include "batch/options.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <iostream>
#include <limits>

#include <thread>

#include "batch/memory_budget.h"
#include "batch/messages.h"
#include "input/pix_ptr.h"

#ifndef BLOCKSEG_VERSION
// Used when the build does not define the version.
#define BLOCKSEG_VERSION "unknown"
#endif

namespace blockseg::host {

namespace {

constexpr int32_t kMaxDpi = 1'000'000;  // pixels per inch; anything above is a typo
constexpr int32_t kMaxJobs = 1024;

// Help text after the options.
constexpr const char* kFooter =
    "Coordinates are inclusive pixels of the page (--coords working: of the library's\n"
    "100-dpi working image).  Exit status: 0 all pages done, 1 some page or output\n"
    "failed, 2 usage error, 130 interrupted.  See blockseg(1).";

// Accepts the text only when the number fills it: "300dpi" stops at 'd', so ptr differs from end
// and the result is none. Empty text, a leading space or '+', and values beyond 32 bits give none
// as well. A minus sign is accepted, so callers check the range themselves.
std::optional<int32_t> parse_int(std::string_view text) {
    int32_t value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

// parse_error_text: the parser's complaint in the command's own words, naming the option and
// what it wants.
std::string parse_error_text(const CLI::ParseError& e) {
    const std::string what = e.what();
    // The detail is what follows the first ": ", or the whole message when there is none.
    const size_t colon = what.find(": ");
    const std::string detail = colon == std::string::npos ? what : what.substr(colon + 2);
    // A leading '-' tells a mistyped option from a stray argument, so a detail of "--foo" becomes
    // "unknown option --foo".
    if (dynamic_cast<const CLI::ExtrasError*>(&e) != nullptr)
        return (detail.rfind('-', 0) == 0 ? "unknown option " : "unexpected argument ") + detail;
    if (dynamic_cast<const CLI::ConversionError*>(&e) != nullptr) {
        // "Could not convert: --dpi = many"
        const size_t equals = detail.find(" = ");
        // For "--jobs = many" the name ends at " = " and the value starts three characters later,
        // which gives "--jobs wants a whole number, not 'many'".
        if (equals != std::string::npos)
            return detail.substr(0, equals) + " wants a whole number, not '" + detail.substr(equals + 3) + "'";
    }
    // Here the option's name comes before the first colon, so this case searches the whole message
    // and not detail.
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&e) != nullptr) {
        const size_t end = what.find(':');
        if (end != std::string::npos) return what.substr(0, end) + " needs a value";
    }
    // Every other complaint, or one without the expected separators, passes through in the
    // parser's words.
    return what;
}

// Returns the exit code so that a caller can print the message and set exit_code in one statement.
int usage_error(const std::string& message) {
    report_usage(message);
    return kExitUsage;
}

}  // namespace

// Checks only the form. Negative numbers and inverted rectangles pass, and parse_command_line()
// rejects the inverted ones.
std::optional<Rect> parse_roi(std::string_view text) {
    int32_t values[4];
    for (int i = 0; i < 4; ++i) {
        const size_t comma = text.find(',');
        // The first three numbers must be followed by a comma and the fourth must not: "1,2,3"
        // fails at the third number and "1,2,3,4,5" at the fourth.
        if ((i < 3) != (comma != std::string_view::npos)) return std::nullopt;
        // For the last number comma is npos, so substr() takes all the remaining text.
        const std::optional<int32_t> v = parse_int(text.substr(0, comma));
        if (!v) return std::nullopt;
        values[i] = *v;
        text = i < 3 ? text.substr(comma + 1) : std::string_view();
    }
    return Rect{values[0], values[1], values[2], values[3]};
}

std::string version_text() {
    LeptonicaString leptonica(getLeptonicaVersion());
    LeptonicaString libraries(getImagelibVersions());
    std::string text = "blockseg " BLOCKSEG_VERSION "\nlibblockseg " BLOCKSEG_VERSION "\n";
    // Either string may be null: the first then has a substitute, and the second is left out with
    // its parentheses.
    text += leptonica ? leptonica.get() : "leptonica (unknown version)";
    if (libraries) text += std::string(" (") + libraries.get() + ")";
    return text + "\n";
}

// Registers the options, lets CLI11 fill the variables bound to them, then checks and converts the
// values one after another. The first complaint is printed and ends the parse, so the options are
// complete only when exit_code is unset.
ParsedCommand parse_command_line(int argc, const char* const* argv) {
    ParsedCommand parsed;
    Options& o = parsed.options;
    CLI::App app{"Segment page images into typed blocks (text, vertical text, drawings, pictures).", "blockseg"};
    app.footer(kFooter);
    app.get_formatter()->column_width(26);
    app.get_formatter()->label("REQUIRED", "");

    // These hold the raw words until they are checked below, so that errors can quote them. CLI11
    // keeps references to them and writes through those in app.parse(), so they have to live at
    // least that long.
    std::string format = "json", coords = "source", level, roi;
    std::string dpi_text;
    int32_t jobs = 0;  // 0: one per core
    bool version = false;
    app.add_option("FILE", o.inputs, "image files; '-' reads standard input")->type_name("");
    app.add_option("-o,--output", o.output, "output file or DIR/ (default: standard output)")->type_name("PATH");
    app.add_option("-f,--format", format, "json (default), tsv, page, hocr or alto")->type_name("FORMAT");
    app.add_option("--coords", coords, "source (default) or working")->type_name("SYSTEM");
    app.add_option("--level", level, "blocks or regions (default: per format, see blockseg(1))")->type_name("LEVEL");
    app.add_option("--dpi", dpi_text, "resolution instead of the file's (else 300); auto: estimated")->type_name("N");
    app.add_option("--roi", roi, "segment only this rectangle, source pixels")->type_name("L,T,R,B");
    app.add_option("--overlay", o.overlay, "draw blocks and regions into FILE.png (or DIR/)")->type_name("PATH");
    app.add_option("--files-from", o.files_from, "read input paths from LIST, one per line")->type_name("LIST");
    app.add_flag("--skip-existing", o.skip_existing, "leave pages whose outputs exist (resume)");
    app.add_option("-j,--jobs", jobs, "pages in parallel (default: number of cores)")->type_name("N");
    app.add_flag("-q,--quiet", o.quiet, "no warnings and no progress bar");
    app.add_option("--max-pixels", o.max_pixels, "refuse larger pages (default 256000000)")->type_name("N");
    std::string max_memory;
    app.add_option("--max-memory", max_memory, "bytes the pages in flight may hold (default: half the memory)")
        ->type_name("SIZE");
    // Two flags are needed because o.deskew has three states: on, off, and unset when neither is
    // given.
    bool deskew = false, no_deskew = false, no_preprocess = false, no_crop = false;
    app.add_flag("--deskew", deskew, "straighten every page whose skew is measured");
    app.add_flag("--no-deskew", no_deskew, "never straighten (default: when skewed 0.2 degrees or more)");
    app.add_flag("--no-crop", no_crop, "keep dark frames around the page");
    app.add_flag("--no-preprocess", no_preprocess, "no inversion, frame clearing or deskew");
    app.add_flag("--version", version, "print versions and exit");

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        // CallForHelp derives from ParseError, so its handler has to come first; otherwise --help
        // would end as a usage error.
        std::cout << app.help();
        parsed.exit_code = kExitOk;
        return parsed;
    } catch (const CLI::ParseError& e) {
        parsed.exit_code = usage_error(parse_error_text(e));
        return parsed;
    }
    // When the option is absent, max_memory stays 0, which stands for the default.
    if (!max_memory.empty()) {
        const std::optional<int64_t> bytes = parse_memory_size(max_memory);
        if (!bytes) {
            parsed.exit_code = usage_error("--max-memory wants a size such as 4G or 512M, not '" + max_memory + "'");
            return parsed;
        }
        o.max_memory = *bytes;
    }
    if (deskew && no_deskew) {
        parsed.exit_code = usage_error("--deskew and --no-deskew exclude each other");
        return parsed;
    }
    if (deskew || no_deskew) o.deskew = deskew;
    o.preprocess = !no_preprocess;
    o.clear_frame = !no_crop;
    // Answered before the format, level and input checks, so --version needs no FILE. A bad
    // --max-memory or contradictory deskew flags are still reported first.
    if (version) {
        std::cout << version_text();
        parsed.exit_code = kExitOk;
        return parsed;
    }
    // The cast through unsigned char matters, since std::tolower is undefined for negative char
    // values. format itself is changed, so the error below quotes it in lower case.
    std::transform(format.begin(), format.end(), format.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    const std::optional<Format> f = parse_format(format);
    if (!f) {
        parsed.exit_code = usage_error("unknown format '" + format + "' (use json, tsv, page, hocr or alto)");
        return parsed;
    }
    o.format = *f;
    if (coords == "source") {
        o.coords = Coords::source;
    } else if (coords == "working") {
        o.coords = Coords::working;
    } else {
        parsed.exit_code = usage_error("unknown coordinates '" + coords + "' (use source or working)");
        return parsed;
    }
    if (!level.empty()) {
        o.level = parse_level(level);
        if (!o.level) {
            parsed.exit_code = usage_error("unknown level '" + level + "' (use blocks or regions)");
            return parsed;
        }
    }
    // --dpi is read as text because it takes a number or the word auto. Only this copy is lowered,
    // so "AUTO" works and an error still quotes what was typed.
    std::string dpi_word = dpi_text;
    std::transform(dpi_word.begin(), dpi_word.end(), dpi_word.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (dpi_word == "auto") {
        o.estimate_dpi = true;
    } else if (!dpi_text.empty()) {
        o.dpi = parse_int(dpi_text);
        if (!o.dpi) {
            parsed.exit_code = usage_error("--dpi wants a whole number or auto, not '" + dpi_text + "'");
            return parsed;
        }
        // Values too large for 32 bits have already failed in parse_int(); this rejects 0,
        // negative numbers and anything above kMaxDpi.
        if (*o.dpi < 1 || *o.dpi > kMaxDpi) {
            parsed.exit_code = usage_error("--dpi must be between 1 and " + std::to_string(kMaxDpi));
            return parsed;
        }
    }
    if (!roi.empty()) {
        o.roi = parse_roi(roi);
        if (!o.roi) {
            parsed.exit_code = usage_error("--roi wants four integers L,T,R,B, not '" + roi + "'");
            return parsed;
        }
        // Edges are inclusive, so equal ones are valid: 5,5,5,5 is a single pixel.
        if (o.roi->right < o.roi->left || o.roi->bottom < o.roi->top) {
            parsed.exit_code = usage_error("--roi " + roi + " is inverted: it wants left <= right and top <= bottom");
            return parsed;
        }
    }
    // 0 gets through on purpose, since it is also the value when --jobs is not given.
    if (jobs < 0 || jobs > kMaxJobs) {
        parsed.exit_code = usage_error("--jobs must be between 1 and " + std::to_string(kMaxJobs));
        return parsed;
    }
    // hardware_concurrency() may return 0 when the number of cores is unknown; max() then gives
    // one job.
    o.jobs = jobs > 0 ? jobs : int32_t(std::max(1u, std::thread::hardware_concurrency()));
    if (o.max_pixels < 1) {
        parsed.exit_code = usage_error("--max-pixels must be at least 1");
        return parsed;
    }
    // A list named by --files-from counts as input here without being opened.
    if (o.inputs.empty() && o.files_from.empty()) {
        parsed.exit_code = usage_error("no input files");
        return parsed;
    }
    // exit_code is still unset, which tells the caller to go on with the run.
    return parsed;
}

}  // namespace blockseg::host
