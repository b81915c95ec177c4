/*
 * Checks the GPU filters from their arithmetic up to whole pictures. The first tests need no
 * pixels: they compare blur steps, kernels, shrink factors, compute dispatch sizes, device
 * decisions, vertices and gradient ramps with worked numbers. The picture tests then register a
 * bitmap with a backend, apply a filter into an empty texture, read that back and compare it with
 * the software filter's result for the same pixels. Small builder functions make the filters, and
 * filter_cases gathers them so that computed and drawn blurs face the same list. The last tests
 * cover clear pixels and regions that are empty or cross an edge.
 */
#include "render/gpu/filters/filters.hpp"
#include "base/switches.hpp"
#include "render/gpu/active_frame.hpp"
#include "render/gpu/filters/blur.hpp"
#include "render/gpu/filters/blur_compute.hpp"
#include "render/gpu/frame_buffers.hpp"
#include "render/gpu/gpu_backend.hpp"
#include "render/gpu/gpu_texture.hpp"
#include "render/gpu/picture_target.hpp"
#include "render/gpu/tests/filter_support.hpp"
#include "render/gpu/texture_pool.hpp"
#include "render/software/filters/apply.hpp"

#include <cmath>

namespace pennon_render_gpu::filters_test {
namespace {

using namespace pennon_render;
namespace wgpu = pennon_webgpu;
namespace t = swf::types;
using Backend = GpuRenderBackend<PictureTarget>;

// 16.16 fixed point, rounded to the nearest step, so 1.5 is stored as exactly 98304.
swf::Fixed16 px(double v) { return swf::Fixed16::from_bits(static_cast<std::int32_t>(std::lround(v * 65536))); }
// 8.8 fixed point, rounded: 1.6 * 256 = 409.6 is stored as 410.
swf::Fixed8 strength(double v) { return swf::Fixed8::from_bits(static_cast<std::int16_t>(std::lround(v * 256))); }

// A blur keeps its pass count above the lowest three flag bits, so 3 passes are stored as 24.
t::BlurFilter blur_of(double x, double y, int passes) {
    t::BlurFilter b;
    b.blur_x = px(x);
    b.blur_y = px(y);
    b.flags.bits = static_cast<std::uint8_t>(passes << 3);
    return b;
}

// An axis of size 1 adds no step, and zero passes give an empty list whatever the size. Otherwise
// each pass goes along x and then y, so sizes 4 and 6 with two passes alternate through four
// steps. Sizes above 255 are capped, as 300 shows.
TEST(BlurSteps, PassesOfRowsThenColumnsCappedAt255) {
    const struct {
        t::BlurFilter blur;
        std::vector<BlurStep> steps;
    } cases[] = {
        {blur_of(1, 1, 3), {}},
        {blur_of(10, 10, 0), {}},
        {blur_of(10, 1, 3), {{true, 10}, {true, 10}, {true, 10}}},
        {blur_of(4, 6, 2), {{true, 4}, {false, 6}, {true, 4}, {false, 6}}},
        {blur_of(300, 1.5, 1), {{true, 255}, {false, 1.5}}},
    };
    for (const auto& c : cases) EXPECT_EQ(blur::steps(c.blur), c.steps);
}

// The radius is (size - 1) / 2. m counts the whole-weight pixels on each side of the centre, and
// the outermost pixel takes the rest, rounded down to a 255th. Size 4.5 has radius 1.75, so m is 1
// and the end weight is floor(0.75 * 255) / 255 = 191 / 255. A whole radius keeps a full end
// weight: size 5 gives m 1 and weight 1, not m 2 and weight 0.
TEST(BlurSteps, KernelsHaveFractionalEndWeights) {
    const struct {
        float size;
        std::int32_t m;
        float first_weight, weights;
    } cases[] = {
        {2, 0, 127.0f / 255, 1 + 254.0f / 255},
        {3, 0, 1, 3},
        {5, 1, 1, 5},
        {9, 3, 1, 9},
        {4.5f, 1, std::floor(0.75f * 255) / 255, 3 + 2 * std::floor(0.75f * 255) / 255},
    };
    for (const auto& c : cases) {
        const auto k = blur_kernel(c.size);
        EXPECT_EQ(k.m, c.m) << c.size;
        EXPECT_FLOAT_EQ(k.first_weight, c.first_weight) << c.size;
        // The total is the centre, m pixels on either side and the two ends: 2 * m + 1 + 2 *
        // first_weight. Size 9 gives 7 + 2 = 9.
        EXPECT_FLOAT_EQ(k.weights, c.weights) << c.size;
        const auto u = blur_uniform({true, c.size}, 50, 20);
        EXPECT_FLOAT_EQ(u.dir_x, 1.0f / 50);
        // One linear sample between two neighbouring pixels can stand for both when it is placed
        // by their weights. Weights 1 and first_weight put it at first_weight / (1 +
        // first_weight), which is half way for a full end weight.
        EXPECT_FLOAT_EQ(u.last_offset, c.first_weight / (1 + c.first_weight));
    }
}

// Shrinking is refused when the set doesn't allow it, when the sample count is 4 and when the blur
// is small. Each axis is judged alone: a 24 by 4 blur gets factor 4 across and keeps factor 1 and
// size 4 down. The reduced size lies just under size / factor, 5.9965 instead of 6.
TEST(BlurReduction, BigBlursShrinkByPowersOfTwo) {
    const struct {
        t::BlurFilter blur;
        bool shrinks;
        std::uint32_t samples;
        std::optional<std::array<float, 4>> reduced;  // factor x, size x, factor y, size y
    } cases[] = {
        {blur_of(8, 8, 3), true, 1, std::nullopt},
        {blur_of(16, 16, 1), true, 1, std::nullopt},  // factor 2 of a single pass
        {blur_of(24, 24, 3), true, 1, std::array<float, 4>{4, 5.9965f, 4, 5.9965f}},
        {blur_of(24, 4, 3), true, 1, std::array<float, 4>{4, 5.9965f, 1, 4}},
        {blur_of(24, 24, 3), true, 4, std::nullopt},
        {blur_of(24, 24, 3), false, 1, std::nullopt},
        {blur_of(400, 1, 3), true, 1, std::nullopt},  // 255 is factor 32: checked below
    };
    for (const auto& c : cases) {
        const auto r = blur::reduction(c.shrinks, c.blur, c.samples);
        if (!c.reduced) {
            // The 400-wide row also has no expected value, but it does shrink, so it must not meet
            // this check; its result is compared after the loop.
            if (blur::size_of(c.blur.blur_x) < 300) {
                EXPECT_FALSE(r);
            }
            continue;
        }
        ASSERT_TRUE(r);
        EXPECT_EQ(r->factor_x, (*c.reduced)[0]);
        EXPECT_NEAR(r->size_x, (*c.reduced)[1], 1e-3);
        EXPECT_EQ(r->factor_y, (*c.reduced)[2]);
        EXPECT_NEAR(r->size_y, (*c.reduced)[3], 1e-3);
    }
    // The cap at 255 comes before the factor is chosen, so widths 400 and 255 end with the same
    // factor and the same reduced size.
    const auto capped = blur::reduction(true, blur_of(400, 1, 3), 1);
    const auto at_255 = blur::reduction(true, blur_of(255, 1, 3), 1);
    ASSERT_TRUE(capped && at_255);
    EXPECT_EQ(capped->factor_x, 32u);
    EXPECT_FLOAT_EQ(capped->size_x, at_255->size_x);
}

// A blur step is split across many workgroups: the lines into line groups, and each line into
// segments. The table checks both counts and the weights that go with them.
TEST(ComputeBlur, RecordsCutLinesIntoSegments) {
    // Workgroups are the line groups times the segments needed for one line, rounded up. 100
    // pixels in segments of 32 need 4, and 70 lines need 2 groups, which makes 8. A region of no
    // width still reports one line group but has no segments, so it comes to 0 workgroups.
    const struct {
        ComputeBlurStep step;
        std::int32_t m;
        float edge;
        std::uint32_t segment, line_groups, workgroups;
    } cases[] = {
        // 100 wide, 70 high, size 9: m 3, four segments of 32 per line group, two line groups.
        {{{0, 0, 100, 70}, {}, {}, {}, 9, true}, 3, 255, 32, 2, 8},
        // Along columns the roles swap: 100 lines in two groups, 70 long in three segments.
        {{{0, 0, 100, 70}, {}, {}, {}, 9, false}, 3, 255, 32, 2, 6},
        // The widest filter step: m 126, segments of 508.
        {{{0, 0, 600, 10}, {}, {}, {}, 255, true}, 126, 255, 508, 1, 2},
        {{{0, 0, 40, 40}, {}, {}, {}, 2, true}, 0, 127, 32, 1, 2},
        {{{5, 5, 5, 40}, {}, {}, {}, 5, true}, 1, 255, 32, 1, 0},
    };
    for (const auto& c : cases) {
        const auto r = compute_blur_record(c.step);
        EXPECT_EQ(r.m, c.m);
        EXPECT_FLOAT_EQ(r.edge_weight, c.edge);
        // Weights are whole numbers out of 255, so the divisor is the kernel's total times 255.
        // Size 9 gives 7 * 255 + 2 * 255 = 2295, and size 2 gives 255 + 2 * 127 = 509.
        EXPECT_FLOAT_EQ(r.divisor, (2 * c.m + 1) * 255.0f + 2 * c.edge);
        EXPECT_EQ(r.segment, c.segment);
        EXPECT_EQ(r.line_groups, c.line_groups);
        EXPECT_EQ(compute_blur_workgroups(r), c.workgroups);
    }
}

// Covers the choice between computed and drawn blurs as a plain function of device facts and the
// switch's text, so no GPU is opened. An unset switch leaves the choice to the device, "0" asks
// for computed blurs, and other text asks for drawn ones; even "00" counts as that.
TEST(FilterSet, BlurDecisionsFollowTheDeviceAndTheSwitch) {
    wgpu::Limits able;
    able.max_storage_textures_per_shader_stage = 1;
    able.max_storage_buffers_per_shader_stage = 1;
    able.max_compute_invocations_per_workgroup = 256;
    able.max_compute_workgroup_size_x = 256;
    able.max_compute_workgroups_per_dimension = 65535;
    // Differs from the able limits in a single value, so the drawn result in its row can only come
    // from the workgroup limit.
    wgpu::Limits few = able;
    few.max_compute_workgroups_per_dimension = 512;
    auto facts = [](wgpu::AdapterInfo info, wgpu::Limits limits) {
        return BlurDeviceFacts{std::move(info), true, true, limits};
    };
    const auto qualcomm = testing::adapter(wgpu::Api::Vulkan, 0x5143, 1, "Adreno");
    const auto metal = testing::adapter(wgpu::Api::Metal, 0x106b, 1, "Apple M2");
    const auto gl = testing::adapter(wgpu::Api::Gl, 0x10de, 1, "GeForce");
    const auto vulkan = testing::adapter(wgpu::Api::Vulkan, 0x10de, 1, "GeForce");
    // The full-size limit is 512 just in the rows where blurs are computed and the switch is
    // unset. Forcing computed blurs with "0" leaves it at 0, as drawn blurs do. Shrinking big
    // blurs is a separate choice: both Gl rows turn it off, though one of them computes its blurs.
    const struct {
        BlurDeviceFacts facts;
        std::optional<std::string> env;
        bool computed, shrinks;
        std::uint32_t limit;
        std::vector<std::string> starts;  // of the lines, in order
    } cases[] = {
        {facts(qualcomm, able), "0", true, true, 0, {"Small caches'"}},
        {facts(qualcomm, able), "1", false, true, 0, {"Blurs are drawn", "Small caches'", "Caches are copied"}},
        {facts(qualcomm, able),
         std::nullopt,
         false,
         true,
         0,
         {"Blurs are drawn", "Small caches'", "Caches are copied"}},
        {facts(vulkan, able), "true", false, true, 0, {"Small caches'", "Caches are copied"}},
        {facts(vulkan, able), "00", false, true, 0, {"Small caches'", "Caches are copied"}},
        {facts(vulkan, able), std::nullopt, true, true, 512, {}},
        {facts(metal, able), std::nullopt, true, true, 512, {"Compute blurs add a runtime zero"}},
        {facts(metal, able), "1", false, true, 0, {"Small caches'", "Caches are copied"}},
        {facts(vulkan, few), std::nullopt, false, true, 0, {"Small caches'", "Caches are copied"}},
        {facts(gl, able), std::nullopt, true, false, 512, {"Big blurs are made at full size"}},
        {facts(testing::adapter(wgpu::Api::Gl, 0x144d, 1, "Samsung Xclipse 920"), able),
         std::nullopt,
         false,
         false,
         0,
         {"Shaders compare unsigned", "Blurs are drawn, not computed, on Samsung Xclipse 920 (blind fix KX-134)",
          "Big blurs", "Small caches'", "Caches are copied"}},
    };
    for (const auto& c : cases) {
        const auto d = decide_blurs(c.facts, c.env);
        SCOPED_TRACE(c.facts.info.name + " " + c.env.value_or("unset"));
        EXPECT_EQ(d.computed, c.computed);
        EXPECT_EQ(d.shrinks_big_blurs, c.shrinks);
        EXPECT_EQ(d.full_size_blur_limit, c.limit);
        ASSERT_EQ(d.lines.size(), c.starts.size());
        // rfind with position 0 tests for a prefix, so the rest of a line may name the adapter
        // freely. The count check above keeps both indexes in range.
        for (std::size_t i = 0; i < d.lines.size(); ++i) EXPECT_EQ(d.lines[i].rfind(c.starts[i], 0), 0u) << d.lines[i];
    }
}

TEST(FilterSet, LavapipeComputesBlursUnlessTheSwitchAsksForDrawnOnes) {
    auto d = testing::open_descriptors();
    ASSERT_TRUE(d);
    const char* before = pennon::read_switch("PENNON_DRAWN_BLURS");
    // Copied into a string because the pointer may refer to the environment's own storage, which
    // the calls below change.
    const std::optional<std::string> kept = before ? std::optional<std::string>(before) : std::nullopt;
    ::unsetenv("PENNON_DRAWN_BLURS");
    // Both sets are made directly and not stored in the descriptors, so each call reads the switch
    // afresh and neither is remembered from an earlier call.
    auto computed = Filters::create(*d);
    ::setenv("PENNON_DRAWN_BLURS", "1", 1);
    auto drawn = Filters::create(*d);
    // Puts the switch back before the first check, so later tests in the process see the
    // environment as it was, including the case where it was unset.
    if (kept) ::setenv("PENNON_DRAWN_BLURS", kept->c_str(), 1);
    else ::unsetenv("PENNON_DRAWN_BLURS");
    EXPECT_TRUE(computed->blur.compute);
    EXPECT_EQ(computed->blur.full_size_blur_limit, 512u);
    EXPECT_FALSE(drawn->blur.compute);
    EXPECT_EQ(drawn->blur.full_size_blur_limit, 0u);
    EXPECT_TRUE(drawn->blur.shrinks_big_blurs);
}

// A region of a 100 by 100 texture makes the expected coordinates easy to follow: pixels divided
// by 100.
TEST(FilterSet, SourceVerticesPutTheTargetOnTheRegion) {
    auto d = testing::open_descriptors();
    ASSERT_TRUE(d);
    auto texture = d->device.create_texture(
        {"source", {100, 100, 1}, 1, 1, wgpu::TextureFormat::Rgba8Unorm, wgpu::TextureBinding});
    FilterSource s{texture, {10, 20}, {30, 40}, {30, 40}};
    const auto v = s.vertices();
    // Three vertices of four floats: position, then texture coordinate. The triangle reaches to 2
    // on both axes, so its unit square covers the target. The coordinates run on to match: x
    // starts at 10 / 100 = 0.1 and ends at 0.1 + 2 * 0.3 = 0.7, and y goes from 0.2 to 0.2 + 2 *
    // 0.4 = 1.0.
    const float expect[12] = {0, 0, 0.1f, 0.2f, 2, 0, 0.7f, 0.2f, 0, 2, 0.1f, 1.0f};
    for (int i = 0; i < 12; ++i) EXPECT_NEAR(v[i], expect[i], 1e-6) << i;
    // Eight floats per vertex now: the first extra coordinate pair is moved by the offset and the
    // second by its opposite. An offset of (5, -10) pixels is (0.05, -0.1) here.
    const auto hs = s.vertices_with_highlight_and_shadow(5, -10);
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(hs[k * 8 + 4], expect[k * 4 + 2] + 0.05f, 1e-6);
        EXPECT_NEAR(hs[k * 8 + 5], expect[k * 4 + 3] - 0.1f, 1e-6);
        EXPECT_NEAR(hs[k * 8 + 6], expect[k * 4 + 2] - 0.05f, 1e-6);
        EXPECT_NEAR(hs[k * 8 + 7], expect[k * 4 + 3] + 0.1f, 1e-6);
    }
}

t::GradientRecord record(std::uint8_t ratio, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    return {ratio, {r, g, b, a}};
}

// A ramp is 256 RGBA colours in a row, so channel c of entry i is at i * 4 + c.
TEST(GradientRamp, ColorsFollowTheRatios) {
    const auto two = filters::ramp_colors({record(0, 255, 0, 0, 255), record(255, 0, 0, 255, 255)});
    EXPECT_EQ(two[0], 255);
    EXPECT_EQ(two[2], 0);
    EXPECT_EQ(two[255 * 4 + 2], 255);
    // Blending truncates to a byte and does not round; the expected value repeats the same float
    // arithmetic so that both sides are cut alike.
    EXPECT_EQ(two[128 * 4 + 0], static_cast<std::uint8_t>(255 - 128.0f / 255 * 255));
    EXPECT_EQ(two[128 * 4 + 2], static_cast<std::uint8_t>(128.0f / 255 * 255));
    // A single record has no neighbour to blend with, so it colours all 256 entries, before and
    // after its ratio.
    const auto one = filters::ramp_colors({record(100, 10, 20, 30, 40)});
    for (int i = 0; i < 256; ++i) EXPECT_EQ(one[i * 4 + 1], 20);
    // Between ratios 64 and 192, entry 128 is (128 - 64) / 128 = 0.5 of the way, which makes 100
    // out of 200.
    const auto inside = filters::ramp_colors({record(64, 0, 0, 0, 0), record(192, 200, 200, 200, 200)});
    EXPECT_EQ(inside[10 * 4], 0);     // before the first ratio: the first colour
    EXPECT_EQ(inside[250 * 4], 200);  // after the last: the last colour
    EXPECT_EQ(inside[128 * 4], 100);  // half way
}

TEST(GradientRamp, TheCacheKeepsAtMost256Ramps) {
    auto d = testing::filter_descriptors(false);
    ASSERT_TRUE(d);
    auto& g = filters_of(*d).gradient;
    // The red byte wraps after 256 rounds, but the second ratio, i / 2, has moved on by then:
    // round 0 has (0, 0) and round 256 has (0, 128). All 300 keys therefore differ, and each call
    // has to add a ramp.
    for (int i = 0; i < 300; ++i) {
        g.ramp(*d, {record(0, static_cast<std::uint8_t>(i), 0, 0, 255),
                    record(static_cast<std::uint8_t>(i / 2), 0, 0, 255, 255)});
        EXPECT_LE(g.ramp_count(), GradientFilter::kMaxRamps);
        if (i == 255) {
            EXPECT_EQ(g.ramp_count(), 256u);
        }
        if (i == 256) {
            EXPECT_EQ(g.ramp_count(), 1u);  // the 257th emptied it
        }
    }
    // Rounds 256 to 299 leave 44 ramps, far from the limit, so the next calls cannot empty the
    // cache and upset the count. The last call repeats a key and adds nothing.
    const std::size_t before = g.ramp_count();
    g.ramp(*d, {record(0, 1, 2, 3, 4)});
    g.ramp(*d, {record(1, 1, 2, 3, 4)});  // one ratio byte apart: two ramps
    g.ramp(*d, {record(1, 1, 2, 3, 4)});
    EXPECT_EQ(g.ramp_count(), before + 2);
}

// ---- the GPU filters against the CPU filters, through BitmapData's path ----

struct FilterCase {
    const char* name;
    Filter filter;
    // The largest difference allowed in any one channel of any pixel, out of 255.
    int tolerance = 2;
    bool big = false;        // on the large picture
    bool unchanged = false;  // the picture comes out as it went in
};

Filter glow(t::GlowFilter g) { return Filter{g}; }

// Passes share the flags byte with the options and take its low bits, so they are or-ed in without
// a shift.
t::GlowFilter glow_of(swf::Color color, double blur, int passes, double s, int flags) {
    t::GlowFilter g;
    g.color = color;
    g.blur_x = g.blur_y = px(blur);
    g.strength = strength(s);
    g.flags.bits = static_cast<std::uint8_t>(flags | passes);
    return g;
}

// Colour and strength are fixed, so cases vary only in geometry, passes and flags. The angle is in
// radians, with 0 casting the shadow along x.
t::DropShadowFilter shadow_of(double distance, double angle, double blur, int passes, int flags) {
    t::DropShadowFilter s;
    s.color = {20, 10, 80, 200};
    s.blur_x = s.blur_y = px(blur);
    s.angle = px(angle);
    s.distance = px(distance);
    s.strength = strength(1.5);
    s.flags.bits = static_cast<std::uint8_t>(flags | passes);
    return s;
}

// The angle is a quarter of pi, which splits the distance evenly between the axes: distance 4
// moves about 2.83 pixels along each. The 2 or-ed into the flags is the pass count.
t::BevelFilter bevel_of(int flags, double distance) {
    t::BevelFilter b;
    b.shadow_color = {0, 0, 90, 255};
    b.highlight_color = {255, 255, 200, 230};
    b.blur_x = b.blur_y = px(5);
    b.angle = px(0.785398);
    b.distance = px(distance);
    b.strength = strength(1.2);
    b.flags.bits = static_cast<std::uint8_t>(flags | 2);
    return b;
}

// Serves both the gradient bevel and the gradient glow. Alpha differs in all three records (0, 180
// and 255), so a ramp that mixes colours without their alpha would show.
t::GradientFilter gradient_of(int flags, double distance) {
    t::GradientFilter g;
    g.colors = {record(0, 255, 0, 0, 0), record(128, 255, 255, 0, 180), record(255, 0, 80, 255, 255)};
    g.blur_x = g.blur_y = px(6);
    g.angle = px(0.5);
    g.distance = px(distance);
    g.strength = strength(1.0);
    g.flags.bits = static_cast<std::uint8_t>(flags | 2);
    return g;
}

Filter matrix_of(std::array<float, 20> m) {
    t::ColorMatrixFilter f;
    std::copy(m.begin(), m.end(), f.matrix);
    return Filter{f};
}

// Option bits of the shared flags byte. They leave the four lowest bits for passes, so a count of
// 16 would be read as kOnTop.
constexpr int kInner = 0x80, kKnockout = 0x40, kComposite = 0x20, kOnTop = 0x10;

// The list that both blur kinds are measured with. Displacement maps are added by the caller,
// since they need a bitmap handle from a live backend.
std::vector<FilterCase> filter_cases() {
    std::vector<FilterCase> out;
    // Sizes from 40 up use the 960 by 800 picture; a blur of 255 is wider than the whole small
    // one. The sizes fall on both sides of the shrinking threshold, and 1.5, 5.5 and 7.5 bring in
    // fractional end weights.
    const struct {
        double size;
        int passes;
        bool big;
    } blurs[] = {{1.5, 1, false}, {2, 2, false}, {4, 1, false},  {5.5, 3, false}, {7.5, 2, false}, {12, 1, false},
                 {16, 3, false},  {40, 2, true}, {100, 1, true}, {255, 1, true},  {255, 3, true}};
    for (const auto& b : blurs) {
        // Blurs that are made smaller and grown back differ a little more.
        const bool reduced = blur::reduction(true, blur_of(b.size, b.size, b.passes), 1).has_value();
        out.push_back({"blur", Filter{blur_of(b.size, b.size, b.passes)}, reduced ? 3 : 2, b.big});
    }
    out.push_back({"blur across only", Filter{blur_of(9, 1, 3)}});
    for (int flags : {0, kInner, kKnockout, kInner | kKnockout, kComposite, kInner | kComposite}) {
        out.push_back({"glow", glow(glow_of({255, 40, 200, 220}, 6, 2, 1.6, flags))});
        out.push_back({"drop shadow", Filter{shadow_of(4, 0.7, 5, 1, flags)}});
    }
    out.push_back({"glow of no passes", glow(glow_of({0, 255, 0, 255}, 6, 0, 1, 0))});
    out.push_back({"drop shadow unblurred", Filter{shadow_of(4, 0, 0, 1, kComposite)}});
    for (int flags : {0, kInner, kOnTop, kKnockout, kInner | kKnockout, kOnTop | kKnockout}) {
        out.push_back({"bevel", Filter{bevel_of(flags, 4)}});
        out.push_back({"gradient bevel", Filter{GradientBevel{gradient_of(flags, 4)}}});
    }
    // With no distance, the highlight and the shadow read the blur at the same place and cancel
    // out. The picture comes back as it was, so the check that something changed is skipped.
    out.push_back({"bevel without distance", Filter{bevel_of(0, 0)}, 2, false, true});
    for (int flags : {0, kInner, kKnockout, kOnTop})
        out.push_back({"gradient glow", Filter{GradientGlow{gradient_of(flags, 3)}}});
    out.push_back({"colour matrix", matrix_of({0.5f, 0.3f, 0.2f, 0, 10, 0.1f, 0.8f, 0.1f, 0,    -20,
                                               0.3f, 0.3f, 0.3f, 0, 30, 0,    0,    0,    0.8f, 0})});
    // Raising alpha by 60 makes the clear parts of the picture visible, so these pixels are
    // compared with the CPU as well.
    out.push_back(
        {"colour matrix lifting alpha", matrix_of({1, 0, 0, 0, 40, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 60})});
    out.push_back(
        {"convolution copies", Filter{t::ConvolutionFilter{3, 3, {0, 1, 0, 1, 1, 1, 0, 1, 0}, 5, 0, {}, {}}}});
    return out;
}

struct Cpu {
    std::vector<std::uint8_t> pixels;
};

// Filters a copy in place: the view points into the local pixels, which must not be resized while
// it is in use. The input picture stays unchanged for the next case.
std::vector<std::uint8_t> on_cpu(const testing::Picture& p, const Filter& filter, const testing::Picture* map) {
    auto pixels = p.pixels;
    namespace sw = pennon_render_software::filters;
    sw::BitmapView view{pixels.data(), pixels.size(), p.width, p.height};
    // Answers with the same map whatever handle is asked for. A null map gives no copy, which
    // suits filters that read none.
    sw::MapReader reader = [map](const BitmapHandle&) -> std::optional<sw::MapCopy> {
        if (!map) return std::nullopt;
        return sw::MapCopy{map->pixels, map->width, map->height};
    };
    auto applied = sw::apply_drawn(view, std::span(&filter, 1), std::nullopt, reader);
    return pixels;
}

// The 16 by 16 target has no bearing on the filters, which write into textures of their own. A
// failed creation becomes a null pointer, so callers check it before use.
std::unique_ptr<Backend> backend_on(std::shared_ptr<Descriptors> d) {
    auto made =
        Backend::create(std::move(d), PictureTarget(16, 16, wgpu::TextureFormat::Rgba8Unorm), testing::fake_env({}));
    return made ? std::move(*made) : nullptr;
}

std::vector<std::uint8_t> read_bitmap(Backend& b, const BitmapHandle& handle, std::uint32_t w, std::uint32_t h) {
    std::vector<std::uint8_t> out;
    const PixelRegion area = PixelRegion::for_whole_size(w, h);
    auto sync = b.make_queue_sync_handle(TextureTarget{}, std::nullopt, handle, area);
    // Rows arrive with a stride of row bytes that may include padding; only the first w * 4 bytes
    // of each are kept, so the result can be compared byte for byte with a tightly packed picture.
    auto done = b.resolve_sync_handle(std::move(sync), [&](std::span<const std::uint8_t> rows, std::uint32_t row) {
        for (std::uint32_t y = 0; y < h; ++y)
            out.insert(out.end(), rows.begin() + std::size_t{y} * row, rows.begin() + std::size_t{y} * row + w * 4);
    });
    EXPECT_TRUE(done);
    return out;
}

void compare_with_cpu(bool drawn) {
    auto d = testing::filter_descriptors(drawn);
    ASSERT_TRUE(d);
    // Makes sure the set has the kind of blur asked for; otherwise both tests could pass on the
    // same path.
    ASSERT_EQ(filters_of(*d).blur.compute != nullptr, !drawn);
    auto b = backend_on(d);
    ASSERT_TRUE(b);
    const auto shape = testing::filter_picture("filter_shape.rgba", 200, 160);
    const auto big = testing::filter_picture("filter_big.rgba", 960, 800);
    // A lambda that returns a value cannot use ASSERT, so a failed registration is reported with
    // EXPECT.
    auto handle_of = [&](const testing::Picture& p) {
        auto h = b->register_bitmap(Bitmap::make(p.width, p.height, BitmapFormat::Rgba, p.pixels));
        EXPECT_TRUE(h);
        return *h;
    };
    const BitmapHandle shape_handle = handle_of(shape), big_handle = handle_of(big);
    const auto map = testing::filter_picture("filter_map.rgba", 200, 160);
    const BitmapHandle map_handle = handle_of(map);
    auto cases = filter_cases();
    using M = pennon_render::DisplacementMapFilterMode;
    // One case per way of treating reads that fall outside the picture. The offsets are large, 60
    // across and -40 down, so that many reads do fall outside, and their opposite signs tell the
    // two axes apart.
    for (auto mode : {M::Wrap, M::Clamp, M::Ignore, M::Color}) {
        pennon_render::DisplacementMapFilter dm;
        dm.color = {30, 200, 90, 160};
        dm.component_x = 1;
        dm.component_y = 2;
        dm.map_bitmap = map_handle;
        dm.map_point_x = 0;
        dm.map_point_y = 0;
        dm.mode = mode;
        dm.scale_x = 60;
        dm.scale_y = -40;
        cases.push_back({"displacement map", Filter{dm}});
    }
    // Channels are single bits (1, 2, 4, 8), so 3 names none of them and 4 is blue.
    pennon_render::DisplacementMapFilter not_a_channel;
    not_a_channel.component_x = 3;
    not_a_channel.component_y = 4;
    not_a_channel.map_bitmap = map_handle;
    not_a_channel.scale_x = not_a_channel.scale_y = 30;
    not_a_channel.mode = M::Clamp;
    cases.push_back({"displacement map of no channel across", Filter{not_a_channel}});
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto& c = cases[i];
        const testing::Picture& p = c.big ? big : shape;
        SCOPED_TRACE(std::string(c.name) + " #" + std::to_string(i) + (drawn ? " (drawn blurs)" : " (computed blurs)"));
        // A new empty destination for each case, so a filter that wrote nothing cannot pass on
        // pixels left by the one before.
        auto dest = b->create_empty_texture(p.width, p.height);
        ASSERT_TRUE(dest);
        auto sync =
            b->apply_filter(c.big ? big_handle : shape_handle, {0, 0}, {p.width, p.height}, *dest, {0, 0}, c.filter);
        ASSERT_TRUE(sync);
        sync.reset();
        const auto gpu = read_bitmap(*b, *dest, p.width, p.height);
        // The GPU leaves convolutions out: a copy of the source.
        const bool copied = std::holds_alternative<t::ConvolutionFilter>(c.filter.value);
        const auto cpu = copied ? p.pixels : on_cpu(p, c.filter, &map);
        const auto diff = testing::largest_difference(gpu, cpu);
        if (!c.unchanged) {
            // Guards against a comparison that passes because nothing was done. A filter must
            // differ from its source; a copied convolution should equal its source, so it is
            // compared with an all-zero picture instead.
            EXPECT_NE(gpu, copied ? std::vector<std::uint8_t>(gpu.size(), 0) : p.pixels)
                << "the filter changed nothing";
        }
        // With this switch set, each case prints its largest difference, which shows how close it
        // is to its tolerance even when it passes.
        if (pennon::read_switch("PENNON_FILTER_DIFFS")) std::printf("%s #%zu: %d\n", c.name, i, diff.largest);
        EXPECT_LE(diff.largest, c.tolerance)
            << "at " << diff.at % p.width << "," << diff.at / p.width << ": gpu " << int{gpu[diff.at * 4]} << ","
            << int{gpu[diff.at * 4 + 1]} << "," << int{gpu[diff.at * 4 + 2]} << "," << int{gpu[diff.at * 4 + 3]}
            << " cpu " << int{cpu[diff.at * 4]} << "," << int{cpu[diff.at * 4 + 1]} << "," << int{cpu[diff.at * 4 + 2]}
            << "," << int{cpu[diff.at * 4 + 3]};
    }
    // Checked once after all cases, so a message from any of them fails the test, even when the
    // pixels agree.
    EXPECT_EQ(d->instance.validation_messages(), 0u);
}

