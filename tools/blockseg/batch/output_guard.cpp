// output_guard.cpp - file identities of inputs and outputs, compared before a run writes.
#include "batch/output_guard.h"

#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <optional>
#include <utility>

#include "output/concat.h"
#include "pipeline/names.h"
#include "pipeline/page_result.h"

namespace blockseg::host {

namespace {

namespace fs = std::filesystem;

using Inode = std::pair<dev_t, ino_t>;

// inode: the device and inode of an existing entry; none when it does not exist.
std::optional<Inode> inode(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return Inode{st.st_dev, st.st_ino};
}

// same_file: whether two output names are one file: the same inode when the file exists, else the
// same absolute path once "." and ".." are resolved.
bool same_file(const std::string& a, const std::string& b) {
    const std::optional<Inode> ia = inode(a), ib = inode(b);
    if (ia || ib) return ia == ib;
    std::error_code ec;
    const fs::path pa = fs::weakly_canonical(fs::absolute(a, ec), ec), pb = fs::weakly_canonical(fs::absolute(b, ec), ec);
    return pa == pb;
}

}  // namespace

std::string output_clash(const Options& options, const BatchPlan& plan) {
    std::map<Inode, const std::string*> inputs;  // inode -> the input's path
    for (const auto& input : plan.inputs) {
        if (input->path == "-") continue;
        if (const std::optional<Inode> id = inode(input->path)) inputs.emplace(*id, &input->path);
    }
    // The names of the run's outputs that could replace a file, with what they are.
    std::vector<std::pair<std::string, std::string>> outputs;  // path, "-o" / "--overlay"
    if (plan.destination == Destination::file) outputs.emplace_back(options.output, "-o");
    if (plan.overlay_destination == Destination::file) outputs.emplace_back(options.overlay, "--overlay");
    for (const PageTask& task : plan.tasks) {
        if (plan.destination == Destination::directory) outputs.emplace_back(task.output, "-o");
        if (plan.overlay_destination == Destination::directory) outputs.emplace_back(task.overlay, "--overlay");
    }
    for (const auto& [path, option] : outputs) {
        const std::optional<Inode> id = inode(path);
        if (!id) continue;
        if (const auto it = inputs.find(*id); it != inputs.end())
            return concat("the output ", path, " (", option, ") is the input ", display_name(*it->second),
                          "; writing it would destroy the input");
    }
    if (plan.destination == Destination::file && plan.overlay_destination == Destination::file &&
        same_file(options.output, options.overlay))
        return concat("-o and --overlay name the same file ", options.output, "; give each its own");
    return "";
}

}  // namespace blockseg::host
