// decoder_choice.h - whether pages are read by the command's direct decoders or all by Leptonica.
//
//   direct_decoders()         true unless BLOCKSEG_DECODERS=leptonica is set in the environment, or
//                             the program chose otherwise
//   use_direct_decoders()     the program's choice, over the environment's
//
// The direct decoders give the same pages as Leptonica's readers, faster; reading everything with
// Leptonica stays available as the baseline that benchmarks and tests compare them with.
#pragma once

namespace blockseg::host {

// direct_decoders: whether load_page may use the direct readers and binarise_grey its own Sauvola
// thresholding.  The environment is read once per process.
bool direct_decoders();

// use_direct_decoders: makes direct_decoders() return `direct` from now on, in every thread.
void use_direct_decoders(bool direct);

}  // namespace blockseg::host
