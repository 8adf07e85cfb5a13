// input_kinds.cpp - the command's throughput and phases on every kind of input, both decoder paths.
#include "input_kinds.h"

#include <leptonica/allheaders.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <system_error>
#include <thread>

#include "batch/allocator.h"
#include "input/binarise.h"
#include "input/decoder_choice.h"
#include "input/input.h"
#include "output/writer.h"
#include "pipeline/page_pipeline.h"

// The environment of this process, the source of the filtered copy in run_command(). It must stay
// outside the namespaces to refer to the C library's variable.
extern char** environ;

namespace blockseg::bench {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Stamped on every image before it is written, whatever resolution the sample states, so that all
// kinds are the same page at the same scale.
constexpr int32_t kDpi = 300;
// Paper is the value for 0 bits and print the value for 1 bits, since a 1 is ink in a Leptonica
// 1-bit image.
constexpr l_uint8 kPaper = 235, kPrint = 25;  // grey levels of the grey page
// The shade at a point is (x + y) / 400 levels: at x = 2400, y = 3200 the paper drops by 14, from
// 235 to 221.
constexpr int32_t kShadeStep = 400;           // pixels per grey level of the paper's uneven shade
// The colour page: every grey level scaled per channel, so that the paper turns cream and the ink
// stays dark (a warm tint of red 0.94, green 0.88, blue 0.75 of the grey level).
constexpr float kTintRed = 0.94f, kTintGreen = 0.88f, kTintBlue = 0.75f;
// 2^30 pixels, handed to the pipeline as its max_pixels option when phases() runs a page in
// process.
constexpr int64_t kMaxPixels = int64_t{1} << 30;
// Kept in the NAME=value form of an environment entry, because run_command() appends it to the
// child's environment as it is.
constexpr const char* kDecoderVariable = "BLOCKSEG_DECODERS=leptonica";

// kind and what are labels for the report's tables; path is the master file from which the batch
// copies are made.
struct KindFile {
    std::string kind, what, path;
};

// Takes the values by copy, so sorting leaves the caller's order alone. An even count averages the
// middle two: 1, 2, 4, 10 gives 3. No values give 0, which is how a measurement that never
// succeeded shows up.
double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// grey_page: the ink as a scan on uneven paper: smoothed strokes, paper darkening toward the bottom
// right.
PIX* grey_page(PIX* ink) {
    PIX* grey = pixConvert1To8(nullptr, ink, kPaper, kPrint);
    // Half-widths of 1 make a 3 by 3 mean, which turns the hard edges of the strokes into
    // intermediate greys as a scanner would.
    PIX* smooth = pixBlockconv(grey, 1, 1);
    pixDestroy(&grey);
    if (smooth == nullptr) return nullptr;
    const int32_t w = pixGetWidth(smooth), h = pixGetHeight(smooth), wpl = pixGetWpl(smooth);
    l_uint32* data = pixGetData(smooth);
    for (int32_t y = 0; y < h; ++y) {
        // wpl counts 32-bit words, not bytes, which fits the l_uint32 pointer arithmetic.
        l_uint32* line = data + size_t(y) * size_t(wpl);
        for (int32_t x = 0; x < w; ++x) {
            // GET_DATA_BYTE and SET_DATA_BYTE take care of the byte order inside Leptonica's
            // 32-bit words; indexing the line as plain bytes would swap pixels on little-endian
            // machines.
            const int32_t v = GET_DATA_BYTE(line, x) - (x + y) / kShadeStep;
            // Print at 25 would go below 0 once x + y reaches 10400, and without the clamp the
            // cast to an unsigned byte would wrap it round to near white.
            SET_DATA_BYTE(line, x, l_uint8(std::max(0, v)));
        }
    }
    pixSetResolution(smooth, kDpi, kDpi);
    return smooth;
}

// write_kinds: the sample page in every kind, in dir; empty when Leptonica cannot make them.
std::vector<KindFile> write_kinds(const std::string& sample, const fs::path& dir) {
    PIX* ink = pixRead(sample.c_str());
    // The grey and colour pages are derived from the 1-bit one, so a sample of any other depth is
    // refused.
    if (ink == nullptr || pixGetDepth(ink) != 1) {
        pixDestroy(&ink);
        return {};
    }
    pixSetResolution(ink, kDpi, kDpi);
    PIX* grey = grey_page(ink);
    // The chain runs ink, grey, tinted, colour, and each step is skipped when the one before it
    // failed. The conversion to 32 bits is needed because the tint is applied per colour channel.
    PIX* tinted = grey ? pixConvertTo32(grey) : nullptr;
    // Paper at 235 becomes about 221 red, 207 green and 176 blue, while print at 25 stays dark in
    // all three channels.
    PIX* colour = tinted ? pixMultConstantColor(tinted, kTintRed, kTintGreen, kTintBlue) : nullptr;
    if (colour) pixSetResolution(colour, kDpi, kDpi);
    // The order matters twice: the writes below address the files by index, and the batches and
    // the report's rows follow it.
    std::vector<KindFile> files = {
        {"1-bit PNG", "the sample page as Leptonica writes it", (dir / "page-1bit.png").string()},
        {"TIFF G4", "the same bits, CCITT G4", (dir / "page-g4.tif").string()},
        {"grey PNG", "smoothed strokes on unevenly shaded paper, 8 bits", (dir / "page-grey.png").string()},
        {"grey JPEG", "the grey page, quality 75", (dir / "page-grey.jpg").string()},
        {"colour JPEG", "the grey page tinted, quality 75, chroma subsampled", (dir / "page-colour.jpg").string()},
    };
    // A non-null colour implies that grey exists too, so testing it first guards the writes that
    // follow. pixWrite returns 0 on success, and the chain stops at the first failure.
    const bool ok = colour != nullptr && pixWrite(files[0].path.c_str(), ink, IFF_PNG) == 0 &&
                    pixWrite(files[1].path.c_str(), ink, IFF_TIFF_G4) == 0 &&
                    pixWrite(files[2].path.c_str(), grey, IFF_PNG) == 0 &&
                    pixWrite(files[3].path.c_str(), grey, IFF_JFIF_JPEG) == 0 &&
                    pixWrite(files[4].path.c_str(), colour, IFF_JFIF_JPEG) == 0;
    // Reached on success and failure alike; pixDestroy accepts a pointer to a null image, so the
    // steps that failed need no special case.
    pixDestroy(&ink);
    pixDestroy(&grey);
    pixDestroy(&tinted);
    pixDestroy(&colour);
    return ok ? files : std::vector<KindFile>{};
}

// run_command: runs args without a shell, with BLOCKSEG_DECODERS=leptonica added to the environment
// when `baseline`; true when it exited with 0.
bool run_command(const std::vector<std::string>& args, bool baseline) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> env;
    // Static, so the writable characters behind the environment entry outlive each call and are
    // set up once.
    static std::string variable = kDecoderVariable;
    // Any BLOCKSEG_DECODERS setting inherited from the caller is dropped. Otherwise it would turn
    // the direct runs into baseline runs, or leave the name in the baseline's environment twice.
    for (char** e = environ; *e != nullptr; ++e)
        if (std::string(*e).rfind("BLOCKSEG_DECODERS=", 0) != 0) env.push_back(*e);
    if (baseline) env.push_back(variable.data());
    env.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), env.data()) != 0) return false;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A file that cannot be opened yields an empty string, the same as an empty file. same_outputs()
