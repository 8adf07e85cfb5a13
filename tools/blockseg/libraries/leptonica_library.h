// leptonica_library.h - Leptonica, loaded the first time the command calls one of its functions.
//
//   leptonica_library()       the library (libraries/on_demand.h), its soname found at build time
//   LEPTONICA_FUNCTION(name)  Leptonica's own `name`, for a definition that hands a case on to it
//
// Its message settings (leptSetStderrHandler, setMsgSeverity) are kept until it is loaded and
// applied then, so that setting them at start does not load it.
#pragma once

#include <leptonica/allheaders.h>

#include "libraries/on_demand.h"

namespace blockseg::host {

OnDemandLibrary& leptonica_library();

// leptonica_function: Leptonica's function `name` as a pointer of type F, loading the library.
template <class F>
F leptonica_function(const char* name) {
    return reinterpret_cast<F>(leptonica_library().symbol(name));
}

}  // namespace blockseg::host

#define LEPTONICA_FUNCTION(name) ::blockseg::host::leptonica_function<decltype(&::name)>(#name)
