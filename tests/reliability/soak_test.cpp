// soak_test.cpp - many calls in one process: every one checked, and nothing left allocated.
//
//   ThousandCallsLeakNothing            1000 calls on random pages, rectangles, reuse and refused
//                                       storage; then the leak checker looks at the whole heap
//   ThreadsGiveTheirWorkingImagesBack   calls on four threads, each with its own working image,
//                                       which must be released when the thread ends
//
// The leak checks run in the sanitizer build (LeakSanitizer); elsewhere the calls are still
// checked.  docs/reliability.md shows how to run the same test under valgrind.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "support/host_call.h"
#include "platform/platform.h"

#if defined(__SANITIZE_ADDRESS__)
#define BLOCKSEG_HAVE_LEAK_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BLOCKSEG_HAVE_LEAK_CHECK 1
#endif
#endif
#ifdef BLOCKSEG_HAVE_LEAK_CHECK
#include <sanitizer/lsan_interface.h>
#endif

namespace blockseg::reliability {
namespace {

// Largest side of the random pages, source pixels: big enough for columns, lines and blobs, small
// enough for a thousand calls in a few seconds in the sanitizer build.
constexpr int32_t kMaxSide = 600;

// leaks_found: whether the leak checker finds heap blocks that nothing refers to any more (always
// false where there is no leak checker).
bool leaks_found() {
#ifdef BLOCKSEG_HAVE_LEAK_CHECK
    return __lsan_do_recoverable_leak_check() != 0;
#else
    return false;
#endif
}

// One call of the soak, chosen by its number: mostly fresh pages, some with a rectangle of
// interest, some reusing the image of the call before, some with storage refused part way.
// Returns "" or what went wrong.
std::string soak_call(uint32_t n) {
    const RandomPage rp = random_page(n, kMaxSide);
    const GuardedRows rows = guarded_rows(rp.page);
    const int32_t roi[4] = {int32_t(n % 97) * 5 - 50, int32_t(n % 89) * 6 - 40,
                            rp.page.width - int32_t(n % 83) * 4,
                            rp.page.height - int32_t(n % 79) * 5};
    const bool with_roi = n % 4 == 1;
    const bool reuse = n % 8 == 3;
    const bool refuse = n % 10 == 7;
    if (refuse) platform_fail_allocations_after(int(n % 5));
    const HostCall call =
        call_checked(rows.rows, rp.page.width, rp.dpi, with_roi ? roi : nullptr, reuse ? 1 : 0);
    platform_fail_allocations_after(-1);
    if (!call.broken.empty()) return "call " + std::to_string(n) + ": " + call.broken;
    // Refused storage may make a fresh call fail; nothing else may, not even a reuse call after a
    // fresh one that could not build its image (that one must say 4 itself).
    const bool image_expected = call.image.valid;
    if (!refuse && image_expected && call.rc != BLOCKSEG_OK)
        return "call " + std::to_string(n) + ": result " + std::to_string(call.rc);
    return "";
}

TEST(Soak, ThousandCallsLeakNothing) {
    for (uint32_t n = 0; n < 1000; ++n) {
        const std::string broken = soak_call(n);
        ASSERT_EQ(broken, "");
    }
    EXPECT_FALSE(leaks_found());
}

TEST(Soak, ThreadsGiveTheirWorkingImagesBack) {
    constexpr uint32_t kThreads = 4, kCallsPerThread = 60;
    std::vector<std::string> broken(kThreads);
    std::vector<std::thread> threads;
    for (uint32_t t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &broken] {
            for (uint32_t k = 0; k < kCallsPerThread && broken[t].empty(); ++k)
                broken[t] = soak_call(100000 + t * kCallsPerThread + k);
        });
    }
    for (std::thread& th : threads) th.join();
    for (const std::string& b : broken) EXPECT_EQ(b, "");
    EXPECT_FALSE(leaks_found());
}

}  // namespace
}  // namespace blockseg::reliability
