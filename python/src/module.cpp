// module.cpp - blockseg._core: the Python bindings of the segmenter and of the command's host code.
//
//   pack()                    an ink array as packed rows (what the page functions hand the library)
//   segment_grid()            a 2-D integer or boolean array, nonzero = ink
//   segment_packed()          rows packed by numpy.packbits, used in place
//   segment_inverted()        packed rows whose set bits are paper (PIL mode "1")
//   segment_paper_rows()      PIL's own rows of a mode "1" image (one byte per pixel), in place
//   segment_file()            every page of an image file through the command's pipeline
//   segment_image_bytes()     the same for the bytes of an image file held in memory
//   binarise()                grey or colour pixels to an ink array, the command's threshold
//   render()                  pages as a document of one of the command's formats
//   output_name()             the file name the command gives a page's document with -o DIR
//   keep_page_buffers()       the command's allocator settings for runs of many pages
//   time_library_call()       the library call alone on packed rows, timed (for the benchmark)
//
// Every function checks its arguments with the interpreter's lock held, then releases it for the
// work, so that Python threads segment pages side by side.  The pure-Python layer (blockseg/) turns
// the tuples these functions return into Page objects.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "batch/allocator.h"
#include "batch/options.h"
#include "file_pages.h"
#include "grey_pages.h"
#include "layout_api.h"
#include "input/pix_ptr.h"
#include "output/block_types.h"
#include "output/output_file.h"
#include "output/writer.h"
#include "pack_rows.h"
#include "page_objects.h"
#include "pipeline/page_pipeline.h"
#include "segment_rows.h"

#ifndef BLOCKSEG_VERSION
#define BLOCKSEG_VERSION "unknown"
#endif

namespace py = pybind11;

