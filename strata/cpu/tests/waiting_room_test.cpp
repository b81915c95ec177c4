// The waiting lists of all render contexts share one room: two contexts
// recording side by side (as two band threads do) never hold more path
// elements than the room, a list never grows past its most (a stroke is
// weighed by its outline, not by the path it strokes), and a fill that finds
// no room to wait is stripped at once with the same bytes.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "scene_both.hpp"

namespace {

using namespace scene_test;
using strata_cpu::ImageRegistry;
using strata_cpu::SingleThreadedDispatcher;

constexpr int W = 160, H = 120;

// A zigzag of `n` legs across the target, each leg a little lower.
BezPath zigzag(double y, int n) {
    BezPath p;
    p.move_to({-4, y});
    for (int i = 1; i <= n; ++i) p.line_to({i % 2 ? W + 4.0 : -4.0, y + i * 1.5});
    return p;
}

// One drawing step of a scene, numbered.
using Step = std::function<void(RenderContext&, int)>;
constexpr int kSteps = 12;

// Wide translucent strokes and fills, then an opaque cover over them all.
void strokes_under_cover(RenderContext& c, int i) {
    if (i == kSteps - 1) {
        solid(c, 0.1f, 0.2f, 0.7f);
        c.fill_rect(0, 0, W, H);
        return;
    }
    c.stroke.width = 6 + i;
    solid(c, 0.9f - 0.05f * i, 0.2f, 0.1f + 0.05f * i, 0.5f);
    c.stroke_path(zigzag(4.0 + 8 * i, 40 + 6 * i).elements());
    solid(c, 0.3f, 0.8f, 0.2f, i % 2 ? 1.0f : 0.6f);
    c.fill_path(box(10.0 + 11 * i, 5.0 + 7 * i, 40.0 + 11 * i, 30.0 + 7 * i).elements());
}

// Opaque strokes over each other, the later over the earlier.
void opaque_strokes(RenderContext& c, int i) {
    c.stroke.width = 20;
    solid(c, 0.1f * (i % 10), 0.5f, 1.0f - 0.08f * i);
    c.stroke_path(zigzag(-10.0 + 9 * i, 30).elements());
}

struct Drawn {
    std::vector<std::uint8_t> pixels;
    std::size_t hidden = 0;
};

Drawn finish(RenderContext& c) {
    Drawn d;
    d.pixels.assign(std::size_t{W} * H * 4, 0);
    c.rasterize(d.pixels, ImageRegistry{});
    d.hidden = static_cast<SingleThreadedDispatcher&>(*c.dispatcher).hidden_fills();
    return d;
}

// Every fill stripped at once (strip marks taken first): the bytes to match.
Drawn reference(const Step& step, sc::simd::Level level) {
    auto c = RenderContext::new_with(W, H, 1, level);
    (void)c.dispatcher->strip_marks();
    for (int i = 0; i < kSteps; ++i) step(c, i);
    return finish(c);
}

std::size_t capacity_of(RenderContext& c) {
    return static_cast<SingleThreadedDispatcher&>(*c.dispatcher).waiting_capacity();
}

struct Limits {
    const char* what;
    std::size_t room, list;
    bool hides;  // the covering scene hides some fill
};

class WaitingRoom : public ::testing::Test {
protected:
    void TearDown() override {
        strata_cpu::waiting_testing::set_limits(strata_cpu::WAITING_ROOM_ELS, strata_cpu::MAX_KEPT_WAITING_ELS);
    }
};

TEST_F(WaitingRoom, SideBySideRecordingsStayInTheRoomAndDrawTheSameBytes) {
    const Limits limits[] = {
        {"the usual limits", strata_cpu::WAITING_ROOM_ELS, strata_cpu::MAX_KEPT_WAITING_ELS, true},
        {"no room", 0, strata_cpu::MAX_KEPT_WAITING_ELS, false},
        {"room for about one outline", 1500, strata_cpu::MAX_KEPT_WAITING_ELS, true},
        {"lists shorter than an outline", strata_cpu::WAITING_ROOM_ELS, 300, true},
    };
    const struct {
        const char* what;
        Step step;
        bool covered;  // hides fills when they may wait
    } scenes[] = {{"strokes under a cover", strokes_under_cover, true}, {"opaque strokes", opaque_strokes, false}};
    for (const auto& scene : scenes) {
        for (auto level : sc::simd::supported_levels()) {
            const Drawn want = reference(scene.step, level);
            for (const Limits& l : limits) {
                const std::string what =
                    std::string(scene.what) + ", " + l.what + " at " + std::string(sc::simd::name(level));
                SCOPED_TRACE(what);
                strata_cpu::waiting_testing::set_limits(l.room, l.list);
                auto a = RenderContext::new_with(W, H, 1, level);
                auto b = RenderContext::new_with(W, H, 1, level);
                const std::size_t start = std::max(capacity_of(a), capacity_of(b));
                for (int i = 0; i < kSteps; ++i) {
                    scene.step(a, i);
                    scene.step(b, i);
                    // Lists kept from earlier contexts count too, so the
                    // room may be held past a limit lowered since.
                    EXPECT_LE(capacity_of(a) + capacity_of(b), strata_cpu::waiting_held()) << i;
                    EXPECT_LE(strata_cpu::waiting_held(), std::max(l.room, 2 * start)) << i;
                    EXPECT_LE(capacity_of(a), std::max(l.list, start)) << i;
                    EXPECT_LE(capacity_of(b), std::max(l.list, start)) << i;
                }
                const Drawn got_a = finish(a), got_b = finish(b);
                EXPECT_TRUE(got_a.pixels == want.pixels);
                EXPECT_TRUE(got_b.pixels == want.pixels);
                if (scene.covered) {
                    EXPECT_EQ(got_a.hidden > 0 || got_b.hidden > 0, l.hides) << got_a.hidden << " " << got_b.hidden;
                }
            }
        }
    }
}

TEST_F(WaitingRoom, AStrokeIsWeighedByItsOutline) {
    // Paths of 21 to 48 elements stroke to outlines many times longer: with
    // room for one list of 1,999, ten of them never grow it past that.
    strata_cpu::waiting_testing::set_limits(1999, 1999);
    auto c = RenderContext::new_with(W, H, 1, sc::simd::Level::Fallback);
    const std::size_t start = capacity_of(c);
    c.stroke.width = 9;
    solid(c, 0.8f, 0.1f, 0.1f, 0.5f);
    for (int i = 0; i < 10; ++i) {
        c.stroke_path(zigzag(5.0 + 10 * i, 20 + 3 * i).elements());
        EXPECT_LE(capacity_of(c), std::max<std::size_t>(1999, start)) << i;
        EXPECT_LE(capacity_of(c), strata_cpu::waiting_held()) << i;
    }
    std::vector<std::uint8_t> px(std::size_t{W} * H * 4);
    c.rasterize(px, ImageRegistry{});
}

}  // namespace
