// on_demand.cpp - loading a library on first use, and the end of the run when it cannot be loaded.
#include "libraries/on_demand.h"

#include <dlfcn.h>

#include <cstdlib>
#include <string>

#include "batch/messages.h"

namespace blockseg::host {

namespace {

// The command's exit status for a run that failed (kExitFailed of batch/options.h).
constexpr int kExitStatus = EXIT_FAILURE;

// give_up: the line "blockseg: cannot load NAME (REASON)" among the command's messages, then the
// end of the process with status kExitStatus.  Any thread may be here: the process ends without
// running destructors that other threads may still need, as after a second interrupt.
[[noreturn]] void give_up(const OnDemandLibrary& library, const std::string& reason) {
    report_problem(std::string("cannot load ") + library.name() + " (" + reason + ")");
    std::_Exit(kExitStatus);
}

}  // namespace

void* required_symbol(const OnDemandLibrary& library, void* handle, const char* function) {
    void* address = dlsym(handle, function);
    if (address == nullptr) give_up(library, std::string(library.soname()) + " has no " + function);
    return address;
}

void OnDemandLibrary::load() {
    // Bound lazily: most of a library's functions are never called in a run.
    void* handle = dlopen(soname_, RTLD_LAZY | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* reason = dlerror();
        give_up(*this, reason != nullptr ? reason : soname_);
    }
    if (on_load_ != nullptr) on_load_(handle);
    handle_.store(handle, std::memory_order_release);
}

void* OnDemandLibrary::symbol(const char* function) {
    std::call_once(once_, [this] { load(); });
    return required_symbol(*this, handle_.load(std::memory_order_acquire), function);
}

}  // namespace blockseg::host
