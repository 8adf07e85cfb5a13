// first_words.h - the first-word ink test of many lines at once, for the batched probes
// (probes/line_mask.h): the processor-specific kernels and the choice among them.
//
//   FirstWordsKernel      the shape of a kernel
//   first_words_kernel()  the fastest kernel that cpu_features() allows, or nullptr for the plain loop
#pragma once

#include <cstdint>

namespace blockseg {

// A first-words kernel: bit i of the result (i from 0 to count - 1, count 1 to 64) is 1 when the
// 8 bytes at first + i * stride, read as one word with the first byte most significant and masked
// with `mask`, hold at least n ink pixels (n >= 1); the other bits are 0.
using FirstWordsKernel = uint64_t (*)(const uint8_t* first, int64_t stride, int32_t count,
                                      uint64_t mask, int32_t n);

// first_words_kernel: the vector kernel for the current feature word, or nullptr when there is none
// (the probes then count the words one line at a time).
FirstWordsKernel first_words_kernel();

}  // namespace blockseg
