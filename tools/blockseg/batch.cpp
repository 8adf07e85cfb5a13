// batch.cpp - surveying inputs, planning outputs, the worker threads and the ordered document.
#include "batch.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>

#include "input.h"
#include "interrupt.h"
#include "messages.h"
#include "output_file.h"
#include "overlay.h"
#include "page_pipeline.h"

#ifndef BLOCKSEG_VERSION
// Used only when the build defines no version of its own; the text ends up in the settings of
// every document written.
#define BLOCKSEG_VERSION "unknown"
#endif

namespace blockseg::host {

namespace fs = std::filesystem;

namespace {

constexpr const char* kOverlaySuffix = ".overlay.png";

// For the overlays, standard_output is merely the starting value and means that no overlay was
// asked for.
enum class Destination { standard_output, file, directory };

// One input, filled in by a single survey thread and then shared by the workers that segment its
// pages. The atomic members make it impossible to copy or move, so Run holds each one through a
// pointer.
struct Input {
    std::string path;
    std::unique_ptr<InputBytes> kept;  // bytes of an input that cannot be opened again
    ImageSurvey survey;
    bool ok = false;
    bool skipped = false;  // --skip-existing found its outputs without opening it
    // Stays empty when an interrupt stopped the survey before it reached this input; survey() then
    // reports nothing for it.
    std::string reason;
    std::atomic<bool> warned_dpi{false};
    std::atomic<bool> warned_aspect{false};
};

// Written by plan() alone; the workers only read it, so it needs no lock. Its position in
// Run::tasks is also its place in the ordered document.
struct PageTask {
    size_t input = 0;
    int32_t index = 0;     // 0-based page of the input
    std::string output;    // -o DIR: the page's file
    std::string overlay;   // the overlay's file, "" for none
    bool skip = false;     // --skip-existing: its outputs exist
    std::string conflict;  // set when another page already writes to one of its names
};

// A trailing '/' decides by itself, so "out/" is a directory even before it exists, while "out" is
// one only if it is already there. An error while looking counts as no directory.
bool is_directory_target(const std::string& path) {
    std::error_code ec;
    return (!path.empty() && path.back() == '/') || fs::is_directory(path, ec);
}

// An error while looking counts as absent, so --skip-existing then processes the page instead of
// skipping it.
bool exists(const std::string& path) {
    std::error_code ec;
    return fs::exists(path, ec);
}

// utc_timestamp: SOURCE_DATE_EPOCH when set (reproducible outputs), else now.
std::string utc_timestamp() {
    std::time_t t = std::time(nullptr);
    if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH")) {
        char* end = nullptr;
        const long long v = std::strtoll(epoch, &end, 10);
        // The whole value must be a non-negative number: an empty value stops at its start, "12x"
        // leaves a rest and "-5" is below zero, and each of them keeps the current time. "0" gives
        // 1970-01-01T00:00:00Z.
        if (end != epoch && *end == '\0' && v >= 0) t = std::time_t(v);
    }
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return text;
}

// parallel_for: fn(i) for i = 0 .. n - 1 on `jobs` threads (the calling thread when jobs is 1), in
// increasing order of i; no new i starts once an interrupt has been caught.
void parallel_for(size_t n, int32_t jobs, const std::function<void(size_t)>& fn) {
    // The shared counter hands each index to exactly one thread. Indices are started in increasing
    // order but may finish in any order.
    std::atomic<size_t> next{0};
    const auto work = [&] {
        for (;;) {
            // Tested before an index is taken, so an index once taken is also run. After an
            // interrupt the indices that ran are therefore an unbroken run from 0.
            if (interrupt_signal() != 0) return;
            const size_t i = next.fetch_add(1);
            if (i >= n) return;
            fn(i);
        }
    };
    // Never more threads than items: 8 jobs for 3 items start 3 threads, and a count of zero or
    // below is treated as 1. With n = 0 the calling thread finds nothing to do and returns.
    const size_t threads = std::min<size_t>(size_t(std::max(1, jobs)), n);
    if (threads <= 1) {
        work();
        return;
    }
    std::vector<std::thread> pool;
    pool.reserve(threads);
    for (size_t t = 0; t < threads; ++t) pool.emplace_back(work);
    // The threads use next, n and fn by reference, so all of them must have ended before this
    // function returns.
    for (std::thread& t : pool) t.join();
}

// The document of a run that writes to standard output or to one file: pages are added in the
// order of the tasks, whichever thread finishes them.
class OrderedDocument {
public:
    // There is one slot per task. ready_ is kept apart from slots_ because an empty slot alone
    // cannot tell a page still in work from one that failed or was skipped.
    OrderedDocument(Format format, const DocumentSettings& settings, size_t slots)
        : writer_(make_writer(format, settings)), slots_(slots), ready_(slots, false) {}

