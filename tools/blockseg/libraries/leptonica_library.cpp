// leptonica_library.cpp - the Leptonica library of the command, and its message settings kept
// until it is loaded.
#include "libraries/leptonica_library.h"

#include <mutex>

namespace blockseg::host {

namespace {

using StderrHandler = void (*)(const char*);

// The settings asked for before Leptonica was loaded, and Leptonica's own setters once it is.
struct MessageSettings {
    std::mutex mutex;
    bool handler_set = false;
    StderrHandler handler = nullptr;
    bool severity_set = false;
    l_int32 severity = L_SEVERITY_EXTERNAL;
    decltype(&::leptSetStderrHandler) set_handler = nullptr;  // non-null once Leptonica is loaded
    decltype(&::setMsgSeverity) set_severity = nullptr;
};

MessageSettings& message_settings() {
    static MessageSettings settings;
    return settings;
}

// apply_message_settings: the load hook: Leptonica's setters found, and the settings kept so far
// applied, before any other function of Leptonica runs.
void apply_message_settings(void* handle) {
    MessageSettings& s = message_settings();
    const std::lock_guard<std::mutex> lock(s.mutex);
    s.set_handler = reinterpret_cast<decltype(&::leptSetStderrHandler)>(
        required_symbol(leptonica_library(), handle, "leptSetStderrHandler"));
    s.set_severity =
        reinterpret_cast<decltype(&::setMsgSeverity)>(required_symbol(leptonica_library(), handle, "setMsgSeverity"));
    if (s.handler_set) s.set_handler(s.handler);
    if (s.severity_set) s.set_severity(s.severity);
}

constinit OnDemandLibrary library("Leptonica", BLOCKSEG_LEPTONICA_SONAME, apply_message_settings);

}  // namespace

OnDemandLibrary& leptonica_library() { return library; }

}  // namespace blockseg::host

// leptSetStderrHandler: the handler of Leptonica's messages, set now if Leptonica is loaded, else
// when it is.
extern "C" void leptSetStderrHandler(void (*handler)(const char*)) {
    blockseg::host::MessageSettings& s = blockseg::host::message_settings();
    const std::lock_guard<std::mutex> lock(s.mutex);
    s.handler_set = true;
    s.handler = handler;
    if (s.set_handler != nullptr) s.set_handler(handler);
}

// setMsgSeverity: the least severity of the messages Leptonica gives, set now if Leptonica is
// loaded, else when it is.  Returns the severity set before: Leptonica's own answer once it is
// loaded, else the one last asked for, or L_SEVERITY_EXTERNAL (as the environment says) at first.
extern "C" l_int32 setMsgSeverity(l_int32 severity) {
    blockseg::host::MessageSettings& s = blockseg::host::message_settings();
    const std::lock_guard<std::mutex> lock(s.mutex);
    const l_int32 before = s.severity;
    s.severity_set = true;
    s.severity = severity;
    return s.set_severity != nullptr ? s.set_severity(severity) : before;
}
