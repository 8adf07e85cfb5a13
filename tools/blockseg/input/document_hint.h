// document_hint.h - what to do with an input that is a document, not a page image.
//
//   document_hint()           "a PDF document: render its pages first (pdftoppm ...)" or ""
//
// PDF and SVG files are the inputs most often given by mistake; a bare "not an image" leaves the
// user guessing, so the refusal says how to turn them into page images.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace blockseg::host {

// document_hint: for bytes that start like a PDF, PostScript or SVG document, the reason to refuse
// them with a command that renders them as page images; "" for any other bytes.
std::string document_hint(const uint8_t* data, size_t size);

}  // namespace blockseg::host
