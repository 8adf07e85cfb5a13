// messages.cpp - serialised lines on the saved standard error and the progress bar.
#include "batch/messages.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <iomanip>
#include <mutex>
#include <sstream>

#include "pipeline/page_result.h"
#include "pipeline/names.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || defined(__SANITIZE_UNDEFINED__)
#include <sanitizer/common_interface_defs.h>
// Both branches set the same macro, so start() and stop() need only one test. The __has_feature
// checks stand in an #if of their own because a preprocessor without that operator could not parse
// them.
#define BLOCKSEG_HAS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || \
    __has_feature(undefined_behavior_sanitizer)
#include <sanitizer/common_interface_defs.h>
#define BLOCKSEG_HAS_SANITIZER 1
#endif
#endif

namespace blockseg::host {

namespace {

// Least time between two redraws of the progress bar.
constexpr auto kProgressInterval = std::chrono::milliseconds(100);
constexpr int kBarWidth = 30;  // characters

// One instance serves the whole process, and every function below locks mutex before touching it.
// While saved is not -1, fd equals saved and descriptor 2 is /dev/null; otherwise fd is descriptor
// 2 itself. bar_shown means that bar_text stands on the terminal's current line and must be erased
// before anything else is written there.
struct State {
    std::mutex mutex;
    int fd = STDERR_FILENO;  // where the lines go
    int saved = -1;          // the real standard error while descriptor 2 is /dev/null
    bool quiet = false;
    bool bar = false;
    bool bar_shown = false;
    int64_t total = 0;
    int64_t unreadable = 0;  // inputs that could not be read, shown beside the pages
    std::chrono::steady_clock::time_point started{};
    std::string bar_text;
    std::chrono::steady_clock::time_point last_draw{};
};

State& state() {
    // Built on the first call, which the language makes thread-safe, so a message may be reported
    // before start().
    static State s;
    return s;
}

// write() may take only part of the text, so the loop goes on from where it stopped. On an error
// or a zero return the rest of the text is dropped, as there is nowhere left to report it.
void put(int fd, const std::string& text) {
    const char* p = text.data();
    size_t left = text.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n <= 0) return;
        p += n;
        left -= size_t(n);
    }
}

// line: writes one line, clearing and redrawing the bar around it.  Caller holds the mutex.
void line(State& s, const std::string& text) {
    // "\r" goes back to the first column and "\033[K" erases to the end of the line. The bar has
    // no newline of its own, so after the message it is drawn again on the line below.
    if (s.bar_shown) put(s.fd, "\r\033[K");
    put(s.fd, text + "\n");
    if (s.bar_shown) put(s.fd, s.bar_text);
}

// printable: a file name for a terminal line: control characters (which could also move the
// cursor or recolour the terminal) become '?'.
std::string printable(std::string text) {
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    return text;
}

// time_left: "42 s", "7 min", "3 h 05 min".
std::string time_left(double seconds) {
    // Rounds to the nearest second first: 99.4 gives "99 s", while 99.5 becomes 100 and gives (100
    // + 30) / 60 = "2 min".
    const auto whole = int64_t(seconds + 0.5);
    std::ostringstream text;
    if (whole < 100) text << whole << " s";
    else if (whole < 6000) text << (whole + 30) / 60 << " min";
    else text << whole / 3600 << " h " << std::setw(2) << std::setfill('0') << (whole % 3600 + 30) / 60 << " min";
    return text.str();
}

std::string located(const std::string& file, int32_t page, const std::string& reason) {
    std::ostringstream out;
    out << "blockseg: " << printable(display_name(file)) << ": ";
    if (page > 0) out << "page " << page << ": ";
    out << reason;
    return out.str();
}

}  // namespace

void Messages::start(bool quiet) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.quiet = quiet;
    // A second start() only changes quiet. Descriptor 2 is /dev/null by then, and saving it again
    // would lose the real standard error.
    if (s.saved >= 0) return;
    // The minimum of 3 keeps the copy off descriptors 0 to 2 even when one of them is closed, and
    // close-on-exec keeps it from programs the process may execute.
    const int saved = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    // If a step fails, both descriptors are given back and saved stays -1, so messages keep going
    // to the unchanged descriptor 2 and stop() has nothing to restore.
    if (saved < 0 || null < 0 || ::dup2(null, STDERR_FILENO) < 0) {
        if (saved >= 0) ::close(saved);
        if (null >= 0) ::close(null);
        return;
    }
    ::close(null);
    s.saved = saved;
    s.fd = saved;
