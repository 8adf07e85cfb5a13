// batch.cpp - the worker's part (one page from its bytes to its outputs) and the run as a whole.
#include "batch/batch.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>

#include "batch/allocator.h"
#include "batch/batch_plan.h"
#include "output/concat.h"
#include "batch/interrupt.h"
#include "batch/memory_budget.h"
#include "batch/messages.h"
#include "batch/output_guard.h"
#include "output/ordered_document.h"
#include "output/output_file.h"
#include "output/overlay.h"
#include "pipeline/page_pipeline.h"
#include "preprocess/resolution_check.h"
#include "batch/parallel.h"

#ifndef BLOCKSEG_VERSION
#define BLOCKSEG_VERSION "unknown"
#endif

namespace blockseg::host {

namespace {

// folder_of: the directory of an output file, "." for a bare file name.  (Built in one expression:
// assigning "." to a string just filled from a path trips a false -Wrestrict of GCC 12.)
std::string folder_of(const std::string& output) {
    const std::filesystem::path dir = std::filesystem::path(output).parent_path();
    return dir.empty() ? std::string(".") : dir.string();
}

// utc_timestamp: SOURCE_DATE_EPOCH when it is set (reproducible outputs), else now.
std::string utc_timestamp() {
    std::time_t t = std::time(nullptr);
    if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH")) {
        char* end = nullptr;
        const long long v = std::strtoll(epoch, &end, 10);
        if (end != epoch && *end == '\0' && v >= 0) t = std::time_t(v);
    }
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return text;
}

struct Run {
    const Options& options;
    BatchPlan plan;
    PipelineOptions pipeline;
    DocumentSettings settings;
    std::unique_ptr<OrderedDocument> document;  // standard output or one file
    std::atomic<int64_t> done{0}, failed{0};
    std::atomic<bool> usage_failure{false};  // a page failed because of an option
    MemoryBudget memory;                     // bytes the pages in flight hold