TEST(GpuFilters, MatchTheCpuFiltersWithComputedBlurs) { compare_with_cpu(false); }
TEST(GpuFilters, MatchTheCpuFiltersWithDrawnBlurs) { compare_with_cpu(true); }

TEST(GpuFilters, BlursOfARegionAreReadWhereTheRegionLies) {
    // A glow, drop shadow and bevel of part of a bitmap read their blur (a picture
    // of the region's size) at the region's own place in it.
    auto d = testing::filter_descriptors(false);
    ASSERT_TRUE(d);
    auto b = backend_on(d);
    ASSERT_TRUE(b);
    const auto shape = testing::filter_picture("filter_shape.rgba", 200, 160);
    auto source = b->register_bitmap(Bitmap::make(200, 160, BitmapFormat::Rgba, shape.pixels));
    ASSERT_TRUE(source);
    // The same 130 by 110 pixels at (40, 30), cut out by hand. The CPU sees only these, so a match
    // also shows that pixels outside the region do not enter the GPU's blur.
    testing::Picture part{130, 110, {}};
    for (std::uint32_t y = 0; y < 110; ++y)
        for (std::uint32_t x = 0; x < 130; ++x)
            for (int c = 0; c < 4; ++c) part.pixels.push_back(shape.pixels[((y + 30) * 200 + x + 40) * 4 + c]);
    // One of each kind that combines a blurred picture with the source. The two have different
    // sizes here, so each needs coordinates of its own.
    const Filter filters[] = {glow(glow_of({255, 40, 200, 220}, 6, 2, 1.6, 0)), Filter{shadow_of(4, 0.7, 5, 1, 0)},
                              Filter{bevel_of(0, 4)}, Filter{GradientGlow{gradient_of(0, 3)}}};
    for (const auto& filter : filters) {
        auto dest = b->create_empty_texture(130, 110);
        ASSERT_TRUE(dest);
        auto sync = b->apply_filter(*source, {40, 30}, {130, 110}, *dest, {0, 0}, filter);
        ASSERT_TRUE(sync);
        sync.reset();
        const auto diff = testing::largest_difference(read_bitmap(*b, *dest, 130, 110), on_cpu(part, filter, nullptr));
        EXPECT_LE(diff.largest, 2) << filter.value.index() << " at " << diff.at % 130 << "," << diff.at / 130;
    }
}

