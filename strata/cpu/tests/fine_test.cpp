// The fine rasterizer's paint, indexed-fill, layer and buffer steps, for both
// kernels at every level.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "base/panic.hpp"
#include "strata/cpu/fine/fine.hpp"
#include "strata/cpu/fine/painters.hpp"
#include "test_util.hpp"

namespace fine_test {

using namespace strata_cpu_test;
using namespace strata_common;
namespace fine = strata_cpu::fine;

namespace {

// Builds a red-to-blue ramp in which the end alpha a1 is the one thing that varies. An a1 below 1
// makes the whole ramp translucent, which rules out plain replacement of the destination.
std::shared_ptr<const GradientRamp> ramp(float a1 = 1.0f) {
    Gradient g;
    g.stops = {{0, {1, 0, 0, 1}}, {1, {0, 0, 1, a1}}};
    return std::make_shared<GradientRamp>(GradientRamp::of_valid(g));
}

// For this kind the position along the gradient is the transformed x, so t = x * scale. The two
// advances repeat the columns of the transform and have to stay in step with it. The ramp's end
// alpha and may_have_transparency are set from the same argument, so the flag agrees with the
// colours.
EncodedGradient linear(float scale, bool opaque) {
    EncodedGradient g;
    g.kind = LinearKind{};
    g.transform = Affine{scale, 0, 0, scale, 0, 0};
    g.x_advance = {scale, 0};
    g.y_advance = {0, scale};
    g.ramp = ramp(opaque ? 1.0f : 0.5f);
    g.may_have_transparency = !opaque;
    return g;
}

// The colour is taken as already premultiplied, so callers keep each channel at or below alpha, as
// in {0.1, 0.1, 0.1, 0.5}.
fine::PaintFillAttrs solid(std::array<float, 4> c, BlendMode m = {}) {
    fine::PaintFillAttrs a;
    a.paint = PremulColor::from_premul(c);
    a.blend_mode = m;
    return a;
}

// Answers null for each id, which drives the painter into its image-not-found path.
struct NoImages : fine::ImageResolver {
    const Pixmap* resolve(ImageId) const override { return nullptr; }
};

}  // namespace

TEST(Fine, SolidFastPaths) {
    for (Level l : levels()) {
        fine::Fine<float> f(l, 16, 0, 16);
        // NaN survives arithmetic, so a fill that read the old pixels would leave NaN behind. An
        // exact 0.4 afterwards shows that the opaque fill overwrote them.
        std::fill(f.blend_bufs[0].begin(), f.blend_bufs[0].end(), NAN);
        fine::FineInputs in;
        f.paint_fill(4, 8, solid({0.2f, 0.4f, 0.6f, 1.0f}), in, std::nullopt);
        EXPECT_EQ(f.blend_bufs[0][16 * 4 + 1], 0.4f);  // written without reading
        // A buffer column holds four rows of four channels, 16 values, so column c starts at 16 *
        // c. The span covers columns 4 to 11, and column 12 is the first that must still be NaN.
        EXPECT_TRUE(std::isnan(f.blend_bufs[0][16 * 12]));
        f.paint_fill(4, 8, solid({0.1f, 0.1f, 0.1f, 0.5f}), in, std::nullopt);
        // Source-over on premultiplied values: 0.1 + 0.4 * (1 - 0.5) = 0.3. The check on column 6
        // below relies on this result.
        EXPECT_FLOAT_EQ(f.blend_bufs[0][16 * 4 + 1], 0.1f + 0.4f * 0.5f);
        // Alphas for fewer columns than the span: the rest is left alone.
        const std::vector<std::uint8_t> a(8, 255);
        // Coverage has one byte per row, four per column, so eight bytes reach columns 4 and 5.
        // Those turn black, while column 6 keeps its 0.3.
        f.paint_fill(4, 8, solid({0, 0, 0, 1}), in, std::span<const std::uint8_t>(a));
        EXPECT_EQ(f.blend_bufs[0][16 * 5 + 1], 0.0f);
        EXPECT_FLOAT_EQ(f.blend_bufs[0][16 * 6 + 1], 0.3f);

        fine::Fine<std::uint8_t> b(l, 16, 0, 16);
        b.paint_fill(0, 8, solid({0.2f, 0.4f, 0.6f, 1.0f}), in, std::nullopt);
        // 0.4 * 255 = 102 exactly, so no rounding rule comes into play here.
        EXPECT_EQ(b.blend_bufs[0][1], 102);
        const std::vector<std::uint8_t> a20(20, 255);
        EXPECT_THROW(b.paint_fill(0, 8, solid({0, 0, 0, 0.5f}), in, std::span<const std::uint8_t>(a20)), pennon::Panic);
        // The float kernel accepts 20 coverage bytes (5 columns).
        const std::vector<std::uint8_t> af(20, 255);
        // There is no expectation on the pixels: the step passes if this call does not throw.
        f.paint_fill(0, 8, solid({0, 0, 0, 0.5f}), in, std::span<const std::uint8_t>(af));
    }
}

TEST(Fine, IndexedFillDirectAndComposited) {
    for (Level l : levels()) {
        SCOPED_TRACE(std::string(strata_common::simd::name(l)));
        // Paint 0 is opaque and paint 1 fades to half alpha; otherwise they are equal. A scale of
        // 1/64 spreads the ramp once over the 64 columns.
        std::vector<EncodedPaint> paints{linear(1.0f / 64, true), linear(1.0f / 64, false)};
        fine::FineInputs in;
        in.paints = paints;
        fine::PaintFillAttrs attrs;
        attrs.paint = IndexedPaint{0};

        // Opaque gradient, no alphas: the painter's output replaces the columns.
        fine::Fine<float> f(l, 64, 0, 64);
        std::fill(f.blend_bufs[0].begin(), f.blend_bufs[0].end(), NAN);
        f.paint_fill(8, 16, attrs, in, std::nullopt);
        std::vector<float> t(64), want(256);
        // The start is the centre of the span's first pixel, column 8 and row 0, hence 8.5 and
        // 0.5. The 64 positions are 16 columns of four rows, and each gives four channels, which
        // makes the 256 values of want.
        fine::calculate_t_vals(l, std::get<EncodedGradient>(paints[0]), 8.5, 0.5, t);
        fine::paint_gradient_f32(l, std::get<EncodedGradient>(paints[0]), t, want);
        for (int i = 0; i < 256; ++i) ASSERT_EQ(f.blend_bufs[0][16 * 8 + i], want[i]);

        // With alphas, a transparent paint, or multiply: painted into scratch, then composited.
        for (int variant = 0; variant < 3; ++variant) {
            fine::Fine<float> g(l, 64, 0, 64);
            // A flat, non-zero backdrop makes the result depend on the destination, so a fill that
            // merely replaced the pixels would not match.
            std::fill(g.blend_bufs[0].begin(), g.blend_bufs[0].end(), 0.25f);
            // Copied before painting, so that the reference composite starts from the same
            // backdrop. The columns outside the span stay 0.25 in the copy and are compared too.
            auto dst = g.blend_bufs[0];
            fine::PaintFillAttrs a2 = attrs;
            std::vector<std::uint8_t> cov(64, 128);
            std::optional<std::span<const std::uint8_t>> alphas;
            // Each variant changes one condition of the direct path and leaves the others as they
            // were: coverage, then a translucent paint, then a blend mode.
            if (variant == 0) alphas = std::span<const std::uint8_t>(cov);
            if (variant == 1) a2.paint = IndexedPaint{1};
            if (variant == 2) a2.blend_mode = {Mix::Multiply, Compose::SrcOver};
            g.paint_fill(8, 16, a2, in, alphas);
            const auto& gr = std::get<EncodedGradient>(paints[variant == 1 ? 1 : 0]);
            std::vector<float> tt(64), sc(256);
            fine::calculate_t_vals(l, gr, 8.5, 0.5, tt);
            fine::paint_gradient_f32(l, gr, tt, sc);
            auto cols = std::span<float>(dst).subspan(16 * 8, 256);
            if (variant == 2)
                fine::F32Kernel::blend(l, cols, 8, 0, fine::BlendSource<float>::buffer(sc), a2.blend_mode, std::nullopt,
                                       nullptr);
            else fine::F32Kernel::alpha_composite_buffer(l, cols, sc, alphas);
            // The whole buffers are compared for equality, which also catches writes outside
            // columns 8 to 23.
            ASSERT_EQ(g.blend_bufs[0], dst) << "variant " << variant;
        }
    }
}

TEST(Fine, PaintLookupAndFailures) {
    std::vector<EncodedPaint> scene{linear(0.01f, true), linear(0.01f, true), linear(0.01f, true)};
    std::vector<EncodedPaint> filters{linear(0.02f, true)};
    fine::FineInputs in;
    in.paints = scene;
    fine::PaintFillAttrs attrs;
    // With three scene paints, index 3 is the first one past their end. It throws while there are
    // no filter paints; once there is one, the index continues into that list as 3 - 3 = 0.
    attrs.paint = IndexedPaint{3};
    fine::Fine<float> f(Level::Fallback, 16, 0, 16);
    EXPECT_THROW(f.paint_fill(0, 8, attrs, in, std::nullopt), pennon::Panic);
    in.filter_paints = filters;
    f.paint_fill(0, 8, attrs, in, std::nullopt);  // filter paint 0
    // An image id the resolver does not know.
    EncodedImage im;
    im.source = OpaqueImage{ImageId{7}, false};
    std::vector<EncodedPaint> imgs{im};
    NoImages none;
    fine::FineInputs in2;
    in2.paints = imgs;
    in2.resolver = &none;
    attrs.paint = IndexedPaint{0};
    try {
        f.paint_fill(0, 8, attrs, in2, std::nullopt);
        // Reached when nothing was thrown. ADD_FAILURE records the failure without throwing, so
        // the catch below does not see it.
        ADD_FAILURE() << "no panic";
    } catch (const pennon::Panic& p) {
        EXPECT_EQ(p.message(), "Image ImageId(7) not found in registry");
    }
    // An external texture has no pixels that this rasterizer can paint, so the fill has to panic.
    std::vector<EncodedPaint> ext{EncodedExternalTexture{}};
    in2.paints = ext;
    EXPECT_THROW(f.paint_fill(0, 8, attrs, in2, std::nullopt), pennon::Panic);
}

TEST(Fine, OriginSaturatesAndTintOnDirectPath) {
    // Linear gradient with t = x / 65536: the start x of origin 65530 plus column 8 is 65535.5.
    std::vector<EncodedPaint> p{linear(1.0f / 65536, true)};
    fine::FineInputs in;
    in.paints = p;
    fine::PaintFillAttrs attrs;
    attrs.paint = IndexedPaint{0};
    // 65530 + 8 is 65538, past the 16-bit maximum of 65535. Clamping gives 65535, and the pixel
    // centre adds 0.5. Wrapping round would give 2.5 instead, at the red end of the ramp.
    attrs.origin = {65530, 0};
    fine::Fine<float> f(Level::Fallback, 16, 0, 16);
    f.paint_fill(8, 8, attrs, in, std::nullopt);
    std::vector<float> t(32), want(128);
    fine::calculate_t_vals(Level::Fallback, std::get<EncodedGradient>(p[0]), 65535.5, 0.5, t);
    fine::paint_gradient_f32(Level::Fallback, std::get<EncodedGradient>(p[0]), t, want);
    // Blue is the telling channel: t is 65535.5 / 65536, almost 1, so blue is near full, whereas a
    // wrapped origin would leave it near 0.
    EXPECT_EQ(f.blend_bufs[0][16 * 8 + 2], want[2]);

    // A tinted opaque image on the direct path: painted, then tinted in place.
    auto pm = std::make_shared<Pixmap>();
    // One opaque grey pixel with equal colour channels, so each channel of the result shows its
    // own tint factor.
    pm->width = 1, pm->height = 1, pm->buf = {0xff808080u};
    pm->may_have_transparency = false;
    EncodedImage im;
    im.source = std::shared_ptr<const Pixmap>(pm);
    im.may_have_transparency = false;
    im.tint = Tint{{1, 0.5f, 0, 1}, TintMode::Multiply, std::nullopt};
    std::vector<EncodedPaint> ip{im};
    in.paints = ip;
    // The near-maximum origin of the first half has to be reset, since attrs is used again.
    attrs.origin = {0, 0};
    fine::Fine<std::uint8_t> b(Level::Fallback, 16, 0, 16);
    b.paint_fill(0, 8, attrs, in, std::nullopt);
    EXPECT_EQ(b.blend_bufs[0][0], 128);
    // The tint's green of 0.5 is 128 as a byte, so this is 16639 >> 8 = 64. Red has factor 255 and
    // stays at (128 * 255 + 255) >> 8 = 128.
    EXPECT_EQ(b.blend_bufs[0][1], (128 * 128 + 255) >> 8);
    EXPECT_EQ(b.blend_bufs[0][2], 0);
}

TEST(Fine, LayersOpacityMaskAndPool) {
    auto mask = std::make_shared<MaskRepr>();
    mask->width = 10, mask->height = 4;
    // Every mask value is full, so what limits the layer is the mask's width of 10, not its
    // contents.
    mask->data.assign(40, 255);
    for (Level l : levels()) {
        fine::Fine<float> f(l, 16, 0, 16);
        fine::FineInputs in;
        f.paint_fill(0, 16, solid({0, 0, 1, 1}), in, std::nullopt);
        f.push_buf(fine::Span{0, 16});
        ASSERT_EQ(f.blend_bufs.size(), 2u);
        f.paint_fill(0, 16, solid({1, 0, 0, 1}), in, std::nullopt);
        fine::LayerFillAttrs la;
        la.opacity = 0.5f;
        la.mask = mask;
        // Composes columns 8 to 15 of the top buffer onto the one below. The pop must come after
        // it, since it takes the layer off the stack.
        f.layer_fill(8, 8, la, std::nullopt);
        f.pop_buf();
        // Columns 8, 9 inside the mask: half red over blue; 10 and beyond: blue.
        EXPECT_EQ(f.blend_bufs[0][16 * 8 + 0], 0.5f);
        EXPECT_EQ(f.blend_bufs[0][16 * 8 + 2], 0.5f);
        EXPECT_EQ(f.blend_bufs[0][16 * 10 + 0], 0.0f);
        EXPECT_EQ(f.blend_bufs[0][16 * 10 + 2], 1.0f);
        EXPECT_EQ(f.blend_bufs[0][16 * 0 + 2], 1.0f);  // not composed
        // A pushed buffer without a span keeps the pooled contents.
        f.push_buf(std::nullopt);
        // This 1.0 is the red painted into column 0 of the first layer. The composition began at
        // column 8, so opacity did not scale it, and popping did not wipe it.
        EXPECT_EQ(f.blend_bufs.back()[0], 1.0f);
        f.pop_buf();
        // The second pop removes the base buffer itself. With the stack empty, another pop and a
        // layer fill both have to panic.
        f.pop_buf();
        EXPECT_THROW(f.pop_buf(), pennon::Panic);
        EXPECT_THROW(f.layer_fill(0, 4, la, std::nullopt), pennon::Panic);
    }
    // Opacity exactly 1.0 leaves the layer as it is; 0.999 multiplies.
    fine::Fine<float> g(Level::Fallback, 8, 0, 8);
    g.push_buf(fine::Span{0, 8});
    std::fill(g.blend_bufs[1].begin(), g.blend_bufs[1].end(), 0.5f);
    fine::LayerFillAttrs one;
    g.layer_fill(0, 4, one, std::nullopt);
    EXPECT_EQ(g.blend_bufs[1][0], 0.5f);
    one.opacity = 0.999f;
    g.layer_fill(0, 4, one, std::nullopt);
    // Opacity is multiplied into the layer's own buffer, so composing the same layer twice would
    // apply it twice. The first call left exactly 0.5 to start from.
    EXPECT_EQ(g.blend_bufs[1][0], 0.5f * 0.999f);
}

// The same little scene through both kernels: a solid, a gradient with
// coverage, a layer with opacity and a multiply blend. The packed bytes stay
// within 2 per channel per compositing step.
TEST(Fine, BothKernelsAgreeOnAScene) {
    std::vector<EncodedPaint> p{linear(1.0f / 40, false)};
    // The fixed seed gives both kernels and each level the same coverage, one byte for each pixel
    // of the 32 by 4 strip.
    Rng rng(31);
    const auto cov = rng.coverage(4 * 32);
    for (Level l : levels()) {
        fine::FineInputs in;
        in.paints = p;
        fine::Fine<float> f(l, 32, 0, 32);
        fine::Fine<std::uint8_t> b(l, 32, 0, 32);
        std::vector<std::uint8_t> rows[4], rows8[4];
        fine::Region reg, reg8;
        for (int r = 0; r < 4; ++r) {
            // The rows are sized before the regions refer to them, because a later resize could
            // move their storage. 128 is 32 pixels of four channels.
            rows[r].resize(128), rows8[r].resize(128);
            reg.rows[r] = rows[r], reg8.rows[r] = rows8[r];
        }
        reg.height = reg8.height = 4, reg.width = reg8.width = 32;
        // Generic over the kernel type, so both rasterizers receive exactly the same calls in the
        // same order.
        auto run = [&](auto& fn) {
            fn.paint_fill(0, 32, solid({0.2f, 0.3f, 0.1f, 0.6f}), in, std::nullopt);
            fine::PaintFillAttrs g;
            g.paint = IndexedPaint{0};
            fn.paint_fill(0, 32, g, in, std::span<const std::uint8_t>(cov));
            fn.push_buf(fine::Span{0, 32});
            // Paints columns 8 to 23 of the layer and leaves the rest as the push cleared it, so
            // the multiply below meets both painted and empty columns.
            fn.paint_fill(8, 16, solid({0.5f, 0.1f, 0.4f, 0.7f}), in, std::nullopt);
            fine::LayerFillAttrs la;
            la.opacity = 0.6f;
            la.blend_mode = {Mix::Multiply, Compose::SrcOver};
            fn.layer_fill(0, 32, la, std::nullopt);
            fn.pop_buf();
        };
        run(f);
        run(b);
        f.pack(reg, 0, 32);
        b.pack(reg8, 0, 32);
        // The bound of 10 allows 2 levels for each of five steps. The byte subtraction is done in
        // int, so a negative difference does not wrap.
        for (int r = 0; r < 4; ++r)
            for (int i = 0; i < 128; ++i) ASSERT_LE(std::abs(rows[r][i] - rows8[r][i]), 2 * 5) << r << " " << i;
    }
}

}  // namespace fine_test
