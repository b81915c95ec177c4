// Rotation, scale, size and z: the matrix rebuilt in 16.16 fixed point from
// quarter-degree sines, the decomposition kept or not by SWF version.
#include <cmath>
#include <limits>

#include "core/display/tests/fixture.hpp"

namespace pennon_display {
namespace {

using namespace testing;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

float q16(int v) { return static_cast<float>(v) / 65536.0f; }

TEST(Transform, RotationRebuildsTheMatrixInFixedPoint) {
    struct Case {
        double degrees;
        float a, b, c, d;
    };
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

TEST(Transform, ScaleReadsBackBySwfVersion) {
    struct Case {
        std::uint8_t version;
        double written;
        double read;
    };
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
        parent.base_mut().flags &= ~flag::CACHE_INVALIDATED;
        set_scale_x(o, kNaN);
        EXPECT_EQ(o.base().matrix.a, 0.0f);
        EXPECT_EQ(o.base().matrix.b, 0.0f);
        EXPECT_EQ(o.base().matrix.d, 1.0f);
        EXPECT_TRUE(parent.base().has(flag::CACHE_INVALIDATED));

        // The same x again sets the script flag and invalidates nothing.
        set_x(o, swf::Twips{200});
        parent.base_mut().flags &= ~flag::CACHE_INVALIDATED;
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
}  // namespace pennon_display
