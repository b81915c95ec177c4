// The Filters and Geom3D programs: the ten filter classes set on Sprites and
// read back with the precision of the render fields, the limits and refusals
// of the conversion, BitmapFilter's allocator, generateRandomBytes, and the
// fixed values of Matrix3D, PerspectiveProjection and Transform.
#include <gtest/gtest.h>

#include "core/avm2/flash/tests/harness_run.hpp"

namespace pennon_avm2_flash::filters_test {
namespace {

// Keeps the order of the lines and drops those that are empty or start with a digit, so an
// expected line compared through it has to start with something else. A line starting with a minus
// sign would be kept.
std::vector<std::string> lines_without_pairs(const std::vector<std::string>& traces) {
    std::vector<std::string> out;
    // The emptiness test comes first because t[0] is read next. The cast is needed because isdigit
    // is undefined for a negative char other than EOF.
    for (const auto& t : traces)
        if (!t.empty() && !std::isdigit(static_cast<unsigned char>(t[0]))) out.push_back(t);
    return out;
}

// The whole trace is compared, so a line added to, dropped from or moved in the program's output
// fails the test even when each value is right.
TEST(Filters, SetReadBackLimitsAndRefusals) {
    auto run = flash_test::run_harness(flash_test::program("Filters"), 2);
    ASSERT_EQ(run.status, 0) << run.errors;
    // The numbers read back are those of the stored fields, not those the script set. Alpha 0.5 is
    // kept as 127 and returns as 127 / 255 = 0.498..., 0.75 as 191 / 255 = 0.749... An angle of 45
    // returns as 51471 / 65536 radians, which is 44.99925 degrees. Matrix entries pass through
    // single precision, so 0.1 gains its long tail, while 0.5 is exact. A colour matrix always has
    // 20 entries: 25 given are cut and 5 are padded with zeros. Convolution sides stop at 255,
    // hence 255 x 255 = 65025 entries.
    const std::vector<std::string> expected = {
        // Angle 45 is 51471 in 16.16 radians; alpha 0.5 is the byte 127.
        "bevel distance=5 angle=44.999253346524966 highlightColor=16776960 highlightAlpha=0.4980392156862745 "
        "shadowColor=255 shadowAlpha=0.7490196078431373 blurX=6 blurY=4 strength=2.5 quality=2 type=outer "
        "knockout=false",
        "blur blurX=5 blurY=3 quality=2",
        "matrix 0.5,0.10000000149011612,0,0,10,0,1,0,0,0,0.20000000298023224,0,0.30000001192092896,0,0,0,0,0,1,0",
        "convolution matrixX=3 matrixY=3 divisor=8 bias=0 preserveAlpha=true clamp=true color=0 alpha=0 "
        "m=0,1,0,1,4,1,0,1,0",
        "displacement mapBitmap=null componentX=1 componentY=2 scaleX=5 scaleY=6 mode=clamp color=1122867 "
        "alpha=0.4980392156862745 point=3,4",
        "shadow distance=4 angle=44.999253346524966 color=128 alpha=0.4980392156862745 blurX=3 blurY=3 "
        "strength=1.5 quality=1 inner=false knockout=false hideObject=false",
        "glow color=65280 alpha=0.4980392156862745 blurX=5 blurY=5 strength=2 quality=2 inner=false knockout=false",
        "gradient bevel distance=4 angle=29.999502231016645 blurX=4 blurY=4 strength=1 quality=1 type=inner "
        "knockout=false colors=16777215,8421504,0 alphas=1,0.4980392156862745,1 ratios=0,128,255",
        "gradient glow distance=3 angle=59.999878726247054 type=outer knockout=true colors=16711680,255 "
        "alphas=0.24705882352941178,1 ratios=0,255",
        "copies true",
        "blur limits blurX=0 blurY=0 quality=15 blurX=1000 quality=0",
        // 300 is limited to 255, whose 8.8 value saturates at 32767.
        "strength 2.5 127.99609375 0",
        "alpha 1 0 0",
        "colour 1122867",
        "hide inner inner=true hideObject=true quality=1",
        "types full full inner",
        // Two stops (colours and ratios decide); the second past the alphas is opaque.
        "stops 1,2 / 0.4980392156862745,1 / 10,20",
        "hole 1,0",
        "matrix 25 1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20",
        "matrix 5 1,2,3,4,5,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0",
        "convolution pad 1,2,3,4,0,0,0,0,0",
        "convolution 300 255 255",
        // The list follows the stored size: no wrap to empty, no 16 GB.
        "convolution 65536 255 255 65025",
        "convolution 100000x40000 255 255 65025",
        // Both walked by what they hold: no two-billion-step loops.
        "sparse matrix 1,2,NaN,NaN",
        "sparse list 1 9",
        "component 4294967295",
        "mode Wrap ArgumentError: Error #2008: Parameter mode must be one of the accepted values.",
        "number ArgumentError: Error #2005: Parameter 0 is of the incorrect type. Should be type Filter.",
        "null shader TypeError: Error #2007: Parameter shader must be non-null.",
        "own filter ArgumentError: Error #2012: OwnFilter$ class cannot be instantiated.",
        "base filter ArgumentError: Error #2012: BitmapFilter$ class cannot be instantiated.",
        "kept 1 7",
        "derived 2 3 1,2",
        "hole list 1",
        "cleared 0",
        "random 1 1024",
        "random 0 Error: Error #2004: One of the parameters is invalid.",
        "random 1025 Error: Error #2004: One of the parameters is invalid.",
    };
    // The harness's error output is attached because a script that stops early shows up here only
    // as a shorter list.
    EXPECT_EQ(run.traces, expected) << run.errors;
}

// Covers single precision storage, the arguments that are refused with their exact error texts,
// and how a display object's matrix, matrix3D and projection affect one another.
TEST(Geom3D, FixedValues) {
    auto run = flash_test::run_harness(flash_test::program("Geom3D"), 2);
    ASSERT_EQ(run.status, 0) << run.errors;
    // Field of view and focal length are converted both ways: 90 degrees gives 250 x cot(45
    // degrees) = 250, and a focal length of 250 gives 90 again. Both ends of the range, 0 and 180,
    // are refused. A scale of zero is an error but NaN passes. Setting a 2D matrix leaves matrix3D
    // null, and the other way round.
    const std::vector<std::string> expected = {
        "identity 1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1",
        "single 0.10000000149011612",
        "short 0.10000000149011612",
        "scale zero ArgumentError: Error #2183: Scale values must not be zero.",
        "scale NaN ok",
        "decompose style Error: Error #2187: Invalid orientation style EulerAngles.  Value must be one of "
        "'Orientation3D.EULER_ANGLES', 'Orientation3D.AXIS_ANGLE', or 'Orientation3D.QUATERNION'.",
        "row null TypeError: Error #2007: Parameter vector3D must be non-null.",
        "row 4 ArgumentError: Error #2004: One of the parameters is invalid.",
        "rotate 0 1",
        "fixed vout RangeError: Error #1126: Cannot change the length of a fixed Vector.",
        "vout 6",
        "fov 55 center 250,250",
        // 250 x cot(27.5 degrees) in single precision.
        "focal 480.24554443359375",
        "fov 180 ArgumentError: Error #2182: Invalid fieldOfView value.  The value must be greater than 0 and less "
        "than 180.",
        "fov 0 ArgumentError: Error #2182: Invalid fieldOfView value.  The value must be greater than 0 and less "
        "than 180.",
        "focal at 90 250",
        "fov at focal 250 90",
        "toMatrix3D 250,0,0,0,0,250,0,0,0,0,1,1,0,0,0,0",
        "matrix after 3D null x 10.5 z 30",
        "matrix3D after matrix null",
        "projection null",
        "bound fov 55",
        "bound after set 70",
        "pixelBounds 10 20 100 50",
        "copied 7 2 0.5 10",
        "transform null TypeError: Error #2007: Parameter transform must be non-null.",
        "null transform TypeError: Error #2007: Parameter displayObject must be non-null.",
        "concatenated 5 0 0 5 0 0",
    };
    // Lines starting with a digit are left out of this comparison, so a change in them does not
    // fail the test. All the other lines must match in order.
    EXPECT_EQ(lines_without_pairs(run.traces), expected) << run.errors;
}

}  // namespace
}  // namespace pennon_avm2_flash::filters_test
