// pix_ptr.h - ownership of Leptonica images and strings, and the capture of Leptonica's messages.
//
//   PixPtr                    a PIX that is destroyed with its owner
//   LeptonicaString           a string allocated by Leptonica, freed with its owner
//   install_leptonica_messages()   route Leptonica's messages to a per-thread buffer (call once)
//   take_leptonica_message()       the calling thread's first Leptonica message since the last take
//   leptonica_failure()            "what: Leptonica's reason", for a step that returned nothing
//
// Leptonica reports its errors as text on stderr; the host keeps them per thread instead so that a
// failure can be described in the host's own one-line message.
#pragma once

#include <leptonica/allheaders.h>

#include <memory>
#include <string>

namespace blockseg::host {

struct PixDeleter {
    void operator()(PIX* pix) const { pixDestroy(&pix); }
};
using PixPtr = std::unique_ptr<PIX, PixDeleter>;

struct LeptonicaFree {
    void operator()(char* text) const { lept_free(text); }
};
using LeptonicaString = std::unique_ptr<char, LeptonicaFree>;

// install_leptonica_messages: makes Leptonica hand its error messages to take_leptonica_message()
// instead of printing them, and silences its informational messages.  Safe to call more than once.
void install_leptonica_messages();

// take_leptonica_message: the first error Leptonica reported on this thread since the last call,
// without its "Error in function:" prefix and trailing newline, or "" when there is none; clears it.
std::string take_leptonica_message();

// leptonica_failure: `what` and the reason Leptonica gave on this thread ("cannot binarise the page:
// pixdata_malloc fail for data"); with no message from Leptonica the step could only have run out of
// memory, and the text says so.
std::string leptonica_failure(const std::string& what);

}  // namespace blockseg::host
