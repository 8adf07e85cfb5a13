// preprocess_checks_test.cpp - the cheap checks that spare clean pages the costly preprocessing:
// counting dark pixels only as far as needed, and the quick look at whether a page's lines are level.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

#include "cli_harness.h"
#include "input/level_check.h"
#include "preprocess/dark_pixels.h"
#include "preprocess/inversion.h"

namespace blockseg::clitest {
namespace {

using host::PixPtr;

// A 1-bit page of random ink at density `ink` (a share), and its grey twin (ink 0, paper 255).
PixPtr random_page(int32_t w, int32_t h, double ink, uint32_t seed) {
    PixPtr page(pixCreate(w, h, 1));
    std::mt19937 rng(seed);
    std::bernoulli_distribution dark(ink);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            if (dark(rng)) pixSetPixel(page.get(), x, y, 1);
    return page;
}

int64_t brute_count(PIX* page, int32_t x, int32_t y, int32_t w, int32_t h) {
    int64_t n = 0;
    for (int32_t r = y; r < y + h; ++r)
        for (int32_t c = x; c < x + w; ++c) {
            l_uint32 v = 0;
            pixGetPixel(page, c, r, &v);
            n += pixGetDepth(page) == 1 ? v != 0 : v < l_uint32(host::kDarkGreyLevel);
        }
    return n;
}

TEST(PreprocessChecks, DarkPixelsReachAgreesWithACountAtEveryWordBoundary) {
    PixPtr bits = random_page(161, 37, 0.4, 7);
    PixPtr grey(pixConvert1To8(nullptr, bits.get(), 255, 0));
    const struct {
        int32_t x, y, w, h;
    } rects[] = {{0, 0, 161, 37}, {31, 2, 2, 30}, {32, 0, 32, 5}, {5, 3, 27, 1}, {30, 10, 100, 20}, {159, 0, 2, 37}};
    for (PIX* page : {bits.get(), grey.get()}) {
        for (const auto& r : rects) {
            const int64_t n = brute_count(page, r.x, r.y, r.w, r.h);
            EXPECT_TRUE(host::dark_pixels_reach(page, r.x, r.y, r.w, r.h, n, host::kDarkGreyLevel));
            EXPECT_FALSE(host::dark_pixels_reach(page, r.x, r.y, r.w, r.h, n + 1, host::kDarkGreyLevel))
                << "depth " << pixGetDepth(page) << " at " << r.x << "," << r.y << " " << r.w << "x" << r.h;
        }
    }
}

TEST(PreprocessChecks, LeastCountIsTheFirstCountThatMeetsTheTest) {
    for (const int64_t area : {1, 7, 20, 1000, 4961}) {
        for (const double share : {0.0, 0.5, 0.85, 1.0}) {
            const auto meets = [&](int64_t n) { return double(n) / double(area) >= share; };
            const int64_t least = host::least_count(area, share, meets);
            EXPECT_TRUE(meets(least));
            if (least > 0) {
                EXPECT_FALSE(meets(least - 1)) << area << " " << share;
            }
        }
    }
}

TEST(PreprocessChecks, NegativesAreStillFoundWithTheBandsReadInPart) {
    PixPtr page = draw_article(850, 1100, 100);
    EXPECT_FALSE(host::looks_inverted(page.get()));
    PixPtr negative(pixInvert(nullptr, page.get()));
    EXPECT_TRUE(host::looks_inverted(negative.get()));
    PixPtr grey(pixConvert1To8(nullptr, negative.get(), 255, 0));
    EXPECT_TRUE(host::looks_inverted(grey.get()));
}

TEST(PreprocessChecks, QuickLookCallsOnlyLevelPagesLevel) {
    PixPtr page = draw_article(2480, 3508, 300);
    EXPECT_TRUE(host::clearly_level(page.get()));
    // Every turn that is straightened unasked (0.2 degrees and more) must be seen as one.
    for (const double degrees : {-3.0, -0.5, -0.2, 0.2, 0.25, 1.5, 6.0}) {
        PixPtr turned(pixRotate(page.get(), float(degrees * std::numbers::pi / 180), L_ROTATE_SHEAR,
                                L_BRING_IN_WHITE, 0, 0));
        const std::optional<double> angle = host::quick_skew(turned.get());
        ASSERT_TRUE(angle) << degrees;
        EXPECT_NEAR(std::fabs(*angle), std::fabs(degrees), 0.15) << degrees;
        EXPECT_FALSE(host::clearly_level(turned.get())) << degrees;
    }
    // Pages it cannot judge are left to the full measure.
    PixPtr grey(pixConvert1To8(nullptr, page.get(), 255, 0));
    PixPtr tiny(pixCreate(300, 80, 1));
    PixPtr blank(pixCreate(2480, 3508, 1));
    for (PIX* p : {grey.get(), tiny.get(), blank.get()}) {
        EXPECT_FALSE(host::quick_skew(p));
        EXPECT_FALSE(host::clearly_level(p));
    }
}

}  // namespace
}  // namespace blockseg::clitest