TEST(GpuFilters, TransparentPixelsTakeNoColourThroughAMatrix) {
    auto d = testing::filter_descriptors(false);
    ASSERT_TRUE(d);
    auto& f = filters_of(*d);
    testing::Picture clear{4, 2, std::vector<std::uint8_t>(32, 0)};
    clear.pixels[4] = 200;  // a pixel of colour over no alpha: its colour is taken as 0 too
    auto texture = testing::texture_of(*d, clear);
    TexturePool pool({});
    UploadBuffers uploads;
    auto encoder = d->device.create_command_encoder();
    // Red from green plus 50, alpha lifted by 255: a clear pixel becomes (50, 0, 0, 255).
    Filter m = matrix_of({0, 1, 0, 0, 50, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 255});
    // The source is 4 by 2 and wholly clear in alpha, so turning premultiplied colour back into
    // straight colour has to avoid dividing by zero. Alpha becomes 0 + 255, and at full alpha the
    // red of 50 is stored unscaled.
    auto out = f.apply(*d, encoder, pool, uploads, {texture, {0, 0}, {4, 2}, {4, 2}}, m);
    ASSERT_TRUE(out);
    const auto pixels = testing::read_texture(*d, std::move(encoder), out->texture());
    // A failed readback gives no bytes, so the size is checked before indexing.
    ASSERT_EQ(pixels.size(), 32u);
    for (std::size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(pixels[i * 4], 50) << i;
        EXPECT_EQ(pixels[i * 4 + 1], 0) << i;
        EXPECT_EQ(pixels[i * 4 + 3], 255) << i;
    }
}

