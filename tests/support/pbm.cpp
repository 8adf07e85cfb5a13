// pbm.cpp - binary PBM input and a host-side wrapper of local_topdown for tests and benchmarks.
#include "support/pbm.h"

#include <cctype>
#include <fstream>
#include <iterator>
#include <sstream>

namespace blockseg::testing {

namespace {

// Reads the next header number of a PBM file, passing over white space and comments.
bool read_header_number(std::istream& in, int32_t* value) {
    // Kept as int so that EOF stays distinct from every byte value.
    int c = in.get();
    while (c != EOF && (std::isspace(c) || c == '#')) {
        if (c == '#')
            while (c != EOF && c != '\n') c = in.get();
        // Steps past the white space, or past the newline that ended a comment; at EOF the outer
        // loop then stops.
        c = in.get();
    }
    if (c == EOF || !std::isdigit(c)) return false;
    int64_t v = 0;
    while (c != EOF && std::isdigit(c)) {
        v = v * 10 + (c - '0');
        // Checked after every digit, so v is at most INT32_MAX before the next multiplication and
        // cannot overflow 64 bits.
        if (v > INT32_MAX) return false;
        c = in.get();
    }
    *value = int32_t(v);
    return true;  // the single white space character after the number has been consumed
}

}  // namespace

bool read_pbm(const std::string& path, PackedPage* page) {
    std::ifstream in(path, std::ios::binary);
    char magic[2];
    if (!in.read(magic, 2) || magic[0] != 'P' || magic[1] != '4') return false;
    int32_t w = 0, h = 0;
    if (!read_header_number(in, &w) || !read_header_number(in, &h)) return false;
    PackedPage p(w, h);
    // Pixel data starts right here, since reading the height consumed the one separator after it.
    // A short file fails while *page is still untouched.
    if (!in.read(reinterpret_cast<char*>(p.bits.data()), std::streamsize(p.bits.size()))) return false;
    *page = std::move(p);
    return true;
}

int32_t segment(const PackedPage& page, int32_t dpi, const int32_t* roi, std::vector<Block>* blocks,
                int32_t reuse) {
    std::vector<const uint8_t*> rows(size_t(page.height));
    for (int32_t y = 0; y < page.height; ++y) rows[size_t(y)] = page.row(y);
    std::vector<CBlockResult> results(10000);
    // Value-initialised, so result_count starts at 0 and afterwards equals the number of records
    // to copy out.
    CLayoutRequest request{};
    request.src_width = page.width;
    request.src_height = page.height;
    request.src_rows = rows.empty() ? nullptr : rows.data();
    request.resolution = dpi;
    request.roi = roi;
    request.results = results.data();
    const int32_t rc = local_topdown(&request, reuse);
    blocks->clear();
    for (int32_t i = 0; i < request.result_count; ++i) {
        const CBlockResult& r = results[size_t(i)];
        blocks->push_back(Block{r.left, r.top, r.right, r.bottom, r.type});
    }
    return rc;
}

std::string format_blocks(const std::vector<Block>& blocks) {
    std::ostringstream out;
    // Block holds type as int32_t, so it prints as a number; a uint8_t would come out as a
    // character.
    for (const Block& b : blocks)
        out << b.left << ' ' << b.top << ' ' << b.right << ' ' << b.bottom << ' ' << b.type << '\n';
    return out.str();
}

}  // namespace blockseg::testing
