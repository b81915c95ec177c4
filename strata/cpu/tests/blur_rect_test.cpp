// Blurred rounded rectangles against a plain evaluation of the closed form.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "strata/cpu/fine/fine.hpp"
#include "strata/cpu/fine/painters.hpp"
#include "test_util.hpp"

namespace blur_rect_test {

using namespace strata_cpu_test;
using namespace strata_common;
namespace fine = strata_cpu::fine;

namespace {

// Fixed shape parameters with a chosen transform, colour and inversion. The advances must repeat
// the columns of `t`, because ref_cov reads both.
EncodedBlurredRoundedRectangle rect(Affine t, std::array<float, 4> color, bool invert = false) {
    EncodedBlurredRoundedRectangle r;
    r.exponent = 2.3f, r.recip_exponent = 1.0f / 2.3f, r.scale = 0.5f, r.std_dev_inv = 0.25f, r.min_edge = 40.0f;
    r.w = 40, r.h = 30, r.width = 40, r.height = 30, r.r1 = 6;
    r.invert = invert;
    r.color = PremulColor::from_premul(color);
    r.transform = t;
    r.x_advance = {t.a, t.b};
    r.y_advance = {t.c, t.d};
    return r;
}

// Approximates erf as t / sqrt(1 + t * t), which stays within -1 and 1. The fused steps go through
// fma_at so that rounding follows the level under test; the exact comparisons below depend on it.
float ref_erf(Level l, float z) {
    z = std::min(std::max(z, -10.0f), 10.0f);
    const float u = 1.12837923f * z, s = u * u;
    const float p = fma_at(l, fma_at(l, 0.0104f, s, 0.03395f), s, 0.24295f);
    const float t = fma_at(l, u * s, p, u);
    return t / std::sqrt(fma_at(l, t, t, 1.0f));
}

// Coverage at column k (of the run), row r.
float ref_cov(Level l, const EncodedBlurredRoundedRectangle& b, double sx, double sy, int k, int r) {
    const auto& m = b.transform;
    // Columns advance in pairs: column 5 is pair 2 plus one, so four advances are added in double
    // and the fifth in float. Adding all five in one precision could change the last bits.
    const int pair = k / 2, c = k % 2;
    const double px = (m.a * sx + m.c * sy + m.e) + pair * 2.0 * b.x_advance[0];
    const double py = (m.b * sx + m.d * sy + m.f) + pair * 2.0 * b.x_advance[1];
    float x = static_cast<float>(px), y = static_cast<float>(py);
    if (c) x += static_cast<float>(b.x_advance[0]), y += static_cast<float>(b.x_advance[1]);
    x = fma_at(l, float(r), float(b.y_advance[0]), x);
    y = fma_at(l, float(r), float(b.y_advance[1]), y);
    // Signed distance past the straight part of the side, with x measured from the centre. For
    // width 40 and r1 6, x = 0 gives 6 - (20 - 20) = 6 and the centre x = 20 gives -14.
    const float qx = b.r1 - fma_at(l, 0.5f, b.w, -std::fabs(fma_at(l, -0.5f, b.width, x)));
    const float qy = b.r1 - fma_at(l, 0.5f, b.h, -std::fabs(fma_at(l, -0.5f, b.height, y)));
    const float dp =
        std::pow(std::pow(std::max(qx, 0.0f), b.exponent) + std::pow(std::max(qy, 0.0f), b.exponent), b.recip_exponent);
    // dn counts inside the core and dp beyond it. Halfway down the left edge qx is 6 and qy is -9,
    // so dp = 6, dn = 0 and d comes out as 0, on the outline.
    const float dn = std::min(qx > qy ? qx : qy, 0.0f);
    const float d = (dn + dp) - b.r1;
    float v = (ref_erf(l, b.std_dev_inv * (d + b.min_edge)) - ref_erf(l, b.std_dev_inv * d)) * b.scale;
    return b.invert ? 1.0f - v : v;
}

}  // namespace

TEST(BlurredRoundedRect, MatchesClosedFormAtEveryLevel) {
    const std::array<float, 4> color{0.2f, 0.4f, 0.6f, 0.8f};
    for (Level l : levels()) {
        SCOPED_TRACE(std::string(strata_common::simd::name(l)));
        for (int round = 0; round < 6; ++round) {
            // Each round turns and shifts the rectangle, and odd rounds invert it.
            const float ang = 0.4f * round;
            const auto b = rect(Affine{std::cos(ang), std::sin(ang), -std::sin(ang), std::cos(ang), -10.0 + round, 3.0},
                                color, round % 2);
            const double sx = 0.5 + 4 * round, sy = 4.5;
            // 8 columns of 4 RGBA pixels take 128 floats; the 16 more form a ninth column filled
            // with a marker.
            std::vector<float> f(16 * 8 + 16, -1.0f);
            fine::paint_blurred_rounded_rect_f32(l, b, sx, sy, f);
            std::vector<std::uint8_t> u(16 * 8, 9);
            fine::paint_blurred_rounded_rect_u8(l, b, sx, sy, u);
            for (int k = 0; k < 8; ++k)
                for (int r = 0; r < 4; ++r) {
                    const float cov = ref_cov(l, b, sx, sy, k, r);
                    for (int c = 0; c < 4; ++c) {
                        // Exact equality on purpose: the painter has to match the reference bit
                        // for bit, not just closely.
                        ASSERT_EQ(f[16 * k + 4 * r + c], cov * color[c]) << k << " " << r;
                        // Rounds to nearest by adding a half and truncating: 0.5 becomes 128.0 and
                        // then 128.
                        const float v = fma_at(l, 255.0f, cov * color[c], 0.5f);
                        ASSERT_EQ(u[16 * k + 4 * r + c], v > 0 ? std::min(255, int(v)) : 0);
                    }
                }
            // The span includes the ninth column, but it is only half a pair and must stay
            // untouched.
            EXPECT_EQ(f[128], -1.0f);
        }
    }
}

TEST(BlurredRoundedRect, InsideOutsideAndBytes) {
    auto b = rect(Affine{1, 0, 0, 1, 0, 0}, {1, 1, 1, 1});
    // At (200.5, 200.5) d is -199.5, so the erf arguments are 200.5 and -199.5. Both clamp to 10
    // in size, and the difference of nearly 2 times 0.5 gives 1.
    b.w = b.width = 400, b.h = b.height = 400, b.r1 = 4, b.std_dev_inv = 1, b.min_edge = 400, b.scale = 0.5f;
    std::vector<float> f(32);
    fine::paint_blurred_rounded_rect_f32(Level::Fallback, b, 200.5, 200.5, f);
    EXPECT_NEAR(f[3], 1.0f, 1e-5f);  // 2 * scale deep inside
    // Far outside both arguments clamp to +10 and cancel to 0; inversion then turns that into 1.
    fine::paint_blurred_rounded_rect_f32(Level::Fallback, b, 2000.5, 2000.5, f);
    EXPECT_NEAR(f[3], 0.0f, 1e-5f);
    b.invert = true;
    fine::paint_blurred_rounded_rect_f32(Level::Fallback, b, 2000.5, 2000.5, f);
    EXPECT_NEAR(f[3], 1.0f, 1e-5f);
    std::vector<std::uint8_t> u(64);
    fine::paint_blurred_rounded_rect_u8(Level::Fallback, b, 2000.5, 2000.5, u);
    EXPECT_EQ(u[3], 255);

    // Always painted into scratch and composited, even with an opaque colour.
    b.invert = false;
    std::vector<EncodedPaint> p{b};
    fine::FineInputs in;
    in.paints = p;
    fine::PaintFillAttrs a;
    a.paint = IndexedPaint{0};
    fine::Fine<float> fn(Level::Fallback, 8, 0, 8);
    // A backdrop other than zero makes a plain overwrite differ from compositing.
    std::fill(fn.blend_bufs[0].begin(), fn.blend_bufs[0].end(), 0.25f);
    fn.paint_fill(0, 8, a, in, std::nullopt);
    std::vector<float> s(128), d(128, 0.25f);
    // Builds the expected result by hand, sampling from the first pixel centre. This corner lies
    // on the blurred edge, with a coverage of about 0.15, so the backdrop shows through.
    fine::paint_blurred_rounded_rect_f32(Level::Fallback, b, 0.5, 0.5, s);
    fine::F32Kernel::alpha_composite_buffer(Level::Fallback, d, s, std::nullopt);
    EXPECT_EQ(fn.blend_bufs[0], d);
}

}  // namespace blur_rect_test
