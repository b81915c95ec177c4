// The filter entry: steps in list order, the blur's colour matrix look-ahead,
// the drawn box it keeps and the stage statistics.
#include <gtest/gtest.h>

#include <vector>

#include "render/software/filters/apply.hpp"
#include "render/software/filters/blur.hpp"
#include "render/software/filters/color_matrix.hpp"
#include "render/software/filters/glow.hpp"
#include "render/software/filters/stages.hpp"
#include "render/software/tests/filters_test_support.hpp"

namespace pennon_render_software::filters::apply_test {
namespace {

using testing::shape_pixels;
using testing::view_of;
namespace st = swf::types;

// Sizes are whole pixels turned into 16.16 fixed point, and the pass count sits above the low
// three flag bits: 2 passes give 16.
pennon_render::Filter blur(int size, int passes) {
    return {st::BlurFilter{swf::Fixed16{size << 16}, swf::Fixed16{size << 16},
                           st::BlurFilterFlags{static_cast<std::uint8_t>(passes << 3)}}};
}
// The colour rows mix channels and carry offsets of 20 and -10, so a matrix that is skipped or
// applied twice shows in the pixels. The last value, the offset added to alpha, is what the cases
// vary.
pennon_render::Filter matrix(float alpha_offset) {
    st::ColorMatrixFilter m{};
    const float v[20] = {0.3f, 0.5f, 0.1f, 0, 20,  0.2f, 0.7f, 0.1f, 0,    0,
                         0.1f, 0.1f, 0.9f, 0, -10, 0,    0,    0,    0.9f, alpha_offset};
    std::copy(std::begin(v), std::end(v), m.matrix);
    return {m};
}
// Strength 256 is 1.0 in 8.8 fixed point. The flags come to 0x21, the raw value
// DrawnBoxFollowsTheLastStep passes to glow_at.
pennon_render::Filter glow() {
    return {st::GlowFilter{swf::Color{255, 0, 0, 255}, swf::Fixed16{4 << 16}, swf::Fixed16{4 << 16}, swf::Fixed8{256},
                           st::GlowFilterFlags{0x20 | 1}}};
}

ColorMatrix as_matrix(const pennon_render::Filter& f) {
    const auto& m = std::get<st::ColorMatrixFilter>(f.value);
    ColorMatrix out;
    std::copy(std::begin(m.matrix), std::end(m.matrix), out.begin());
    return out;
}

// With no step to replace it, the box handed in comes back as it was.
TEST(ApplyDrawn, EmptyListChangesNothing) {
    const auto src = shape_pixels(30, 20, 1);
    auto px = src;
    const auto r = apply_drawn(view_of(px, 30, 20), {}, DrawnBox{1, 2, 3, 4});
    EXPECT_TRUE(r.unsupported.empty());
    EXPECT_EQ(r.drawn, (DrawnBox{1, 2, 3, 4}));
    EXPECT_EQ(px, src);
}

TEST(ApplyDrawn, BlurTakesOverAFollowingColourMatrixOnlyWhenItCan) {
    const std::uint32_t w = 160, h = 120;
    const auto src = shape_pixels(w, h, 5, 0.4);
    struct Case {
        int size, passes;
        float alpha_offset;
        bool fused;
    } cases[] = {{20, 2, 0.0f, true}, {20, 2, 10.0f, false}, {4, 1, 0.0f, false}};
    for (const auto& c : cases) {
        std::vector<pennon_render::Filter> list{blur(c.size, c.passes), matrix(c.alpha_offset)};
        auto px = src;
        // Both sides run at Level::None, so the exact comparison below does not hang on which
        // instruction set the machine has.
        const auto r = apply_drawn_at(view_of(px, w, h), list, std::nullopt, Level::None);
        EXPECT_FALSE(r.drawn);
        // The same result as the blur followed by the matrix applied once.
        auto want = src;
        const auto m = as_matrix(list[1]);
        // blur_then_at returns whether it applied the matrix itself. Only when it did not is the
        // matrix run as a separate step, so the expected pixels get it once in either case.
        const bool fused =
            blur_then_at(view_of(want, w, h), {c.size << 16, c.size << 16, static_cast<std::uint8_t>(c.passes << 3)},
                         Level::None, &m);
        EXPECT_EQ(fused, c.fused);
        if (!fused) color_matrix_except_at(view_of(want, w, h), m, Level::None, std::nullopt);
        EXPECT_EQ(px, want) << c.size << " " << c.alpha_offset;
    }
}

TEST(ApplyDrawn, DrawnBoxFollowsTheLastStep) {
    const std::uint32_t w = 60, h = 50;
    const auto src = shape_pixels(w, h, 9, 0.3);
    {
        // A blur reports no drawn box, so the one the glow before it made must not survive.
        auto px = src;
        std::vector<pennon_render::Filter> list{glow(), blur(3, 1)};
        EXPECT_FALSE(apply_drawn(view_of(px, w, h), list, std::nullopt).drawn);
    }
    {
        auto px = src, want = src;
        std::vector<pennon_render::Filter> list{blur(3, 1), glow()};
        const auto r = apply_drawn_at(view_of(px, w, h), list, std::nullopt, Level::None);
        blur_then_at(view_of(want, w, h), {3 << 16, 3 << 16, 1 << 3}, Level::None, nullptr);
        // The glow is last here, so its own returned box is the one expected from the whole list.
        const DrawnBox box = glow_at(view_of(want, w, h), {{255, 0, 0, 255}, 4 << 16, 4 << 16, 256, 0x21}, std::nullopt,
                                     0, 0, Level::None);
        EXPECT_EQ(r.drawn, box);
        EXPECT_EQ(px, want);
    }
    {  // A blur last in the list ends the run after its step.
        auto px = src, want = src;
        // The matrix comes before the blur, so there is nothing for the blur to take over and the
        // expected run passes a null matrix.
        std::vector<pennon_render::Filter> list{matrix(0.0f), blur(20, 2)};
        apply_drawn_at(view_of(px, w, h), list, std::nullopt, Level::None);
        color_matrix_except_at(view_of(want, w, h), as_matrix(list[0]), Level::None, std::nullopt);
        blur_then_at(view_of(want, w, h), {20 << 16, 20 << 16, 2 << 3}, Level::None, nullptr);
        EXPECT_EQ(px, want);
    }
}

TEST(ApplyDrawn, StageStatisticsCountPixelsPerKind) {
    const std::uint32_t w = 40, h = 30;
    auto px = shape_pixels(w, h, 2);
    // The statistics are globals shared with other tests: counting is switched on for this one
    // run, under stage 3.
    stages::ON = true;
    stages::STAGE = 3;
    // The counters add up over the process, so the blur and glow are checked by their growth: 40 x
    // 30 = 1200 pixels each, however many passes the blur makes.
    const auto blur_px = stages::PIXELS[3][0].load(), glow_px = stages::PIXELS[3][1].load();
    std::vector<pennon_render::Filter> list{blur(20, 2), matrix(0.0f), glow()};
    apply_drawn(view_of(px, w, h), list, std::nullopt);
    // Switched off before the checks, so that later tests add nothing to the counters.
    stages::ON = false;
    EXPECT_EQ(stages::PIXELS[3][0].load() - blur_px, std::uint64_t{w} * h);
    EXPECT_EQ(stages::PIXELS[3][1].load() - glow_px, std::uint64_t{w} * h);
    EXPECT_EQ(stages::PIXELS[3][4].load(), 0u);  // the matrix went with the blur
}

}  // namespace
}  // namespace pennon_render_software::filters::apply_test
