// page_objects.cpp - PageResult to and from the tuples of the Python layer.
#include "page_objects.h"

#include <cstring>
#include <vector>

namespace py = pybind11;

namespace blockseg::python {

namespace {

// Members of the page tuple.
constexpr size_t kPageTupleSize = 14;

// An absent rectangle becomes None, which page_from_python tests for before it calls rect_from, so
// the two sides must keep the same marker.
py::object rect_or_none(const std::optional<host::Rect>& r) {
    if (!r) return py::none();
    return py::make_tuple(r->left, r->top, r->right, r->bottom);
}

py::tuple rect_tuple(const host::Rect& r) { return py::make_tuple(r.left, r.top, r.right, r.bottom); }

// Inverse of rect_tuple. The borrow does not check the type, so a list serves as well as a tuple.
// The length is tested before indexing, and each member must convert to int32.
host::Rect rect_from(py::handle value) {
    const auto t = py::reinterpret_borrow<py::sequence>(value);
    if (py::len(t) != 4) throw py::value_error("a rectangle has four integers: left, top, right, bottom");
    return host::Rect{t[0].cast<int32_t>(), t[1].cast<int32_t>(), t[2].cast<int32_t>(), t[3].cast<int32_t>()};
}

}  // namespace

// Flattens a page into the fourteen-member tuple that page_from_python reads back by index. Adding
// or moving a member means changing both functions and kPageTupleSize together.
py::tuple page_to_python(const host::PageResult& page) {
    std::vector<int32_t> records;
    records.reserve(page.blocks.size() * kBlockRecordInts);
    for (const host::PageBlock& b : page.blocks) {
        // Ten values per block, working rectangle before source rectangle. The reader takes them
        // back as offsets i to i + 9, so the order here is the format.
        const int32_t values[kBlockRecordInts] = {b.order,          int32_t(b.type), b.working.left, b.working.top,
                                                  b.working.right, b.working.bottom, b.source.left,  b.source.top,
                                                  b.source.right,  b.source.bottom};
        records.insert(records.end(), values, values + kBlockRecordInts);
    }
    // The bytes object takes its own copy of the vector's memory. A block fills 10 * 4 = 40 bytes,
    // so three blocks give 120 bytes and a page without blocks gives an empty object.
    py::bytes block_records(reinterpret_cast<const char*>(records.data()), records.size() * sizeof(int32_t));
    py::list regions;
    for (const host::PageRegion& r : page.regions) {
        py::tuple members(r.blocks.size());
        for (size_t i = 0; i < r.blocks.size(); ++i) members[i] = py::int_(r.blocks[i]);
        // Regions put the source rectangle before the working one, the reverse of the block
        // records.
        regions.append(py::make_tuple(r.order, int(r.kind), int(r.role), rect_tuple(r.source), rect_tuple(r.working),
                                      members));
    }
    py::object deskew = py::none();
    if (page.deskew) deskew = py::make_tuple(page.deskew->applied, page.deskew->estimate, page.deskew->confidence);
    py::tuple steps(page.preprocessing.size());
    for (size_t i = 0; i < page.preprocessing.size(); ++i) steps[i] = py::str(page.preprocessing[i]);
    return py::make_tuple(page.file, page.page, page.pages, page.width, page.height, page.dpi, int(page.dpi_from),
                          page.working.width, page.working.height, rect_or_none(page.roi), deskew, block_records,
                          regions, steps);
}

// Rebuilds the page member by member. The length is checked first because the fixed indices up to
// 13 rely on it.
host::PageResult page_from_python(py::handle value) {
    const auto t = py::reinterpret_borrow<py::tuple>(value);
    if (py::len(t) != kPageTupleSize) throw py::value_error("not a page record");
    host::PageResult page;
    page.file = t[0].cast<std::string>();
    page.page = t[1].cast<int32_t>();
    page.pages = t[2].cast<int32_t>();
    page.width = t[3].cast<int32_t>();
    page.height = t[4].cast<int32_t>();
    page.dpi = t[5].cast<int32_t>();
    page.dpi_from = host::DpiFrom(t[6].cast<int>());
    page.working = host::WorkingGeometry{t[7].cast<int64_t>(), t[8].cast<int64_t>()};
    if (!t[9].is_none()) page.roi = rect_from(t[9]);
    if (!t[10].is_none()) {
        const auto d = t[10].cast<py::tuple>();
        // The tuple leads with the applied angle while DeskewInfo is filled with it last, hence
        // the indices 1, 2, 0.
        page.deskew = host::DeskewInfo{d[1].cast<double>(), d[2].cast<double>(), d[0].cast<double>()};
    }
    const std::string records = t[11].cast<std::string>();
    // Only whole 40-byte records pass: 80 bytes are two blocks, 84 are refused, and 0 is a page
    // without blocks.
    if (records.size() % (kBlockRecordInts * sizeof(int32_t)) != 0) throw py::value_error("truncated block records");
    std::vector<int32_t> ints(records.size() / sizeof(int32_t));
    // Copied into an int32 vector because the string's buffer carries no promise of int32
    // alignment.
    std::memcpy(ints.data(), records.data(), records.size());
    for (size_t i = 0; i < ints.size(); i += kBlockRecordInts) {
        host::PageBlock b;
        b.order = ints[i];
        b.type = uint8_t(ints[i + 1]);
        b.working = host::Rect{ints[i + 2], ints[i + 3], ints[i + 4], ints[i + 5]};
        b.source = host::Rect{ints[i + 6], ints[i + 7], ints[i + 8], ints[i + 9]};
        page.blocks.push_back(b);
    }
    for (py::handle item : t[12]) {
        const auto r = py::reinterpret_borrow<py::tuple>(item);
        host::PageRegion region;
        region.order = r[0].cast<int32_t>();
        region.kind = host::RegionKind(r[1].cast<int>());
        region.role = host::TextRole(r[2].cast<int>());
        region.source = rect_from(r[3]);
        region.working = rect_from(r[4]);
        for (py::handle member : r[5]) region.blocks.push_back(member.cast<int32_t>());
        page.regions.push_back(std::move(region));
    }
    for (py::handle step : t[13]) page.preprocessing.push_back(step.cast<std::string>());
    return page;
}

}  // namespace blockseg::python
