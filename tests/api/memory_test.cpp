// memory_test.cpp - storage of the working image: replaced and failed images are given back, and a
// request that the platform refuses makes the call fail cleanly.
#include <gtest/gtest.h>

#include <malloc.h>

#include <vector>

#include "support/unit_fixture.h"
#include "api/layout_api.h"
#include "blocks/block_table.h"
#include "platform/platform.h"
#include "support/pbm.h"

#if defined(__SANITIZE_ADDRESS__)
#define BLOCKSEG_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BLOCKSEG_TEST_ASAN 1
#endif
#endif
#ifdef BLOCKSEG_TEST_ASAN
#include <sanitizer/lsan_interface.h>
#endif

namespace blockseg::testing {
namespace {

// Calls of the leak loop, and the growth of the heap in use that it may cause, bytes.  A working
// image of the page below takes about 7.7 KB, so a leak of one per call would exceed the bound by far.
constexpr int kLeakLoopCalls = 3000;
constexpr size_t kMaxHeapGrowth = 1 << 20;

// Heap bytes in use; 0 under the sanitizers, whose allocator glibc does not see.
size_t heap_in_use() {
#ifdef BLOCKSEG_TEST_ASAN
    return 0;
#else
    return mallinfo2().uordblks;
#endif
}

// Reports leaked storage now instead of at exit (sanitizer builds only).
void expect_no_leaks() {
#ifdef BLOCKSEG_TEST_ASAN
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0) << "storage leaked";
#endif
}

// A 100-dpi page with text-like bands and a noisy picture, which goes through the stroke test.
PackedPage mixed_page() {
    PackedPage page(320, 160);
    for (int32_t y = 20; y < 80; y += 10) page.fill(20, y, 139, y + 5);
    uint32_t seed = 7;
    for (int32_t y = 20; y < 140; ++y)
        for (int32_t x = 180; x < 300; ++x) {
            seed = seed * 1103515245u + 12345u;
            if ((seed >> 16) % 3 == 0) page.set(x, y);
        }
    return page;
}

struct Request {
    std::vector<const uint8_t*> rows;
    std::vector<CBlockResult> results = std::vector<CBlockResult>(kBlockTableCapacity);
    CLayoutRequest request{};
    explicit Request(const PackedPage& page) {
        for (int32_t y = 0; y < page.height; ++y) rows.push_back(page.row(y));
        request.src_width = page.width;
        request.src_height = page.height;
        request.src_rows = rows.data();
        request.resolution = 100;
        request.results = results.data();
    }
    int32_t call(int32_t reuse = 0) {
        request.result_count = 0;
        return local_topdown(&request, reuse);
    }
};

TEST(Memory, RepeatedCallsDoNotGrowTheHeap) {
    const PackedPage page = mixed_page();
    Request good(page);
    Request no_rows(page);
    no_rows.request.src_rows = nullptr;  // storage is obtained, then the build fails
    Request bad_geometry(page);
    bad_geometry.request.resolution = 0;

    ASSERT_EQ(good.call(), BLOCKSEG_OK);
    const size_t before = heap_in_use();
    for (int i = 0; i < kLeakLoopCalls; ++i) {
        switch (i % 5) {
            case 0: ASSERT_EQ(good.call(), BLOCKSEG_OK); break;
            case 1: ASSERT_EQ(good.call(1), BLOCKSEG_OK); break;
            case 2: ASSERT_EQ(no_rows.call(), BLOCKSEG_NO_WORKING_IMAGE); break;
            case 3: ASSERT_EQ(bad_geometry.call(), BLOCKSEG_NO_WORKING_IMAGE); break;
            case 4: {
                FailAllocations fail(i % 2);  // refuse the pixels, or only the row table
                ASSERT_EQ(good.call(), BLOCKSEG_NO_WORKING_IMAGE);
                break;
            }
        }
    }
    ASSERT_EQ(good.call(), BLOCKSEG_OK);
    EXPECT_LT(heap_in_use(), before + kMaxHeapGrowth);
    expect_no_leaks();
}

TEST(Memory, StorageGivenBackIsHandedOutAgainCleared) {
    // A block given back is kept for the next request of about its size, which must still come
    // cleared, and a request far smaller than it gets storage of its own.
    constexpr size_t kBytes = 100000;
    auto* first = static_cast<uint8_t*>(global_alloc(kBytes));
    ASSERT_NE(first, nullptr);
    for (size_t i = 0; i < kBytes; ++i) first[i] = 0xA5;
    global_free(first);
    auto* again = static_cast<uint8_t*>(global_alloc(kBytes - 8));
    ASSERT_NE(again, nullptr);
    size_t dirty = 0;
    for (size_t i = 0; i < kBytes - 8; ++i) dirty += again[i] != 0;
    EXPECT_EQ(dirty, 0u);
    global_free(again);
    auto* small = static_cast<uint8_t*>(global_alloc(64));
    ASSERT_NE(small, nullptr);
    EXPECT_NE(small, again);
    global_free(small);
    release_kept_storage();
    expect_no_leaks();
}

TEST(Memory, RefusedStorageFailsTheCallOrOnlyItsStep) {
    const PackedPage page = mixed_page();
    Request plain(page);
    ASSERT_EQ(plain.call(), BLOCKSEG_OK);
    const int32_t plain_count = plain.request.result_count;
    ASSERT_GT(plain_count, 0);

    // The first two requests are the pixels and the row table of the working image; later ones are
    // temporary storage of the segmentation, whose refusal may change the blocks but not fail the
    // call.
    constexpr int kRequestsTried = 64;
    for (int after = 0; after < kRequestsTried; ++after) {
        SCOPED_TRACE(::testing::Message() << "requests granted: " << after);
        Request r(page);
        r.request.result_count = 3;
        int32_t rc = 0;
        {
            FailAllocations fail(after);
            rc = local_topdown(&r.request, 0);
        }
        if (after < 2) {
            EXPECT_EQ(rc, BLOCKSEG_NO_WORKING_IMAGE);
            EXPECT_EQ(r.request.result_count, 3);
            EXPECT_EQ(Request(page).call(1), BLOCKSEG_NO_WORKING_IMAGE);
        } else {
            EXPECT_EQ(rc, BLOCKSEG_OK);
        }
    }
    ASSERT_EQ(plain.call(), BLOCKSEG_OK);
    EXPECT_EQ(plain.request.result_count, plain_count);
    expect_no_leaks();
}

}  // namespace
}  // namespace blockseg::testing
