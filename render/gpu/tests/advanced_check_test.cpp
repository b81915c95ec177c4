// The advanced-blend self-check: the reference equations against worked
// values, the scene's layout, its judge over images drawn by the reference
// (a working driver's and broken ones), and a start on a device without the
// equations (lavapipe), which answers at once.
#include "render/gpu/checks/advanced_blend.hpp"
#include "render/gpu/checks/advanced_judge.hpp"
#include "render/gpu/checks/advanced_objects.hpp"
#include "render/gpu/checks/pending_readback.hpp"
#include "render/gpu/tests/gpu_test_support.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace pennon_render_gpu::advanced_check_test {
namespace {

using advanced_check::Case;
using advanced_check::Rgba;

void expect_near(Rgba got, Rgba want) {
    EXPECT_NEAR(got.r, want.r, 1e-5);
    EXPECT_NEAR(got.g, want.g, 1e-5);
    EXPECT_NEAR(got.b, want.b, 1e-5);
    EXPECT_NEAR(got.a, want.a, 1e-5);
}

TEST(AdvancedSelfCheck, ReferenceEquationsGiveTheWorkedValues) {
    constexpr Rgba first = advanced_check::kFirstSource;
    constexpr Rgba opaque = advanced_check::kOpaqueBackdrop;
    // Worked by hand: the first source (straight (0.8, 0.3, 0.6), alpha 0.75)
    // over the opaque backdrop (0.25, 0.7, 0.5): d (1 - 0.75) + 0.75 f(cs, cd).
    struct Case {
        ComplexBlend mode;
        Rgba source, destination, want;
    };
    const Case cases[] = {
        {ComplexBlend::Multiply, first, opaque, {0.2125f, 0.3325f, 0.35f, 1}},
        {ComplexBlend::Lighten, first, opaque, {0.6625f, 0.7f, 0.575f, 1}},
        {ComplexBlend::Darken, first, opaque, {0.25f, 0.4f, 0.5f, 1}},
        {ComplexBlend::Difference, first, opaque, {0.475f, 0.475f, 0.2f, 1}},
        // Overlay tests the destination: 0.25 and 0.5 low, 0.7 high.
        {ComplexBlend::Overlay, first, opaque, {0.3625f, 0.61f, 0.575f, 1}},
        // HardLight tests the source: 0.8 and 0.6 high, 0.3 low.
        {ComplexBlend::HardLight, first, opaque, {0.5875f, 0.49f, 0.575f, 1}},
        // Half backdrop (straight (0.6, 0.2, 0.9), alpha 0.5).
        {ComplexBlend::Multiply, first, advanced_check::kHalfBackdrop, {0.555f, 0.16f, 0.54f, 0.875f}},
        // No backdrop: Multiply gives the source (its own rule), the others drop the f term.
        {ComplexBlend::Multiply, first, advanced_check::kEmptyBackdrop, first},
        {ComplexBlend::Difference, first, advanced_check::kEmptyBackdrop, first},
        // The second source multiplied onto the first's result over the opaque backdrop.
        {ComplexBlend::Multiply,
         advanced_check::kSecondSource,
         {0.2125f, 0.3325f, 0.35f, 1},
         {0.129625f, 0.31255f, 0.161f, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(name_of(c.mode));
        expect_near(advanced_check::blend(c.mode, c.source, c.destination), c.want);
    }
    // A source of alpha 0 leaves the destination as it is, in every mode.
    for (ComplexBlend mode : advanced_check::kModes) {
        SCOPED_TRACE(name_of(mode));
        EXPECT_EQ(advanced_check::blend(mode, {0.3f, 0.2f, 0.1f, 0}, advanced_check::kHalfBackdrop),
                  advanced_check::kHalfBackdrop);
    }
    EXPECT_ANY_THROW(advanced_check::blend(ComplexBlend::Invert, first, opaque));
    EXPECT_ANY_THROW(advanced_check::blend(ComplexBlend::Erase, first, opaque));
}

TEST(AdvancedSelfCheck, TheScenesLayout) {
    const auto v = advanced_check::vertices();
    EXPECT_EQ(v.vertices.size() % advanced_check::kFloatsPerVertex, 0u);
    EXPECT_EQ(v.backdrops.count(), 8u * 6);
    EXPECT_EQ(v.masks.count(), 6u * 6);
    EXPECT_EQ(v.normal_after.count(), 6u);
    for (const auto& pairs : {v.pairs_top, v.pairs_textured, v.pairs_stencil, v.pairs_masked})
        for (const auto& pair : pairs) EXPECT_EQ(pair.count(), 12u);
    // Difference's pair in band 7: columns 12 to 16, rows 28 to 32; the
    // textured pair's coordinates pick texel 0, then texel 1.
    const float* top_left = &v.vertices[v.pairs_masked[3].start * advanced_check::kFloatsPerVertex];
    EXPECT_FLOAT_EQ(top_left[0], 12 / 12.0f - 1);
    EXPECT_FLOAT_EQ(top_left[1], 1 - 28 / 16.0f);
    const float* last = &v.vertices[(v.pairs_textured[0].end - 1) * advanced_check::kFloatsPerVertex];
    EXPECT_FLOAT_EQ(last[0], 4 / 12.0f - 1);
    EXPECT_FLOAT_EQ(last[1], 1 - 16 / 16.0f);
    EXPECT_FLOAT_EQ(last[6], 0.75f);
    EXPECT_EQ(advanced_check::judged_pixel(Case::Opaque, 0), (std::pair<std::uint32_t, std::uint32_t>{2, 2}));
    EXPECT_EQ(advanced_check::judged_pixel(Case::WithStencil, 5), (std::pair<std::uint32_t, std::uint32_t>{22, 26}));
    EXPECT_EQ(advanced_check::judged_pixel(Case::Masked, 2), (std::pair<std::uint32_t, std::uint32_t>{9, 30}));
    EXPECT_EQ(advanced_check::judged_pixel(Case::MaskedOut, 2), (std::pair<std::uint32_t, std::uint32_t>{11, 30}));
    EXPECT_EQ(advanced_check::case_name(Case::NormalNextPass), "NormalNextPass");
}

// The scene drawn on the CPU with the reference equations, each draw stored in
// 8 bits as the target does; `equation_of` picks what a driver draws for a
// mode's column, `masks_kept` whether its stencil test holds.
struct DrawnScene {
    std::function<ComplexBlend(std::size_t)> equation_of = [](std::size_t m) { return advanced_check::kModes[m]; };
    bool masks_kept = true;
    bool rounded = true;

    std::vector<std::uint8_t> draw() const {
        using namespace advanced_check;
        const CheckVertices v = vertices();
        std::vector<Rgba> image(kWidth * kHeight);
        std::vector<std::uint8_t> stencil(kWidth * kHeight);
        auto store = [&](Rgba c) {
            if (!rounded) return c;
            auto q = [](float x) { return std::round(std::clamp(x, 0.0f, 1.0f) * 255) / 255; };
            return Rgba{q(c.r), q(c.g), q(c.b), q(c.a)};
        };
        // One quad of six vertices at `at` under a blend (none: source-over).
        auto quad = [&](std::uint32_t at, std::optional<ComplexBlend> mode, bool textured, int test) {
            const float* a = &v.vertices[at * kFloatsPerVertex];
            const float* z = &v.vertices[(at + 5) * kFloatsPerVertex];
            Rgba s{a[2], a[3], a[4], a[5]};
            if (textured) {
                const std::size_t t = a[6] < 0.5f ? 0 : 4;
                s = {kSourceTexels[t] / 255.0f, kSourceTexels[t + 1] / 255.0f, kSourceTexels[t + 2] / 255.0f,
                     kSourceTexels[t + 3] / 255.0f};
            }
            const auto x0 = std::lround((a[0] + 1) * 12), x1 = std::lround((z[0] + 1) * 12);
            const auto y0 = std::lround((1 - a[1]) * 16), y1 = std::lround((1 - z[1]) * 16);
            for (long y = y0; y < y1; ++y)
                for (long x = x0; x < x1; ++x) {
                    const std::size_t p = y * kWidth + x;
                    if (test == 1) {  // the mask: raises the stencil, writes no colour
                        stencil[p] = 1;
                        continue;
                    }
                    if (test == 2 && masks_kept && stencil[p] != 1) continue;
                    Rgba& d = image[p];
                    if (mode) {
                        d = store(blend(*mode, s, d));
                    } else {
                        const float k = 1 - s.a;
                        d = store({s.r + d.r * k, s.g + d.g * k, s.b + d.b * k, s.a + d.a * k});
                    }
                }
        };
        auto range = [&](Range r, std::optional<ComplexBlend> mode, int test = 0) {
            for (std::uint32_t at = r.start; at < r.end; at += 6) quad(at, mode, false, test);
        };
        auto pairs = [&](const std::array<Range, 6>& p, bool textured, int test) {
            for (std::size_t m = 0; m < 6; ++m) {
                quad(p[m].start, equation_of(m), textured, test);
                quad(p[m].start + 6, equation_of(m), textured, test);
            }
        };
        range(v.backdrops, std::nullopt);
        pairs(v.pairs_top, false, 0);
        range(v.normal_after, std::nullopt);
        pairs(v.pairs_textured, true, 0);
        range(v.normal_next_pass, std::nullopt);
        range(v.masks, std::nullopt, 1);
        pairs(v.pairs_masked, false, 2);
        pairs(v.pairs_stencil, false, 0);
        std::vector<std::uint8_t> bytes(kReadbackBytes);
        for (std::uint32_t y = 0; y < kHeight; ++y)
            for (std::uint32_t x = 0; x < kWidth; ++x) {
                const Rgba c = image[y * kWidth + x];
                const float ch[4] = {c.r, c.g, c.b, c.a};
                for (int k = 0; k < 4; ++k)
                    bytes[y * kRowBytes + x * 4 + k] = static_cast<std::uint8_t>(std::lround(ch[k] * 255));
            }
        return bytes;
    }
};

TEST(AdvancedSelfCheck, TheJudgeOverRightAndWrongImages) {
    // A working driver's image passes, with or without the rounding between the sources.
    EXPECT_TRUE(advanced_check::judge(DrawnScene{}.draw()).empty());
    DrawnScene unrounded;
    unrounded.rounded = false;
    EXPECT_TRUE(advanced_check::judge(unrounded.draw()).empty());
    // The worked normal pixels: (0.6625, 0.4, 0.575, 1) in 8 bits.
    EXPECT_EQ(advanced_check::expected(Case::NormalAfter, 0), (std::array<std::uint8_t, 4>{169, 102, 147, 255}));
    EXPECT_EQ(advanced_check::expected(Case::MaskedOut, 4), (std::array<std::uint8_t, 4>{64, 179, 128, 255}));

    // Difference drawn as Lighten: its column misses wherever the two differ.
    DrawnScene mixed;
    mixed.equation_of = [](std::size_t m) { return m == 3 ? ComplexBlend::Lighten : advanced_check::kModes[m]; };
    auto misses = advanced_check::judge(mixed.draw());
    // Every judged case but the normal draws and the masked-out half, which no
    // pair reaches. Worked by hand for Opaque: Lighten gives (0.6625, 0.7,
    // 0.575) -> (169, 179, 147) and then (169, 209, 147); Difference gives
    // (0.475, 0.475, 0.2) -> (121, 121, 51) and then (0.2645, 0.4451, 0.14).
    ASSERT_EQ(misses.size(), 6u);
    for (const auto& miss : misses) EXPECT_EQ(miss.rfind("Difference drew (", 0), 0u) << miss;
    EXPECT_EQ(misses[0], "Difference drew (169, 209, 147, 255) where (67, 113, 36, 255) was expected (Opaque)");
    EXPECT_NE(misses[2].find("(NoBackdrop)"), std::string::npos);
    // A stencil test that doesn't hold: every mode draws over the masked-out half.
    DrawnScene unmasked;
    unmasked.masks_kept = false;
    misses = advanced_check::judge(unmasked.draw());
    ASSERT_EQ(misses.size(), 6u);
    for (std::size_t m = 0; m < 6; ++m) {
        EXPECT_NE(misses[m].find(name_of(advanced_check::kModes[m])), std::string::npos);
        EXPECT_NE(misses[m].find("where (64, 179, 128, 255) was expected (MaskedOut)"), std::string::npos) << misses[m];
    }
}

TEST(AdvancedSelfCheck, WithoutTheEquationsAStartAnswersAtOnce) {
    auto d = testing::open_descriptors();
    ASSERT_TRUE(d);
    ASSERT_FALSE(d->device.features() & pennon_webgpu::FeatureAdvancedBlend);
    const auto pipelines = d->device.live_pipelines();
    for (int start = 0; start < 2; ++start) {
        const PendingReadback pending = d->start_advanced_check();
        EXPECT_EQ(pending.poll(), PendingReadback::kFailed);
    }
    EXPECT_FALSE(d->advanced_check_objects);
    EXPECT_EQ(d->device.live_pipelines(), pipelines);
    auto made = advanced_check::make_objects(d->device, d->queue);
    ASSERT_FALSE(made);
    EXPECT_EQ(made.error().message, "the device has no advanced blend equations");
    EXPECT_EQ(d->instance.validation_messages(), 0u);
}

}  // namespace
}  // namespace pennon_render_gpu::advanced_check_test
