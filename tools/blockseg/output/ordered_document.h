// ordered_document.h - one document on standard output or in one file, fed by many threads.
//
//   OrderedDocument           pages come in any order, go out in the order of their numbers
//   OrderedDocument::open_file()   write to a file (through a temporary file) instead of stdout
//   OrderedDocument::deliver()     the result of page slot i, or nothing for a failed page
//   OrderedDocument::finish()      the end of the document; the file is put in place
//   PageDelivery              delivers "nothing" for its slot unless a result was delivered
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "output/output_file.h"
#include "pipeline/page_result.h"
#include "output/writer.h"

namespace blockseg::host {

class OrderedDocument {
public:
    // slots: the number of pages the run plans; each slot is delivered once.
    OrderedDocument(Format format, const DocumentSettings& settings, size_t slots);

    // open_file: the document goes to `path` instead of standard output.  False with *reason when
    // its temporary file cannot be created.
    bool open_file(const std::string& path, std::string* reason);

    // deliver: the result of slot `seq`, or nullopt for a page that failed or was skipped.  Pages
    // are written as soon as every slot before them has been delivered.
    void deliver(size_t seq, std::optional<PageResult> page);

    // finish: completes the document.  A file is put in place when it holds at least one page;
    // after an interrupt it is dropped instead (standard output gets the end of its document).
    // Returns false when writing failed (already reported as "NAME: cannot write: reason").
    bool finish(bool interrupted);

private:
    void emit(const std::string& text);
    void fail(const std::string& reason);

    std::mutex mutex_;
    std::unique_ptr<DocumentWriter> writer_;
    std::vector<std::optional<PageResult>> slots_;
    std::vector<bool> ready_;
    size_t cursor_ = 0;  // first slot not yet written
    size_t added_ = 0;   // pages written
    std::string path_;   // "" for standard output
    AtomicFile file_;
    bool failed_ = false;
};

class PageDelivery {
public:
    // document may be null (outputs that are not one document): then nothing is delivered.
    PageDelivery(OrderedDocument* document, size_t seq) : document_(document), seq_(seq) {}
    PageDelivery(const PageDelivery&) = delete;
    PageDelivery& operator=(const PageDelivery&) = delete;
    ~PageDelivery() {
        if (document_) document_->deliver(seq_, std::nullopt);
    }
    void page(PageResult result) {
        if (document_) document_->deliver(seq_, std::move(result));
        document_ = nullptr;
    }

private:
    OrderedDocument* document_;
    size_t seq_;
};

}  // namespace blockseg::host