// makes up for that by comparing the file counts as well.
std::string read_all(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// same_outputs: whether two output directories hold the same files with the same bytes.
bool same_outputs(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    size_t files = 0;
    // The loop finds files that differ or are missing from b; the second count finds those that
    // exist only in b.
    for (const auto& entry : fs::directory_iterator(a, ec)) {
        ++files;
        if (read_all(entry.path()) != read_all(b / entry.path().filename())) return false;
    }
    size_t other = 0;
    for (const auto& entry : fs::directory_iterator(b, ec)) other += entry.is_regular_file() ? 1 : 0;
    // Two empty directories do not count as the same, so a command that wrote nothing cannot pass.
    return files > 0 && files == other;
}

// phases: the phases of one page of `file`, with the direct decoders or without, medians of rounds.
PhaseTimes phases(const std::string& file, bool direct, int32_t rounds) {
    using namespace blockseg::host;
    // The file is read once, before any timing, so the decode phase works from memory and does not
    // include the disk. source.data points into bytes, which therefore has to outlive the loop.
    const std::string bytes = read_all(file);
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    PageSource source;
    source.data = data;
    source.size = bytes.size();
    source.file = file;
    std::string reason;
    // Returns all-zero phases when the image cannot be surveyed. The decoder choice has not been
    // touched yet, so there is nothing to restore.
    if (!survey_image(data, bytes.size(), &source.survey, &reason)) return {};
    keep_page_buffers();  // as the command does before its first page
    // Selects the decoder path inside this process, the counterpart of the environment variable
    // that run_command() gives to the child.
    use_direct_decoders(direct);
    std::vector<double> decode, binarise, library, regions, write, total;
    for (int32_t r = -1; r < rounds; ++r) {  // run -1 warms the buffers and is not counted
        PipelineOptions options;
        options.max_pixels = kMaxPixels;
        options.preprocess = false;  // as the batches run: the decoders' share, not the page cleaning's
        PageOutcome outcome;
        // A failure ends the loop without an error: the medians then cover the runs completed so
        // far, or are 0 if there were none.
        if (!process_page(source, options, &outcome, &reason)) break;
        DocumentSettings settings;
        settings.version = "bench";
        // A fixed version and timestamp keep the written text the same in every run.
        settings.timestamp = "2024-01-31T12:00:00Z";
        // process_page() reports the other phases itself; the writer is called here, so its time
        // is taken here, covering its creation, the page and the closing text.
        const auto start = Clock::now();
        const auto writer = make_writer(Format::json, settings);
        std::string text = writer->add_page(outcome.result);
        text += writer->finish();
        const double written = ms_since(start);
        if (r < 0) continue;
        const PageTimings& t = outcome.timings;
        decode.push_back(t.decode);
        binarise.push_back(t.prepare);
        library.push_back(t.segment);
        regions.push_back(t.regions);
        write.push_back(written);
        // Summed per run before the median is taken. The median of the sums need not equal the sum
        // of the phases' medians, so the total column may differ slightly from the row's other
        // figures.
        total.push_back(t.decode + t.prepare + t.segment + t.regions + written);
    }
    // The choice outlives this function, so it is put back to the direct decoders for whatever
    // runs next in the process.
    use_direct_decoders(true);
    PhaseTimes t;
    t.decode = median(decode);
    t.binarise = median(binarise);
    t.library = median(library);
    t.regions = median(regions);
    t.write = median(write);
    t.total = median(total);
    return t;
}

// For example, fixed(0.875, 1) gives "0.9" and fixed(2, 2) gives "2.00".
std::string fixed(double v, int digits) {
    std::ostringstream s;
    s.setf(std::ios::fixed);
    s.precision(digits);
    s << v;
    return s.str();
}

// spin: a chain of integer arithmetic of `steps` steps that the compiler cannot fold away.
uint64_t spin(uint64_t seed, int64_t steps) {
    // Each step needs the result of the one before, so the loop's time is set by the latency of
    // one chain. The arithmetic is unsigned, so overflow wraps modulo 2^64 and is well defined.
    uint64_t x = seed | 1;
    for (int64_t i = 0; i < steps; ++i) x = x * 6364136223846793005ull + 1442695040888963407ull;
    return x;
}

// Steps of the arithmetic loop per thread: about a tenth of a second on one core.
constexpr int64_t kSpinSteps = 200'000'000;

// Words of the busy loop's block: 16 KiB, well inside any core's first-level data cache.
constexpr size_t kBusyBlockWords = 2048;
// Steps of the busy loop per thread (four chains of a quarter each): about a tenth of a second.
constexpr int64_t kBusySteps = 400'000'000;

// busy_spin: four independent chains of multiply-add, each step adding a word of a small block, so
// that the core's multiplier and loads are kept busy rather than waiting on one chain's latency.
uint64_t busy_spin(uint64_t seed, int64_t steps) {
    uint64_t block[kBusyBlockWords];
    // The block lives on the thread's own stack and is filled from the seed, so threads share no
    // data while they run.
    for (size_t i = 0; i < kBusyBlockWords; ++i) block[i] = (seed + i) * 0x9E3779B97F4A7C15ull;
    // seed | 1 is odd and the offsets are even, so the four chains start from four different odd
    // values.
    uint64_t a = seed | 1, b = a + 2, c = a + 4, d = a + 6;
    constexpr uint64_t kMultiplier = 6364136223846793005ull;
    for (int64_t i = 0; i < steps; i += 4) {
        // The mask wraps the index at 2048 and works only because that is a power of two. i
        // advances by 4, so j is at most 2044 and j + 3 at most 2047, the last word of the block.
        const size_t j = size_t(i) & (kBusyBlockWords - 1);
        a = a * kMultiplier + block[j];
        b = b * kMultiplier + block[j + 1];
        c = c * kMultiplier + block[j + 2];
        d = d * kMultiplier + block[j + 3];
    }
    // All four chains enter the result; one left out could be dropped by the compiler as unused.
    return a ^ b ^ c ^ d;
}

// loop_seconds: the best wall time of `rounds` rounds of loop(seed) on n threads at once.
template <typename Loop>
double loop_seconds(int32_t n, int32_t rounds, Loop loop) {
    double best = -1;
    for (int32_t r = 0; r < rounds; ++r) {
        std::vector<std::thread> pool;
        // Sized before the threads start, so the vector never reallocates under them, and each
        // thread writes only its own element.
        std::vector<uint64_t> results(static_cast<size_t>(n));
        const auto start = Clock::now();
        for (int32_t t = 0; t < n; ++t) pool.emplace_back([&results, &loop, t] { results[size_t(t)] = loop(uint64_t(t)); });
        // The join makes the results visible to this thread and must come before they are read and
        // before loop goes out of use.
        for (std::thread& t : pool) t.join();
        const double seconds = ms_since(start) / 1e3;
        static volatile uint64_t kept;  // the results are used, so the loops are not dropped
        for (const uint64_t v : results) kept = kept ^ v;
        // -1 marks that no round has been timed; it is also the return value when rounds is 0.
        if (best < 0 || seconds < best) best = seconds;
    }
    return best;
}

}  // namespace

