// first_words.cpp - picking the first-words kernel of the batched probes for the processor.
#include "probes/first_words.h"

#include "platform/cpu_features.h"

#if BLOCKSEG_X86
#include "probes/x86/first_words_impl.h"
#endif

namespace blockseg {

FirstWordsKernel first_words_kernel() {
#if BLOCKSEG_X86
    return arch_select_first_words(cpu_features());
#else
    return nullptr;
#endif
}

}  // namespace blockseg