namespace blockseg::python {

namespace {

using RoiList = std::vector<std::array<int32_t, 4>>;

// The largest side of a page: the library takes sizes as int32.
constexpr int64_t kMaxSide = std::numeric_limits<int32_t>::max();

// rects: the rectangles of interest as the host's rectangles, in the same order.
std::vector<host::Rect> rects(const RoiList& rois) {
    std::vector<host::Rect> out;
    for (const auto& r : rois) out.push_back(host::Rect{r[0], r[1], r[2], r[3]});
    return out;
}

// check_size: raises ValueError for an empty page or a side the library cannot take.
void check_size(int64_t width, int64_t height) {
    if (width <= 0 || height <= 0)
        throw py::value_error("empty page: " + std::to_string(width) + " x " + std::to_string(height) + " pixels");
    if (width > kMaxSide || height > kMaxSide)
        throw py::value_error("page of " + std::to_string(width) + " x " + std::to_string(height) +
                              " pixels: a side over 2147483647 pixels");
}

// check_dpi: raises ValueError unless dpi > 0.
void check_dpi(int32_t dpi) {
    if (dpi <= 0) throw py::value_error("dpi must be a positive number of pixels per inch, not " + std::to_string(dpi));
}

// results: each page as the tuple of page_to_python(), in order.
py::list results(const std::vector<host::PageResult>& pages) {
    py::list out;
    for (const host::PageResult& page : pages) out.append(page_to_python(page));
    return out;
}

// run_rows: segments prepared rows without the interpreter's lock; raises ValueError with the
// reason when the page cannot be segmented.
py::list run_rows(const RowsRequest& request) {
    std::vector<host::PageResult> pages;
    std::string reason;
    bool ok = false;
    {
        py::gil_scoped_release release;
        ok = segment_rows(request, &pages, &reason);
    }
    if (!ok) throw py::value_error(reason);
    return results(pages);
}

// grid_of: the pixel grid of a 2-D array of 1-, 2-, 4- or 8-byte items; ValueError otherwise.
PixelGrid grid_of(const py::array& image) {
    if (image.ndim() != 2)
        throw py::value_error("an ink image has two dimensions (rows, columns), not " + std::to_string(image.ndim()));
    const auto size = int32_t(image.itemsize());
    if (size != 1 && size != 2 && size != 4 && size != 8)
        throw py::value_error("pixels of " + std::to_string(size) + " bytes are not integers");
    check_size(image.shape(1), image.shape(0));
    return PixelGrid{static_cast<const uint8_t*>(image.data()), image.shape(1), image.shape(0), image.strides(0),
                     image.strides(1), size};
}

const char* const kGreyMessage =
    "the array holds more than one nonzero value, so it looks like grey levels, not an ink mask: "
    "threshold it with blockseg.binarise(image, dpi) or segment its file with blockseg.segment_file()";

// pack_for_library: the grid packed (only the rows flagged in `wanted` when it is not null) without
// the interpreter's lock; ValueError for grey levels.
void pack_for_library(const PixelGrid& grid, const std::vector<uint8_t>* wanted, PackedPage* packed) {
    bool ink_mask = false;
    {
        py::gil_scoped_release release;
        ink_mask = pack_grid(grid, wanted, packed);
    }
    if (!ink_mask) throw py::value_error(kGreyMessage);
}

// pack: the whole array packed (as numpy.packbits(image != 0, axis=1)); ValueError for grey levels.
py::array_t<uint8_t> pack(const py::array& image) {
    const PixelGrid grid = grid_of(image);
    PackedPage packed;
    pack_for_library(grid, nullptr, &packed);
    py::array_t<uint8_t> out({packed.height, packed.bytes_per_row});
    std::copy(packed.bits.begin(), packed.bits.end(), out.mutable_data());
    return out;
}

// rows_wanted: the rows to pack for `request` (no rows table yet): for blocks alone only those the
// library reads, empty (all) when the regions, which look at the whole page, are asked for too.
std::vector<uint8_t> rows_wanted(const RowsRequest& request) {
    const host::WorkingGeometry work = host::working_geometry(request.width, request.height, request.dpi);
    if (request.regions || work.height <= 0 || work.height >= request.height) return {};
    return rows_read(request.height, work.height);
}

// pack_and_segment: packs the page with pack(wanted rows or null, PackedPage*) -> false for grey
// levels, then segments it for `request`, all without the interpreter's lock.
template <typename Pack>
py::list pack_and_segment(RowsRequest request, Pack pack) {
    PackedPage packed;
    std::vector<host::PageResult> pages;
    std::string reason;
    bool ink_mask = false, ok = false;
    {
        py::gil_scoped_release release;
        const std::vector<uint8_t> wanted = rows_wanted(request);
        ink_mask = pack(wanted.empty() ? nullptr : &wanted, &packed);
        if (ink_mask) {
            request.rows = packed.bits.data();
            request.row_stride = packed.bytes_per_row;
            ok = segment_rows(request, &pages, &reason);
        }
    }
    if (!ink_mask) throw py::value_error(kGreyMessage);
    if (!ok) throw py::value_error(reason);
    return results(pages);
}

// segment_grid: a 2-D ink array segmented once per rectangle of interest (once without any).
py::list segment_grid(const py::array& image, int32_t dpi, const RoiList& rois, int64_t max_pixels, bool regions) {
    const PixelGrid grid = grid_of(image);
    check_dpi(dpi);
    const RowsRequest request{nullptr, 0, grid.width, grid.height, dpi, rects(rois), max_pixels, regions};
    return pack_and_segment(request, [&grid](const std::vector<uint8_t>* wanted, PackedPage* packed) {
        return pack_grid(grid, wanted, packed);
    });
}

// segment_packed: packed rows used in place (row y at data + y * stride); ValueError for rows too
// short, bytes not next to each other or ink in the pad bits.
py::list segment_packed(const py::array& rows, int64_t width, int32_t dpi, const RoiList& rois, int64_t max_pixels,
                        bool regions) {
    if (rows.ndim() != 2 || rows.itemsize() != 1)
        throw py::value_error("packed rows are a 2-D array of bytes (numpy.packbits(ink, axis=1))");
    check_size(width, rows.shape(0));
    check_dpi(dpi);
    const int64_t needed = (width + 7) / 8;
    if (rows.shape(1) < needed)
        throw py::value_error("rows of " + std::to_string(rows.shape(1)) + " bytes hold fewer than " +
                              std::to_string(width) + " pixels (" + std::to_string(needed) + " bytes)");
    if (rows.strides(1) != 1)
        throw py::value_error("the bytes of each packed row must lie next to each other (stride 1)");
    const auto* base = static_cast<const uint8_t*>(rows.data());
    RowsRequest request{base, rows.strides(0), width, rows.shape(0), dpi, rects(rois), max_pixels, regions};
    bool clear = false;
    {
        py::gil_scoped_release release;
        clear = pad_bits_clear(base, width, request.height, request.row_stride);
    }
    if (!clear)
        throw py::value_error("a packed row has ink past pixel " + std::to_string(width - 1) +
                              " in the pad bits of its last byte: clear them or give the full width");
    return run_rows(request);
}

// segment_inverted: `height` packed rows of (width + 7) / 8 bytes whose set bits are paper (PIL's
// packed mode "1"), turned to ink in a copy.
py::list segment_inverted(const py::bytes& data, int64_t width, int64_t height, int32_t dpi, const RoiList& rois,
                          int64_t max_pixels, bool regions) {
    check_size(width, height);
    check_dpi(dpi);
    const std::string_view bytes = data;
    const int64_t per_row = (width + 7) / 8;
    if (int64_t(bytes.size()) != per_row * height)
        throw py::value_error("the image's 1-bit data has " + std::to_string(bytes.size()) + " bytes, not " +
                              std::to_string(per_row * height));
    PackedPage packed;
    {
        py::gil_scoped_release release;
        pack_inverted_rows(reinterpret_cast<const uint8_t*>(bytes.data()), width, height, per_row, &packed);
    }
    RowsRequest request{packed.bits.data(), packed.bytes_per_row, width, height, dpi, rects(rois), max_pixels, regions};
    return run_rows(request);
}

// segment_paper_rows: `table` is the address of the row table of a PIL image of mode "1" that the
// caller holds (one byte per pixel, 0 black); read in place.
py::list segment_paper_rows(uintptr_t table, int64_t width, int64_t height, int32_t dpi, const RoiList& rois,
                            int64_t max_pixels, bool regions) {
    check_size(width, height);
    check_dpi(dpi);
    if (table == 0) throw py::value_error("the image has no pixel rows");
    const auto* const* rows = reinterpret_cast<const uint8_t* const*>(table);
    const RowsRequest request{nullptr, 0, width, height, dpi, rects(rois), max_pixels, regions};
    return pack_and_segment(request, [=](const std::vector<uint8_t>* wanted, PackedPage* packed) {
        pack_paper_rows(rows, width, height, wanted, packed);
        return true;
    });
}

// file_outcome: (pages, failures as (page, reason), file x dpi, file y dpi) of a file's outcome;
// ValueError when a page refused the request (a rectangle of interest wholly outside it).
py::tuple file_outcome(const FileOutcome& outcome) {
    if (!outcome.usage_error.empty()) throw py::value_error(outcome.usage_error);
    py::list failures;
    for (const PageFailure& f : outcome.failures) failures.append(py::make_tuple(f.page, f.reason));
    return py::make_tuple(results(outcome.pages), failures, outcome.file_x_dpi, outcome.file_y_dpi);
}

// file_request: the request of a file's pages; ValueError unless dpi (when given) > 0.
FileRequest file_request(const std::string& path, std::optional<int32_t> dpi,
                         std::optional<std::array<int32_t, 4>> roi, std::optional<bool> deskew, bool preprocess,
                         bool crop, int64_t max_pixels) {
    if (dpi) check_dpi(*dpi);
    FileRequest request;
    request.path = path;
    request.dpi = dpi;
    if (roi) request.roi = host::Rect{(*roi)[0], (*roi)[1], (*roi)[2], (*roi)[3]};
    request.deskew = deskew;
    request.preprocess = preprocess;
    request.clear_frame = crop;
    request.max_pixels = max_pixels;
    return request;
}

// segment_file: file_outcome() of every page of the file at `path`.
py::tuple segment_file(const std::string& path, std::optional<int32_t> dpi, std::optional<std::array<int32_t, 4>> roi,
                       std::optional<bool> deskew, bool preprocess, bool crop, int64_t max_pixels) {
    const FileRequest request = file_request(path, dpi, roi, deskew, preprocess, crop, max_pixels);
    FileOutcome outcome;
    {
        py::gil_scoped_release release;
        outcome = segment_file_pages(request);
    }
    return file_outcome(outcome);
}

// segment_image_bytes: file_outcome() of the image file whose bytes `data` holds (any contiguous
// buffer), the results naming it `name`.
py::tuple segment_image_bytes(const py::buffer& data, const std::string& name, std::optional<int32_t> dpi,
                              std::optional<std::array<int32_t, 4>> roi, std::optional<bool> deskew, bool preprocess,
                              bool crop, int64_t max_pixels) {
    const FileRequest request = file_request(name, dpi, roi, deskew, preprocess, crop, max_pixels);
    const py::buffer_info info = data.request();
    if (!PyBuffer_IsContiguous(info.view(), 'C'))
        throw py::value_error("the image's bytes must lie next to each other");
    const auto* bytes = static_cast<const uint8_t*>(info.ptr);
    const auto size = size_t(info.size * info.itemsize);
    FileOutcome outcome;
    {
        py::gil_scoped_release release;
        outcome = segment_image_pages(bytes, size, request);
    }
    return file_outcome(outcome);
}

// binarise: a 2-D grey or 3-D RGB/RGBA uint8 array as a boolean ink array of its size.
py::array_t<bool> binarise(const py::array& image, int32_t dpi) {
    check_dpi(dpi);
    if (image.itemsize() != 1) throw py::value_error("grey and colour pixels are 8-bit (numpy.uint8)");
    GreyGrid grid;
    if (image.ndim() == 2) {
        grid.samples = 1;
    } else if (image.ndim() == 3 && (image.shape(2) == 3 || image.shape(2) == 4)) {
        grid.samples = int32_t(image.shape(2));
        grid.sample_stride = image.strides(2);
    } else {
        throw py::value_error("a grey image has two dimensions and a colour one three with 3 (RGB) or 4 (RGBA) samples");
    }
    check_size(image.shape(1), image.shape(0));
    grid.data = static_cast<const uint8_t*>(image.data());
    grid.width = image.shape(1);
    grid.height = image.shape(0);
    grid.row_stride = image.strides(0);
    grid.column_stride = image.strides(1);
    py::array_t<bool> out({grid.height, grid.width});
    bool* dst = out.mutable_data();
    std::string reason;
    bool ok = false;
    {
        py::gil_scoped_release release;
        const host::PixPtr ink = binarise_grid(grid, dpi, &reason);
        if (ink) {
            const l_uint32* data = pixGetData(ink.get());
            const int32_t wpl = pixGetWpl(ink.get());
            for (int64_t y = 0; y < grid.height; ++y) {
                const l_uint32* line = data + y * wpl;
                for (int64_t x = 0; x < grid.width; ++x) dst[y * grid.width + x] = GET_DATA_BIT(line, int32_t(x)) != 0;
            }
            ok = true;
        }
    }
    if (!ok) throw py::value_error(reason);
    return out;
}

// format_of: the writer format of a --format name; ValueError for any other name.
host::Format format_of(const std::string& name) {
    const std::optional<host::Format> format = host::parse_format(name);
    if (!format) throw py::value_error("unknown format '" + name + "' (json, tsv, page, hocr or alto)");
    return *format;
}

// render: the pages (tuples of Page._to_core) as one document of a format at `level` ("" for the
// format's own default, else "blocks" or "regions"), as the command writes it for a run of
// expected_pages pages.
std::string render(const std::string& format_name, const py::list& pages, const std::string& coords,
                   const std::string& level, const std::string& timestamp, int32_t expected_pages) {
    const host::Format format = format_of(format_name);
    std::optional<host::Level> chosen;
    if (!level.empty()) {
        chosen = host::parse_level(level);
        if (!chosen) throw py::value_error("level is 'blocks' or 'regions', not '" + level + "'");
    }
    if (coords != "source" && coords != "working")
        throw py::value_error("coords is 'source' or 'working', not '" + coords + "'");
    std::vector<host::PageResult> results;
    for (py::handle page : pages) results.push_back(page_from_python(page));
    if (host::one_page_per_document(format) && results.size() > 1)
        throw py::value_error("PAGE XML holds one page per document, not " + std::to_string(results.size()));
    host::DocumentSettings settings;
    settings.coords = coords == "working" ? host::Coords::working : host::Coords::source;
    settings.level = chosen;
    settings.program = "blockseg";
    settings.version = BLOCKSEG_VERSION;
    settings.timestamp = timestamp;
    settings.expected_pages = expected_pages;
    std::string text;
    {
        py::gil_scoped_release release;
        const std::unique_ptr<host::DocumentWriter> writer = host::make_writer(format, settings);
        for (const host::PageResult& page : results) text += writer->add_page(page);
        text += writer->finish();
    }
    return text;
}

// output_name: the name -o DIR/ gives page `page` of `pages` of the input `path` in `format`.
std::string output_name(const std::string& path, int32_t page, int32_t pages, const std::string& format) {
    return host::page_file_name(host::output_stem(path), page, pages, host::file_extension(format_of(format)));
}

// time_library_call: seconds of each of `repeats` local_topdown calls on packed rows (as
// segment_packed takes them) with nothing of Python in between: the floor the bindings add to.
std::vector<double> time_library_call(const py::array& rows, int64_t width, int32_t dpi, int32_t repeats) {
    if (rows.ndim() != 2 || rows.itemsize() != 1 || rows.strides(1) != 1 || rows.shape(1) < (width + 7) / 8)
        throw py::value_error("packed rows are a 2-D array of bytes (numpy.packbits(ink, axis=1))");
    check_size(width, rows.shape(0));
    check_dpi(dpi);
    const auto* base = static_cast<const uint8_t*>(rows.data());
    std::vector<const uint8_t*> row_table(size_t(rows.shape(0)));
    for (size_t y = 0; y < row_table.size(); ++y) row_table[y] = base + int64_t(y) * rows.strides(0);
    std::vector<CBlockResult> results(BLOCKSEG_MAX_RESULTS);
    std::vector<double> seconds;
    py::gil_scoped_release release;
    for (int32_t i = 0; i < repeats; ++i) {
        CLayoutRequest call{};
        call.src_width = int32_t(width);
        call.src_height = int32_t(row_table.size());
        call.src_rows = row_table.data();
        call.resolution = dpi;
        call.results = results.data();
        const auto start = std::chrono::steady_clock::now();
        const int32_t status = local_topdown(&call, 0);
        seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (status != BLOCKSEG_OK) break;
    }
    return seconds;
}

}  // namespace

}  // namespace blockseg::python

