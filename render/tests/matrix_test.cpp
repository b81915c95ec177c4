/*
 * Checks the arithmetic of 2D and 3D matrices, the blending of two matrices and the stack that
 * combines nested transforms. A 2D matrix keeps its linear part as floats and its translation as
 * whole twips, so many cases pin where rounding happens and what a value out of range becomes.
 * Products apply the right operand first, and the stack combines a child with its parent in the
 * same sense. Results that pass through sines and cosines are compared with a tolerance, the
 * integer ones exactly.
 */
#include "render/matrix.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace pennon_render::matrix_test {
namespace {

using swf::Twips;
using Pt = swf::Point<Twips>;
using Rect = swf::Rectangle<Twips>;

Pt pt(int x, int y) { return {Twips{x}, Twips{y}}; }
// The arguments come as both x values and then both y values, not as two corners.
Rect rect(int x0, int x1, int y0, int y1) { return {Twips{x0}, Twips{x1}, Twips{y0}, Twips{y1}}; }

// Takes (1, 0) to (cos, sin), so a positive angle turns clockwise when y grows downwards. At 90
// degrees the float cosine is tiny but not zero.
Matrix rotation(float degrees) {
    float r = degrees * std::numbers::pi_v<float> / 180.0f;
    return Matrix{std::cos(r), std::sin(r), -std::sin(r), std::cos(r), Twips{0}, Twips{0}};
}

TEST(TwipsFromFloat, RoundsTiesToEvenAndSaturatesToMostNegative) {
    // Finite values beyond the range give INT32_MIN whatever their sign, but NaN and the
    // infinities give 0. The value 2147483520 is the largest float below 2^31 and still converts
    // exactly. For 0.49999997, adding a half in float arithmetic would already reach 1, so that
    // way of rounding would fail here.
    struct Case {
        float v;
        std::int32_t want;
    } cases[] = {
        {2.5f, 2},
        {3.5f, 4},
        {-2.5f, -2},
        {-3.5f, -4},
        {0.49999997f, 0},
        {3.0e9f, INT32_MIN},
        {-3.0e9f, INT32_MIN},
        {2147483648.0f, INT32_MIN},
        {-2147483648.0f, INT32_MIN},
        {NAN, 0},
        {INFINITY, 0},
        {-INFINITY, 0},
        {2147483520.0f, 2147483520},
    };
    for (const auto& c : cases) EXPECT_EQ(twips_from_f32(c.v), c.want) << c.v;
}

TEST(MatrixTimesPoint, ScaledProductRoundsTiesToEvenBeforeTranslation) {
    Matrix half{0.5f, 0, 0, 0.5f, Twips{100}, Twips{-7}};
    // The order matters in y: 3.5 becomes 4 and 4 - 7 = -3, whereas rounding the sum -3.5 would
    // give -4.
    EXPECT_EQ(half * pt(5, 7), pt(102, -3));  // 2.5 -> 2, 3.5 -> 4
    // 3.0e9 saturates to INT32_MIN, then the translation wraps.
    Matrix big{3.0e9f, 0, 0, 1, Twips{-1}, Twips{0}};
    EXPECT_EQ((big * pt(1, 0)).x.get(), INT32_MAX);
}

TEST(MatrixTimesRectangle, InvalidStaysAndRotationGivesBoundingBox) {
    // A rectangle with this value in its four fields stands for no area, so it must come back
    // unchanged rather than be turned like real corners.
    Rect invalid = rect(0x7FFFFFF, 0x7FFFFFF, 0x7FFFFFF, 0x7FFFFFF);
    EXPECT_EQ(rotation(37) * invalid, invalid);
    // A quarter turn takes (x, y) to (-y, x), so y from 0 to 40 becomes x from -40 to 0.
    EXPECT_EQ(rotation(90) * rect(0, 20, 0, 40), rect(-40, 0, 0, 20));
}

TEST(MatrixProduct, AppliesRightOperandFirst) {
    Matrix scale{2, 0, 0, 3, Twips{10}, Twips{20}};
    Matrix move{1, 0, 0, 1, Twips{5}, Twips{7}};
    Matrix m = scale * move;  // move, then scale
    EXPECT_EQ(m * pt(1, 1), pt(2 * 6 + 10, 3 * 8 + 20));
    Matrix n = move;
    // Multiplying in place puts the new factor on the right, so here the scale comes first: (1, 1)
    // goes to (12, 23) and the move then gives (17, 30).
    n *= scale;
    EXPECT_EQ(n * pt(1, 1), pt(2 + 10 + 5, 3 + 20 + 7));
}

TEST(MatrixEquality, FloatsCompareAsNumbers) {
    // Comparing the stored bytes would get both cases wrong: the two zeros differ in their sign
    // bit, and a NaN has the same bits as itself.
    Matrix z{-0.0f, 0, 0, 1, Twips{0}, Twips{0}};
    Matrix p{0.0f, 0, 0, 1, Twips{0}, Twips{0}};
    EXPECT_EQ(z, p);
    Matrix n{NAN, 0, 0, 1, Twips{0}, Twips{0}};
    EXPECT_FALSE(n == n);
}

TEST(InterpolateAbout, TakesTheShortWayRound) {
    // The angles are 20 degrees apart through 180; a plain average of 170 and -170 would be 0 and
    // point the opposite way.
    Matrix from = rotation(170), to = rotation(-170);
    Matrix mid = from.interpolate_about(to, 0, 0, 0.5f);
    // Halfway is a half turn: a = cos 180, b = sin 180.
    EXPECT_NEAR(mid.a, -1.0f, 1e-5);
    EXPECT_NEAR(mid.b, 0.0f, 1e-5);
    EXPECT_NEAR(mid.d, -1.0f, 1e-5);
}

TEST(InterpolateAbout, MirroredMatricesStayMirroredWithoutHalfTurn) {
    Matrix from{-1, 0, 0, 1, Twips{0}, Twips{0}};
    Matrix to{-1, 0, 0, 1, Twips{2000}, Twips{400}};
    // Both ends share the same linear part, so it must hold at the steps between, while the
    // translation moves evenly: t = 0.25 gives (500, 100). One twip of slack allows for rounding.
    for (float t : {0.1f, 0.25f, 0.5f, 0.75f, 0.9f}) {
        Matrix m = from.interpolate_about(to, 100, 100, t);
        EXPECT_NEAR(m.a, -1.0f, 1e-6) << t;
        EXPECT_NEAR(m.d, 1.0f, 1e-6) << t;
        EXPECT_NEAR(m.tx.get(), 2000 * t, 1) << t;
        EXPECT_NEAR(m.ty.get(), 400 * t, 1) << t;
    }
}

TEST(InterpolateAbout, EndsAndPivotPath) {
    Matrix from = rotation(0), to = rotation(90);
    to.tx = Twips{1000};
    // A t below 0 is held at the start. The ends are compared exactly, so they must not pick up
    // rounding from being taken apart and rebuilt.
    EXPECT_EQ(from.interpolate_about(to, 50, 50, -1.0f), from);
    EXPECT_EQ(from.interpolate_about(to, 50, 50, 1.0f), to);
    // The pivot's image moves on the straight line between its two images.
    Matrix m = from.interpolate_about(to, 200, 0, 0.5f);
    // The images of the pivot are (200, 0) and (1000, 200), so halfway it should be near (600,
    // 100).
    auto p = m * pt(200, 0);
    auto p0 = from * pt(200, 0), p1 = to * pt(200, 0);
    EXPECT_NEAR(p.x.get(), (p0.x.get() + p1.x.get()) / 2.0, 1);
    EXPECT_NEAR(p.y.get(), (p0.y.get() + p1.y.get()) / 2.0, 1);
}

TEST(SteadierPivot, ChoosesThePointThatMovesLess) {
    Matrix a = Matrix::identity();
    Matrix b{1, 0, 0, 1, Twips{30}, Twips{0}};
    EXPECT_EQ(a.steadier_pivot(b, 500, 500), (swf::Point<std::int32_t>{0, 0}));  // equal movement
    // A rotation about (100, 0): that pivot stays, the origin moves.
    Matrix r = rotation(90);
    auto rp = r * pt(100, 0);
    // The turn alone takes (100, 0) to (0, 100), so a translation of (100, -100) brings it back to
    // its place. The origin then moves to (100, -100).
    r.tx = Twips{100 - rp.x.get()};
    r.ty = Twips{0 - rp.y.get()};
    EXPECT_EQ(a.steadier_pivot(r, 100, 0), (swf::Point<std::int32_t>{100, 0}));
    // Extreme translations don't overflow the difference.
    Matrix lo{1, 0, 0, 1, Twips{INT32_MIN}, Twips{0}};
    Matrix hi{1, 0, 0, 1, Twips{INT32_MAX}, Twips{0}};
    // The two x offsets are 4294967295 apart, more than a signed 32-bit integer holds.
    EXPECT_EQ(lo.steadier_pivot(hi, 7, 7), (swf::Point<std::int32_t>{0, 0}));
}

TEST(TransformStack, ComposesColourAndDropsProjection) {
    TransformStack stack;
    Transform top;
    top.color_transform.r_multiply = swf::Fixed8::from_bits(128);
    top.color_transform.r_add = 10;
    top.tz = 1.5;
    stack.push(top);
    Transform child;
    child.color_transform.r_multiply = swf::Fixed8::from_bits(128);
    child.color_transform.r_add = 100;
    child.perspective_projection = PerspectiveProjection{55.0, 1.0, 2.0};
    child.tz = 2.0;
    stack.push(child);
    const Transform& t = stack.transform();
    // Multipliers count 256 as one, so 0.5 * 0.5 = 0.25 is 64. The child's addition is scaled by
    // the parent before the parent's own is added: 100 * 0.5 + 10 = 60. The tz values add up to
    // 3.5.
    EXPECT_EQ(t.color_transform.r_multiply.get(), 64);
    EXPECT_EQ(t.color_transform.r_add, 60);
    EXPECT_FALSE(t.perspective_projection.has_value());
    EXPECT_EQ(t.tz, 3.5);
    stack.pop();
    stack.pop();
    stack.pop();  // the root stays
    EXPECT_EQ(stack.depth(), 1u);
    EXPECT_EQ(stack.transform(), Transform{});
}

TEST(TransformStack, ColourAddWrapsAt16Bits) {
    swf::ColorTransform top, child;
    top.g_add = 32767;
    child.g_add = 1;
    EXPECT_EQ(compose_color_transform(top, child).g_add, -32768);
}

TEST(Matrix3D, MultiplyAndDeterminant) {
    Matrix3D scale;
    // The values are stored column by column, so indexes 0, 5 and 10 are the diagonal.
    scale.raw_data[0] = 2;
    scale.raw_data[5] = 3;
    scale.raw_data[10] = 4;
    Matrix3D move;
    move.raw_data[12] = 5;  // translation x in column 3
    Matrix3D m = scale.multiply(move);
    EXPECT_EQ(m.raw_data[12], 10.0f);  // scale applied to the translation
    EXPECT_EQ(m.determinant(), 24.0f);
    // A projective matrix goes through the full expansion.
    Matrix3D p;
    // Read by columns, the first four numbers are the first entries of the four rows. The 1 at
    // index 3 therefore falls in the bottom row, which an affine matrix would have as 0 0 0 1.
    p.raw_data = {1, 2, 0, 1, 0, 1, 3, 0, 2, 0, 1, 0, 0, 0, 0, 1};
    // Rows: [1 0 2 0] [2 1 0 0] [0 3 1 0] [1 0 0 1]; det = 1*(1) - 0 + 2*(6) - 0 = 13.
    EXPECT_EQ(p.determinant(), 13.0f);
}

}  // namespace
}  // namespace pennon_render::matrix_test
