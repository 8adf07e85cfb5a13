// pix_ptr.cpp - per-thread capture of Leptonica's messages.
#include "input/pix_ptr.h"

#include <mutex>

namespace blockseg::host {

namespace {

thread_local std::string t_first_message;

// keep_message: keeps the first message since the last take: it names the cause, the later ones
// only the callers that gave up.
void keep_message(const char* message) {
    if (!t_first_message.empty()) return;
    std::string text = message == nullptr ? "" : message;
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    // "Error in pixReadMemPng: internal png error" -> "internal png error"
    if (text.rfind("Error in ", 0) == 0) {
        const size_t colon = text.find(": ");
        if (colon != std::string::npos) text.erase(0, colon + 2);
    }
    t_first_message = std::move(text);
}

}  // namespace

void install_leptonica_messages() {
    static std::once_flag once;
    std::call_once(once, [] {
        leptSetStderrHandler(keep_message);
        setMsgSeverity(L_SEVERITY_ERROR);
    });
}

std::string take_leptonica_message() {
    std::string message = std::move(t_first_message);
    t_first_message.clear();
    return message;
}

std::string leptonica_failure(const std::string& what) {
    const std::string message = take_leptonica_message();
    return what + ": " + (message.empty() ? std::string("out of memory") : message);
}

}  // namespace blockseg::host
