// The Geom2D and Geom2DMatrix programs: Rectangle, Point, Matrix and
// ColorTransform members traced for fixed values. The expected lines are
// the same arithmetic done in float64 by node, printed as ECMAScript prints
// numbers.
#include <gtest/gtest.h>

#include "core/avm2/flash/tests/harness_run.hpp"

namespace pennon_avm2_flash::geom2d_test {
namespace {

std::vector<std::string> without_trailing_empty(std::vector<std::string> lines) {
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
}

TEST(Geom2D, RectangleAndPointValues) {
    auto run = flash_test::run_harness(flash_test::program("Geom2D"), 1);
    ASSERT_EQ(run.status, 0) << run.errors;
    const std::vector<std::string> expected = {
        "(x=10, y=20, w=30, h=40) 10 40 20 60",
        "corners (x=10, y=20) (x=40, y=60) (x=30, y=40)",
        // left = 0 widens by 10; bottom = 100 makes the height 80.
        "moved edges (x=0, y=20, w=40, h=80)",
        "moved corner (x=5, y=5, w=35, h=95)",
        // The right and bottom edges are outside.
        "contains true false true false",
        "contains rect true false true",
        "intersection (x=30, y=50, w=10, h=10) true",
        "disjoint (x=0, y=0, w=0, h=0) false",
        "touching false",
        "union (x=10, y=20, w=40, h=50) (x=10, y=20, w=30, h=40) (x=100, y=100, w=5, h=5)",
        "empty true false true",
        "set empty (x=0, y=0, w=0, h=0)",
        "inflated (x=8.5, y=24, w=34, h=34)",
        "by points (x=6.5, y=22, w=36, h=36)",
        "set and copied (x=1, y=2, w=3, h=4) true false",
        "point (x=3, y=4) 5",
    };
    EXPECT_EQ(without_trailing_empty(run.traces), expected) << run.errors;
}

TEST(Geom2D, MatrixColorTransformAndPointStatics) {
    auto run = flash_test::run_harness(flash_test::program("Geom2DMatrix"), 1);
    ASSERT_EQ(run.status, 0) << run.errors;
    const std::vector<std::string> expected = {
        "matrix (a=1, b=2, c=3, d=4, tx=5, ty=6) (a=1, b=0, c=0, d=1, tx=0, ty=0)",
        // This matrix first, then the argument.
        "concat (a=2, b=6, c=6, d=12, tx=20, ty=38) (a=1, b=2, c=3, d=4, tx=5, ty=6)",
        "concat skew (a=4.5, b=-0.5, c=9.5, d=-2, tx=11.5, ty=3.5)",
        "concat scales (a=6, b=0, c=0, d=2, tx=31, ty=11)",
        "identity (a=1, b=0, c=0, d=1, tx=0, ty=0)",
        "invert scale (a=0.5, b=0, c=0, d=0.25, tx=-5, ty=-5)",
        "invert (a=-2, b=1, c=1.5, d=-0.5, tx=1, ty=-2)",
        // A zero determinant gives the identity; without skew there is no
        // determinant, only the reciprocals.
        "invert singular (a=1, b=0, c=0, d=1, tx=0, ty=0)",
        "invert zero (a=Infinity, b=0, c=0, d=Infinity, tx=-Infinity, ty=-Infinity)",
        "rotate (a=6.123233995736766e-17, b=1, c=-1, d=6.123233995736766e-17, tx=0, ty=0)",
        "rotate 0.5 (a=-0.08126851531803325, b=2.2345906623849485, c=0.7150455312543063, d=4.9486068633741, "
        "tx=1.5113595778266458, ty=7.662623064363252)",
        "scale translate (a=2, b=-2, c=6, d=-4, tx=10.5, ty=-6.25)",
        "points (x=3, y=4) (x=-2, y=-2)",
        "box (a=1.7551651237807455, b=1.438276615812609, c=-0.958851077208406, d=2.6327476856711183, tx=10, "
        "ty=20)",
        "box plain (a=2, b=0, c=0, d=3, tx=0, ty=0)",
        // Gradient boxes are 1638.4 units wide, centred on the box.
        "gradient (a=0.04315837287515549, b=0.02157918643757774, c=-0.04315837287515548, d=0.021579186437577745, "
        "tx=60, ty=45)",
        "gradient plain (a=0.06103515625, b=0, c=0, d=0.030517578125, tx=50, ty=25)",
        "set and copied (a=9, b=8, c=7, d=6, tx=5, ty=4)",
        // Rows and columns of (a c tx / b d ty / 0 0 1); w is left alone.
        "rows 1,3,5,42 2,4,6,42 0,0,1,42",
        "columns 1,2,0,42 3,4,0,42 5,6,1,42",
        "from rows (a=10, b=40, c=20, d=50, tx=30, ty=60)",
        "from columns (a=10, b=20, c=40, d=50, tx=70, ty=80)",
        "color (redMultiplier=0.5, greenMultiplier=2, blueMultiplier=1, alphaMultiplier=0.25, redOffset=10, "
        "greenOffset=-20, blueOffset=30, alphaOffset=40) 650270 4294901760",
        // The argument first, then this transform.
        "color concat (redMultiplier=1, greenMultiplier=1, blueMultiplier=3, alphaMultiplier=1, redOffset=60, "
        "greenOffset=80, blueOffset=20, alphaOffset=42)",
        // The colour offsets and multipliers only.
        "set color (redMultiplier=0, greenMultiplier=0, blueMultiplier=0, alphaMultiplier=0.5, redOffset=18, "
        "greenOffset=52, blueOffset=86, alphaOffset=7) 1193046",
        "point (x=2, y=4.5) (x=4, y=3.5) (x=3, y=4) 5",
        "equals true false false",
        "normalize (x=6, y=8) (x=0, y=0)",
        "offset (x=5, y=8.5)",
        "distance 5.315072906367325 5",
        "interpolate (x=0, y=1.375) (x=3, y=4) (x=-1, y=0.5)",
        "polar (x=1.0000000000000002, y=1.7320508075688772) (x=5, y=0)",
    };
    EXPECT_EQ(without_trailing_empty(run.traces), expected) << run.errors;
}

}  // namespace
}  // namespace pennon_avm2_flash::geom2d_test