    // open: for a file destination, its temporary file.
    bool open_file(const std::string& path, std::string* reason) {
        // A non-empty path is what switches emit() and finish() from standard output to the file,
        // so this has to run before the first page is delivered.
        path_ = path;
        return file_.open(path, reason);
    }

    // deliver: the result of task `seq`, or nothing when the page failed or was skipped.
    void deliver(size_t seq, std::optional<PageResult> page) {
        // The lock is held while writing too, so the writer and the output see one page at a time,
        // whichever threads deliver them.
        std::lock_guard lock(mutex_);
        slots_[seq] = std::move(page);
        ready_[seq] = true;
        // Writes every page that is now next in order. With three tasks, if 2 arrives first it
        // waits in its slot; 0 is then written at once and the cursor moves to 1; when 1 arrives
        // as failed, it is passed over and 2 is written in the same call.
        while (cursor_ < ready_.size() && ready_[cursor_]) {
            if (slots_[cursor_]) {
                emit(writer_->add_page(*slots_[cursor_]));
                ++added_;
                // Frees the page as soon as it is written, so only pages waiting for an earlier
                // one stay in memory.
                slots_[cursor_].reset();
            }
            ++cursor_;
        }
    }

    // finish: completes the document.  An interrupted file is dropped; standard output gets the
    // end of its document.  Returns false when writing failed (already reported).
    bool finish(bool interrupted) {
        std::lock_guard lock(mutex_);
        if (path_.empty()) {
            emit(writer_->finish());
            return !failed_;
        }
        if (interrupted) {
            file_.discard();
            report_note("interrupted: " + path_ + " was not written");
            return true;
        }
        // When every page failed or was skipped, the temporary file is dropped rather than
        // committed as a document without pages.
        if (added_ == 0) {
            file_.discard();
            return !failed_;
        }
        emit(writer_->finish());
        std::string reason;
        // The commit comes after the end of the document has been written and only if no write
        // failed, so a partial document is not put in place.
        if (!failed_ && !file_.commit(&reason)) fail(reason);
        return !failed_;
    }

private:
    void emit(const std::string& text) {
        // After the first failure nothing more is written, which also keeps the error from being
        // reported again for each later page.
        if (text.empty() || failed_) return;
        std::string reason;
        if (path_.empty()) {
            std::string_view rest = text;
            while (!rest.empty()) {
                // write() may take only part of the text: if it accepts 4096 of 10000 bytes, the
                // loop goes on with the remaining 5904. A call interrupted by a signal before it
                // wrote anything is simply repeated.
                const ssize_t n = ::write(STDOUT_FILENO, rest.data(), rest.size());
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) {
                    fail(std::strerror(errno));
                    return;
                }
                rest.remove_prefix(size_t(n));
            }
        } else if (!file_.write(text, &reason)) {
            fail(reason);
        }
    }

