// Rotation, scale, size and z: the matrix rebuilt in 16.16 fixed point from
// quarter-degree sines, the decomposition kept or not by SWF version.
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "core/display/tests/fixture.hpp"

namespace pennon_display::transform_test {
namespace {

using namespace testing;

// Checks the transform operations against exact matrix entries and against what the getters read
// back. Each test works inside a Harness run callback, which supplies the UpdateContext needed to
// make objects, then calls setters and inspects matrix, flags or rare directly. The reference
// functions spell out the sine and fixed-point arithmetic separately, so the faster library
// versions can be compared with them over a sweep of inputs. Cases that depend on the SWF version
// choose it through the movie the object is made from.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Dividing by a power of two is exact for the small integers used here, so the tests can compare
// entries with EXPECT_EQ and need no tolerance.
float q16(int v) { return static_cast<float>(v) / 65536.0f; }

TEST(Transform, RotationRebuildsTheMatrixInFixedPoint) {
    struct Case {
        double degrees;
        float a, b, c, d;
    };
    // Each entry is the rounded sine times 65536. At 45 degrees 0.70710678 * 65536 = 46340.95,
    // stored as 46341. At 0.125 degrees t is 0.5, so the sine is 0.5 * sin(0.25 degrees) * 0.25 =
    // 0.000545, and times 65536 that is 35.7, stored as 36. Infinity has a NaN sine, which
    // fixed_entry takes as 0, so all four entries vanish.
    const Case cases[] = {
        {45, q16(46341), q16(46341), -q16(46341), q16(46341)},
        {90, 0.0f, 1.0f, -1.0f, 0.0f},
        {30, q16(56756), 0.5f, -0.5f, q16(56756)},
        {0.125, q16(65535), q16(36), -q16(36), q16(65535)},
        {-90, 0.0f, -1.0f, 1.0f, 0.0f},
        {std::numeric_limits<double>::infinity(), 0.0f, 0.0f, 0.0f, 0.0f},
    };
    for (const auto& c : cases) {
        Harness h;
        h.run([&](UpdateContext& ctx) {
            auto o = make(ctx, Kind::Graphic, make_movie(ctx.mc, 10, true));
            set_rotation(o, c.degrees);
            const auto& m = o.base().matrix;
            EXPECT_EQ(m.a, c.a) << c.degrees;
            EXPECT_EQ(m.b, c.b) << c.degrees;
            EXPECT_EQ(m.c, c.c) << c.degrees;
            EXPECT_EQ(m.d, c.d) << c.degrees;
            EXPECT_TRUE(o.base().has(flag::TRANSFORMED_BY_SCRIPT));
        });
    }
}

// The sines and fixed-point entries as first written, with fmod, floor,
// std::sin and std::round at every call: the quicker forms give the same bits.
double reference_sin(double degrees) {
    if (!std::isfinite(degrees)) return kNaN;
    double r = std::fmod(degrees, 360.0);
    if (r < 0) r += 360.0;
    bool negate = false;
    if (r >= 180.0) {
        r -= 180.0;
        negate = true;
    }
    if (r > 90.0) r = 180.0 - r;
    // The parameter t counts quarter degrees, and u and u + 1 are the steps on either side. The
    // product order u * 0.25 * k matters: the table in the library uses the same order, and
    // another grouping could round differently and fail the bit comparison.
    const double t = 4.0 * r, u = std::floor(t), k = 0.017453292519943295;
    const double s0 = std::sin(u * 0.25 * k), s1 = std::sin((u + 1.0) * 0.25 * k);
    const double v = s0 + (t - u) * (s1 - s0) * 0.25;
    return negate ? -v : v;
}

float reference_entry(double v, double scale_percent) {
    const std::int64_t p = std::isnan(v) ? 0 : static_cast<std::int64_t>(std::round(v * 65536.0));
    const double q = scale_percent / 100.0 * 65536.0;
    // NaN fails both comparisons, so a NaN scale takes the same -2147483648 as one out of range. A
    // scale of 1e10 percent gives q of about 6.5e12 and lands there too.
    const std::int64_t s =
        (q > -2147483649.0 && q < 2147483648.0) ? static_cast<std::int64_t>(std::trunc(q)) : std::int64_t{-2147483648};
    // Unsigned arithmetic makes the wrap on overflow well defined. Adding 32768, half of 65536,
    // before the shift rounds to the nearest step: 0.5 at 50 percent is 32768 * 32768 + 32768,
    // shifted to 16384, or 0.25.
    const auto prod = static_cast<std::uint64_t>(p) * static_cast<std::uint64_t>(s) + 32768u;
    const auto e = static_cast<std::int32_t>(
        static_cast<std::uint32_t>(static_cast<std::uint64_t>(static_cast<std::int64_t>(prod) >> 16)));
    return static_cast<float>(e) * (1.0f / 65536.0f);
}

TEST(Transform, SinesAndEntriesKeepTheirFormulasBits) {
    std::vector<double> angles = {0.0,
                                  -0.0,
                                  90,
                                  180,
                                  270,
                                  360,
                                  -360,
                                  359.99999999999994,
                                  -359.99999999999994,
                                  720.25,
                                  -720.25,
                                  1e10,
                                  -1e10,
                                  1e-300,
                                  -1e-300,
                                  0.125,
                                  -0.125,
                                  89.999,
                                  90.001};
    // The step of 0.37 is no multiple of a quarter degree, so the sweep lands between table steps
    // as well as near them, over several turns in both directions.
    for (double a = -1000.0; a <= 1000.0; a += 0.37) angles.push_back(a);
    for (double a : angles) {
        const double want = reference_sin(a), got = quarter_degree_sin(a);
        // Comparing bytes tells -0.0 from 0.0, which == would treat as equal. NaN is checked on
        // its own below, because only being NaN matters there and not its bits.
        EXPECT_EQ(std::memcmp(&want, &got, sizeof want), 0) << a << ": " << want << " " << got;
    }
    EXPECT_TRUE(std::isnan(quarter_degree_sin(kNaN)));
    const double scales[] = {100, -50, 0, 33.3, 1e10, -1e10, kNaN, 2e-3};
    // The multiples of 1/65536 sit on rounding ties: 0.5 must become 1 and -2.5 must become -3,
    // away from zero. The 1e9 entry makes the 64-bit product wrap at the largest scales.
    std::vector<double> values = {0.0, -0.0, 0.5 / 65536, -0.5 / 65536, 1.5 / 65536, -2.5 / 65536, 1e9, kNaN};
    for (double v = -1.2; v <= 1.2; v += 0.0013) values.push_back(v);
    for (double sc : scales)
        for (double v : values) EXPECT_EQ(fixed_entry(v, sc), reference_entry(v, sc)) << v << " at " << sc;
    // Skewed and unevenly scaled objects rebuild c and d from their own angle.
    Harness h;
    h.run([&](UpdateContext& ctx) {
        auto o = make(ctx, Kind::Graphic, make_movie(ctx.mc, 10, true));
        set_scale_y(o, 50);
        set_rotation(o, 30);
        // With scales of 100 and 50 the setter can't copy a and b into c and d, so this reaches
        // the branch that computes them with scale_y. The cosine of 30 appears as
        // reference_sin(60).
        EXPECT_EQ(o.base().matrix.c, -reference_entry(reference_sin(30), 50));
        EXPECT_EQ(o.base().matrix.d, reference_entry(reference_sin(60), 50));
        EXPECT_EQ(o.base().matrix.a, reference_entry(reference_sin(60), 100));
    });
}

TEST(Transform, ScaleReadsBackBySwfVersion) {
    struct Case {
        std::uint8_t version;
        double written;
        double read;
    };
    // In version 4 a scale of -50 stores a = -0.5, and the read takes a square root, giving 50.
    // Version 5 keeps the written -50. A written value of 370 marks the rotation case, which must
    // not be reduced to 10.
    const Case cases[] = {{10, 50, 50}, {5, -50, -50}, {4, -50, 50}, {10, 370, 370}};
    for (const auto& c : cases) {
        Harness h;
        h.run([&](UpdateContext& ctx) {
            auto o = make(ctx, Kind::Graphic, make_movie(ctx.mc, c.version, false));
            if (c.written == 370) {
                set_rotation(o, 370);
                EXPECT_EQ(rotation(o), 370);
                return;
            }
            set_scale_x(o, c.written);
            EXPECT_NEAR(scale_x(o), c.read, 1e-3) << int(c.version);
        });
    }
    Harness h;
    h.run([&](UpdateContext& ctx) {
        auto o = make(ctx, Kind::Graphic, make_movie(ctx.mc, 4, false));
        set_rotation(o, 370);
        EXPECT_NEAR(rotation(o), 9.99988, 1e-4);  // from the rebuilt matrix
    });
}

TEST(Transform, NaNScaleZeroesItsAxisAndCountsAsAChange) {
    Harness h;
    h.run([&](UpdateContext& ctx) {
        auto movie = make_movie(ctx.mc, 10, true);
        auto parent = make(ctx, Kind::MovieClip, movie);
        auto o = make(ctx, Kind::Graphic, movie);
        insert_at_index(ctx, parent, o, 0);
        // Inserting the child may already have set this flag, so it is cleared here; otherwise the
        // final check could pass without set_scale_x doing anything.
        parent.base_mut().flags &= ~flag::CACHE_INVALIDATED;
        set_scale_x(o, kNaN);
        EXPECT_EQ(o.base().matrix.a, 0.0f);
        EXPECT_EQ(o.base().matrix.b, 0.0f);
        EXPECT_EQ(o.base().matrix.d, 1.0f);
        EXPECT_TRUE(parent.base().has(flag::CACHE_INVALIDATED));

        // The same x again sets the script flag and invalidates nothing.
        set_x(o, swf::Twips{200});
        parent.base_mut().flags &= ~flag::CACHE_INVALIDATED;
        // The first set_x has set the script flag, so it must be cleared for the next check to
        // show that an unchanged write sets it again.
        o.base_mut().flags &= ~flag::TRANSFORMED_BY_SCRIPT;
        set_x(o, swf::Twips{200});
        EXPECT_TRUE(o.base().has(flag::TRANSFORMED_BY_SCRIPT));
        EXPECT_FALSE(parent.base().has(flag::CACHE_INVALIDATED));
    });
}

TEST(Transform, SizesGoThroughTheRotatedLocalBounds) {
    Harness h;
    h.run([&](UpdateContext& ctx) {
        auto movie = make_movie(ctx.mc, 10, true);
        // 100 x 50 px at the origin, turned 90 degrees, set to width 200.
        auto o = make_graphic(ctx.mc, movie, rect_shape(0, 0, 2000, 1000));
        // After the turn the box measures 50 x 100 px. Width 200 therefore needs scale_x = 200 /
        // 50 * 100 = 400, while the height of 100 keeps scale_y at 100. The x scale then stretches
        // the vertical side, so the height reads 400 and the width stays 50.
        set_rotation(o, 90);
        set_width(o, 200);
        EXPECT_DOUBLE_EQ(scale_x(o), 400);
        EXPECT_DOUBLE_EQ(scale_y(o), 100);
        EXPECT_DOUBLE_EQ(height(o), 400);
        EXPECT_DOUBLE_EQ(width(o), 50);

        // Empty local bounds give both scales 0.
        auto empty = make(ctx, Kind::MovieClip, movie);
        set_width(empty, 100);
        EXPECT_EQ(scale_x(empty), 0);
        EXPECT_EQ(scale_y(empty), 0);
        EXPECT_EQ(width(empty), 0);

        // A negative vertical scale comes back positive.
        auto flipped = make_graphic(ctx.mc, movie, rect_shape(0, 0, 2000, 1000));
        set_scale_y(flipped, -100);
        set_width(flipped, 50);
        EXPECT_DOUBLE_EQ(scale_x(flipped), 50);
        EXPECT_DOUBLE_EQ(scale_y(flipped), 100);
    });
}

TEST(Transform, ZCreatesTheRareFieldsOnlyForNonZeroBits) {
    Harness h;
    h.run([&](UpdateContext& ctx) {
        auto movie = make_movie(ctx.mc, 10, true);
        auto plus = make(ctx, Kind::Graphic, movie), minus = make(ctx, Kind::Graphic, movie);
        set_z(plus, 0.0);
        // -0.0 equals 0.0 but has its sign bit set, so the choice to allocate must look at bits,
        // not at the value.
        set_z(minus, -0.0);
        EXPECT_EQ(plus.base().rare, nullptr);
        ASSERT_NE(minus.base().rare, nullptr);
        EXPECT_TRUE(std::signbit(minus.base().rare->z));
    });
}

TEST(Transform, SetMatrixLeavesTheScriptFlagAndStalesTheDecomposition) {
    Harness h;
    h.run([&](UpdateContext& ctx) {
        auto o = make(ctx, Kind::Graphic, make_movie(ctx.mc, 10, true));
        set_scale_x(o, 50);
        // set_scale_x has just set this flag, so it is cleared to show that set_matrix does not
        // set it.
        o.base_mut().flags &= ~flag::TRANSFORMED_BY_SCRIPT;
        pennon_render::Matrix m;
        m.a = 2.0f;
        set_matrix(o, m);
        EXPECT_FALSE(o.base().has(flag::TRANSFORMED_BY_SCRIPT));
        EXPECT_FALSE(o.base().has(flag::SCALE_ROTATION_CACHED));
        EXPECT_DOUBLE_EQ(scale_x(o), 200);
    });
}

}  // namespace
}  // namespace pennon_display::transform_test