TEST(GpuFilters, RegionsAreCutToTheSource) {
    auto d = testing::filter_descriptors(false);
    ASSERT_TRUE(d);
    auto& f = filters_of(*d);
    const auto shape = testing::filter_picture("filter_shape.rgba", 200, 160);
    auto texture = testing::texture_of(*d, shape);
    TexturePool pool({});
    UploadBuffers uploads;
    // The GPU answers a convolution with a copy, so the output shows exactly which source pixels
    // the region came down to.
    const Filter copy{t::ConvolutionFilter{}};
    // No width, no height, or a start on the right edge (200 of 200) leaves nothing to filter and
    // gives no target. A region that runs over is cut at the edges: from (190, 150), 30 by 40
    // becomes 200 - 190 = 10 by 160 - 150 = 10.
    const struct {
        std::array<std::uint32_t, 2> point, size;
        std::optional<std::array<std::uint32_t, 2>> out;
    } cases[] = {
        {{0, 0}, {0, 10}, std::nullopt},
        {{10, 10}, {20, 0}, std::nullopt},
        {{200, 0}, {10, 10}, std::nullopt},
        {{190, 150}, {30, 40}, std::array<std::uint32_t, 2>{10, 10}},
        {{0, 0}, {200, 160}, std::array<std::uint32_t, 2>{200, 160}},
    };
    for (const auto& c : cases) {
        auto encoder = d->device.create_command_encoder();
        d->device.push_error_scope(wgpu::ErrorFilter::Validation);
        auto out = f.apply(*d, encoder, pool, uploads, {texture, c.point, c.size, c.size}, copy);
        EXPECT_EQ(out != nullptr, c.out.has_value());
        if (out && c.out) {
            EXPECT_EQ(out->width(), (*c.out)[0]);
            EXPECT_EQ(out->height(), (*c.out)[1]);
            const auto got = testing::read_texture(*d, std::move(encoder), out->texture());
            const auto want = testing::read_texture(
                *d, d->device.create_command_encoder(), texture,
                PixelRegion{c.point[0], c.point[1], c.point[0] + (*c.out)[0], c.point[1] + (*c.out)[1]});
            // Exact equality with no tolerance, because a copy does no arithmetic on the pixels.
            EXPECT_EQ(got, want);
        } else {
            // Finished and submitted even with no output, so the error scope also covers whatever
            // was recorded for an empty region.
            d->queue.submit({encoder.finish()});
        }
        auto error = d->device.pop_error_scope();
        ASSERT_TRUE(error);
        EXPECT_FALSE(error->has_value()) << (*error)->message;
    }
}

