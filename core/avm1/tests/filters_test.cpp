// The filter classes of flash.filters: defaults, setters' coercions, the
// gradient entry fitting, clone, and the render filters the objects give.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/avm1/globals/filters.hpp"
#include "core/avm1/tests/library_twin.hpp"
#include "core/avm1/tests/machine.hpp"

namespace avm1_filters_test {

using avm1_machine_test::run_program;

// Each case is a JavaScript expression (after `setup`) and the text its trace gives.
struct FilterCase {
    const char* expression;
    const char* expected;
};

// Builds one program from the helpers, `setup` and a trace per case, so the cases share their
// objects and run in order: a value that one case sets is still there for the next. `sr` assigns
// and reads back, which shows what the setter stored and not what it was given.
std::string run_filter_cases(const std::string& setup, const std::vector<FilterCase>& cases, uint8_t version = 8) {
    std::string js = "var F = flash.filters;\nfunction sr(o, k, v) { o[k] = v; return o[k]; }\n" + setup + "\n";
    for (const FilterCase& c : cases) js += std::string("trace(") + c.expression + ");\n";
    const auto r = run_program(avm1_twin::compile(js), version);
    return r.joined();
}

std::string filter_expected_of(const std::vector<FilterCase>& cases) {
    std::string out;
    for (const FilterCase& c : cases) out += std::string(c.expected) + "\n";
    return out;
}

// Compares the whole output at once, so a missing or extra line fails as well as a wrong one; the
// setup is printed to tell which group failed.
void expect_filter_cases(const std::string& setup, const std::vector<FilterCase>& cases) {
    EXPECT_EQ(run_filter_cases(setup, cases), filter_expected_of(cases)) << setup;
}

// Blurs are held to 0..255 and the quality to 0..15, so BlurFilter(300, -5, 20) reads 255 0 15.
// The quality is first wrapped to 32 bits: 4294967297 is 2^32 + 1 and gives 1. A colour keeps its
// low 24 bits, so -1 reads 16777215. Angles wrap at 360 and keep their sign: 450 gives 90 and -450
// gives -90.
TEST(Avm1Filters, DropShadowGlowAndBlurDefaultsAndCoercions) {
    // An alpha is stored as a byte and read back over 255: 0.25 * 255 = 63.75 gives 63 / 255, and
    // NaN gives 0. Setting the colour must leave that byte alone, which is why the alpha is read
    // again after it.
    expect_filter_cases(
        "var d = new F.DropShadowFilter(); var g = new F.GlowFilter(); var b = new F.BlurFilter();"
        "var c = new F.BlurFilter(300, -5, 20); var e = new F.DropShadowFilter();"
        "var g2 = new F.GlowFilter(0x00FF00);",
        {
            {"d.angle == 44.99999997722789", "true"},
            {"d.distance + ' ' + d.color + ' ' + d.alpha + ' ' + d.strength + ' ' + d.quality", "4 0 1 1 1"},
            {"d.blurX + ' ' + d.blurY + ' ' + d.inner + ' ' + d.knockout + ' ' + d.hideObject",
             "4 4 false false false"},
            {"g.color + ' ' + g.alpha + ' ' + g.blurX + ' ' + g.blurY + ' ' + g.strength + ' ' + g.quality",
             "16711680 1 6 6 2 1"},
            {"b.blurX + ' ' + b.blurY + ' ' + b.quality", "4 4 1"},
            {"c.blurX + ' ' + c.blurY + ' ' + c.quality", "255 0 15"},
            {"F.BlurFilter(1, 2, 3)", "undefined"},
            // The payload kind must match the dispatcher's.
            {"ASnative(1102, 1).call(g)", "undefined"},
            {"ASnative(1103, 11).call(g)", "6"},
            {"Math.abs(sr(e, 'angle', 450) - 90) < 1e-9", "true"},
            {"Math.abs(sr(e, 'angle', -450) + 90) < 1e-9", "true"},
            {"(sr(e, 'alpha', 0.25) == 63 / 255) + ' ' + sr(e, 'color', -1) + ' ' + (e.alpha == 63 / 255)",
             "true 16777215 true"},
            {"sr(e, 'color', 0x1FF0000)", "16711680"},
            {"sr(e, 'alpha', 0.5) == 127 / 255", "true"},
            {"sr(e, 'alpha', NaN)", "0"},
            {"sr(e, 'strength', 300)", "255"},
            {"sr(e, 'strength', 200)", "200"},
            {"sr(e, 'quality', 16)", "15"},
            {"sr(e, 'quality', -3)", "0"},
            {"sr(e, 'quality', 4294967297)", "1"},
            {"1 / sr(e, 'blurX', -0)", "Infinity"},
            {"sr(e, 'blurX', NaN)", "NaN"},
            {"g2.alpha", "1"},
            {"(sr(g2, 'alpha', 0.5) == 127 / 255) + ' ' + sr(g2, 'color', 255) + ' ' + (g2.alpha == 127 / 255)",
             "true 255 true"},
            // Setters without an argument change nothing.
            {"ASnative(1102, 2).call(b) + ' ' + b.blurX", "undefined 4"},
        });
}

// Colours, alphas and ratios must agree in length. Two colours with one alpha get a 1 for the
// missing alpha; three colours with two ratios are cut to two; twenty entries are cut to 16.
// Setting one colour and then three again brings back the alphas and ratios of all three, so the
// shorter list hides the others without dropping them.
TEST(Avm1Filters, TheGradientArraysAreFittedTogether) {
    // Gradient alphas are rounded to a byte, while 0.2, 0.4 and 0.6 are exactly 51, 102 and 153
    // and read back unchanged. Ratios are held to 0..255 and lose their fraction. A type name is
    // matched with its case, and one that is not known gives full. ASnative(1108, 1000) turns the
    // plain object `o` itself into a filter, so the getter 21 then answers on it.
    expect_filter_cases(
        "var n = new F.GradientGlowFilter(); var b = new F.GradientBevelFilter();"
        "var two = new F.GradientGlowFilter(4, 45, [0xFF0000, 0x0000FF], [1], [0, 255]);"
        "var cut = new F.GradientGlowFilter(4, 45, [1, 2, 3], [1, 1, 1], [0, 255]);"
        "var many = []; var ratios = []; for (var i = 0; i < 20; i++) { many.push(i); ratios.push(i); }"
        "var big = new F.GradientGlowFilter(4, 45, many, many, ratios);"
        "var k = new F.GradientBevelFilter(4, 45, [1, 2, 3], [0.2, 0.4, 0.6], [0, 128, 255]);"
        "var o = {};",
        {
            {"n.colors.length + ' ' + n.alphas.length + ' ' + n.ratios.length + ' ' + n.type", "0 0 0 inner"},
            {"b.distance + ' ' + b.blurX + ' ' + b.blurY + ' ' + b.strength + ' ' + b.quality", "4 4 4 1 1"},
            {"two.colors + ' / ' + two.alphas + ' / ' + two.ratios", "16711680,255 / 1,1 / 0,255"},
            {"cut.colors", "1,2"},
            {"big.colors.length", "16"},
            {"sr(n, 'colors', 5).length", "0"},
            {"sr(two, 'alphas', 5) + ' / ' + sr(two, 'ratios', 5)", "1,1 / 0,255"},
            {"sr(k, 'colors', [7]) + ' ' + sr(k, 'colors', [1, 2, 3]) + ' ' + k.alphas + ' ' + k.ratios",
             "7 1,2,3 0.2,0.4,0.6 0,128,255"},
            {"sr(k, 'alphas', [0.5])[0] == 128 / 255", "true"},
            {"sr(k, 'ratios', [-10, 300, 12.7])", "0,255,12"},
            {"sr(k, 'type', 'INNER') + ' ' + sr(k, 'type', 'full') + ' ' + sr(k, 'type', 5)", "full full full"},
            {"sr(k, 'type', 'outer')", "outer"},
            {"sr(k, 'blurX', NaN)", "0"},
            {"new F.BevelFilter().type", "inner"},
            {"(ASnative(1108, 1000).call(o) == o) + ' ' + ASnative(1108, 21).call(o)", "true inner"},
        });
}

// Two points where this class differs from the gradient ones: the alpha 0.5 is cut to 127 / 255
// and not rounded to 128, and a NaN blur stays NaN where they store 0.
TEST(Avm1Filters, BevelKeepsNaNBlursAndTruncatesItsAlphas) {
    expect_filter_cases(
        "var v = new F.BevelFilter();",
        {
            {"v.highlightColor + ' ' + v.highlightAlpha + ' ' + v.shadowColor + ' ' + v.shadowAlpha", "16777215 1 0 1"},
            {"sr(v, 'highlightAlpha', 0.5) == 127 / 255", "true"},
            {"sr(v, 'blurX', NaN)", "NaN"},
            {"v.angle == 44.99999997722789", "true"},
        });
}

// Given a size but no divisor, the constructor takes the sum of the entries: [1, 2, 3] padded to
// nine gives 6, and nine zeros give 0; a given 0 is kept. The matrix setter does not cut to the
// size, so 12 entries stay on a 3 by 3 filter. Setting matrixX does fit the matrix: 20 is held to
// 15, and 15 * 3 gives 45.
TEST(Avm1Filters, ConvolutionMatrixRules) {
    expect_filter_cases(
        "var c = new F.ConvolutionFilter(); var s = new F.ConvolutionFilter(3, 3);"
        "var p = new F.ConvolutionFilter(3, 3, [1, 2, 3]);"
        "var z = new F.ConvolutionFilter(3, 3, [1, 1, 1, 1, 1, 1, 1, 1, 1], 0);"
        "var col = new F.ConvolutionFilter(0, 0, [], 1, 0, true, true, 0x123456);"
        "var huge = new F.ConvolutionFilter(); huge.matrix = {length: 2000000000};"
        "var past = {length: 70000}; past[65535] = 7; past[65536] = 9;"
        "var cut = new F.ConvolutionFilter(); cut.matrix = past;",
        {
            {"c.matrixX + ' ' + c.matrixY + ' [' + c.matrix + '] ' + c.divisor + ' ' + c.bias", "0 0 [] 1 0"},
            {"c.preserveAlpha + ' ' + c.clamp + ' ' + c.color + ' ' + c.alpha", "true true 0 0"},
            {"s.matrix + ' ' + s.divisor", "0,0,0,0,0,0,0,0,0 0"},
            {"p.matrix + ' ' + p.divisor", "1,2,3,0,0,0,0,0,0 6"},
            {"z.divisor", "0"},
            {"sr(s, 'matrix', [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12]).length", "12"},
            {"sr(s, 'matrixX', 20) + ' ' + s.matrix.length", "15 45"},
            {"col.alpha + ' ' + col.color", "1 1193046"},
            {"sr(col, 'color', 0) + ' ' + col.alpha", "0 1"},
            // At most 65,536 entries are kept, and no further element is read.
            {"huge.matrix.length", "65536"},
            {"cut.matrix.length + ' ' + cut.matrix[65535]", "65536 7"},
        });
}

// A matrix assigned from a short array, or from a number, has NaN in the entries that are not
// there, not the identity's values. Component numbers wrap to signed 32 bits, so 4294967295 reads
// -1. Scales are held to 65535 either way, with NaN at the lower end.
TEST(Avm1Filters, ColorMatrixAndDisplacementMapRules) {
    // The point's coordinates are cut towards zero, 3.9 to 3 and -2.5 to -2. P has x and y on its
    // prototype alone, and they are not taken. A value that is no object sets the point back to 0,
    // 0, which the case shows by setting 1, 1 first.
    expect_filter_cases(
        "var m = new F.ColorMatrixFilter(); var d = new F.DisplacementMapFilter();"
        "function P() {} P.prototype.x = 5; P.prototype.y = 6;",
        {
            {"m.matrix", "1,0,0,0,0,0,1,0,0,0,0,0,1,0,0,0,0,0,1,0"},
            {"sr(m, 'matrix', [2])", "2,NaN,NaN,NaN,NaN,NaN,NaN,NaN,NaN,NaN,NaN,NaN,NaN,NaN,NaN,NaN,NaN,NaN,NaN,NaN"},
            {"sr(m, 'matrix', 3)[0] + ' ' + m.matrix[19]", "NaN NaN"},
            {"sr(m, 'matrix', [1])[0] + ' ' + sr(m, 'matrix', null)[0]", "1 1"},
            {"d.mapBitmap + ' ' + d.mapPoint + ' ' + d.componentX + ' ' + d.componentY", "undefined (x=0, y=0) 0 0"},
            {"d.scaleX + ' ' + d.scaleY + ' ' + d.mode + ' ' + d.color + ' ' + d.alpha", "0 0 wrap 0 0"},
            {"sr(d, 'mode', 'CLAMP') + ' ' + sr(d, 'mode', 'ignore')", "wrap ignore"},
            {"sr(d, 'scaleX', 100000) + ' ' + sr(d, 'scaleX', NaN)", "65535 -65535"},
            {"sr(d, 'mapPoint', {x: 3.9, y: -2.5})", "(x=3, y=-2)"},
            {"sr(d, 'mapPoint', new P())", "(x=0, y=0)"},
            {"sr(d, 'mapPoint', {x: 1, y: 1}) + ' ' + sr(d, 'mapPoint', 7)", "(x=1, y=1) (x=0, y=0)"},
            {"sr(d, 'componentX', 4294967295)", "-1"},
            {"sr(d, 'mapBitmap', null)", "undefined"},
        });
}

// The clone gets its own record, so a new matrix on `k` leaves `c` at 1,2. Properties put on the
// object by the script, like `extra`, are not carried over, and clone on an object without a
// record gives undefined.
TEST(Avm1Filters, CloneCopiesTheRecordAndKeepsThePrototypeOnly) {
    expect_filter_cases(
        "var c = new F.ConvolutionFilter(2, 1, [1, 2]); c.extra = 1; var k = c.clone();"
        "k.matrix = [5, 6];",
        {
            {"c.matrix + ' ' + k.matrix", "1,2 5,6"},
            {"k.extra + ' ' + (k.__proto__ == c.__proto__) + ' ' + (k instanceof F.ConvolutionFilter)",
             "undefined true true"},
            {"new F.GlowFilter(0xFF).clone().color", "255"},
            {"F.BitmapFilter.prototype.clone.call({})", "undefined"},
        });
}

TEST(Avm1Filters, PropertiesExistFromSwf8Only) {
    const std::string js = "var b = new flash.filters.BlurFilter(); trace(b.blurX);";
    EXPECT_EQ(run_program(avm1_twin::compile(js), 7).joined(), "undefined\n");
    EXPECT_EQ(run_program(avm1_twin::compile(js), 8).joined(), "4\n");
}

}  // namespace avm1_filters_test