std::vector<LoopScaling> arithmetic_scaling(const std::vector<int32_t>& threads, int32_t rounds) {
    std::vector<LoopScaling> out;
    double one = 0, busy_one = 0;  // seconds of one thread's loops
    const auto waiting = [](uint64_t seed) { return spin(seed, kSpinSteps); };
    const auto busy = [](uint64_t seed) { return busy_spin(seed, kBusySteps); };
    for (const int32_t n : threads) {
        const double best = loop_seconds(n, rounds, waiting);
        const double busy_best = loop_seconds(n, rounds, busy);
        // The single-thread time is the base of every ratio, so 1 must come before the larger
        // counts in threads; entries ahead of it get 0, which the report treats as not measured.
        if (n == 1) {
            one = best;
            busy_one = busy_best;
        }
        out.push_back({n, one > 0 && best > 0 ? one / best : 0,
                       busy_one > 0 && busy_best > 0 ? busy_one / busy_best : 0});
    }
    return out;
}

// Works in three stages: write the sample in every kind, time the command on a batch of each by
// both decoder paths, then time the phases of one page in process. A failure sets problem and
// leaves kinds empty, and each return after the directory is made removes it first.
InputKinds time_input_kinds(const std::string& command, const std::string& sample, int32_t pages, int32_t rounds) {
    InputKinds out;
    out.command = command;
    out.pages = pages;
    out.rounds = rounds;
    std::error_code ec;
    std::string pattern = (fs::temp_directory_path(ec) / "blockseg-kinds-XXXXXX").string();
    if (ec || mkdtemp(pattern.data()) == nullptr) {
        out.problem = "no temporary directory";
        return out;
    }
    const fs::path dir(pattern);
    const std::vector<KindFile> files = write_kinds(sample, dir);
    if (files.empty()) {
        out.problem = "Leptonica could not write the sample page " + sample + " in every kind";
        fs::remove_all(dir, ec);
        return out;
    }
    // A batch of copies of each kind, and its list.
    std::vector<fs::path> lists;
    // ec ends both loops at the first error and is examined once after them.
    for (size_t k = 0; k < files.size() && !ec; ++k) {
        const fs::path in = dir / ("in-" + std::to_string(k));
        fs::create_directory(in, ec);
        const fs::path list = dir / ("list-" + std::to_string(k) + ".txt");
        std::ofstream names(list);
        const std::string extension = fs::path(files[k].path).extension().string();
        for (int32_t i = 0; i < pages && !ec; ++i) {
            const fs::path copy = in / ("page-" + std::to_string(1000 + i) + extension);
            fs::copy_file(files[k].path, copy, ec);
            names << copy.string() << '\n';
        }
        lists.push_back(list);
    }
    if (ec) {
        out.problem = "cannot copy the pages into " + dir.string();
        fs::remove_all(dir, ec);
        return out;
    }
    // Pages per second, one entry per round, indexed by kind in the order of files.
    std::vector<std::vector<double>> direct(files.size()), baseline(files.size());
    std::vector<bool> same(files.size(), false);
    // The break below leaves only the innermost loop; the test of problem in the two outer
    // conditions is what stops the rest.
    for (int32_t r = 0; r < rounds && out.problem.empty(); ++r) {
        for (size_t k = 0; k < files.size() && out.problem.empty(); ++k) {
            for (int32_t m = 0; m < 2; ++m) {
                // In round 0 the direct path runs first (m = 0 gives 0), in round 1 the baseline
                // (0 + 1 is odd). Alternating keeps warm file caches or a drifting clock speed
                // from favouring the same path each time.
                const bool base = (m + r) % 2 == 1;  // which way goes first alternates
                const fs::path result = dir / (base ? "out-baseline" : "out-direct");
                // Clearing the output happens before the clock starts. It also guarantees that the
                // comparison below sees files of this kind only.
                fs::remove_all(result, ec);
                fs::create_directory(result, ec);
                const auto start = Clock::now();
                if (!run_command({command, "-q", "--no-preprocess", "-j", "1", "-o", result.string() + "/",
                                  "--files-from", lists[k].string()},
                                 base)) {
                    out.problem = command + " failed on the " + files[k].kind + " batch";
                    break;
                }
                const double seconds = ms_since(start) / 1e3;
                (base ? baseline : direct)[k].push_back(pages / seconds);
            }
            // Both directories still hold this kind's output here, and the next kind clears them.
            // Comparing in the first round alone is enough for the report's column and stays
            // outside the timed stretch.
            if (r == 0 && out.problem.empty()) same[k] = same_outputs(dir / "out-direct", dir / "out-baseline");
        }
    }
    if (out.problem.empty()) {
        for (size_t k = 0; k < files.size(); ++k) {
            KindResult result;
            result.kind = files[k].kind;
            result.what = files[k].what;
            result.direct = median(direct[k]);
            result.baseline = median(baseline[k]);
            result.same_output = same[k];
            // An odd number of runs makes the median one actual measurement: 5 rounds give 11
            // runs.
            result.direct_phases = phases(files[k].path, true, 2 * rounds + 1);
            result.baseline_phases = phases(files[k].path, false, 2 * rounds + 1);
            out.kinds.push_back(result);
        }
    }
    fs::remove_all(dir, ec);
    return out;
}

