// host_call.cpp - guarded calls of local_topdown for the reliability tests.
#include "support/host_call.h"

#include <algorithm>

namespace blockseg::reliability {

namespace {

// The working image of this thread's last successful fresh call, for checking reuse calls.
thread_local Geometry t_last_image;

// Xorshift generator: the same seed gives the same page everywhere.
uint32_t next_random(uint32_t* state) {
    // A state of 0 would stay 0 through all three shifts, so the state has to start nonzero.
    uint32_t x = *state;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    *state = x;
    return x;
}

}  // namespace

HostCall call_checked(const std::vector<const uint8_t*>& rows, int32_t width, int32_t dpi,
                      const int32_t* roi, int32_t reuse, int32_t already,
                      std::optional<int32_t> height) {
    // A given height replaces the row count, so a request can state a height that differs from its
    // table.
    const int32_t src_height = height.value_or(static_cast<int32_t>(rows.size()));
    ResultArray array(already);
    CLayoutRequest request{};
    request.src_width = width;
    request.src_height = src_height;
    request.src_rows = rows.empty() ? nullptr : rows.data();
    request.resolution = dpi;
    request.roi = roi;
    // Goes in as the number of records already present and is read back after the call; the
    // difference is what was appended.
    request.result_count = already;
    request.results = array.records.data();

    HostCall out;
    out.rc = local_topdown(&request, reuse);
    // A reuse call is checked against the image remembered from the last fresh call, not against
    // its own width, height and dpi.
    out.image = reuse != 0 ? t_last_image : expected_geometry(width, src_height, dpi);
    out.broken = check_call(out.rc, already, request.result_count, array, out.image);
    if (out.rc == BLOCKSEG_OK)
        out.blocks = appended_blocks(array, already, request.result_count - already);
    // A failed fresh call stores an invalid Geometry, so a reuse call that then returns
    // BLOCKSEG_OK is reported as broken. Reuse calls leave the remembered image alone.
    if (reuse == 0) t_last_image = out.rc == BLOCKSEG_OK ? out.image : Geometry{};
    return out;
}

GuardedRows guarded_rows(const testing::PackedPage& page) {
    GuardedRows out;
    for (int32_t y = 0; y < page.height; ++y)
        out.buffers.emplace_back(page.row(y), page.row(y) + page.bytes_per_row);
    // The pointers refer to the heap storage of the inner vectors. Moving a GuardedRows keeps them
    // good, but a copy's rows would still point into the source's buffers.
    for (const auto& b : out.buffers) out.rows.push_back(b.data());
    return out;
}

HostCall call_checked(const testing::PackedPage& page, int32_t dpi, const int32_t* roi,
                      int32_t reuse) {
    const GuardedRows rows = guarded_rows(page);
    return call_checked(rows.rows, page.width, dpi, roi, reuse);
}

testing::PackedPage noise_page(int32_t width, int32_t height, uint32_t density, uint32_t seed) {
    testing::PackedPage page(width, height);
    // Seed 0 would lock the generator at 0, so it is replaced by 1 and gives the same page as seed
    // 1.
    uint32_t state = seed != 0 ? seed : 1;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            if ((next_random(&state) & 0xFF) < density) page.set(x, y);
    return page;
}

RandomPage random_page(uint32_t seed, int32_t max_side) {
    static constexpr int32_t kResolutions[] = {75, 100, 150, 200, 300, 400, 600};
    uint32_t state = seed * 2654435761u + 1;
    // Yields 0 to n - 1, so n must be positive; each use advances the shared state and thereby
    // changes what is drawn later.
    const auto below = [&state](int32_t n) { return int32_t(next_random(&state) % uint32_t(n)); };
    const int32_t width = 1 + below(max_side), height = 1 + below(max_side);
    RandomPage out{testing::PackedPage(width, height), kResolutions[below(7)]};
    testing::PackedPage& page = out.page;
    // Columns of lines of words: word, line and gap sizes in pixels of the page.
    const int32_t columns = 1 + below(3), gutter = 8 + below(60);
    const int32_t line_height = 2 + below(30), line_gap = 1 + below(30);
    // Can be zero or negative on a narrow page: width 20 with 3 columns and a gutter of 30 gives
    // (20 - 60) / 3 = -13, and the loop below then draws no text.
    const int32_t column_width = (width - (columns - 1) * gutter) / columns;
    for (int32_t c = 0; c < columns && column_width > 0; ++c) {
        const int32_t x0 = c * (column_width + gutter);
        for (int32_t y = below(40); y + line_height < height; y += line_height + line_gap) {
            for (int32_t x = x0; x < x0 + column_width;) {
                const int32_t word = 3 + below(60);
                // The last word is cut at the column's right edge. x then moves on by at least 3 +
                // 2 = 5 pixels, so the loop ends.
                page.fill(x, y, std::min(x + word, x0 + column_width) - 1, y + line_height - 1);
                x += word + 2 + below(20);
            }
        }
    }
    // A few blobs, possibly across the columns, and stray dots.
    for (int32_t k = below(4); k > 0; --k) {
        const int32_t x = below(width), y = below(height);
        // Clamped to the last column and row because fill does no bounds check of its own.
        page.fill(x, y, std::min(width - 1, x + below(300)), std::min(height - 1, y + below(300)));
    }
    for (int32_t k = below(200); k > 0; --k) page.set(below(width), below(height));
    return out;
}

}  // namespace blockseg::reliability
