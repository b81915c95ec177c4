// Kept fill paths: scale levels, edges pushed along seams, the two kept scale
// levels, byte accounting, the refusal window, and the frame sweeps.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <thread>
#include <vector>

#include "memory/refusal_window.hpp"
#include "render/software/strip/hairline.hpp"
#include "render/software/strip/strata_front.hpp"

namespace kept_path_test {

namespace {

namespace st = pennon_render_software::strata;
namespace raster = pennon_render_software::raster;
using strata_common::curve::PathEl;
using strata_common::curve::PathElKind;
using strata_common::curve::Point;

struct Verb {
    char kind;  // 'M', 'L', 'Q', 'C'
    std::vector<raster::Point> pts;
    std::uint8_t code = 0;
};

struct Built {
    raster::Path path;
    std::vector<std::uint8_t> codes;
};

Built build(const std::vector<Verb>& verbs) {
    raster::PathBuilder b;
    Built out;
    for (const Verb& v : verbs) {
        switch (v.kind) {
            case 'M': b.move_to(v.pts[0]); break;
            case 'L': b.line_to(v.pts[0]); break;
            case 'Q': b.quad_to(v.pts[0], v.pts[1]); break;
            case 'C': b.cubic_to(v.pts[0], v.pts[1], v.pts[2]); break;
        }
        out.codes.push_back(v.code);
    }
    out.path = *std::move(b).finish();
    return out;
}

// Neighbour thickness codes: 2^((k - 128) / 16) pixels.
constexpr std::uint8_t THICK = 200;   // 22.6 px
constexpr std::uint8_t QUARTER = 96;  // 0.25 px

// A 10 × 10 square whose right edge is shared with a later opaque fill.
Built square(std::uint8_t right, std::uint8_t top = 0) {
    return build({{'M', {{0, 0}}}, {'L', {{10, 0}}, top}, {'L', {{10, 10}}, right}, {'L', {{0, 10}}}, {'L', {{0, 0}}}});
}

void expect_path(const std::vector<PathEl>& got, const std::vector<PathEl>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].kind, want[i].kind) << i;
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(got[i].p[k].x, want[i].p[k].x, 1e-9) << i << "/" << k;
            EXPECT_NEAR(got[i].p[k].y, want[i].p[k].y, 1e-9) << i << "/" << k;
        }
    }
}

class KeptPaths : public ::testing::Test {
protected:
    void SetUp() override { st::testing::reset(); }
    void TearDown() override {
        pennon_memory::refusal::testing::reset();
        pennon_memory::refusal::testing::set_state(0);
        st::testing::reset();
    }
};

TEST(ScaleLevel, QuarterOctaves) {
    const double r = std::numbers::pi / 4;
    struct Case {
        std::array<double, 4> m;
        std::int32_t level;
    };
    for (const Case c :
         {Case{{1, 0, 0, 1}, 0}, Case{{4, 0, 0, 4}, 8}, Case{{4.2, 0, 0, 4.2}, 8}, Case{{0.5, 0, 0, 0.5}, -4},
          Case{{2 * std::cos(r), 2 * std::sin(r), -2 * std::sin(r), 2 * std::cos(r)}, 4}, Case{{3, 0, 0, 0.1}, 6},
          Case{{0, 0, 0, 0}, -80}, Case{{1e30, 0, 0, 1}, 200}}) {
        EXPECT_EQ(st::scale_level(c.m), c.level) << c.m[0] << " " << c.m[3];
    }
    EXPECT_DOUBLE_EQ(st::half_pixel(0), 0.5);
    EXPECT_DOUBLE_EQ(st::half_pixel(8), 0.125);
}

TEST(PushedPath, SharedEdgeMovesOutAndItsEndsSlideAlongTheOthers) {
    struct Case {
        double h;
        std::uint8_t code;
        double push;
    };
    // Scale 1: half a pixel; scale 4: an eighth of a shape pixel; a thin neighbour limits the push.
    for (const Case c : {Case{0.5, THICK, 0.5}, Case{0.125, THICK, 0.125}, Case{0.5, QUARTER, 0.25}}) {
        const Built s = square(c.code);
        const auto got = st::pushed_path(s.codes, s.path, c.h);
        expect_path(got, {PathEl::move_to({0, 0}), PathEl::line_to({10 + c.push, 0}),
                          PathEl::line_to({10 + c.push, 10}), PathEl::line_to({0, 10}), PathEl::line_to({0, 0})});
    }
}

TEST(PushedPath, CubicStaysButItsEndsMove) {
    const Built s = build({{'M', {{0, 0}}},
                           {'L', {{10, 0}}, THICK},
                           {'C', {{12, 3}, {12, 7}, {10, 10}}, THICK},
                           {'L', {{0, 10}}},
                           {'L', {{0, 0}}}});
    const auto got = st::pushed_path(s.codes, s.path, 0.5);
    expect_path(got,
                {PathEl::move_to({0, -0.5}), PathEl::line_to({10, -0.5}), PathEl::curve_to({12, 3}, {12, 7}, {10, 10}),
                 PathEl::line_to({0, 10}), PathEl::line_to({0, -0.5})});
}