    // Called with mutex_ held, from deliver() or finish() directly or through emit(), so it must
    // not lock again.
    void fail(const std::string& reason) {
        failed_ = true;
        file_.discard();
        report_error(path_.empty() ? std::string("standard output") : path_, 0, "cannot write: " + reason);
    }

    std::mutex mutex_;
    std::unique_ptr<DocumentWriter> writer_;
    std::vector<std::optional<PageResult>> slots_;
    std::vector<bool> ready_;
    // Every task before this position has been written or passed over; a delivered page at or
    // after it is waiting for its turn.
    size_t cursor_ = 0;
    // Pages handed to the writer, not tasks seen; finish() uses it to tell a document with content
    // from an empty one.
    size_t added_ = 0;
    std::string path_;  // "" for standard output
    AtomicFile file_;
    bool failed_ = false;
};

// Delivers "no page" to the ordered document unless the task delivered a result.
class Delivery {
public:
    // The document pointer is null when each page goes to a file of its own; both ways of
    // delivering then do nothing.
    Delivery(OrderedDocument* document, size_t seq) : document_(document), seq_(seq) {}
    // A copy would deliver the same task a second time from its own destructor.
    Delivery(const Delivery&) = delete;
    Delivery& operator=(const Delivery&) = delete;
    // Covers every early return of run_page(). Without it the cursor would stop at the failed page
    // and all later pages would stay unwritten.
    ~Delivery() {
        if (document_) document_->deliver(seq_, std::nullopt);
    }
    void page(PageResult result) {
        if (document_) document_->deliver(seq_, std::move(result));
        // Tells the destructor that this task has had its delivery.
        document_ = nullptr;
    }

private:
    OrderedDocument* document_;
    size_t seq_;
};

// State of one run, shared by all workers. Everything but the counters, the ordered document and
// the warning flags in the inputs is settled before the pages start, so the workers read it
// without locks.
struct Run {
    // A copy, because run_batch() replaces a job count of 0 by the actual number of threads.
    Options options;
    Destination destination = Destination::standard_output;
    Destination overlay_destination = Destination::standard_output;  // file or directory when wanted
    std::vector<std::unique_ptr<Input>> inputs;
    std::vector<PageTask> tasks;
    DocumentSettings settings;
    std::unique_ptr<OrderedDocument> document;
    // done counts each finished task, including skipped and failed ones; failed also includes the
    // unreadable page of a truncated input, which has no task.
    std::atomic<int64_t> done{0}, failed{0};
    std::atomic<int64_t> lost{0};  // pages known to exist that could not even be planned

    explicit Run(const Options& o) : options(o) {}
};

// Inputs named on the command line come first, then those of the list, and this becomes the page
// order of a common document. It runs before Messages::start(), so its errors go straight to
// std::cerr.
bool gather_inputs(const Options& options, std::vector<std::string>* paths) {
    *paths = options.inputs;
    if (!options.files_from.empty()) {
        std::string reason;
        std::vector<std::string> listed;
        if (!read_file_list(options.files_from, &listed, &reason)) {
            std::cerr << "blockseg: " << display_name(options.files_from) << ": cannot read the list: " << reason
                      << "\n";
            return false;
        }
        paths->insert(paths->end(), listed.begin(), listed.end());
    }
    // The list and the inputs compete for the same stream: "-" as an input together with
    // --files-from - counts as two uses and is refused.
    const auto stdin_uses = std::count(paths->begin(), paths->end(), "-") + (options.files_from == "-" ? 1 : 0);
    if (stdin_uses > 1) {
        std::cerr << "blockseg: standard input can be read only once ('-' given " << stdin_uses << " times)\n";
        return false;
    }
    if (paths->empty()) {
        std::cerr << "blockseg: no input files\n";
        return false;
    }
    return true;
}

// page is 1-based here, unlike PageTask::index. The name also depends on the page count of the
// input, so survey.pages must be set first.
std::string output_path(const Run& run, const Input& input, int32_t page) {
    return (fs::path(run.options.output) /
            page_file_name(output_stem(input.path), page, input.survey.pages, file_extension(run.options.format)))
        .string();
}

