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

extern char** environ;

namespace blockseg::bench {

namespace {

namespace fs = std::filesystem;

// run_program: runs args[0] (looked up on PATH when it holds no slash) with args, without a shell,
// and waits for it; true when it exited with 0.
bool run_program(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// make_temp_dir: a new private directory under the system's temporary directory, or empty.
fs::path make_temp_dir() {
    std::error_code ec;
    std::string pattern = (fs::temp_directory_path(ec) / "blockseg-bench-XXXXXX").string();
    if (ec) return {};
    if (mkdtemp(pattern.data()) == nullptr) return {};
    return fs::path(pattern);
}

}  // namespace

CommandBatch time_command_batches(const std::string& command, const std::string& page, int32_t pages,
                                  const std::vector<int32_t>& jobs, int32_t rounds) {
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
        const fs::path copy = in / ("page-" + std::to_string(1000 + i) + extension);
        fs::copy_file(page, copy, ec);
        names << copy.string() << '\n';
    }
    names.close();
    if (ec || !names) {
        batch.problem = "cannot copy " + page + " into " + in.string();
        fs::remove_all(dir, ec);
        return batch;
    }
    for (const int32_t n : jobs) {
        double best = -1;
        for (int32_t r = 0; r < rounds; ++r) {
            fs::remove_all(out, ec);
            fs::create_directory(out, ec);
            const auto start = std::chrono::steady_clock::now();
            const bool ok = run_program({command, "-q", "-j", std::to_string(n), "-o",
                                         out.string() + "/", "--files-from", list.string()});
            const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            if (!ok) {
                batch.problem = command + " -j " + std::to_string(n) + " failed";
                fs::remove_all(dir, ec);
                return batch;
            }
            if (best < 0 || s < best) best = s;
        }
        batch.runs.push_back(BatchRun{n, best});
    }
    fs::remove_all(dir, ec);
    return batch;
}

}  // namespace blockseg::bench