#ifdef BLOCKSEG_HAS_SANITIZER
    // Reports go to descriptor 2 by default and would vanish in /dev/null.
    __sanitizer_set_report_fd(reinterpret_cast<void*>(intptr_t(saved)));
#endif
}

void Messages::enable_progress(int64_t total_pages, int64_t unreadable_inputs) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.total = total_pages;
    s.unreadable = unreadable_inputs;
    s.started = std::chrono::steady_clock::now();
    // Asks about s.fd, not descriptor 2, which is /dev/null after start(). quiet is read here too,
    // so start() has to come before this call.
    s.bar = !s.quiet && total_pages > 1 && ::isatty(s.fd) == 1;
    if (!s.bar && s.bar_shown) {
        put(s.fd, "\r\033[K");
        s.bar_shown = false;
    }
}

void Messages::stop() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    // The bar is erased while s.fd still names the descriptor it was drawn on.
    if (s.bar_shown) put(s.fd, "\r\033[K");
    s.bar_shown = false;
    s.bar = false;
    // Also the way out for a repeated stop(), or one after a start() that could not redirect.
    if (s.saved < 0) return;
    ::dup2(s.saved, STDERR_FILENO);
#ifdef BLOCKSEG_HAS_SANITIZER
    // Moved back before the saved copy is closed, so that reports do not point at a closed
    // descriptor.
    __sanitizer_set_report_fd(reinterpret_cast<void*>(intptr_t(STDERR_FILENO)));
#endif
    ::close(s.saved);
    s.saved = -1;
    s.fd = STDERR_FILENO;
}

void report_error(const std::string& file, int32_t page, const std::string& reason) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    line(s, located(file, page, reason));
}

void report_warning(const std::string& file, int32_t page, const std::string& reason) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (!s.quiet) line(s, located(file, page, reason));
}

void report_problem(const std::string& text) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    line(s, "blockseg: " + text);
}

void report_usage(const std::string& text) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    // Both lines go out in one call under one lock, so another thread's message cannot come
    // between them.
    line(s, "blockseg: " + text + "\nTry 'blockseg --help' for more information.");
}

void report_note(const std::string& text) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (!s.quiet) line(s, "blockseg: " + text);
}

void report_progress(int64_t done, int64_t failed) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (!s.bar) return;
    const auto now = std::chrono::steady_clock::now();
    // The first drawing and the one for the last page skip the time limit, so the bar appears at
    // once and ends on the full count.
    if (done < s.total && s.bar_shown && now - s.last_draw < kProgressInterval) return;
    s.last_draw = now;
    // Integer division rounds down: 7 of 20 pages give 7 * 30 / 20 = 10 '#' and 20 '.'. The two
    // lengths are valid only while done stays within 0 and total.
    const int64_t filled = s.total > 0 ? done * kBarWidth / s.total : 0;
    std::ostringstream text;
    text << "\r[" << std::string(size_t(filled), '#') << std::string(size_t(kBarWidth - filled), '.') << "] "
         << done << "/" << s.total << " pages";
    const double seconds = std::chrono::duration<double>(now - s.started).count();
    // Keeps both divisions away from zero. With 50 of 200 pages done after 20 s the rate is 2.5
    // pages/s, and the remaining 150 pages give "60 s left".
    if (done > 0 && seconds > 0.0) {
        const double rate = double(done) / seconds;
        text << ", " << std::fixed << std::setprecision(rate < 10 ? 1 : 0) << rate << " pages/s";
        if (done < s.total) text << ", " << time_left(double(s.total - done) / rate) << " left";
    }
    if (failed > 0) text << ", " << failed << " failed";
    if (s.unreadable > 0) text << ", " << s.unreadable << (s.unreadable == 1 ? " input" : " inputs") << " unreadable";
    // Erases what a longer earlier bar left behind the new text.
    text << "\033[K";
    // Kept so that line() can put the bar back after a message without counting anything anew.
    s.bar_text = text.str();
    put(s.fd, s.bar_text);
    s.bar_shown = true;
}

}  // namespace blockseg::host