// For a single overlay file every page gets the same name; run_batch() refuses that combination
// when there is more than one page.
std::string overlay_path(const Run& run, const Input& input, int32_t page) {
    if (run.options.overlay.empty()) return "";
    if (run.overlay_destination == Destination::file) return run.options.overlay;
    return (fs::path(run.options.overlay) / page_file_name(output_stem(input.path), page, input.survey.pages,
                                                           kOverlaySuffix))
        .string();
}

// survey: opens every input, finds its format and page count (in parallel), then reports the
// inputs that failed, in order.
void survey(Run& run) {
    parallel_for(run.inputs.size(), run.options.jobs, [&run](size_t i) {
        // Each call touches only its own input, so the parallel survey needs no lock.
        Input& input = *run.inputs[i];
        if (run.options.skip_existing && run.destination == Destination::directory && input.path != "-") {
            // A one-page input whose outputs exist need not even be opened.
            input.survey.pages = 1;
            const std::string overlay = overlay_path(run, input, 1);
            if (exists(output_path(run, input, 1)) && (overlay.empty() || exists(overlay))) {
                input.ok = input.skipped = true;
                return;
            }
        }
        std::unique_ptr<InputBytes> bytes = InputBytes::open(input.path, &input.reason);
        if (!bytes) return;
        if (!survey_image(bytes->data(), bytes->size(), &input.survey, &input.reason)) return;
        input.ok = true;
        // Only bytes that cannot be had again are kept. Other inputs are released here and opened
        // anew for each page, so a long list of files does not stay in memory.
        if (!bytes->reopenable()) input.kept = std::move(bytes);
    });
    for (const auto& input : run.inputs) {
        if (!input->ok && !input->reason.empty()) report_error(input->path, 0, input->reason);
        // The readable pages are still processed; the first unreadable one is reported and counted
        // as one failed page. With 3 readable pages the error names page 4, and the final note
        // says 1 of 4 pages failed.
        if (input->ok && input->survey.truncated) {
            report_error(input->path, input->survey.pages + 1,
                         "corrupt or truncated TIFF: this page and any after it cannot be read");
            run.failed.fetch_add(1);
            run.lost.fetch_add(1);
        }
    }
}

// plan: one task per page, with its output names, conflicts and --skip-existing.
void plan(Run& run) {
    std::map<std::string, std::string> owners;  // output name -> "file page N"
    // Names are compared in normal form, so "out/./a.xml" and "out/a.xml" collide. The first page
    // to claim a name keeps it and only the later one gets a conflict. Documents and overlays
    // share the map, so an overlay clashing with a document is found as well.
    const auto claim = [&owners](const std::string& name, const std::string& owner, std::string* conflict) {
        if (name.empty()) return;
        const std::string key = fs::path(name).lexically_normal().string();
        const auto [it, fresh] = owners.emplace(key, owner);
        if (!fresh && conflict->empty()) *conflict = name + " is also the output of " + it->second;
    };
    // The nesting sets the order of the tasks, inputs first and pages within them, and that is the
    // order in which a common document is written.
    for (size_t i = 0; i < run.inputs.size(); ++i) {
        const Input& input = *run.inputs[i];
        if (!input.ok) continue;
        for (int32_t p = 0; p < input.survey.pages; ++p) {
            PageTask task;
            task.input = i;
            task.index = p;
            task.overlay = overlay_path(run, input, p + 1);
            const std::string owner = display_name(input.path) + " page " + std::to_string(p + 1);
            if (run.destination == Destination::directory) {
                task.output = output_path(run, input, p + 1);
                claim(task.output, owner, &task.conflict);
                task.skip = input.skipped || (run.options.skip_existing && exists(task.output) &&
                                              (task.overlay.empty() || exists(task.overlay)));
            }
            // A single overlay file is not claimed here; run_batch() handles more than one page
            // for it with a usage error.
            if (run.overlay_destination == Destination::directory) claim(task.overlay, owner, &task.conflict);
            run.tasks.push_back(std::move(task));
        }
    }
}

