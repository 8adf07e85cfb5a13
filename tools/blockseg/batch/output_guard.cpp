// output_guard.cpp - file identities of inputs and outputs, compared before a run writes.
#include "batch/output_guard.h"

#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <optional>
#include <set>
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

// Entries: the names in an output directory, listed once, so that only the outputs already there
// are looked at one by one (a fresh batch's thousands of new names cost one listing, not a look each).
class Entries {
public:
    // Entries: the names of `dir`'s entries; when it cannot be listed, every name may exist.
    explicit Entries(const std::string& dir) {
        std::error_code ec;
        for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
            names_.insert(it->path().filename().string());
        listed_ = !ec;
    }
    // may_exist: whether the entry of a path in the directory can exist (it was listed, or nothing was).
    bool may_exist(const std::string& path) const {
        return !listed_ || names_.count(fs::path(path).filename().string()) != 0;
    }

private:
    std::set<std::string> names_;
    bool listed_ = false;
};

}  // namespace

std::string output_clash(const Options& options, const BatchPlan& plan) {
    // The names of the run's outputs that could replace a file, with what they are.
    std::vector<std::pair<std::string, std::string>> outputs;  // path, "-o" / "--overlay"
    if (plan.destination == Destination::file) outputs.emplace_back(options.output, "-o");
    if (plan.overlay_destination == Destination::file) outputs.emplace_back(options.overlay, "--overlay");
    std::optional<Entries> output_dir, overlay_dir;
    if (plan.destination == Destination::directory) output_dir.emplace(options.output);
    if (plan.overlay_destination == Destination::directory) overlay_dir.emplace(options.overlay);
    for (const PageTask& task : plan.tasks) {
        if (output_dir && output_dir->may_exist(task.output)) outputs.emplace_back(task.output, "-o");
        if (overlay_dir && overlay_dir->may_exist(task.overlay)) outputs.emplace_back(task.overlay, "--overlay");
    }
    // Only an output that exists can be an input.
    std::vector<std::pair<Inode, size_t>> existing;  // inode, index into outputs
    for (size_t i = 0; i < outputs.size(); ++i)
        if (const std::optional<Inode> id = inode(outputs[i].first)) existing.emplace_back(*id, i);
    if (!existing.empty()) {
        std::map<Inode, const std::string*> inputs;  // inode -> the input's path
        for (const auto& input : plan.inputs) {
            if (input->path == "-") continue;
            if (const std::optional<Inode> id = inode(input->path)) inputs.emplace(*id, &input->path);
        }
        for (const auto& [id, i] : existing) {
            if (const auto it = inputs.find(id); it != inputs.end())
                return concat("the output ", outputs[i].first, " (", outputs[i].second, ") is the input ",
                              display_name(*it->second), "; writing it would destroy the input");
        }
    }
    if (plan.destination == Destination::file && plan.overlay_destination == Destination::file &&
        same_file(options.output, options.overlay))
        return concat("-o and --overlay name the same file ", options.output, "; give each its own");
    return "";
}

}  // namespace blockseg::host
