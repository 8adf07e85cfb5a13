// on_demand.h - a shared library of the command loaded the first time one of its functions is called.
//
//   OnDemandLibrary           one library by its soname: loaded once, from any thread, on first use
//   required_symbol()         a function of a loaded library, or the end of the run when it lacks it
//   BLOCKSEG_FORWARD()        defines a function of the library's header that calls the library's own
//
// Leptonica, libtiff and libjpeg, and the dozen image libraries that Leptonica needs, took about as
// long to load at each start (a millisecond or more) as a 1-bit PNG page takes to read and segment.
// The command therefore links none of them: it defines their functions itself
// (libraries/*_forward.cpp), each loading its library on first call and then calling the library's
// function, so that a run whose pages the command's own readers take never loads them.  A library
// that cannot be loaded ends the run with a message naming it and the loader's reason, exit
// status 1.
#pragma once

#include <atomic>
#include <mutex>

namespace blockseg::host {

class OnDemandLibrary {
public:
    // on_load: called once, right after the library is loaded and before any of its functions is
    // called through symbol(), with the loader's handle.
    using LoadHook = void (*)(void* handle);

    // name: the library's name in messages ("Leptonica"); soname: the file name to load
    // ("liblept.so.5"), found as the dynamic loader finds any library.
    constexpr OnDemandLibrary(const char* name, const char* soname, LoadHook on_load = nullptr)
        : name_(name), soname_(soname), on_load_(on_load) {}
    OnDemandLibrary(const OnDemandLibrary&) = delete;
    OnDemandLibrary& operator=(const OnDemandLibrary&) = delete;

    // symbol: the address of `function` in the library, loading the library first if needed.  Does
    // not return when the library cannot be loaded or lacks the function.
    void* symbol(const char* function);

    // loaded: whether the library has been loaded (a call may be loading it at this moment).
    bool loaded() const { return handle_.load(std::memory_order_acquire) != nullptr; }

    const char* name() const { return name_; }
    const char* soname() const { return soname_; }

private:
    void load();

    const char* name_;
    const char* soname_;
    LoadHook on_load_;
    std::once_flag once_;
    std::atomic<void*> handle_{nullptr};
};

// required_symbol: `function` in the library of `handle`; when it lacks it, reports
// "blockseg: cannot load NAME (SONAME has no FUNCTION)" and ends the process with status 1.
void* required_symbol(const OnDemandLibrary& library, void* handle, const char* function);

}  // namespace blockseg::host

// BLOCKSEG_FORWARD(library, result, name, (parameters), (arguments)): the definition of the C
// function `name` declared by the library's header, calling the library's own `name` (looked up
// once).  The header's declaration must already be seen: a definition that does not match it does
// not compile.
#define BLOCKSEG_FORWARD(library, result, name, parameters, arguments)                             \
    extern "C" result name parameters {                                                           \
        static const auto real = reinterpret_cast<decltype(&::name)>((library).symbol(#name));     \
        return real arguments;                                                                    \
    }
