// Gradient ramps, lookup tables, positions and painters against plain
// references at every level.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

#include "base/panic.hpp"
#include "strata/common/paint.hpp"
#include "strata/cpu/fine/painters.hpp"
#include "test_util.hpp"

namespace gradient_test {

using namespace strata_cpu_test;
using namespace strata_common;
namespace fine = strata_cpu::fine;

namespace {

// The alpha space decides whether colours are multiplied by alpha before or after interpolation,
// which matters once the two alphas differ.
Gradient two_stops(std::array<float, 4> a, std::array<float, 4> b, AlphaSpace space = AlphaSpace::Premultiplied) {
    Gradient g;
    g.alpha_space = space;
    g.stops = {{0.0f, a}, {1.0f, b}};
    return g;
}

// Builds opaque stops that alternate between {0, 0.5, 1} and {1, 0.5, 0}. Red therefore runs 0, 1,
// 0, 1 over the stops, which makes slopes easy to work out by hand. The offsets are not checked,
// so invalid orders can be built as well.
Gradient stops_at(std::initializer_list<float> offsets) {
    Gradient g;
    int i = 0;
    for (float o : offsets) {
        const float v = static_cast<float>(i++ % 2);
        g.stops.push_back({o, {v, 0.5f, 1.0f - v, 1.0f}});
    }
    return g;
}

// Plain table: steps 4 to 10 of the table rules.
std::vector<float> ref_lut_f32(Level l, const std::vector<GradientRange>& ranges, std::uint32_t n) {
    // Four floats per entry. Entries that no range reaches stay zero.
    std::vector<float> out(4 * n, 0.0f);
    std::uint32_t start = 0;
    for (const auto& r : ranges) {
        const float e = static_cast<float>(n) * r.x1;
        // Converting a float outside the integer's range is undefined in C++, so the value is
        // bounded first. The negated test also sends NaN to 0. With n = 256 and x1 = 0.5, the
        // range ends before entry 128.
        std::uint32_t end = !(e > 0) ? 0 : e >= 4294967296.0f ? 0xffffffffu : static_cast<std::uint32_t>(e);
        end = std::min(end, n);
        for (std::uint32_t i = start; i < end; ++i) {
            // The position is multiplied by a reciprocal instead of divided by n - 1. The two can
            // differ in the last bit, and the tables are compared bit for bit.
            const float t = static_cast<float>(i) * (1.0f / static_cast<float>(n - 1));
            float c[4];
            for (int k = 0; k < 4; ++k) c[k] = fma_at(l, r.scale[k], t, r.bias[k]);
            // Unpremultiplied ranges interpolate straight colour, so alpha is multiplied in
            // afterwards, for each entry.
            if (r.interpolation_alpha_space == AlphaSpace::Unpremultiplied)
                for (int k = 0; k < 3; ++k) c[k] *= c[3];
            // Alpha is saved before the clamp, so the colour limit two lines down uses the raw
            // value. The clamp itself bounds from above alone, which lets slightly negative
            // channels through.
            const float a = c[3];
            for (int k = 0; k < 4; ++k) c[k] = std::min(c[k], 1.0f);
            for (int k = 0; k < 3; ++k) c[k] = c[k] < a ? c[k] : a;
            for (int k = 0; k < 4; ++k) out[4 * i + k] = c[k];
        }
        start = std::max(start, end);
        start = end;
    }
    return out;
}

// Fills in an encoded gradient so that its advances match the transform: (a, b) is one pixel to
// the right, (c, d) one row down. Strip and focal radials are flagged as possibly undefined, while
// the plain radial has a distance at each point and is not.
EncodedGradient encoded(EncodedKind kind, std::shared_ptr<const GradientRamp> ramp, Extend e, Affine t) {
    EncodedGradient g;
    g.kind = kind;
    g.ramp = std::move(ramp);
    g.extend = e;
    g.transform = t;
    g.x_advance = {t.a, t.b};
    g.y_advance = {t.c, t.d};
    if (auto* r = std::get_if<RadialKind>(&g.kind)) g.has_undefined = !std::holds_alternative<RadialRadial>(*r);
    return g;
}

// Gives the gradient position of one point already mapped through the transform. NaN stands for a
// place where the gradient is not defined. The order of operations and the use of fma_at matter,
// as the results are compared by bits.
float ref_t(Level l, const EncodedGradient& g, float x, float y) {
    const float tol = 0.000244140625f;
    // The transform has already projected the point, so the position is x itself.
    if (std::holds_alternative<LinearKind>(g.kind)) return x;
    if (const auto* s = std::get_if<SweepKind>(&g.kind)) {
        const float ax = std::fabs(x), ay = std::fabs(y);
        // The polynomial gives the angle in turns for a ratio from 0 to 1. At a ratio of 1 it
        // yields about 0.125, an eighth of a turn. The three corrections that follow unfold this
        // octant to the full circle: (0, 1) gives 0.25, (-1, 0) gives 0.5 and (0, -1) gives 0.75.
        const float lo = ax < ay ? ax : ay, hi = ax > ay ? ax : ay;
        const float q = lo / hi, q2 = q * q;
        float phi = q * (0.15912117063999176f +
                         q2 * (-0.051853969693183899f + q2 * (0.024761019274592400f + q2 * -0.0070547382347285748f)));
        if (ax < ay) phi = 0.25f - phi;
        if (x < 0) phi = 0.5f - phi;
        if (y < 0) phi = 1.0f - phi;
        // At the origin the ratio is 0 / 0, and the angle is defined as 0 there.
        if (std::isnan(phi)) phi = 0;
        return (phi * 6.2831854820251465f - s->start_angle) * s->inv_angle_delta;
    }
    const auto& r = std::get<RadialKind>(g.kind);
    if (const auto* k = std::get_if<RadialRadial>(&r))
        return fma_at(l, std::sqrt(fma_at(l, x, x, y * y)), k->scale, k->bias);
    if (const auto* k = std::get_if<RadialStrip>(&r)) {
        // Negative when the row lies farther from the axis than the radius. With a squared radius
        // of 4, y = 3 gives 4 - 9 = -5, so the point has no position.
        const float s = fma_at(l, -y, y, k->scaled_r0_squared);
        return s < 0 ? std::numeric_limits<float>::quiet_NaN() : x + std::sqrt(s);
    }
    const auto& f = std::get<RadialFocal>(r);
    const auto& fd = f.focal_data;
    // A value of fr1 within 1/4096 of 1 counts as lying on the circle. This is tested first, so
    // that a value just above 1 is not treated as the well-behaved case.
    const bool on_circle = std::fabs(1.0f - fd.fr1) <= tol;
    const bool well = !on_circle && fd.fr1 > 1.0f;
    float t;
    if (on_circle) t = fma_at(l, y / x, y, x);
    else if (well) t = fma_at(l, -x, f.fp0, std::sqrt(fma_at(l, x, x, y * y)));
    else {
        // The root is NaN where |y| exceeds |x|, and this NaN carries on into t.
        const float q = std::sqrt(fma_at(l, x, x, -(y * y)));
        t = (fd.f_is_swapped || fd.f_focal_x > 1) ? fma_at(l, -x, f.fp0, -q) : fma_at(l, -x, f.fp0, q);
    }
    // The sign test belongs to the raw root, so it comes before the negation, shift and swap
    // below. Written as a negated comparison, it also catches a t that is NaN already.
    if (!well && !(t > 0)) t = std::numeric_limits<float>::quiet_NaN();
    if (fd.f_focal_x > 1) t = -t;
    // The shift is skipped when the focal point lies at zero within the tolerance.
    if (!(std::fabs(fd.f_focal_x) <= tol)) t += f.fp1;
    if (fd.f_is_swapped) t = 1 - t;
    return t;
}

// Computes positions column by column, four rows each, so entry 4 * column + row belongs to one
// pixel. It repeats the rounding steps of the code under test, because a more direct formula could
// differ in the last bit.
std::vector<float> ref_t_vals(Level l, const EncodedGradient& g, double sx, double sy, std::size_t cols) {
    std::vector<float> t(cols * 4);
    const auto& m = g.transform;
    const float xa[2] = {float(g.x_advance[0]), float(g.x_advance[1])};
    const float ya[2] = {float(g.y_advance[0]), float(g.y_advance[1])};
    // The base point is worked out in double for every second column and then narrowed; its right
    // neighbour is reached by adding x_advance in float. With sx = 4.5 the bases are 4.5, 6.5, 8.5
    // and so on.
    for (std::size_t k = 0; k < cols / 2; ++k) {
        const double x = sx + 2.0 * k;
        const float px = float((x * m.a + sy * m.c) + m.e), py = float((x * m.b + sy * m.d) + m.f);
        for (int c = 0; c < 2; ++c)
            for (int j = 0; j < 4; ++j) {
                const float tx = c ? px + xa[0] : px, ty = c ? py + xa[1] : py;
                // k picks the pair, c the column within it and j the row, so k = 1, c = 1, j = 2
                // writes entry 14, which is row 2 of column 3.
                t[8 * k + 4 * c + j] = ref_t(l, g, fma_at(l, float(j), ya[0], tx), fma_at(l, float(j), ya[1], ty));
            }
    }
    return t;
}

float ref_extend(float t, Extend e) {
    // These return their second argument when the first is NaN, unlike std::min and std::max. The
    // argument order thus makes a NaN position 0 under Pad and Reflect.
    auto mn = [](float a, float b) { return a < b ? a : b; };
    auto mx = [](float a, float b) { return a > b ? a : b; };
    switch (e) {
        case Extend::Pad: return mn(mx(t, 0), 1);
        case Extend::Repeat: {
            // 1.7 becomes 0.7 and -0.25 becomes 0.75. For -1e-9 the subtraction rounds up to
            // exactly 1, and removing the whole part on the next line turns that into 0, so the
            // result stays below 1.
            const float u = t - std::floor(t);
            return u - std::trunc(u);
        }
        case Extend::Reflect: {
            // Folds with period 2: 1.5 gives 0.5, and 2 gives u = 1 and so 0. An infinite t turns
            // into NaN here and ends at 0 through the argument order of mx.
            float u = t - 1;
            u = u - 2 * std::floor(u * 0.5f);
            return mn(mx(std::fabs(u - 1), 0), 1);
        }
    }
    return t;
}

std::uint32_t ref_index(float t, Extend e, float scale, std::uint32_t n) {
    const float v = ref_extend(t, e) * scale;
    std::uint32_t i = !(v > 0) ? 0 : v >= 4294967296.0f ? 0xffffffffu : static_cast<std::uint32_t>(v);
    // The extend step may already have turned NaN into 0, so the original t is tested. An
    // undefined position reads the last entry, not the first.
    if (std::isnan(t)) i = n - 1;
    return std::min(i, n - 1);
}

}  // namespace

TEST(GradientRamp, StopsAndRanges) {
    // No stops: opaque black; one stop: that colour; decreasing offsets or NaN: the first colour.
    EXPECT_EQ(validate_stops(Gradient{})->premul_u8, (std::array<std::uint8_t, 4>{0, 0, 0, 255}));
    Gradient one;
    one.stops = {{0.3f, {1, 0, 0, 0.5f}}};
    // Red 1 at alpha 0.5 is 127.5 after premultiplying and scaling, which rounds to 128 in both
    // red and alpha.
    EXPECT_EQ(validate_stops(one)->premul_u8, (std::array<std::uint8_t, 4>{128, 0, 0, 128}));
    EXPECT_TRUE(validate_stops(stops_at({0.5f, 0.2f})).has_value());
    EXPECT_TRUE(validate_stops(stops_at({0.0f, NAN})).has_value());
    // Equal neighbouring offsets are a hard colour edge and count as valid; a decrease does not.
    EXPECT_FALSE(validate_stops(stops_at({0.0f, 0.5f, 0.5f, 1.0f})).has_value());
    // Padding stops: three ranges, the outer ones constant.
    const auto r = GradientRamp::of_valid(stops_at({0.25f, 0.75f}));
    ASSERT_EQ(r.ranges.size(), 3u);
    EXPECT_EQ(r.ranges[0].scale[0], 0.0f);
    EXPECT_EQ(r.ranges[2].scale[0], 0.0f);
    // Red climbs from 0 to 1 between 0.25 and 0.75, a slope of 1 / 0.5 = 2.
    EXPECT_EQ(r.ranges[1].scale[0], 2.0f);
    // Equal offsets divide by 1e-7.
    const auto eq = GradientRamp::of_valid(stops_at({0.0f, 0.5f, 0.5f, 1.0f}));
    EXPECT_FLOAT_EQ(eq.ranges[1].scale[0], -1.0f / 1e-7f);
    // A half-transparent stop: transparent, premultiplied ranges.
    const auto t = GradientRamp::of_valid(two_stops({1, 1, 1, 0.5f}, {1, 1, 1, 1}));
    EXPECT_TRUE(t.transparent);
    // At t = 0 the value is the bias alone: white 1 times alpha 0.5.
    EXPECT_EQ(t.ranges[0].bias[0], 0.5f);
}

TEST(GradientLut, SizesAndEntries) {
    // The number of stops alone does not set the size: five fairly spread stops get 1024 entries,
    // while four with a narrow gap get 4096. A gap of zero width gets the same 4096 as one of
    // 0.0001.
    EXPECT_EQ(gradient_lut_size(GradientRamp::of_valid(stops_at({0, 1})).ranges), 256u);
    EXPECT_EQ(gradient_lut_size(GradientRamp::of_valid(stops_at({0, 0.5f, 1})).ranges), 512u);
    EXPECT_EQ(gradient_lut_size(GradientRamp::of_valid(stops_at({0, 0.5f, 0.5001f, 1})).ranges), 4096u);
    EXPECT_EQ(gradient_lut_size(GradientRamp::of_valid(stops_at({0, 0.5f, 0.5f, 1})).ranges), 4096u);
    EXPECT_EQ(gradient_lut_size(GradientRamp::of_valid(stops_at({0, 0.3f, 0.6f, 0.8f, 1})).ranges), 1024u);

    for (Level l : levels()) {
        SCOPED_TRACE(std::string(strata_common::simd::name(l)));
        // Built inside the loop, so a table kept from one level cannot stand in for the next one.
        const auto ramp = GradientRamp::of_valid(two_stops({1, 0, 0, 1}, {0, 0, 1, 0.5f}));
        const auto& u8 = ramp.u8_lut(l);
        // Tables are built on demand, so asking for bytes must not build the floats.
        EXPECT_FALSE(ramp.has_f32_lut());
        ASSERT_EQ(u8.entries(), 256u);
        EXPECT_EQ(u8.lut[0], 255);
        EXPECT_EQ(u8.lut[3], 255);
        // The last entry is the blue stop at alpha 0.5. Its blue is premultiplied, so both bytes
        // are 128.
        EXPECT_EQ(u8.lut[255 * 4 + 2], 128);
        EXPECT_EQ(u8.lut[255 * 4 + 3], 128);
        EXPECT_EQ(u8.scale, 255.0f);

        // Float tables against the plain rules, for several ramps.
        Rng rng(7);
        for (int round = 0; round < 20; ++round) {
            Gradient g;
            g.alpha_space = round % 2 ? AlphaSpace::Unpremultiplied : AlphaSpace::Premultiplied;
            const int n = 2 + round % 5;
            float off = 0;
            for (int i = 0; i < n; ++i) {
                g.stops.push_back({off, {rng.unit(), rng.unit(), rng.unit(), rng.alpha()}});
                // Offsets grow by random steps and stop at 1, so they stay in order. Several stops
                // may pile up at 1, and the last one may also lie below 1, which brings padding
                // ranges into play.
                off = std::min(1.0f, off + rng.unit() * 0.6f);
            }
            const auto ramp2 = GradientRamp::of_valid(g);
            const std::uint32_t size = gradient_lut_size(ramp2.ranges);
            const auto want = ref_lut_f32(l, ramp2.ranges, size);
            const auto& got = ramp2.f32_lut(l);
            ASSERT_EQ(got.lut.size(), want.size());
            // Compared by bits, so even a last-place rounding difference at some level fails.
            for (std::size_t i = 0; i < want.size(); ++i) ASSERT_TRUE(same_bits(got.lut[i], want[i])) << i;
            const auto& b = ramp2.u8_lut(l);
            for (std::size_t i = 0; i < want.size(); ++i) {
                // Bytes are the float entry rounded to nearest, e.g. 0.5 * 255 + 0.5 = 128, with
                // negative values and NaN going to 0.
                const float v = want[i] * 255.0f + 0.5f;
                const int e = !(v > 0) ? 0 : v >= 255 ? 255 : int(v);
                ASSERT_EQ(b.lut[i], e) << i;
                // Premultiplied colour must not exceed alpha. i / 4 * 4 + 3 is the alpha byte of
                // the same entry.
                if (i % 4 != 3) {
                    ASSERT_LE(b.lut[i], b.lut[i / 4 * 4 + 3]);
                }
            }
        }
    }
    // A channel slightly below 0 stays negative in the float table, 0 in bytes.
    GradientRange neg;
    neg.x1 = 1.0f;
    neg.bias = {-0.01f, 0, 0, 1};
    const std::vector<GradientRange> rs{neg};
    // Entry 0 lies at t = 0, where the value is the bias, so the -0.01 shows up directly.
    EXPECT_LT(GradientLut<float>::make(Level::Fallback, rs).lut[0], 0.0f);
    EXPECT_EQ(GradientLut<std::uint8_t>::make(Level::Fallback, rs).lut[0], 0);
}

TEST(GradientPainter, PositionsMatchReferenceForEveryKind) {
    auto ramp = std::make_shared<GradientRamp>(GradientRamp::of_valid(two_stops({1, 0, 0, 1}, {0, 0, 1, 1})));
    // The four focal entries reach different branches of ref_t: fr1 above 1, fr1 on the circle, a
    // focal point beyond 1 that takes the negative root, and swapped circles.
    const EncodedKind kinds[] = {
        LinearKind{},
        SweepKind{0.5f, 1.0f / 6.0f},
        RadialKind{RadialRadial{-0.2f, 1.3f}},
        RadialKind{RadialStrip{4.0f}},
        RadialKind{RadialFocal{{2.5f, 0.3f, false}, 0.4f, 0.3f}},
        RadialKind{RadialFocal{{1.0f, 0.0f, false}, 1.0f, 0.0f}},
        RadialKind{RadialFocal{{0.6f, 1.5f, false}, 1.6f, 1.5f}},
        RadialKind{RadialFocal{{0.6f, 0.0f, true}, 1.6f, 0.0f}},
    };
    Rng rng(9);
    for (Level l : levels()) {
        SCOPED_TRACE(std::string(strata_common::simd::name(l)));
        for (const auto& kind : kinds)
            for (int round = 0; round < 10; ++round) {
                const float ang = rng.unit() * 6.28f, sc = 0.01f + rng.unit() * 0.2f;
                // A random rotation with uniform scale and a shift of up to 2 either way, so
                // positions fall on both sides of the origin and into undefined areas too.
                const Affine tr{std::cos(ang) * sc, std::sin(ang) * sc, -std::sin(ang) * sc,
                                std::cos(ang) * sc, rng.unit() * 4 - 2, rng.unit() * 4 - 2};
                const auto g = encoded(kind, ramp, Extend::Pad, tr);
                const double sx = 4.5 + round * 8, sy = 2.5;
                // Three floats more than 16 columns need, too few for another column, filled with
                // a marker value that a stray write would change.
                std::vector<float> t(16 * 4 + 3, -7.0f);
                fine::calculate_t_vals(l, g, sx, sy, t);
                const auto want = ref_t_vals(l, g, sx, sy, 16);
                for (std::size_t i = 0; i < want.size(); ++i)
                    ASSERT_TRUE(same_bits(t[i], want[i])) << i << " " << t[i] << " " << want[i];
                EXPECT_EQ(t[64], -7.0f);  // the remainder is left alone
            }
    }
}

TEST(GradientPainter, ExtendAndLookupMatchReference) {
    auto ramp = std::make_shared<GradientRamp>(GradientRamp::of_valid(stops_at({0, 0.3f, 1})));
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    // Covers the edges of each extend rule, NaN, both infinities, a negative too small to survive
    // adding 1, and values far outside the range. Random positions from -3 to 3 fill the rest.
    std::vector<float> special{0, 1,   1.7f, -3,   -0.25f,    2.5f,   1.5f,  -0.5f,
                               2, nan, inf,  -inf, 0.999999f, -1e-9f, 1e30f, -1e30f};
    Rng rng(11);
    while (special.size() < 64) special.push_back(rng.unit() * 6 - 3);
    for (Level l : levels()) {
        SCOPED_TRACE(std::string(strata_common::simd::name(l)));
        for (Extend e : {Extend::Pad, Extend::Repeat, Extend::Reflect})
            for (bool undefined : {false, true}) {
                auto g = encoded(LinearKind{}, ramp, e, Affine{});
                // Overrides the false that encoded sets for a linear kind, so the flag's effect is
                // tested apart from the kind.
                g.has_undefined = undefined;
                // The additional 16 floats are one more column, for which there is no position.
                // The painter leaves it untouched and does not panic over it.
                std::vector<float> out(64 * 4 + 16, -1.0f);
                fine::paint_gradient_f32(l, g, special, out);
                const auto& lut = ramp->f32_lut(l);
                for (std::size_t i = 0; i < 64; ++i) {
                    const std::uint32_t idx = ref_index(special[i], e, lut.scale, lut.entries());
                    for (int c = 0; c < 4; ++c) {
                        // With the flag set, a NaN position paints transparent black; without it,
                        // the position falls to the last entry.
                        const float want = undefined && std::isnan(special[i]) ? 0.0f : lut.lut[4 * idx + c];
                        ASSERT_EQ(out[4 * i + c], want) << "t " << special[i] << " extend " << int(e);
                    }
                }
                EXPECT_EQ(out[256], -1.0f);
                // Byte painters: the byte table for defined kinds, the float table otherwise.
                std::vector<std::uint8_t> b(64 * 4, 1);
                fine::paint_gradient_u8(l, g, special, b);
                const auto& u8 = ramp->u8_lut(l);
                for (std::size_t i = 0; i < 64; ++i) {
                    const float v = ref_extend(special[i], e) * u8.scale;
                    // On this path NaN fails the comparison and reads entry 0, whereas the float
                    // painter reads the last entry. No upper bound is needed, as the extended
                    // position is at most 1.
                    const std::uint32_t idx = !(v > 0) ? 0 : static_cast<std::uint32_t>(v);
                    for (int c = 0; c < 4; ++c) ASSERT_EQ(b[4 * i + c], u8.lut[4 * idx + c]) << special[i];
                }
            }
        // Stated cases: pad 1 and 1.7 the last entry, repeat 1 the first, reflect 2 the first.
        const auto& lut = ramp->f32_lut(l);
        EXPECT_EQ(ref_index(1.0f, Extend::Pad, lut.scale, lut.entries()), lut.entries() - 1);
        EXPECT_EQ(ref_index(1.0f, Extend::Repeat, lut.scale, lut.entries()), 0u);
        EXPECT_EQ(ref_index(2.0f, Extend::Reflect, lut.scale, lut.entries()), 0u);
    }
}

TEST(GradientPainter, UndefinedPositionsOfStripRadials) {
    auto ramp = std::make_shared<GradientRamp>(GradientRamp::of_valid(two_stops({1, 0, 0, 1}, {0, 1, 0, 1})));
    for (Level l : levels()) {
        for (bool flag : {true, false}) {
            auto g = encoded(RadialKind{RadialStrip{1.0f}}, ramp, Extend::Pad, Affine{});
            g.has_undefined = flag;
            // The answer follows from the kind and holds for both values of the flag. The flag
            // decides how a NaN is painted, not which table is used.
            ASSERT_TRUE(fine::gradient_may_be_undefined(g));
            // Rows y = 0.5 .. 3.5: only y = 0.5 lies inside the strip.
            std::vector<float> t(32);
            fine::calculate_t_vals(l, g, 0.5, 0.5, t);
            EXPECT_FALSE(std::isnan(t[0]));
            // Row 1 has y = 1.5, and 1 - 2.25 is negative, so it has no position.
            EXPECT_TRUE(std::isnan(t[1]));
            std::vector<std::uint8_t> b(32 * 4);
            fine::paint_gradient_u8(l, g, t, b);
            const auto& last = ramp->f32_lut(l);
            const std::size_t n = last.entries() - 1;
            // Pixel 1 is that undefined row. Flagged, its alpha is 0; unflagged, it shows the last
            // float entry rounded to a byte.
            if (flag) EXPECT_EQ(b[4 * 1 + 3], 0);
            else EXPECT_EQ(b[4 * 1 + 1], static_cast<int>(last.lut[4 * n + 1] * 255.0f + 0.5f));
        }
    }
    // Focal with fr1 just above 1 takes the float table, fr1 = 2 the byte table.
    EXPECT_TRUE(fine::gradient_may_be_undefined(
        encoded(RadialKind{RadialFocal{{1.0f + 1.0f / 8192, 0, false}, 1, 0}}, ramp, Extend::Pad, Affine{})));
    // 1 + 1/8192 is within the 1/4096 tolerance and so counts as on the circle, where positions
    // can be NaN. 2 is well clear of it and has a position at each point.
    EXPECT_FALSE(fine::gradient_may_be_undefined(
        encoded(RadialKind{RadialFocal{{2.0f, 0, false}, 0.5f, 0}}, ramp, Extend::Pad, Affine{})));
    // Too few positions for the buffer is a broken invariant.
    auto g = encoded(LinearKind{}, ramp, Extend::Pad, Affine{});
    // 64 floats are 16 pixels, but there are positions for just 8.
    std::vector<float> t(8), out(64);
    EXPECT_THROW(fine::paint_gradient_f32(Level::Fallback, g, t, out), pennon::Panic);
}

TEST(GradientLut, ConcurrentFirstUseBuildsOnce) {
    const auto ramp = GradientRamp::of_valid(stops_at({0, 0.3f, 1}));
    std::vector<const GradientLut<float>*> seen(8, nullptr);
    std::vector<std::thread> threads;
    // i is captured by value because the loop goes on changing it. Each thread writes its own slot
    // of a vector sized beforehand, so the slots need no lock; the ramp is what the threads share.
    for (int i = 0; i < 8; ++i) threads.emplace_back([&, i] { seen[i] = &ramp.f32_lut(levels().back()); });
    for (auto& t : threads) t.join();
    // Equal addresses show that the threads got one table, not equal copies. Reading seen is valid
    // because the joins came first.
    for (const auto* p : seen) EXPECT_EQ(p, seen[0]);
    EXPECT_EQ(seen[0]->entries(), 512u);
    EXPECT_FALSE(ramp.has_u8_lut());
}

}  // namespace gradient_test