TEST(PushedPath, CornersOfTwoPushedEdges) {
    // Equal distances at a right angle: √2 · t along the diagonal.
    Built s = square(THICK, THICK);
    auto got = st::pushed_path(s.codes, s.path, 0.5);
    EXPECT_NEAR(got[1].p[0].x, 10.5, 1e-9);
    EXPECT_NEAR(got[1].p[0].y, -0.5, 1e-9);
    // Different distances: where the two offset lines meet.
    s = square(QUARTER, THICK);
    got = st::pushed_path(s.codes, s.path, 0.5);
    EXPECT_NEAR(got[1].p[0].x, 10.25, 1e-9);
    EXPECT_NEAR(got[1].p[0].y, -0.5, 1e-9);
    // A sharp turn with different distances: never further than 2 × the larger one.
    const double a = 160 * std::numbers::pi / 180;
    const raster::Point tip{10, 0};
    const raster::Point back{static_cast<float>(10 + 8 * std::cos(a)), static_cast<float>(8 * std::sin(a))};
    s = build({{'M', {{0, 0}}}, {'L', {tip}, THICK}, {'L', {back}, QUARTER}, {'L', {{0, 0}}}});
    got = st::pushed_path(s.codes, s.path, 0.5);
    const double moved = std::hypot(got[1].p[0].x - 10, got[1].p[0].y);
    EXPECT_NEAR(moved, 1.0, 1e-6);
}

TEST(PushedPath, QuadraticControlMovesWithItsEdge) {
    const Built s = build({{'M', {{0, 0}}}, {'Q', {{5, 0}, {10, 0}}, THICK}, {'L', {{10, 10}}}, {'L', {{0, 0}}}});
    const auto got = st::pushed_path(s.codes, s.path, 0.5);
    ASSERT_EQ(got[1].kind, PathElKind::QuadTo);
    EXPECT_NEAR(got[1].p[0].x, 5, 1e-9);
    EXPECT_NEAR(got[1].p[0].y, -0.5, 1e-9);
}

TEST_F(KeptPaths, PlainPathKeptCountedAndDropped) {
    const Built s = square(0);
    auto kp = std::make_shared<st::KeptPath>();
    st::FRAMES.store(17);
    const auto a = st::kept_fill_path({}, s.path, {1, 0, 0, 1}, *kp);
    const auto b = st::kept_fill_path({}, s.path, {3, 0, 0, 3}, *kp);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->size(), 5u);
    EXPECT_EQ(kp->drawn.load(), 17u);
    EXPECT_EQ(st::KEPT_PATH_BYTES.load(), 5u * 56);
    EXPECT_EQ(st::kept_path_count(), 1u);
    kp.reset();
    EXPECT_EQ(st::KEPT_PATH_BYTES.load(), 0u);
}

TEST_F(KeptPaths, NothingKeptWhileRefusing) {
    const Built s = square(THICK);
    auto kp = std::make_shared<st::KeptPath>();
    for (std::uint64_t stage : {1, 2}) {
        pennon_memory::refusal::testing::set_state(256 + stage);
        const auto a = st::kept_fill_path({}, s.path, {1, 0, 0, 1}, *kp);
        const auto b = st::kept_fill_path({}, s.path, {1, 0, 0, 1}, *kp);
        EXPECT_NE(a, b);
        const auto c = st::kept_fill_path(s.codes, s.path, {1, 0, 0, 1}, *kp);
        const auto d = st::kept_fill_path(s.codes, s.path, {1, 0, 0, 1}, *kp);
        EXPECT_NE(c, d);
    }
    EXPECT_EQ(st::KEPT_PATH_BYTES.load(), 0u);
    EXPECT_EQ(st::kept_path_count(), 0u);
}

TEST_F(KeptPaths, TwoScaleLevelsKept) {
    const Built s = square(THICK);
    auto kp = std::make_shared<st::KeptPath>();
    const auto at = [&](double k) { return st::kept_fill_path(s.codes, s.path, {k, 0, 0, k}, *kp); };
    const auto four = at(4);
    EXPECT_EQ(at(4.2), four);  // same level
    EXPECT_NEAR((*four)[1].p[0].x, 10.125, 1e-9);
    const auto one = at(1);
    EXPECT_EQ(at(4), four);
    EXPECT_EQ(at(1), one);
    EXPECT_EQ(st::KEPT_PATH_BYTES.load(), 2u * 5 * 56);
    // Three alternating levels: every draw after the first two builds anew.
    const auto two = at(2);
    EXPECT_NE(at(4), four);
    EXPECT_NE(at(1), one);
    EXPECT_NE(at(2), two);
    EXPECT_EQ(st::KEPT_PATH_BYTES.load(), 2u * 5 * 56);
    EXPECT_EQ(st::kept_path_count(), 1u);
}

