// ordered_document.cpp - the reorder buffer in front of a writer.
#include "output/ordered_document.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "batch/messages.h"

namespace blockseg::host {

// Puts page results from several threads into slot order and passes them through one writer.
// deliver() parks a result under the mutex, and the call that fills the slot at cursor_ also
// writes the finished pages waiting behind it. open_file() takes no lock, so it belongs before the
// first deliver(), and finish() after the last. The first write failure sets failed_, which makes
// emit() drop all later text.
OrderedDocument::OrderedDocument(Format format, const DocumentSettings& settings, size_t slots)
    : writer_(make_writer(format, settings)), slots_(slots), ready_(slots, false) {}

bool OrderedDocument::open_file(const std::string& path, std::string* reason) {
    path_ = path;
    return file_.open(path, reason);
}

void OrderedDocument::deliver(size_t seq, std::optional<PageResult> page) {
    std::lock_guard lock(mutex_);
    slots_[seq] = std::move(page);
    ready_[seq] = true;
    // If slots 1 and 2 arrive first, cursor_ stays at 0; slot 0 then releases all three in one
    // pass.
    while (cursor_ < ready_.size() && ready_[cursor_]) {
        if (slots_[cursor_]) {
            emit(writer_->add_page(*slots_[cursor_]));
            ++added_;
            slots_[cursor_].reset();
        }
        // Empty slots advance too, or one failed page would hold back all later ones.
        ++cursor_;
    }
}

bool OrderedDocument::finish(bool interrupted) {
    std::lock_guard lock(mutex_);
    if (path_.empty()) {
        emit(writer_->finish());
        return !failed_;
    }
    if (interrupted) {
        file_.discard();
        report_note("interrupted: " + path_ + " was not written");
        return true;
    }
    if (added_ == 0) {
        file_.discard();
        return !failed_;
    }
    emit(writer_->finish());
    std::string reason;
    if (!failed_ && !file_.commit(&reason)) fail(reason);
    return !failed_;
}

void OrderedDocument::emit(const std::string& text) {
    if (text.empty() || failed_) return;
    std::string reason;
    if (!path_.empty()) {
        if (!file_.write(text, &reason)) fail(reason);
        return;
    }
    std::string_view rest = text;
    while (!rest.empty()) {
        const ssize_t n = ::write(STDOUT_FILENO, rest.data(), rest.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            fail(std::strerror(errno));
            return;
        }
        rest.remove_prefix(size_t(n));
    }
}

void OrderedDocument::fail(const std::string& reason) {
    failed_ = true;
    file_.discard();
    report_error(path_.empty() ? std::string("standard output") : path_, 0, "cannot write: " + reason);
}

}  // namespace blockseg::host