TEST(GpuFilters, AnEmptyRegionAnswersNoneFromBitmaps) {
    auto d = testing::filter_descriptors(false);
    ASSERT_TRUE(d);
    auto b = backend_on(d);
    ASSERT_TRUE(b);
    const auto shape = testing::filter_picture("filter_shape.rgba", 200, 160);
    auto source = b->register_bitmap(Bitmap::make(200, 160, BitmapFormat::Rgba, shape.pixels));
    auto dest = b->create_empty_texture(50, 50);
    ASSERT_TRUE(source && dest);
    // A region without width and one that starts beyond the source both give no sync handle, so a
    // caller must be ready for an empty answer.
    EXPECT_FALSE(b->apply_filter(*source, {0, 0}, {0, 30}, *dest, {0, 0}, Filter{blur_of(4, 4, 1)}));
    EXPECT_FALSE(b->apply_filter(*source, {300, 0}, {30, 30}, *dest, {0, 0}, Filter{blur_of(4, 4, 1)}));
    // Wholly outside the destination: drawn, then nothing written.
    EXPECT_FALSE(b->apply_filter(*source, {0, 0}, {30, 30}, *dest, {60, 0}, Filter{blur_of(4, 4, 1)}));
    // Partly outside: the part inside is written, from the output's matching part.
    auto sync = b->apply_filter(*source, {80, 60}, {100, 100}, *dest, {static_cast<std::uint32_t>(-10), 40},
                                Filter{t::ConvolutionFilter{}});
    // The destination x of -10 is passed as a wrapped unsigned value and read as signed. The ten
    // leftmost output columns fall outside and are dropped.
    ASSERT_TRUE(sync);
    sync.reset();
    const auto got = read_bitmap(*b, *dest, 50, 50);
    // Only rows 40 to 49 are inside the 50-high destination. Column 0 shows output column 10, so
    // it comes from source x 80 + 10 = 90, and row 40 comes from source y 60.
    for (std::uint32_t y = 40; y < 50; ++y)
        for (std::uint32_t x = 0; x < 50; ++x)
            for (int c = 0; c < 4; ++c)
                ASSERT_EQ(got[(y * 50 + x) * 4 + c], shape.pixels[((60 + y - 40) * 200 + 80 + 10 + x) * 4 + c])
                    << x << "," << y;
    // This answer is separate from what apply_filter does: gradient glows are reported as
    // unsupported although the GPU draws them, and convolutions are reported so while apply_filter
    // still copies the source.
    EXPECT_FALSE(b->is_filter_supported(Filter{GradientGlow{}}));
    EXPECT_FALSE(b->is_filter_supported(Filter{t::ConvolutionFilter{}}));
    EXPECT_TRUE(b->is_filter_supported(Filter{t::BevelFilter{}}));
    EXPECT_TRUE(b->is_filter_supported(Filter{pennon_render::DisplacementMapFilter{}}));
}

}  // namespace
}  // namespace pennon_render_gpu::filters_test
