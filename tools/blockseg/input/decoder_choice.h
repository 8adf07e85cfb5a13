// decoder_choice.h - whether pages are read by the command's direct decoders or all by Leptonica.
//
//   direct_decoders()         true unless BLOCKSEG_DECODERS=leptonica is set in the environment
//
// The direct decoders give the same pages as Leptonica's readers, faster; reading everything with
// Leptonica stays available as the baseline that benchmarks and tests compare them with.
#pragma once

namespace blockseg::host {

// direct_decoders: whether load_page may use the direct readers (PNG, TIFF, JPEG) and the
// binarisation its own Sauvola thresholding.  Read from the environment once per process.
bool direct_decoders();

}  // namespace blockseg::host