TEST_F(KeptPaths, SweepsByFrames) {
    const Built s = square(0);
    auto old = std::make_shared<st::KeptPath>();
    auto fresh = std::make_shared<st::KeptPath>();
    st::FRAMES.store(100);
    st::kept_fill_path({}, s.path, {1, 0, 0, 1}, *old);
    while (st::FRAMES.load() < 239) st::count_frame();
    st::kept_fill_path({}, s.path, {1, 0, 0, 1}, *fresh);
    EXPECT_EQ(st::count_frame(), 240u);  // cutoff 0: both stay
    EXPECT_EQ(st::kept_path_count(), 2u);
    while (st::FRAMES.load() < 479) st::count_frame();
    EXPECT_EQ(st::count_frame(), 480u);  // cutoff 240: drawn at 100 and 239 go
    EXPECT_EQ(st::kept_path_count(), 0u);
    EXPECT_EQ(st::KEPT_PATH_BYTES.load(), 0u);
    EXPECT_EQ(old->path, nullptr);
}

TEST_F(KeptPaths, Sheds) {
    const Built s = square(THICK);
    std::vector<std::shared_ptr<st::KeptPath>> kps;
    for (std::uint32_t f : {7, 8, 9}) {
        st::FRAMES.store(f);
        kps.push_back(std::make_shared<st::KeptPath>());
        st::kept_fill_path({}, s.path, {1, 0, 0, 1}, *kps.back());
    }
    st::kept_fill_path(s.codes, s.path, {1, 0, 0, 1}, *kps.back());
    st::FRAMES.store(10);
    // Not drawn in this or the last frame (cutoff 9): the paths drawn at 7 and 8.
    auto [n, bytes] = st::release_undrawn_kept_paths_counted();
    EXPECT_EQ(n, 2u);
    EXPECT_EQ(bytes, 2u * 5 * 56);
    std::tie(n, bytes) = st::release_all_kept_paths();
    EXPECT_EQ(n, 2u);  // the plain and the pushed path of the last
    EXPECT_EQ(st::KEPT_PATH_BYTES.load(), 0u);
    EXPECT_EQ(st::kept_path_count(), 0u);
    // Released paths are built and kept again on their next draw.
    st::kept_fill_path({}, s.path, {1, 0, 0, 1}, *kps[0]);
    EXPECT_EQ(st::kept_path_count(), 1u);
}

// A shape remade every frame enters new fills every frame: the entries of
// the dropped ones go as the registry grows, taking their memory with them,
// and another thread's entries arrive when it hands them over.
TEST_F(KeptPaths, DroppedEntriesGoAsTheRegistryGrows) {
    const Built s = square(0);
    std::vector<std::shared_ptr<st::KeptPath>> live;
    // The registry may hold 2^18 dropped entries beyond twice its live ones.
    for (int frame = 0; frame < 400; ++frame) {
        live.clear();
        for (int i = 0; i < 1000; ++i) {
            live.push_back(std::make_shared<st::KeptPath>());
            st::kept_fill_path({}, s.path, {1, 0, 0, 1}, *live.back());
        }
        ASSERT_LE(st::kept_path_count(), 2 * 1000 + (1u << 18) + 1000u) << "frame " << frame;
    }
    EXPECT_GE(st::kept_path_count(), 1000u);
    live.clear();
    EXPECT_EQ(st::release_all_kept_paths().first, 0u);
    EXPECT_EQ(st::kept_path_count(), 0u);

    auto other = std::make_shared<st::KeptPath>();
    std::thread([&] { st::kept_fill_path({}, s.path, {1, 0, 0, 1}, *other); }).join();
    EXPECT_EQ(st::kept_path_count(), 1u);
    std::thread([&] {
        st::kept_fill_path(s.codes, s.path, {2, 0, 0, 2}, *std::make_shared<st::KeptPath>());
        st::hand_over_kept_paths();
    }).join();
    EXPECT_EQ(st::release_all_kept_paths().first, 1u);
    EXPECT_EQ(st::KEPT_PATH_BYTES.load(), 0u);
}

// While memory is refused, a counted frame notes that the frame saw the
// episode's shed, so that freed memory is given back after it.
TEST_F(KeptPaths, CountedFrameNotesTheShedOfTheEpisode) {
    pennon_memory::refusal::testing::set_state((5 << 8) | 2);  // lifting, episode 5
    st::count_frame();
    EXPECT_EQ(st::FRAME_FOR.load(), 0u);  // no shed for this episode yet
    st::note_shed();
    EXPECT_EQ(st::SHED_FOR.load(), 5u);
    st::count_frame();
    EXPECT_EQ(st::FRAME_FOR.load(), 5u);
    pennon_memory::refusal::testing::set_state(0);
    EXPECT_EQ(st::count_frame(), 3u);
}

}  // namespace

}  // namespace kept_path_test
