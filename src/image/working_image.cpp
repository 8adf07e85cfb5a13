// working_image.cpp - geometry, storage and resampling of the working image, and the root block.
#include "image/working_image.h"

#include <algorithm>
#include <cstring>

#include "api/request_copy.h"
#include "blocks/block_table.h"
#include "probes/bit_span.h"
#include "image/column_image.h"
#include "image/resampling_rule.h"
#include "image/row_resampler.h"
#include "platform/cpu_features.h"
#include "platform/platform.h"

namespace blockseg {

constinit thread_local WorkingImage g_work{};

namespace {

// Largest pixel storage the module builds: rows are addressed with 32-bit offsets.
constexpr int64_t kMaxWorkingBytes = INT32_MAX;

// Gives the working image's storage, the storage kept for it and the row plan back when the thread
// that built them ends.
struct WorkingImageReleaser {
    WorkingImageReleaser() = default;
    WorkingImageReleaser(const WorkingImageReleaser&) = delete;
    WorkingImageReleaser& operator=(const WorkingImageReleaser&) = delete;
    ~WorkingImageReleaser();
};

// The row plan of the thread's last page, with the feature word it was made for: the pages of a
// batch mostly share their width, and working a plan out walks the whole source row.  Private to
// this file.
constinit thread_local RowResamplingPlan g_row_plan{};
constinit thread_local uint32_t g_row_plan_features = 0;

WorkingImageReleaser::~WorkingImageReleaser() {
    release_working_image();
    release_kept_storage();
    if (g_row_plan.storage != nullptr) free_row_resampling(&g_row_plan);
}

void arm_thread_exit_release() {
    static thread_local WorkingImageReleaser releaser;
    (void)releaser;
}

// request_geometry: the working geometry of a request (resampling_rule.h), computed in 64 bits so
// that no product overflows; the values equal those of 32-bit arithmetic wherever that does not
// overflow.  Returns 0 when the request has no usable geometry or the image would be too large to
// address.
int request_geometry(const CLayoutRequest& request, int32_t* bytes_per_row, int32_t* height) {
    if (request.resolution <= 0 || request.src_width <= 0 || request.src_height <= 0) return 0;
    const WorkingGeometry g =
        working_geometry(request.src_width, request.src_height, request.resolution);
    const int64_t bytes = g.width / 8;
    if (g.width > INT32_MAX) return 0;
    const int64_t rows = g.height;
    if (rows > INT32_MAX || bytes * rows > kMaxWorkingBytes) return 0;
    *bytes_per_row = static_cast<int32_t>(bytes);
    *height = static_cast<int32_t>(rows);
    return 1;
}

// Scales one coordinate of the rectangle of interest by W / src_width, truncating toward zero.  The
// product is taken in 64 bits; a result beyond 32 bits lies far outside the image and is saturated,
// which leaves its clipping unchanged.
int32_t scale_coordinate(int32_t c, int32_t work_width, int32_t src_width) {
    const int64_t scaled = int64_t{c} * work_width / src_width;
    return static_cast<int32_t>(std::clamp<int64_t>(scaled, INT32_MIN, INT32_MAX));
}

// Source rows sampled ahead of the one being resampled when it is asked for from memory.
constexpr int64_t kPrefetchSamples = 4;
// Bytes of a cache line, the unit in which a row is asked for.
constexpr int32_t kCacheLineBytes = 64;

// prefetch_row: asks the processor to bring the bytes of a source row into its caches.
void prefetch_row(const uint8_t* row, int32_t bytes) {
    for (int32_t i = 0; i < bytes; i += kCacheLineBytes) __builtin_prefetch(row + i);
    __builtin_prefetch(row + bytes - 1);
}

// page_row_plan: the row plan for rows of src_bytes into rows of dst_bytes with the kernels of the
// current feature word: the thread's last one when it fits, else a new one in its place.  nullptr
// when the storage of a new one is not granted.
const RowResamplingPlan* page_row_plan(int32_t src_bytes, int32_t dst_bytes) {
    const uint32_t features = cpu_features();
    if (g_row_plan.storage != nullptr && g_row_plan.src_bytes == src_bytes &&
        g_row_plan.dst_bytes == dst_bytes && g_row_plan_features == features)
        return &g_row_plan;
    if (g_row_plan.storage != nullptr) free_row_resampling(&g_row_plan);
    if (!plan_row_resampling(&g_row_plan, src_bytes, dst_bytes)) return nullptr;
    g_row_plan_features = features;
    arm_thread_exit_release();
    return &g_row_plan;
}

}  // namespace

void release_working_image() {
    drop_column_image();
    global_free(g_work.work_bits);
    global_free(g_work.work_rows);
    g_work.work_bits = nullptr;
    g_work.work_rows = nullptr;
    g_work.valid = 0;
}

namespace {

// obtain_storage: obtain_working_image with pixel storage cleared or not (cleared, the pixels are
// white; not cleared, only the padding behind the last row is).
int obtain_storage(int32_t bytes_per_row, int32_t height, bool cleared) {
    // The last image's storage is kept for an image of its size; for another size it is given back
    // first, so that the two never take memory at the same time.
    const bool same_size = g_work.work_bytes_per_row == bytes_per_row && g_work.work_height == height;
    release_working_image();
    if (!same_size) release_kept_storage();
    g_work.work_bytes_per_row = bytes_per_row;
    g_work.work_width = bytes_per_row * 8;
    g_work.work_height = height;
    if (bytes_per_row <= 0 || height <= 0) return 0;
    // Both requests are made before either result is looked at.  The pixel storage has a few bytes
    // behind its last row so that probes may load whole words.
    const size_t pixel_bytes = size_t(bytes_per_row) * size_t(height);
    const size_t storage_bytes = pixel_bytes + size_t(kLinePadding);
    auto* bits = static_cast<uint8_t*>(cleared ? global_alloc(storage_bytes)
                                               : global_alloc_uncleared(storage_bytes));
    auto* rows = static_cast<uint8_t**>(global_alloc_uncleared(sizeof(uint8_t*) * size_t(height)));
    if (bits == nullptr || rows == nullptr) {
        global_free(bits);
        global_free(rows);
        return 0;
    }
    if (!cleared) std::memset(bits + pixel_bytes, 0, size_t(kLinePadding));
    arm_thread_exit_release();
    g_work.work_bits = bits;
    g_work.work_rows = rows;
    for (int32_t y = 0; y < height; ++y) rows[y] = bits + size_t(y) * size_t(bytes_per_row);
    return 1;
}

}  // namespace

int obtain_working_image(int32_t bytes_per_row, int32_t height) {
    return obtain_storage(bytes_per_row, height, true);
}

void scale_row(const uint8_t* src_row, int32_t src_bytes, uint8_t* dst_row, int32_t dst_bytes) {
    std::memset(dst_row, 0, size_t(dst_bytes));
    for_each_sample<SampleAxis::kColumns>(int64_t{src_bytes} * 8, int64_t{dst_bytes} * 8,
                                          [&](int64_t d, int64_t s) {
                                              if (src_row[s >> 3] & kPixelMask[s & 7])
                                                  dst_row[d >> 3] |= kPixelMask[d & 7];
                                          });
}

int normalize_image() {
    const CLayoutRequest& request = g_request;
    if (request.src_rows == nullptr) return 0;
    const int32_t src_bytes = static_cast<int32_t>((int64_t{request.src_width} + 7) >> 3);
    const int32_t dst_bytes = g_work.work_bytes_per_row;
    // Every row is resampled the same way: work out once which source pixel each working pixel
    // takes.  Without storage for that, each row runs the accumulator loop itself.
    const RowResamplingPlan* plan = page_row_plan(src_bytes, dst_bytes);
    const auto resample = [&](const uint8_t* src, uint8_t* dst) {
        if (plan != nullptr)
            resample_row(*plan, src, dst);
        else
            scale_row(src, src_bytes, dst, dst_bytes);
    };
    // The last row is never sampled: it is cleared first, and overwritten only when it is row 0.
    std::memset(g_work.work_rows[g_work.work_height - 1], 0, size_t(dst_bytes));
    resample(request.src_rows[0], g_work.work_rows[0]);
    // The rows are read far apart, which the processor does not foresee: each one is asked for
    // while the one kPrefetchSamples samples before it is resampled.
    const int64_t ahead =
        kPrefetchSamples * ((int64_t{request.src_height} + g_work.work_height - 1) / g_work.work_height);
    const int64_t last = request.src_height - 1;
    for_each_sample<SampleAxis::kRows>(
        request.src_height, g_work.work_height, [&](int64_t d, int64_t s) {
            prefetch_row(request.src_rows[std::min(s + ahead, last)], src_bytes);
            resample(request.src_rows[s], g_work.work_rows[d]);
        });
    return 1;
}

int prepare_page(int32_t reuse) {
    const CLayoutRequest& request = g_request;
    if (reuse == 0) {
        // Every pixel of the new image is written by the resampling, so its storage is not cleared
        // first.  Storage of the last image that the new one did not take is given back at the end.
        int32_t bytes_per_row = 0, height = 0;
        const bool built = request_geometry(request, &bytes_per_row, &height) &&
                           obtain_storage(bytes_per_row, height, false) && normalize_image();
        if (!built) {
            release_working_image();
            release_kept_storage();
            return 0;
        }
        g_work.valid = 1;
        build_column_image();  // optional: without it the column probes read the image itself
        release_kept_storage();
    } else if (!g_work.valid) {
        return 0;
    }
    const int32_t w = g_work.work_width;
    const int32_t h = g_work.work_height;
    PRect root{0, 0, w - 1, h - 1};
    if (request.roi != nullptr) {
        if (request.src_width <= 0) return 0;
        const int32_t* roi = request.roi;
        // Each coordinate, the vertical ones too, by the horizontal factor W / src_width, the factor
        // from which H was derived; then clipped to the image.
        const PRect scaled{scale_coordinate(roi[0], w, request.src_width),
                           scale_coordinate(roi[1], w, request.src_width),
                           scale_coordinate(roi[2], w, request.src_width),
                           scale_coordinate(roi[3], w, request.src_width)};
        intersect_rect(&root, scaled, PRect{0, 0, w - 1, h - 1});
    }
    g_table.count = 0;
    insert_block(0, CBlock{root.left, root.top, root.right, root.bottom, BT_UNDECIDED, 0, 0});
    return 1;
}

}  // namespace blockseg
