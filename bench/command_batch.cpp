// command_batch.cpp - times the blockseg command on a batch of pages.
#include "command_batch.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

// Declared at global scope on purpose: inside the namespace it would name another variable, one
// that nothing defines.
extern char** environ;

namespace blockseg::bench {

namespace {

namespace fs = std::filesystem;

// start_program: starts args[0] (looked up on PATH when it holds no slash) with args, without a
// shell; its process id, or 0 when it could not be started.
pid_t start_program(const std::vector<std::string>& args) {
    // The pointers refer to the strings in args, which outlive the spawn call. The cast is needed
    // because the argument array is typed char*, and the array must end with a null pointer.
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawnp returns an error number instead of setting errno, so any nonzero value means
    // that no process was started.
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return 0;
    return pid;
}

// finished_ok: waits for process pid; true when it exited with 0.
bool finished_ok(pid_t pid) {
    int status = 0;
    // A pid of 0 or less must not reach waitpid, where it would stand for a group of children
    // rather than for one process. 0 is what start_program() returns on failure.
    if (pid <= 0 || waitpid(pid, &status, 0) != pid) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// run_together: starts every command line at once and waits for all of them; true when every one
// exited with 0.
bool run_together(const std::vector<std::vector<std::string>>& commands) {
    std::vector<pid_t> pids;
    // All processes are started before the first wait, so they really run side by side.
    for (const std::vector<std::string>& args : commands) pids.push_back(start_program(args));
    bool ok = true;
    // finished_ok() stands on the left so that it is called for every process even after one has
    // failed. With the operands swapped, && would skip the wait and leave children running while
    // the directory is removed.
    for (const pid_t pid : pids) ok = finished_ok(pid) && ok;
    return ok;
}

// make_temp_dir: a new private directory under the system's temporary directory, or empty.
fs::path make_temp_dir() {
    std::error_code ec;
    // mkdtemp replaces the six X's in place, so the pattern has to be a writable string, and
    // afterwards it holds the real name.
    std::string pattern = (fs::temp_directory_path(ec) / "blockseg-bench-XXXXXX").string();
    if (ec) return {};
    if (mkdtemp(pattern.data()) == nullptr) return {};
    return fs::path(pattern);
}

}  // namespace

// Keeps the fastest time over the rounds, since other work on the machine can only slow a run
// down. A failed run ends the whole series: problem is set, the directory is removed, and the runs
// finished so far stay in the result.
CommandBatch time_command_batches(const std::string& command, const std::string& page, int32_t pages,
                                  const std::vector<int32_t>& jobs, int32_t rounds, bool processes) {
    CommandBatch batch;
    batch.command = command;
    batch.pages = pages;
    batch.rounds = rounds;
    const fs::path dir = make_temp_dir();
    if (dir.empty()) {
        batch.problem = "no temporary directory";
        return batch;
    }
    std::error_code ec;
    const fs::path in = dir / "in", out = dir / "out", list = dir / "pages.txt";
    fs::create_directory(in, ec);
    std::ofstream names(list);
    const std::string extension = fs::path(page).extension().string();
    for (int32_t i = 0; i < pages && !ec; ++i) {
        // Counting from 1000 keeps the numbers at four digits for up to 9000 pages: 150 pages are
        // page-1000 to page-1149.
        const fs::path copy = in / ("page-" + std::to_string(1000 + i) + extension);
        fs::copy_file(page, copy, ec);
        names << copy.string() << '\n';
    }
    // Closing flushes the list, so the check below also catches a write that fails only at that
    // point, such as on a full disk.
    names.close();
    if (ec || !names) {
        batch.problem = "cannot copy " + page + " into " + in.string();
        fs::remove_all(dir, ec);
        return batch;
    }
    // The list shared out to n processes: page i goes to process i mod n.
    const auto share_lists = [&](int32_t n) {
        std::vector<std::ofstream> shares;
        std::vector<std::string> paths;
        for (int32_t k = 0; k < n; ++k) {
            paths.push_back((dir / ("share-" + std::to_string(n) + "-" + std::to_string(k) + ".txt")).string());
            shares.emplace_back(paths.back());
        }
        // With 5 pages and n = 2, share 0 gets pages 0, 2 and 4 and share 1 gets 1 and 3, so share
        // sizes differ by one at most.
        for (int32_t i = 0; i < pages; ++i)
            shares[size_t(i % n)] << (in / ("page-" + std::to_string(1000 + i) + extension)).string() << '\n';
        for (std::ofstream& f : shares) f.close();
        return paths;
    };
    // Called before each clock start, so that clearing the previous run's files is not timed and
    // every run writes into an empty directory.
    const auto fresh_output = [&] {
        fs::remove_all(out, ec);
        fs::create_directory(out, ec);
    };
    const auto batch_args = [&](int32_t n, const std::string& pages_list) {
        return std::vector<std::string>{command,          "-q", "-j", std::to_string(n), "-o", out.string() + "/",
                                        "--files-from", pages_list};
    };
    for (const int32_t n : jobs) {
        std::vector<std::vector<std::string>> separate;
        // One job needs no separate processes, and n <= pages keeps every share from being empty.
        // When this is skipped, separate stays empty and the rounds below time the -j run alone.
        if (processes && n > 1 && n <= pages)
            for (const std::string& share : share_lists(n)) separate.push_back(batch_args(1, share));
        // -1 means not timed yet, so the first measured time replaces it.
        double best = -1, best_separate = -1;
        for (int32_t r = 0; r < rounds; ++r) {
            fresh_output();
            auto start = std::chrono::steady_clock::now();
            const bool ok = run_together({batch_args(n, list.string())});
            const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            if (!ok) {
                batch.problem = command + " -j " + std::to_string(n) + " failed";
                fs::remove_all(dir, ec);
                return batch;
            }
            if (best < 0 || s < best) best = s;
            if (separate.empty()) continue;
            fresh_output();
            start = std::chrono::steady_clock::now();
            const bool separate_ok = run_together(separate);
            const double p = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            if (!separate_ok) {
                batch.problem = std::to_string(n) + " processes of " + command + " -j 1 failed";
                fs::remove_all(dir, ec);
                return batch;
            }
            if (best_separate < 0 || p < best_separate) best_separate = p;
        }
        // A -j 1 run already is a single process, so its time serves for both figures. Where
        // separate processes were not run, process_seconds stays -1, and the report shows a dash
        // for any value that is not above 0.
        batch.runs.push_back(BatchRun{n, best, n == 1 ? best : best_separate});
    }
    fs::remove_all(dir, ec);
    return batch;
}

}  // namespace blockseg::bench
