// batch_plan.cpp - inputs, destinations, the survey and the page tasks of a run.
#include "batch/batch_plan.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>

#include "output/concat.h"
#include "batch/messages.h"
#include "output/output_file.h"
#include "batch/parallel.h"
#include "output/writer.h"
#include "pipeline/names.h"

namespace blockseg::host {

namespace fs = std::filesystem;

namespace {

constexpr const char* kOverlaySuffix = ".overlay.png";
// Bytes of a file's head that the survey reads to tell its format (the format's signature, and
// the first kilobytes a document that is no image is told by).
constexpr size_t kSurveyHeadBytes = 4096;

bool is_directory_target(const std::string& path) {
    std::error_code ec;
    return (!path.empty() && path.back() == '/') || fs::is_directory(path, ec);
}

std::string output_path(const Options& options, const Input& input, int32_t page) {
    return (fs::path(options.output) /
            page_file_name(output_stem(input.path), page, input.survey.pages, file_extension(options.format)))
        .string();
}

std::string overlay_path(const Options& options, const BatchPlan& plan, const Input& input, int32_t page) {
    if (plan.overlay_destination == Destination::none) return "";
    if (plan.overlay_destination == Destination::file) return options.overlay;
    return (fs::path(options.overlay) / page_file_name(output_stem(input.path), page, input.survey.pages, kOverlaySuffix))
        .string();
}

// tiff_signature: whether bytes start as a TIFF (or BigTIFF) file, in either byte order.
bool tiff_signature(const uint8_t* bytes, size_t size) {
    if (size < 4) return false;
    const auto is = [bytes](const char (&magic)[5]) { return std::memcmp(bytes, magic, 4) == 0; };
    return is("II*\0") || is("MM\0*") || is("II+\0") || is("MM\0+");
}

// may_hold_pages: whether the file can hold several pages (a TIFF, told by its first bytes, or a file
// that cannot be read): such an input is surveyed for its number of pages before any of them is
// skipped.
bool may_hold_pages(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    char magic[4] = {};
    if (!file.read(magic, sizeof magic)) return true;
    return tiff_signature(reinterpret_cast<const uint8_t*>(magic), sizeof magic);
}

}  // namespace

bool path_exists(const std::string& path) {
    std::error_code ec;
    return fs::exists(path, ec);
}

int64_t BatchPlan::failed_inputs() const {
    return std::count_if(inputs.begin(), inputs.end(), [](const auto& input) { return !input->ok; });
}

bool gather_inputs(const Options& options, std::vector<std::string>* paths) {
    *paths = options.inputs;
    if (!options.files_from.empty()) {
        std::string reason;
        std::vector<std::string> listed;
        if (!read_file_list(options.files_from, &listed, &reason)) {
            report_error(options.files_from, 0, "cannot read the list: " + reason);
            return false;
        }
        paths->insert(paths->end(), listed.begin(), listed.end());
    }
    const auto stdin_uses = std::count(paths->begin(), paths->end(), "-") + (options.files_from == "-" ? 1 : 0);
    if (stdin_uses > 1) {
        report_usage(concat("standard input can be read only once ('-' given ", stdin_uses, " times)"));
        return false;
    }
    if (paths->empty()) {
        report_usage("no input files");
        return false;
    }
    return true;
}

bool read_file_list(const std::string& list, std::vector<std::string>* paths, std::string* reason) {
    std::ifstream file;
    std::istream* in = &std::cin;
    if (list != "-") {
        std::error_code ec;
        if (fs::is_directory(list, ec)) {
            *reason = "is a directory";
            return false;
        }
        file.open(list);
        if (!file) {
            *reason = std::strerror(errno);
            return false;
        }
        in = &file;
    }
    std::string line;
    while (std::getline(*in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') continue;  // blank line or comment
        paths->push_back(line);
    }
    if (in->bad()) {
        *reason = "read error";
        return false;
    }
    return true;
}

bool choose_destinations(const Options& options, BatchPlan* plan) {
    if (!options.output.empty() && options.output != "-")
        plan->destination = is_directory_target(options.output) ? Destination::directory : Destination::file;
    if (!options.overlay.empty())
        plan->overlay_destination = is_directory_target(options.overlay) ? Destination::directory : Destination::file;
    const std::pair<Destination, std::string> targets[] = {{plan->destination, options.output},
                                                            {plan->overlay_destination, options.overlay}};
    for (const auto& [destination, path] : targets) {
        std::error_code ec;
        if (destination == Destination::file) {
            // -o DIR/FILE: the folders on the way are made as for -o DIR/.
            const fs::path parent = fs::path(path).parent_path();
            if (!parent.empty() && !fs::is_directory(parent, ec) && !fs::exists(parent, ec)) {
                fs::create_directories(parent, ec);
                if (ec) {
                    report_error(parent.string(), 0, "cannot create the directory: " + ec.message());
                    return false;
                }
            }
        }
        if (destination != Destination::directory) continue;
        fs::create_directories(path, ec);
        if (ec || !fs::is_directory(path, ec)) {
            report_error(path, 0, "cannot create the directory: " + (ec ? ec.message() : std::string("not a directory")));
            return false;
        }
    }
    return true;
}

void survey_inputs(const Options& options, BatchPlan* plan) {
    parallel_for(plan->inputs.size(), options.jobs, [&options, plan](size_t i) {
        Input& input = *plan->inputs[i];
        if (options.skip_existing && plan->destination == Destination::directory && input.path != "-" &&
            !may_hold_pages(input.path)) {
            // A one-page input whose outputs exist need not even be opened.
            input.survey.pages = 1;
            const std::string overlay = overlay_path(options, *plan, input, 1);
            if (path_exists(output_path(options, input, 1)) && (overlay.empty() || path_exists(overlay))) {
                input.ok = input.skipped = true;
                return;
            }
        }
        // The head of a file tells its format; only a TIFF, which may hold several pages, is read
        // whole to count them.  The page's own reading opens the file again.
        std::unique_ptr<InputBytes> bytes = InputBytes::open_head(input.path, kSurveyHeadBytes, &input.reason);
        if (bytes && !bytes->whole() && tiff_signature(bytes->data(), bytes->size()))
            bytes = InputBytes::open(input.path, &input.reason);
        if (!bytes || !survey_image(bytes->data(), bytes->size(), &input.survey, &input.reason)) return;
        input.ok = true;
        if (!bytes->reopenable()) input.kept = std::move(bytes);
    });
    for (const auto& input : plan->inputs) {
        if (!input->ok && !input->reason.empty()) report_error(input->path, 0, input->reason);
        if (input->ok && input->survey.loops_to > 0) {
            // Every page of the file was read; the last one names an earlier page as its next.
            report_warning(input->path, 0,
                           concat("damaged TIFF: the chain of pages loops back from page ", input->survey.pages,
                                  " to page ", input->survey.loops_to, "; reading the ", input->survey.pages,
                                  " pages before the loop"));
        } else if (input->ok && input->survey.truncated) {
            report_error(input->path, input->survey.pages + 1,
                         "corrupt or truncated TIFF: this page and any after it cannot be read");
            ++plan->lost_pages;
        }
    }
}

void plan_pages(const Options& options, BatchPlan* plan) {
    std::map<std::string, std::string> owners;  // output name -> "file page N"
    const auto claim = [&owners](const std::string& name, const std::string& owner, std::string* conflict) {
        const auto [it, fresh] = owners.emplace(fs::path(name).lexically_normal().string(), owner);
        if (!fresh && conflict->empty()) *conflict = concat(name, " is also the output of ", it->second);
    };
    for (size_t i = 0; i < plan->inputs.size(); ++i) {
        const Input& input = *plan->inputs[i];
        if (!input.ok) continue;
        for (int32_t p = 0; p < input.survey.pages; ++p) {
            PageTask task;
            task.input = i;
            task.index = p;
            task.overlay = overlay_path(options, *plan, input, p + 1);
            const std::string owner = concat(display_name(input.path), " page ", p + 1);
            if (plan->destination == Destination::directory) {
                task.output = output_path(options, input, p + 1);
                claim(task.output, owner, &task.conflict);
                task.skip = input.skipped || (options.skip_existing && path_exists(task.output) &&
                                              (task.overlay.empty() || path_exists(task.overlay)));
            }
            if (plan->overlay_destination == Destination::directory) claim(task.overlay, owner, &task.conflict);
            plan->tasks.push_back(std::move(task));
        }
    }
}

}  // namespace blockseg::host
