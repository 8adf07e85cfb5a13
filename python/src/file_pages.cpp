// file_pages.cpp - a file's pages through the command's readers and page pipeline.
#include "file_pages.h"

#include <exception>
#include <new>
#include <string>

#include "input/input.h"
#include "pipeline/page_pipeline.h"
#include "segment_rows.h"

namespace blockseg::python {

// Opens the file and passes its bytes to segment_image_pages(), which surveys them once and then
// runs each page through the pipeline in turn. A file that cannot be opened becomes a single
// failure for page 0. The local `bytes` owns the buffer, so it outlives the whole call.
FileOutcome segment_file_pages(const FileRequest& request) {
    std::string reason;
    const std::unique_ptr<host::InputBytes> bytes = host::InputBytes::open(request.path, &reason);
    if (!bytes) {
        FileOutcome outcome;
        outcome.failures.push_back({0, reason});
        return outcome;
    }
    return segment_image_pages(bytes->data(), bytes->size(), request);
}

FileOutcome segment_image_pages(const uint8_t* data, size_t size, const FileRequest& request) {
    FileOutcome outcome;
    std::string reason;
    host::ImageSurvey survey;
    if (size == 0) {
        outcome.failures.push_back({0, "empty file"});
        return outcome;
    }
    if (!survey_image(data, size, &survey, &reason)) {
        outcome.failures.push_back({0, reason});
        return outcome;
    }
    host::PipelineOptions options;
    options.dpi = request.dpi;
    options.roi = request.roi;
    options.deskew = request.deskew;
    options.preprocess = request.preprocess;
    options.clear_frame = request.clear_frame;
    options.max_pixels = request.max_pixels;
    host::PageSource source;
    source.data = data;
    source.size = size;
    source.survey = survey;
    source.file = request.path;
    bool first = true;
    for (int32_t index = 0; index < survey.pages; ++index) {
        host::PageOutcome page;
        bool ok = false;
        // The string is shared by all pages, so without this a page could report an earlier page's
        // message.
        reason.clear();
        source.index = index;
        // An exception leaves ok false, so it becomes this page's failure and the loop goes on to
        // the next page.
        try {
            ok = host::process_page(source, options, &page, &reason);
        } catch (const std::bad_alloc&) {
            reason = "out of memory";
        } catch (const std::exception& e) {
            reason = e.what();
        }
        // The roi test guards the dereference below. Pages already done stay in the outcome, but
        // file_outcome() raises on the message before it reads them.
        if (!ok && page.usage_error && request.roi) {
            outcome.usage_error = (request.path.empty() ? std::string("(image bytes)") : request.path) + ": page " +
                                  std::to_string(index + 1) + ": " +
                                  roi_off_page(*request.roi, page.result.width, page.result.height);
            return outcome;
        }
        if (!ok) {
            outcome.failures.push_back({index + 1, reason});
            continue;
        }
        // The resolution comes from the first page that succeeds: if page 1 fails and page 2
        // stores 300, the file reports 300.
        if (first) {
            outcome.file_x_dpi = page.file_x_dpi;
            outcome.file_y_dpi = page.file_y_dpi;
            first = false;
        }
        outcome.pages.push_back(std::move(page.result));
    }
    // Added after the loop to keep failures in page order: with 3 pages surveyed, the entry names
    // page 4.
    if (survey.truncated)
        outcome.failures.push_back(
            {survey.pages + 1, "corrupt or truncated TIFF: this page and any after it cannot be read"});
    return outcome;
}

}  // namespace blockseg::python
