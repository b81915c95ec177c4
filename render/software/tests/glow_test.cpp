// Glow and drop shadow: the shifted mask, the five compose cases, the drawn box
// it reports, and identical bytes across levels and thread counts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "render/software/filters/blur.hpp"
#include "render/software/filters/glow.hpp"
#include "render/software/tests/filters_test_support.hpp"

namespace pennon_render_software::filters::glow_test {
namespace {

using testing::levels;
using testing::shape_pixels;
using testing::view_of;

std::uint8_t* at(std::vector<std::uint8_t>& px, std::uint32_t w, std::uint32_t x, std::uint32_t y) {
    return px.data() + (static_cast<std::size_t>(y) * w + x) * 4;
}

TEST(Glow, EveryFlagCombinationIdenticalAcrossLevelsAndThreads) {
    const std::uint32_t w = 270, h = 250;
    const auto src = shape_pixels(w, h, 17, 0.3);
    const std::uint8_t flag_sets[] = {0x00, 0x40, 0x20, 0x60, 0x80, 0xa0, 0xc0, 0xe0};
    struct Offset {
        float dx, dy;
    } offsets[] = {{0, 0}, {4, -3}, {-6, 0}};
    for (std::uint8_t flags : flag_sets) {
        for (const auto& off : offsets) {
            GlowParams g{{200, 100, 50, 180}, 9 << 16, 5 << 16, 400, static_cast<std::uint8_t>(flags | 2)};
            std::vector<std::uint8_t> first;
            DrawnBox first_box{};
            for (const char* threads : {"1", "4"}) {
                setenv("PENNON_FILTER_THREADS", threads, 1);
                for (Level level : levels()) {
                    auto px = src;
                    const DrawnBox box = glow_at(view_of(px, w, h), g, std::nullopt, off.dx, off.dy, level);
                    if (first.empty()) {
                        first = px;
                        first_box = box;
                        EXPECT_NE(px, src);
                    } else {
                        ASSERT_EQ(px, first)
                            << "flags " << int(flags) << " level " << int(level) << " threads " << threads;
                        ASSERT_EQ(box, first_box);
                    }
                }
                unsetenv("PENNON_FILTER_THREADS");
            }
        }
    }
}

// A white plain glow at full strength draws the blurred alpha itself in every
// channel: moved by a whole offset, it must be the alpha plane blurred on its
// own and shifted. The picture is taller than a block of the pass down.
TEST(Glow, PlainWhiteGlowIsTheBlurredAlphaShifted) {
    const std::uint32_t w = 300, h = 260, m = 50;
    const std::uint32_t sw = w - 2 * m, sh = h - 2 * m;
    const auto inner_px = shape_pixels(sw, sh, 23, 0.4);
    std::vector<std::uint8_t> src(static_cast<std::size_t>(w) * h * 4, 0);
    for (std::uint32_t y = 0; y < sh; ++y)
        std::copy_n(inner_px.data() + static_cast<std::size_t>(y) * sw * 4, sw * 4,
                    src.data() + ((static_cast<std::size_t>(y) + m) * w + m) * 4);
    struct Offset {
        int dx, dy;
    } offsets[] = {{0, 0}, {4, -3}, {-6, 0}, {0, 7}};
    for (std::uint8_t passes = 1; passes <= 3; ++passes) {
        // Odd whole widths: the blur reaches exactly as far as the glow pads.
        std::vector<float> blurred(static_cast<std::size_t>(w) * h);
        for (std::size_t i = 0; i < blurred.size(); ++i) blurred[i] = src[i * 4 + 3];
        blur_planes_at(Level::None, blurred, w, h, passes, 9.0f, 5.0f);
        for (const auto& off : offsets) {
            std::vector<std::uint8_t> want(src.size(), 0);
            for (std::uint32_t y = 0; y < h; ++y) {
                for (std::uint32_t x = 0; x < w; ++x) {
                    const int sx = static_cast<int>(x) - off.dx, sy = static_cast<int>(y) - off.dy;
                    if (sx < 0 || sy < 0 || sx >= static_cast<int>(w) || sy >= static_cast<int>(h)) continue;
                    const float v = blurred[static_cast<std::size_t>(sy) * w + static_cast<std::size_t>(sx)];
                    for (int c = 0; c < 4; ++c)
                        want[(static_cast<std::size_t>(y) * w + x) * 4 + c] = static_cast<std::uint8_t>(v);
                }
            }
            const GlowParams g{{255, 255, 255, 255}, 9 << 16, 5 << 16, 256, passes};
            for (const char* threads : {"1", "4"}) {
                setenv("PENNON_FILTER_THREADS", threads, 1);
                for (Level level : levels()) {
                    auto px = src;
                    (void)glow_at(view_of(px, w, h), g, std::nullopt, static_cast<float>(off.dx),
                                  static_cast<float>(off.dy), level);
                    ASSERT_EQ(px, want) << "passes " << int(passes) << " offset " << off.dx << "," << off.dy
                                        << " level " << int(level) << " threads " << threads;
                }
                unsetenv("PENNON_FILTER_THREADS");
            }
        }
    }
}

// One pass runs in bands that each blur their own rows and the rows around
// them; rows next to a band edge are composed once, after both bands read
// them. Heights that leave a short last band, a wide box and every thread
// count: a plain white glow must be the alpha blurred alone, and a composite
// glow (composed twice it would differ) the same bytes at every thread count.
TEST(Glow, OnePassBandsAtEveryThreadCount) {
    struct Case {
        std::uint32_t w, h, bx, by;  // odd whole widths: the blur reaches as far as the glow pads
    } cases[] = {{300, 219, 9, 5}, {260, 333, 5, 31}, {512, 131, 3, 3}};
    for (const Case& c : cases) {
        auto src = shape_pixels(c.w, c.h, c.w + c.h, 0.5);
        // Corner pixels: the region is the whole bitmap, large enough for threads.
        at(src, c.w, 0, 0)[3] = 9;
        at(src, c.w, c.w - 1, c.h - 1)[3] = 200;
        std::vector<float> blurred(static_cast<std::size_t>(c.w) * c.h);
        for (std::size_t i = 0; i < blurred.size(); ++i) blurred[i] = src[i * 4 + 3];
        blur_planes_at(Level::None, blurred, c.w, c.h, 1, static_cast<float>(c.bx), static_cast<float>(c.by));
        std::vector<std::uint8_t> want(src.size());
        for (std::size_t i = 0; i < blurred.size(); ++i)
            std::fill_n(want.data() + i * 4, 4, static_cast<std::uint8_t>(blurred[i]));
        const GlowParams white{
            {255, 255, 255, 255}, static_cast<std::int32_t>(c.bx << 16), static_cast<std::int32_t>(c.by << 16), 256, 1};
        const GlowParams mixed{{200, 100, 50, 180},
                               static_cast<std::int32_t>(c.bx << 16) + 0x8000,
                               static_cast<std::int32_t>(c.by << 16) + 0x4000,
                               400,
                               0x20 | 1};
        std::vector<std::uint8_t> mixed_first;
        for (int threads = 1; threads <= 7; ++threads) {
            setenv("PENNON_FILTER_THREADS", std::to_string(threads).c_str(), 1);
            for (Level level : levels()) {
                auto px = src;
                (void)glow_at(view_of(px, c.w, c.h), white, std::nullopt, 0, 0, level);
                ASSERT_EQ(px, want) << c.w << "x" << c.h << " level " << int(level) << " threads " << threads;
                px = src;
                (void)glow_at(view_of(px, c.w, c.h), mixed, std::nullopt, 0, 0, level);
                if (mixed_first.empty()) {
                    mixed_first = px;
                    EXPECT_NE(px, src);
                }
                ASSERT_EQ(px, mixed_first) << c.w << "x" << c.h << " level " << int(level) << " threads " << threads;
            }
            unsetenv("PENNON_FILTER_THREADS");
        }
    }
}

TEST(Glow, UnblurredDropShadowIsTheShiftedAlpha) {
    const std::uint32_t w = 40, h = 30;
    std::vector<std::uint8_t> src(w * h * 4, 0);
    for (std::uint32_t y = 10; y < 15; ++y) {
        for (std::uint32_t x = 8; x < 20; ++x) {
            std::uint8_t* p = at(src, w, x, y);
            p[0] = 100;
            p[1] = 0;
            p[2] = 0;
            p[3] = static_cast<std::uint8_t>(100 + x);
        }
    }
    const auto [dx, dy] = shadow_offset(0, 3 << 16);  // angle 0: along +x
    EXPECT_EQ(dx, 3.0f);
    EXPECT_EQ(dy, 0.0f);
    for (Level level : levels()) {
        auto px = src;
        // Knockout: only the shadow stays, where the source was not opaque.
        GlowParams g{{0, 0, 255, 255}, 65536, 65536, 256, 0x40 | 1};
        const DrawnBox box = glow_at(view_of(px, w, h), g, std::nullopt, 3.0f, 2.0f, level);
        EXPECT_EQ(box, (DrawnBox{5, 8, 23, 17}));  // the region joins the drawn box
        for (std::uint32_t y = 0; y < h; ++y) {
            for (std::uint32_t x = 0; x < w; ++x) {
                const bool shadow = x >= 11 && x < 23 && y >= 12 && y < 17;
                const float m = shadow ? (100.0f + static_cast<float>(x - 3)) / 255.0f : 0.0f;
                const float sa = at(src, w, x, y)[3] / 255.0f;
                const float f = std::min(1.0f, std::max(0.0f, m * 1.0f)) * 1.0f * (1.0f - sa);
                const auto want = static_cast<std::uint8_t>(std::min(1.0f, std::max(0.0f, f)) * 255.0f + 0.5f);
                ASSERT_EQ(at(px, w, x, y)[3], want) << x << "," << y;
                ASSERT_EQ(at(px, w, x, y)[2], want);
                ASSERT_EQ(at(px, w, x, y)[0], 0);
            }
        }
    }
}

TEST(Glow, StrengthZeroAndOpaqueAndClearPixels) {
    const std::uint32_t w = 30, h = 30;
    std::vector<std::uint8_t> src(w * h * 4, 0);
    for (std::uint32_t y = 10; y < 20; ++y) {
        for (std::uint32_t x = 10; x < 20; ++x) {
            std::uint8_t* p = at(src, w, x, y);
            p[0] = 30;
            p[1] = 60;
            p[2] = 90;
            p[3] = 255;
        }
        at(src, w, 12, y)[3] = 128, at(src, w, 12, y)[0] = 20;
    }
    for (Level level : levels()) {
        // Strength 0 with composite: processed pixels come back unchanged.
        for (std::uint8_t inner : {0, 0x80}) {
            auto px = src;
            glow_at(view_of(px, w, h), {{255, 0, 0, 255}, 4 << 16, 4 << 16, 0, static_cast<std::uint8_t>(inner | 0x21)},
                    std::nullopt, 0, 0, level);
            EXPECT_EQ(px, src);
        }
        // Strength 0 without composite: processed pixels become transparent.
        auto px = src;
        glow_at(view_of(px, w, h), {{255, 0, 0, 255}, 4 << 16, 4 << 16, 0, 1}, std::nullopt, 0, 0, level);
        EXPECT_EQ(px, std::vector<std::uint8_t>(src.size(), 0));
        // Outer glow with composite keeps an opaque pixel, knockout clears it.
        px = src;
        glow_at(view_of(px, w, h), {{255, 0, 0, 255}, 4 << 16, 4 << 16, 512, 0x21}, std::nullopt, 0, 0, level);
        EXPECT_EQ(std::vector<std::uint8_t>(at(px, w, 15, 15), at(px, w, 15, 15) + 4),
                  (std::vector<std::uint8_t>{30, 60, 90, 255}));
        EXPECT_GT(at(px, w, 9, 15)[3], 0);  // a clear pixel beside the shape gets glow
        EXPECT_EQ(at(px, w, 9, 15)[1], 0);
        px = src;
        glow_at(view_of(px, w, h), {{255, 0, 0, 255}, 4 << 16, 4 << 16, 512, 0x61}, std::nullopt, 0, 0, level);
        EXPECT_EQ(at(px, w, 15, 15)[3], 0);
    }
}

TEST(Glow, InnerGlowStaysInsideTheDrawnBox) {
    const std::uint32_t w = 50, h = 40;
    const auto src = [&] {
        std::vector<std::uint8_t> px(w * h * 4, 0);
        for (std::uint32_t y = 5; y < 25; ++y) {
            for (std::uint32_t x = 7; x < 33; ++x) std::fill_n(at(px, w, x, y), 4, 200);
        }
        return px;
    }();
    for (Level level : levels()) {
        auto px = src;
        const DrawnBox box = glow_at(view_of(px, w, h), {{0, 255, 0, 255}, 6 << 16, 6 << 16, 256, 0x80 | 0x20 | 2},
                                     std::nullopt, 0, 0, level);
        EXPECT_EQ(box, (DrawnBox{7, 5, 33, 25}));
        for (std::uint32_t y = 0; y < h; ++y) {
            for (std::uint32_t x = 0; x < w; ++x) {
                if (x >= 7 && x < 33 && y >= 5 && y < 25) continue;
                ASSERT_EQ(at(px, w, x, y)[3], 0);
            }
        }
        EXPECT_LT(at(px, w, 7, 15)[0], 200);  // the edge turns green: red gives way
    }
    // Nothing drawn: nothing changes and the box given comes back (or zeros).
    std::vector<std::uint8_t> clear(w * h * 4, 0);
    auto px = clear;
    EXPECT_EQ(glow_at(view_of(px, w, h), {{0, 255, 0, 255}, 6 << 16, 6 << 16, 256, 2}, std::nullopt, 0, 0, Level::None),
              DrawnBox{});
    EXPECT_EQ(px, clear);
}

}  // namespace
}  // namespace pennon_render_software::filters::glow_test