void fail_page(Run& run, const Input& input, int32_t page, const std::string& reason) {
    report_error(input.path, page, reason);
    run.failed.fetch_add(1);
}

void warn_once(std::atomic<bool>* flag, const std::string& file, const std::string& text) {
    // exchange() returns the old value, so of several threads working on pages of one input
    // exactly one sees false and prints the warning.
    if (!flag->exchange(true)) report_warning(file, 0, text);
}

void run_page(Run& run, size_t seq) {
    const PageTask& task = run.tasks[seq];
    Input& input = *run.inputs[task.input];
    const int32_t page = task.index + 1;
    Delivery delivery(run.document.get(), seq);
    // Advances the progress on every way out of run_page(). Its destructor runs after the failure
    // has been counted, so the numbers reported already include this page.
    struct Count {
        Run& run;
        ~Count() { report_progress(run.done.fetch_add(1) + 1, run.failed.load()); }
    } count{run};
    // Skipping comes before the conflict test, so a page whose outputs exist is not reported as
    // failed for sharing a name.
    if (task.skip) return;
    if (!task.conflict.empty()) return fail_page(run, input, page, task.conflict);

    std::string reason;
    std::unique_ptr<InputBytes> reopened;
    // Kept bytes are shared by all pages of the input and stay with it; otherwise this page opens
    // the input for itself and owns the bytes through reopened.
    const InputBytes* bytes = input.kept.get();
    if (bytes == nullptr) {
        reopened = InputBytes::open(input.path, &reason);
        if (!reopened) return fail_page(run, input, page, reason);
        bytes = reopened.get();
    }
    PipelineOptions pipeline;
    pipeline.dpi = run.options.dpi;
    pipeline.roi = run.options.roi;
    pipeline.deskew = run.options.deskew;
    pipeline.max_pixels = run.options.max_pixels;
    pipeline.overlay = !task.overlay.empty();
    PageOutcome outcome;
    bool ok = false;
    // An exception leaving a worker thread would end the whole process. Caught here, it costs only
    // this page and the others go on.
    try {
        ok = process_page(bytes->data(), bytes->size(), input.survey.format, input.survey.pages, task.index,
                          input.path, pipeline, &outcome, &reason);
    } catch (const std::bad_alloc&) {
        reason = "out of memory";
    } catch (const std::exception& e) {
        reason = e.what();
    }
    // The input's bytes are not needed for writing, so they are freed before the overlay is
    // encoded and the document is built.
    reopened.reset();
    if (!ok) return fail_page(run, input, page, reason);

    if (outcome.result.dpi_from == DpiFrom::assumed) {
        std::ostringstream text;
        text << "no resolution in the file; assuming " << kDefaultDpi << " dpi (set it with --dpi)";
        warn_once(&input.warned_dpi, input.path, text.str());
    }
    // A vertical resolution of zero or below gives nothing to compare and raises no warning. A
    // file with 204 x 98 dpi does, and the text names 204 as the resolution used for both
    // directions.
    if (outcome.result.dpi_from == DpiFrom::file && outcome.file_y_dpi > 0 &&
        outcome.file_y_dpi != outcome.file_x_dpi) {
        std::ostringstream text;
        text << "pixels are not square (" << outcome.file_x_dpi << " x " << outcome.file_y_dpi
             << " dpi); segmenting as if at " << outcome.file_x_dpi << " dpi in both directions";
        warn_once(&input.warned_aspect, input.path, text.str());
    }

    // A failed overlay does not keep the document from being written, and a page that loses both
    // outputs is still counted as one failure.
    bool page_ok = true;
    if (!task.overlay.empty()) {
        std::vector<uint8_t> png;
        if (!overlay_png(outcome.overlay.get(), &png)) {
            report_error(input.path, page, "cannot encode the overlay as PNG");
            page_ok = false;
        } else if (!write_file_atomically(task.overlay, std::string_view(reinterpret_cast<const char*>(png.data()),
                                                                         png.size()),
                                          &reason)) {
            report_error(input.path, page, "cannot write " + task.overlay + ": " + reason);
            page_ok = false;
        }
        outcome.overlay.reset();
    }
    if (run.destination == Destination::directory) {
        // Each page becomes a complete document with its own writer, built in memory and written
        // in one piece. The settings are copied because the shared ones are read by other threads
        // and expect the pages of the whole run.
        DocumentSettings settings = run.settings;
        settings.expected_pages = 1;
        std::unique_ptr<DocumentWriter> writer = make_writer(run.options.format, settings);
        std::string text = writer->add_page(outcome.result);
        text += writer->finish();
        if (!write_file_atomically(task.output, text, &reason)) {
            report_error(input.path, page, "cannot write " + task.output + ": " + reason);
            page_ok = false;
        }
    } else {
        // The page is delivered even when its overlay failed. Errors in writing the common
        // document are reported by the document itself and reach the exit status through finish(),
        // not through the failed count.
        delivery.page(std::move(outcome.result));
    }
    if (!page_ok) run.failed.fetch_add(1);
}

