// module_state.h - how the module's working state is declared: one set per thread, private to the
// library.
#pragma once

// Declares a piece of module state.  Each thread has its own copy, zero when the thread starts:
// constinit says so, so that no access checks for an initialiser.  The hidden visibility tells the
// compiler that the variable lives in this library, so that reaching it from position-independent
// code costs one look-up per function instead of one per access.
#if defined(__GNUC__)
#define BLOCKSEG_MODULE_STATE extern thread_local constinit __attribute__((visibility("hidden")))
#else
#define BLOCKSEG_MODULE_STATE extern thread_local constinit
#endif