// Builds up to three tables: scaling, when both a batch and the machine's loops were measured,
// then throughput and phases for every kind. It only computes ratios and formats; nothing is timed
// here.
std::string input_kinds_section(const InputKinds& in, const CommandBatch& batch, const CommandBatch& large,
                                const std::vector<LoopScaling>& machine) {
    std::ostringstream md;
    if (!batch.runs.empty() && !machine.empty()) {
        // one_job: the seconds of a series' -j 1 run, or -1.
        const auto one_job = [](const CommandBatch& series) {
            for (const BatchRun& r : series.runs)
                if (r.jobs == 1) return r.seconds;
            return -1.0;
        };
        // Each series is measured against its own -j 1 run, so a batch of 1500 pages is never
        // divided by the time of one of 150.
        const double one = one_job(batch), large_one = one_job(large);
        md << "\n## Scaling of the command and of the machine\n\n"
           << "The command's pages per second at `-j N` on the batch above, against N × `-j 1`, beside the "
              "same ratio for the same pages shared out to N separate processes of `-j 1` started together "
              "(right after the `-j N` run in each round: nothing is shared inside a process, so this is what "
              "the machine gives that many pages at once, caches and memory included) and for a loop of "
              "integer arithmetic on N threads that touches no memory (the best of 3 rounds, in the same "
              "run).\n\n"
           << "Two more columns of the machine and of the command. The busy loop keeps a core's units busy "
              "(four independent chains of multiply-add fed from 16 KiB that stay in the core's first-level "
              "cache), as the command's own loops do; the arithmetic loop above waits on one chain and "
              "leaves them idle, so it does not see processors that share a physical core's units, and the "
              "busy one does. On "
           << large.pages << " pages (the best of " << large.rounds
           << " rounds) each worker takes " << large.pages / std::max(1, batch.pages)
           << " times as many pages as on the batch above, so the run's start (the program's loading, its "
              "threads' start, each worker's first page on fresh memory) weighs a tenth as much: that column "
              "is the command's throughput on long batches, the batch above its time on a short one.\n\n"
           << "| -j | command | N processes of `-j 1` | command / processes | arithmetic loop | command / loop "
              "| busy loop | command / busy loop | command, " << large.pages << " pages | " << large.pages
           << " pages / busy loop |\n"
           << "|---|---|---|---|---|---|---|---|---|---|\n";
        // A dash stands for a ratio with a missing side, which also keeps a division by zero out
        // of the table.
        const auto ratio = [](double a, double b) { return a > 0 && b > 0 ? fixed(a / b, 2) : std::string("-"); };
        const auto shown = [](double v) { return v > 0 ? fixed(v, 2) : std::string("-"); };
        for (const BatchRun& r : batch.runs) {
            // Efficiency per job: 8 s at -j 1 and 2.5 s at -j 4 give 8 / (4 × 2.5) = 0.8. Here the
            // pages are fixed and the time should shrink, so the job count enters the formula,
            // unlike in arithmetic_scaling(), where the work grows with the threads.
            const double command = one > 0 && r.seconds > 0 ? one / (r.jobs * r.seconds) : 0;
            const double separate = one > 0 && r.process_seconds > 0 ? one / (r.jobs * r.process_seconds) : 0;
            double loop = 0, busy = 0, long_batch = 0;
            // The series are matched by job count rather than by position, so one that lacks a
            // count leaves a 0, and the ratio that depends on it becomes a dash.
            for (const LoopScaling& m : machine)
                if (m.threads == r.jobs) {
                    loop = m.efficiency;
                    busy = m.busy_efficiency;
                }
            for (const BatchRun& l : large.runs)
                if (l.jobs == r.jobs && large_one > 0 && l.seconds > 0) long_batch = large_one / (l.jobs * l.seconds);
            md << "| " << r.jobs << " | " << fixed(command, 2) << " | " << shown(separate) << " | "
               << ratio(command, separate) << " | " << fixed(loop, 2) << " | " << ratio(command, loop) << " | "
               << shown(busy) << " | " << ratio(command, busy) << " | " << shown(long_batch) << " | "
               << ratio(long_batch, busy) << " |\n";
        }
    }
    md << "\n## The command on every kind of input\n\n";
    // The scaling table above does not depend on the kinds, so it is still returned when their
    // timing failed.
    if (!in.problem.empty()) {
        md << "The command could not be timed on every kind of input: " << in.problem << ".\n";
        return md.str();
    }
    if (in.kinds.empty()) return {};
    md << "`blockseg -q --no-preprocess -j 1 -o DIR/ --files-from LIST` on " << in.pages
       << " copies of the sample page in each kind, through the direct decoders and through Leptonica's "
          "readers (today's path before them, `BLOCKSEG_DECODERS=leptonica`); pages per second, median of "
       << in.rounds
       << " rounds, the two ways and the kinds interleaved in each round. Without the page cleaning (inversion, "
          "frames, straightening), which costs the same both ways and would hide the decoders' share. Same output: the JSON files of "
          "both ways are byte for byte the same.\n\n"
       << "| input | made as | direct pages/s | Leptonica pages/s | ratio | same output |\n"
       << "|---|---|---|---|---|---|\n";
    // The ratio is direct over Leptonica in pages per second, so a value above 1 means the direct
    // decoders are faster: 60 against 40 shows 1.50.
    for (const KindResult& k : in.kinds)
        md << "| " << k.kind << " | " << k.what << " | " << fixed(k.direct, 1) << " | " << fixed(k.baseline, 1)
           << " | " << (k.baseline > 0 ? fixed(k.direct / k.baseline, 2) + " ×" : "-") << " | "
           << (k.same_output ? "yes" : "no") << " |\n";
    md << "\nPhases of one page of each kind in the command's own code (milliseconds, medians of "
       << 2 * in.rounds + 1
       << " runs in process): decoding the file; normalising and, for grey and colour pages, binarising; "
          "the library's call with its row table; mapping the blocks back and the regions; writing its JSON. "
          "Every phase is timed inside the same page's run; the total is the median of the runs' sums.\n\n"
       << "| input | way | decode | binarise | library | mapping, regions | JSON | total |\n"
       << "|---|---|---|---|---|---|---|---|\n";
    // Two rows per kind, direct first, so the two ways stand one above the other for comparison.
    for (const KindResult& k : in.kinds)
        for (const bool direct : {true, false}) {
            const PhaseTimes& t = direct ? k.direct_phases : k.baseline_phases;
            md << "| " << k.kind << " | " << (direct ? "direct" : "Leptonica") << " | " << fixed(t.decode, 2)
               << " | " << fixed(t.binarise, 2) << " | " << fixed(t.library, 2) << " | " << fixed(t.regions, 2)
               << " | " << fixed(t.write, 2) << " | " << fixed(t.total, 2) << " |\n";
        }
    return md.str();
}

}  // namespace blockseg::bench