    explicit Run(const Options& o)
        : options(o), memory(o.max_memory > 0 ? o.max_memory : default_memory_budget()) {}
};

void warn_once(std::atomic<bool>* flag, const std::string& file, const std::string& text) {
    if (!flag->exchange(true)) report_warning(file, 0, text);
}

// write_outputs: the overlay and, with -o DIR, the page's own document.  Returns false when one of
// them could not be written (reported).
bool write_outputs(Run& run, const PageTask& task, const Input& input, PageOutcome* outcome) {
    const int32_t page = task.index + 1;
    bool ok = true;
    std::string reason;
    if (!task.overlay.empty()) {
        std::vector<uint8_t> png;
        if (!overlay_png(outcome->overlay.get(), &png)) {
            report_error(input.path, page, "cannot encode the overlay as PNG");
            ok = false;
        } else if (!write_file_atomically(task.overlay, {reinterpret_cast<const char*>(png.data()), png.size()},
                                          &reason)) {
            report_error(input.path, page, concat("cannot write ", task.overlay, ": ", reason));
            ok = false;
        }
        outcome->overlay.reset();
    }
    if (run.plan.destination == Destination::directory) {
        DocumentSettings settings = run.settings;
        settings.expected_pages = 1;
        settings.document_dir = folder_of(task.output);
        const std::unique_ptr<DocumentWriter> writer = make_writer(run.options.format, settings);
        std::string text = writer->add_page(outcome->result);
        text += writer->finish();
        if (!write_file_atomically(task.output, text, &reason)) {
            report_error(input.path, page, concat("cannot write ", task.output, ": ", reason));
            ok = false;
        }
    }
    return ok;
}

// page_bytes: the bytes of a reopenable input for one of its pages: read again for a one-page
// input, read once and shared by the pages of a multi-page one (until its last page is done).  Null with *reason when the
// file cannot be read any more.
std::shared_ptr<const InputBytes> page_bytes(Input& input, std::string* reason) {
    if (input.survey.pages <= 1) return InputBytes::open(input.path, reason);
    std::lock_guard lock(input.bytes_mutex);
    if (!input.shared_bytes) input.shared_bytes = InputBytes::open(input.path, reason);
    return input.shared_bytes;
}

// run_page: task `seq` from its bytes to its outputs; every failure is reported and counted once.
void run_page(Run& run, size_t seq) {
    const PageTask& task = run.plan.tasks[seq];
    Input& input = *run.plan.inputs[task.input];
    const int32_t page = task.index + 1;
    PageDelivery delivery(run.document.get(), seq);
    const auto finished = [&run](bool ok) {
        const int64_t failed = ok ? run.failed.load() : run.failed.fetch_add(1) + 1;
        report_progress(run.done.fetch_add(1) + 1, failed);
    };
    const auto fail = [&](const std::string& reason) {
        report_error(input.path, page, reason);
        finished(false);
    };
    // The last page of a multi-page input lets go of the bytes its pages shared.
    struct LastPage {
        Input& input;
        bool last;
        ~LastPage() {
            if (!last) return;
            std::lock_guard lock(input.bytes_mutex);
            input.shared_bytes.reset();
        }
    } last_page{input, input.survey.pages > 1 && task.index + 1 == input.survey.pages};
    if (!task.conflict.empty()) return fail(task.conflict);  // whatever --skip-existing finds there
    if (task.skip) return finished(true);

    std::string reason;
    std::shared_ptr<const InputBytes> reopened;
    const InputBytes* bytes = input.kept.get();
    if (bytes == nullptr) {
        reopened = page_bytes(input, &reason);
        if (!reopened) return fail(reason);
        bytes = reopened.get();
    }
    // Wait until the page's estimated footprint fits beside the pages running.
    const int64_t footprint = page_footprint(bytes->data(), bytes->size(), input.survey, task.index);
    run.memory.acquire(footprint);
    struct Held {
        MemoryBudget& budget;
        int64_t bytes;
        ~Held() { budget.release(bytes); }
    } held{run.memory, footprint};
    PipelineOptions pipeline = run.pipeline;
    pipeline.overlay = !task.overlay.empty();
    PageOutcome outcome;
    bool ok = false;
    try {
        ok = process_page(PageSource{bytes->data(), bytes->size(), input.survey, task.index, input.path}, pipeline,
                          &outcome, &reason);
    } catch (const std::bad_alloc&) {
        reason = "out of memory";
    } catch (const std::exception& e) {
        reason = e.what();
    }
    reopened.reset();
    if (outcome.usage_error) run.usage_failure = true;
    if (!ok) return fail(reason);

    if (outcome.result.dpi_from == DpiFrom::assumed)
        warn_once(&input.warned_dpi, input.path,
                  concat("no resolution in the file; assuming ", kDefaultDpi, " dpi (set it with --dpi)"));
    const std::vector<std::string>& steps = outcome.result.preprocessing;
    if (outcome.file_y_dpi > 0 && outcome.file_x_dpi > 0 && outcome.file_y_dpi != outcome.file_x_dpi &&
        std::find(steps.begin(), steps.end(), "resampled") == steps.end())
        warn_once(&input.warned_aspect, input.path,
                  concat("pixels are not square (", outcome.file_x_dpi, " x ", outcome.file_y_dpi,
                         " dpi); segmenting as if at ", outcome.file_x_dpi, " dpi in both directions"));
    if (outcome.result.dpi_from == DpiFrom::file)
        if (const std::string odd = implausible_resolution(outcome.result.width, outcome.result.height,
                                                           outcome.result.dpi);
            !odd.empty())
            warn_once(&input.warned_dpi, input.path, odd);

    const bool written = write_outputs(run, task, input, &outcome);
    if (run.document) delivery.page(std::move(outcome.result));
    finished(written);
}

// usage_problem: outputs that cannot hold the planned pages; "" when there is none.
std::string usage_problem(const Options& options, const BatchPlan& plan) {
    const size_t total = plan.tasks.size();
    if (total > 1 && one_page_per_document(options.format) && plan.destination != Destination::directory)
        return concat("PAGE XML holds one page per file and the input has ", total,
                      " pages: write them to a directory (-o DIR/)");
    if (total > 1 && plan.overlay_destination == Destination::file)
        return concat("--overlay FILE.png holds one page and the input has ", total,
                      " pages: give a directory (--overlay DIR/)");
    return "";
}

// pipeline_options: the page pipeline's settings of the command line.
PipelineOptions pipeline_options(const Options& options) {
    PipelineOptions pipeline;
    pipeline.dpi = options.dpi;
    pipeline.estimate_dpi = options.estimate_dpi;
    pipeline.roi = options.roi;
    pipeline.deskew = options.deskew;
    pipeline.preprocess = options.preprocess;
    pipeline.clear_frame = options.clear_frame;
    pipeline.max_pixels = options.max_pixels;
    pipeline.overlay_regions = options.level != Level::kBlocks;
    return pipeline;
}

// several_pages: whether the command line asks for more than one page (several inputs, a list, a
// multi-page input), whichever of them turn out to be readable.  Standard output and -o FILE then
// take the shape of several pages (JSON Lines, TSV with file and page columns) even when only one
// page is left, so that a consumer can rely on the shape from the command line alone.
bool several_pages(const Options& options, const BatchPlan& plan) {
    if (plan.inputs.size() > 1 || !options.files_from.empty()) return true;
    return std::any_of(plan.inputs.begin(), plan.inputs.end(),
                       [](const auto& input) { return input->survey.pages > 1 || input->survey.truncated; });
}

// document_settings: what every document of the run states about its origin.
DocumentSettings document_settings(const Options& options, const BatchPlan& plan) {
    const int64_t total_pages = int64_t(plan.tasks.size());
    DocumentSettings settings;
    settings.program = "blockseg";
    settings.version = BLOCKSEG_VERSION;
    settings.timestamp = utc_timestamp();
    settings.coords = options.coords;
    settings.level = options.level;
    settings.expected_pages = int32_t(std::min<int64_t>(total_pages, INT32_MAX));
    if (plan.destination == Destination::file) {
        settings.document_dir = folder_of(options.output);
    }
    if (several_pages(options, plan)) settings.expected_pages = std::max(settings.expected_pages, 2);
    return settings;
}

// plan_run: inputs, destinations, survey and page tasks; the exit status when the run ends here.
std::optional<int> plan_run(const Options& options, BatchPlan* plan) {
    std::vector<std::string> paths;
    if (!gather_inputs(options, &paths)) return kExitUsage;
    for (std::string& path : paths) {
        plan->inputs.push_back(std::make_unique<Input>());
        plan->inputs.back()->path = std::move(path);
    }
    if (!choose_destinations(options, plan)) return kExitFailed;
    if (options.skip_existing && plan->destination == Destination::standard_output)
        report_note("--skip-existing has no effect on standard output");
    if (options.skip_existing && plan->destination == Destination::file && path_exists(options.output) &&
        (options.overlay.empty() || path_exists(options.overlay))) {
        report_note(concat(options.output, " exists; nothing to do (--skip-existing)"));
        return kExitOk;
    }
    survey_inputs(options, plan);
    if (const int signo = interrupt_signal(); signo != 0) {
        report_note("interrupted before any page was segmented");
        return kExitSignalBase + signo;
    }
    plan_pages(options, plan);
    for (const std::string& problem : {usage_problem(options, *plan), output_clash(options, *plan)}) {
        if (problem.empty()) continue;
        report_usage(problem);
        return kExitUsage;
    }
    return std::nullopt;
}

// final_status: the closing summary of a run that finished or was stopped by signal signo (0: none),
// and its exit status.
int final_status(const Run& run, int signo, bool written) {
    const int64_t total = int64_t(run.plan.tasks.size());
    if (signo != 0) {
        report_note(concat("interrupted: ", run.done.load(), " of ", total, " pages done"));
        return kExitSignalBase + signo;
    }
    const int64_t failed = run.failed.load() + run.plan.lost_pages;
    const int64_t failed_inputs = run.plan.failed_inputs();
    if (failed + failed_inputs > 0 && total + run.plan.lost_pages + failed_inputs > 1) {
        std::string summary;
        if (failed > 0) summary = concat(failed, " of ", total + run.plan.lost_pages, " pages failed");
        if (failed > 0 && failed_inputs > 0) summary += ", ";
        if (failed_inputs > 0) summary += concat(failed_inputs, " of ", run.plan.inputs.size(), " inputs could not be read");
        report_note(summary);
    }
    if (run.usage_failure) return kExitUsage;
    return (failed == 0 && failed_inputs == 0 && written) ? kExitOk : kExitFailed;
}

}  // namespace

int run_batch(const Options& options) {
    keep_page_buffers();  // before any worker thread allocates
    Messages::start(options.quiet);
    struct Stop {
        ~Stop() { Messages::stop(); }
    } stop;
    Run run(options);
    if (const std::optional<int> status = plan_run(options, &run.plan)) return *status;

    const int64_t total = int64_t(run.plan.tasks.size());
    run.pipeline = pipeline_options(options);
    run.settings = document_settings(options, run.plan);
    if (run.plan.destination != Destination::directory) {
        run.document = std::make_unique<OrderedDocument>(options.format, run.settings, run.plan.tasks.size());
        std::string reason;
        if (run.plan.destination == Destination::file && total > 0 && !run.document->open_file(options.output, &reason)) {
            report_error(options.output, 0, "cannot write: " + reason);
            return kExitFailed;
        }
    }

    Messages::enable_progress(total, run.plan.failed_inputs());
    parallel_for(run.plan.tasks.size(), options.jobs, [&run](size_t seq) { run_page(run, seq); });
    const int signo = interrupt_signal();
    const bool written = !run.document || run.document->finish(signo != 0);
    Messages::enable_progress(0);
    return final_status(run, signo, written);
}

}  // namespace blockseg::host