// choose_destinations: standard output, one file or a directory for the outputs and the overlays;
// directories named with a trailing '/' are created.  False (reported) when that fails.
bool choose_destinations(Run& run) {
    const Options& o = run.options;
    // No output name and "-" both leave the destination at standard output.
    if (!o.output.empty() && o.output != "-")
        run.destination = is_directory_target(o.output) ? Destination::directory : Destination::file;
    if (!o.overlay.empty())
        run.overlay_destination = is_directory_target(o.overlay) ? Destination::directory : Destination::file;
    // Both targets go through the same check. create_directories() makes missing parents as well
    // and does not object to a directory that already exists.
    for (const auto& [wanted, path] : {std::pair{run.destination, o.output}, std::pair{run.overlay_destination, o.overlay}}) {
        if (wanted != Destination::directory || path.empty()) continue;
        std::error_code ec;
        fs::create_directories(path, ec);
        if (ec || !fs::is_directory(path, ec)) {
            report_error(path, 0, "cannot create the directory: " + (ec ? ec.message() : std::string("not a directory")));
            return false;
        }
    }
    return true;
}

}  // namespace

// Appends to *paths; after a read error the paths found so far remain there although the result is
// false.
bool read_file_list(const std::string& list, std::vector<std::string>* paths, std::string* reason) {
    std::ifstream file;
    std::istream* in = &std::cin;
    if (list != "-") {
        file.open(list);
        if (!file) {
            *reason = std::strerror(errno);
            return false;
        }
        in = &file;
    }
    std::string line;
    while (std::getline(*in, line)) {
        // Removed before the test for a blank line, so a line holding only a carriage return is
        // skipped too.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) paths->push_back(line);
    }
    // getline() stops both at the end of the input and on an error; only bad() tells the failed
    // read from the normal end.
    if (in->bad()) {
        *reason = "read error";
        return false;
    }
    return true;
}

