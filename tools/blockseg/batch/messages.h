// messages.h - the command's lines on standard error, and its progress bar.
//
//   Messages::start()         take over standard error (see below), set quietness and progress bar
//   Messages::stop()          give standard error back
//   report_error()            "blockseg: FILE: page N: reason", always shown (control characters
//                             of FILE shown as '?')
//   report_warning()          the same, not shown with --quiet
//   report_problem()          "blockseg: text", always shown
//   report_usage()            "blockseg: text" and the hint to --help, always shown
//   report_note()             "blockseg: text", not shown with --quiet
//   report_progress()         redraw the progress bar (at most a few times a second)
//
// The image libraries under Leptonica print their own remarks about damaged files on file
// descriptor 2 (libpng, libjpeg).  While a batch runs, descriptor 2 points at /dev/null and the
// command writes its own lines to a saved copy of the real standard error, so that every failure
// is reported once, in the command's one-line form with its file and page.  Sanitizer reports are
// sent to the saved descriptor as well.
#pragma once

#include <cstdint>
#include <string>

namespace blockseg::host {

namespace Messages {

// start: quiet suppresses warnings, notes and the bar; the bar is drawn only when standard error is
// a terminal and total_pages > 1.  Without start() messages go to standard error as usual.
void start(bool quiet);
// enable_progress: from now on the bar counts total_pages, shows the rate since this call and the
// time left, and names unreadable_inputs (inputs that gave no page); 0 pages turns it off.
void enable_progress(int64_t total_pages, int64_t unreadable_inputs = 0);
void stop();

}  // namespace Messages

// page is 1-based; 0 leaves the page out of the line.
void report_error(const std::string& file, int32_t page, const std::string& reason);
void report_warning(const std::string& file, int32_t page, const std::string& reason);
void report_problem(const std::string& text);
// report_usage: a usage error (exit status 2) with the line that points to --help.
void report_usage(const std::string& text);
void report_note(const std::string& text);
void report_progress(int64_t done, int64_t failed);

}  // namespace blockseg::host