PYBIND11_MODULE(_core, m) {
    using namespace blockseg;
    using namespace blockseg::python;
    m.doc() = "blockseg's segmenter and the blockseg command's host code (use the blockseg package)";
    host::install_leptonica_messages();
    m.attr("__version__") = BLOCKSEG_VERSION;
    m.attr("BLOCK_RECORD_INTS") = kBlockRecordInts;
    m.attr("DEFAULT_MAX_PIXELS") = host::kDefaultMaxPixels;
    m.attr("DEFAULT_DPI") = host::kDefaultDpi;
    py::list names;
    for (int code = 0; code < host::kBlockTypeCount; ++code) names.append(host::block_type_info(uint8_t(code)).name);
    m.attr("BLOCK_TYPE_NAMES") = py::tuple(names);

    m.def("pack", &pack, py::arg("image"));
    m.def("segment_grid", &segment_grid, py::arg("image"), py::arg("dpi"), py::arg("rois"), py::arg("max_pixels"),
          py::arg("regions"));
    m.def("segment_packed", &segment_packed, py::arg("rows"), py::arg("width"), py::arg("dpi"), py::arg("rois"),
          py::arg("max_pixels"), py::arg("regions"));
    m.def("segment_inverted", &segment_inverted, py::arg("data"), py::arg("width"), py::arg("height"), py::arg("dpi"),
          py::arg("rois"), py::arg("max_pixels"), py::arg("regions"));
    m.def("segment_paper_rows", &segment_paper_rows, py::arg("table"), py::arg("width"), py::arg("height"),
          py::arg("dpi"), py::arg("rois"), py::arg("max_pixels"), py::arg("regions"));
    m.def("segment_file", &segment_file, py::arg("path"), py::arg("dpi"), py::arg("roi"), py::arg("deskew"),
          py::arg("preprocess"), py::arg("crop"),
          py::arg("max_pixels"));
    m.def("segment_image_bytes", &segment_image_bytes, py::arg("data"), py::arg("name"), py::arg("dpi"),
          py::arg("roi"), py::arg("deskew"), py::arg("preprocess"), py::arg("crop"), py::arg("max_pixels"));
    m.def("binarise", &binarise, py::arg("image"), py::arg("dpi"));
    m.def("render", &render, py::arg("format"), py::arg("pages"), py::arg("coords"), py::arg("level"),
          py::arg("timestamp"), py::arg("expected_pages"));
    m.def("output_name", &output_name, py::arg("path"), py::arg("page"), py::arg("pages"), py::arg("format"));
    m.def("keep_page_buffers", &host::keep_page_buffers);
    m.def("time_library_call", &time_library_call, py::arg("rows"), py::arg("width"), py::arg("dpi"),
          py::arg("repeats"));
}