// The steps depend on each other: destinations decide which names the survey looks for, the survey
// gives the page counts, and the plan turns these into tasks. Only then can options that allow a
// single page be checked, before any page is segmented.
int run_batch(const Options& options) {
    Run run(options);
    std::vector<std::string> paths;
    if (!gather_inputs(options, &paths)) return kExitUsage;
    for (std::string& path : paths) {
        run.inputs.push_back(std::make_unique<Input>());
        run.inputs.back()->path = std::move(path);
    }
    // 0 jobs means one per hardware thread; hardware_concurrency() may itself return 0 when it
    // does not know, hence the minimum of 1.
    if (run.options.jobs == 0) run.options.jobs = int32_t(std::max(1u, std::thread::hardware_concurrency()));

    Messages::start(options.quiet);
    // Stops the messages on every return below, early ones included.
    struct Stop {
        ~Stop() { Messages::stop(); }
    } stop;
    if (!choose_destinations(run)) return kExitFailed;

    survey(run);
    plan(run);
    const int64_t total = int64_t(run.tasks.size());
    // Inputs that could not be read have no tasks, so they are counted apart from failed pages.
    int64_t input_failures = 0;
    for (const auto& input : run.inputs) input_failures += input->ok ? 0 : 1;

    if (total > 1 && one_page_per_document(options.format) && run.destination != Destination::directory) {
            report_problem("PAGE XML holds one page per file and the input has " + std::to_string(total) +
                       " pages: write them to a directory (-o DIR/)");
        return kExitUsage;
    }
    if (total > 1 && run.overlay_destination == Destination::file) {
        report_problem("--overlay FILE.png holds one page and the input has " + std::to_string(total) +
                       " pages: give a directory (--overlay DIR/)");
        return kExitUsage;
    }
    if (options.skip_existing && run.destination == Destination::standard_output) {
        report_note("--skip-existing has no effect on standard output");
    }
    // For a single file the decision covers the whole run, not each page. Inputs that failed in
    // the survey still make the exit status a failure.
    if (options.skip_existing && run.destination == Destination::file && exists(options.output) &&
        (options.overlay.empty() || exists(options.overlay))) {
        report_note(options.output + " exists; nothing to do (--skip-existing)");
        return input_failures > 0 ? kExitFailed : kExitOk;
    }

    run.settings.program = "blockseg";
    run.settings.version = BLOCKSEG_VERSION;
    run.settings.timestamp = utc_timestamp();
    run.settings.coords = options.coords;
    // Held to the largest 32-bit value, since the setting is narrower than the count.
    run.settings.expected_pages = int32_t(std::min<int64_t>(total, INT32_MAX));
    if (run.destination != Destination::directory) {
        run.document = std::make_unique<OrderedDocument>(options.format, run.settings, run.tasks.size());
        std::string reason;
        // Opened before the pages start, so a destination that cannot be written ends the run
        // before any segmentation is done.
        if (run.destination == Destination::file && total > 0 && !run.document->open_file(options.output, &reason)) {
            report_error(options.output, 0, "cannot write: " + reason);
            return kExitFailed;
        }
    }

    Messages::enable_progress(total);
    parallel_for(run.tasks.size(), run.options.jobs, [&run](size_t seq) { run_page(run, seq); });

    const int signo = interrupt_signal();
    // parallel_for() has joined its threads by now, so no page can be delivered after the document
    // is finished.
    const bool written = !run.document || run.document->finish(signo != 0);
    Messages::enable_progress(0);
    if (signo != 0) {
        std::ostringstream text;
        text << "interrupted: " << run.done.load() << " of " << total << " pages done";
        report_note(text.str());
        return kExitSignalBase + signo;
    }
    const int64_t failed = run.failed.load();
    // A run with a single page or input has already printed its own error, so the summary appears
    // only for more. With 10 tasks, 2 of them failed, and 1 of 4 inputs unreadable it reads "2 of
    // 10 pages failed, 1 of 4 inputs could not be read".
    if (failed + input_failures > 0 && (total + input_failures) > 1) {
        std::ostringstream text;
        text << failed << " of " << total + run.lost.load() << " pages failed";
        if (input_failures > 0) text << ", " << input_failures << " of " << run.inputs.size() << " inputs could not be read";
        report_note(text.str());
    }
    // written is tested separately because a common document that could not be written adds
    // nothing to failed.
    return (failed == 0 && input_failures == 0 && written) ? kExitOk : kExitFailed;
}

}  // namespace blockseg::host
