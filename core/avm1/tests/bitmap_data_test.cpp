// flash.display.BitmapData in a headless player: the result codes and the
// order arguments are read in, the pixels of each method beside the same
// pennon_bitmap operations called directly, and loadBitmap of a library
// bitmap ImageMagick made.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "avm1asm/avm1asm.hpp"
#include "core/avm1/player_side.hpp"
#include "core/avm1/tests/library_twin.hpp"
#include "core/bitmap/analysis_ops.hpp"
#include "core/bitmap/bitmap_tracking.hpp"
#include "core/bitmap/copy_ops.hpp"
#include "core/bitmap/noise.hpp"
#include "core/loading/tests/headless.hpp"
#include "core/player/player.hpp"
#include "core/render_display/bitmap_draw.hpp"
#include "swfbuild/swf_builder.hpp"
#include "testlib/files/temp_folder.hpp"
#include "testlib/logs/log_lines.hpp"

namespace avm1_bitmap_data_test {

namespace pb = pennon_bitmap;

// Holds what one script run needs until run_script returns. The lines are in a shared_ptr because
// the trace callback keeps its own reference, so the vector lives as long as either holder.
struct Run {
    std::unique_ptr<pennon_loading::testing::Headless> headless;
    std::shared_ptr<std::vector<std::string>> lines = std::make_shared<std::vector<std::string>>();
    // The folder holds the written movie and belongs to the run, so the file is there while the
    // player opens and plays it.
    testlib::TempFolder dir{"avm1-bitmap-data"};
};

// The script's trace lines after its first frame; `before` adds tags ahead of it.
std::vector<std::string> run_script(const std::string& js, std::uint8_t version,
                                    const std::function<void(swfbuild::MovieBuilder&)>& before = {}) {
    // Compiles the script, assembles it into one action block, wraps it in a one-frame movie
    // written to disk, and plays that frame with AVM1 attached. A failure on the way is reported
    // and gives an empty list, which a caller's comparison or line count then rejects.
    Run run;
    auto block = avm1asm::assemble_block(avm1_twin::compile(js));
    // The function returns a value, so a fatal GoogleTest assertion can't be used; the check is
    // reported and the early return follows by hand.
    EXPECT_TRUE(block);
    if (!block) return {};
    swfbuild::MovieBuilder m(version);
    m.stage(100, 100);
    // Extra tags have to precede the action block so that a script in the same frame can already
    // find the library symbols they define.
    if (before) before(m);
    m.do_action(*block).show_frame().end();
    const auto bytes = m.build();
    const auto file = run.dir.path / "movie.swf";
    // The stream is a temporary and closes at the end of this statement, which puts the whole
    // movie on disk before the player opens it.
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    pennon_loading::testing::HeadlessOptions options;
    options.movie = file;
    options.avm1 = [] { return std::make_unique<pennon_core::avm1::PlayerAvm1Side>(); };
    auto lines = run.lines;
    options.trace = [lines](std::string_view line) { lines->emplace_back(line); };
    auto opened = pennon_loading::testing::Headless::open(options);
    EXPECT_TRUE(opened) << (opened ? "" : opened.error());
    if (!opened) return {};
    (*opened)->step();
    return *run.lines;
}

std::string joined(const std::vector<std::string>& lines) {
    // Every line gets a newline, the last one too, so expected texts end in "\n" and a missing or
    // extra trace changes the result.
    std::string out;
    for (const auto& l : lines) out += l + "\n";
    return out;
}

// What the scripts share: short names and a dump of every pixel.
const char* kPrelude = R"(
var B = flash.display.BitmapData;
var R = flash.geom.Rectangle;
var P = flash.geom.Point;
var CT = flash.geom.ColorTransform;
function dump(bm) {
  var s = "";
  for (var y = 0; y < bm.height; y++)
    for (var x = 0; x < bm.width; x++) s += bm.getPixel32(x, y) + " ";
  trace(s);
}
)";

// The native counterpart of the script's dump. The cast to a signed 32-bit integer matches what
// getPixel32 gives a script: opaque white, 0xFFFFFFFF, reads -1.
std::string pixel_dump(pennon_render::RenderBackend& r, const pb::BitmapData& bd) {
    std::string s;
    for (std::uint32_t y = 0; y < bd->height(); ++y)
        for (std::uint32_t x = 0; x < bd->width(); ++x)
            s += fmt::format("{} ", static_cast<std::int32_t>(pb::get_pixel32(r, bd, x, y)));
    return s;
}

// A failed size check gives new's undefined (the native constructor's
// result is new's); a plain object under the prototype reads -1.
TEST(Avm1BitmapData, SizeLimitsFollowTheSwfVersion) {
    // The three sizes test a side just over 2880, a side of 8192 and an empty side. Version 8
    // refuses all of them, version 10 takes the first, version 13 also the second, and a width of
    // 0 is refused throughout.
    const std::string js = R"(
var B = flash.display.BitmapData;
trace(new B(2881, 10).width + " " + new B(8192, 1).width + " " + new B(0, 5).width);
)";
    // The log is captured from before the first run, since the warning counted at the end comes
    // from that run.
    pennon::testing::LogLines log("pennon_core::avm1::globals::bitmap_data");
    EXPECT_EQ(joined(run_script(js, 8)), "undefined undefined undefined\n");
    EXPECT_EQ(joined(run_script(js, 10)), "2881 undefined undefined\n");
    EXPECT_EQ(joined(run_script(js, 13)), "2881 8192 undefined\n");
    // Both sides are well within what the other runs accept, so it is the area of 4096 * 4096 =
    // 16,777,216 pixels that is refused.
    EXPECT_EQ(joined(run_script("trace(new flash.display.BitmapData(4096, 4096).width);", 12)), "undefined\n");
    const auto warned = log.starting("Invalid BitmapData size: 2881x10");
    // The same size is tried three times, but just the version 8 run refuses it, hence one
    // warning.
    EXPECT_EQ(warned.size(), 1u);
}

TEST(Avm1BitmapData, ResultCodesOfEveryMethod) {
    // The objects are changed as the script goes, so the lines depend on their order. Flood
    // filling turns o green, and a repeated fill with the same colour gives 0 where the first gave
    // 1. d is disposed before the "src" line so that later lines can pass it as a dead source.
    // b.draw(o) covers b with the opaque o, which is why the last comparison, b.compare(o), finds
    // no difference and gives 0.
    const std::string js = std::string(kPrelude) + R"(
var b = new B(4, 4, true, 0x80FF0000);
var o = new B(4, 4, false, 0xFF0000FF);
var d = new B(2, 2);
var r = new R(0, 0, 2, 2);
var p = new P(1, 1);
var ct = new CT();
var plain = {}; plain.__proto__ = B.prototype;
trace("new " + typeof new B(5) + " " + new B(5).width + " " + plain.width + " " + new B(2, 2).getPixel32(0, 0) + " " + new B(2, 2).transparent);
trace("px " + b.getPixel(1) + " " + b.getPixel32(9, 0) + " " + b.getPixel32(-1, 0) + " " + b.setPixel(0, 0) + " " +
      b.setPixel(0, 0, 0x123456) + " " + b.setPixel32(0, 0) + " " + b.setPixel32(0, 0, 0) + " " + b.scroll(1));
trace("fill " + b.fillRect(r) + " " + b.fillRect({x: 0, y: 0, width: 1}, 0) + " " + b.fillRect(r, 0xFF00FF00) + " " +
      o.floodFill(0, 0, 0xFF00FF00) + " " + o.floodFill(0, 0, 0xFF00FF00) + " " + o.floodFill(0, 0));
d.dispose();
trace("src " + b.copyPixels(o, r) + " " + b.copyPixels(5, r, p) + " " + b.copyPixels(d, r, p) + " " +
      b.copyPixels(o, {x: 0}, p) + " " + b.copyPixels(o, r, p));
trace("four " + b.paletteMap(o, r, p) + " " + b.paletteMap(o, r, p, []) + " " + b.merge(o, r, p, 1, 2) + " " +
      b.merge(o, r, p, 1, 2, 3) + " " + b.copyChannel(o, r, p, 1, 2) + " " + b.colorTransform(r, ct) + " " +
      b.colorTransform(r) + " " + b.colorTransform({}, ct) + " " + b.colorTransform(r, {}));
trace("gen " + b.pixelDissolve(o, r, p) + " " + b.pixelDissolve(o, r, p, 5) + " " + b.noise() + " " + b.noise(1) +
      " " + b.perlinNoise(1) + " " + b.perlinNoise(1, 1, 1, 1, false, false) + " " + b.threshold(o, r, p, "==") +
      " " + b.threshold(o, r, p, "==", 0));
var h = new B(4, 4, true, 0); h.setPixel32(1, 1, 0x80FFFFFF);
trace("hit " + h.hitTest(p, 0) + " " + h.hitTest({}, 0, p) + " " + h.hitTest(p, 0, o) + " " +
      h.hitTest(p, 0, o, {x: 0}) + " " + h.hitTest(p, 0, {x: 1}) + " " + h.hitTest(p, 0, d) + " " +
      h.hitTest({x: 0, y: 0}, 0, {x: 1, y: 1}) + " " + h.hitTest({x: 0, y: 0}, 0, {x: 2, y: 1}) + " " +
      h.hitTest({x: 0, y: 0}, 255, new R(0, 0, 4, 4)) + " " + h.hitTest({x: 0, y: 0}, 128, new R(0, 0, 4, 4)) + " " +
      h.hitTest({x: 5, y: 5}, 0, {x: 6, y: 6}));
trace("draw " + b.draw(123) + " " + b.draw(d) + " " + b.draw(o) + " " + b.applyFilter(o, r, p, {}) + " " +
      b.applyFilter(5, r, p, {}) + " " + b.applyFilter(d, r, p, {}));
trace("cmp " + b.compare() + " " + b.compare(5) + " " + b.compare(new B(3, 4)) + " " + b.compare(new B(4, 3)) +
      " " + b.compare(b) + " " + b.compare(d) + " " + typeof h.compare(o) + " " + b.compare(o));
trace("dead " + d.dispose() + " " + d.width + " " + d.clone() + " " + d.getPixel(0, 0) + " " + d.rectangle + " " +
      d.generateFilterRect() + " " + typeof b.generateFilterRect());
trace("rect " + b.rectangle + " " + b.getColorBoundsRect(0xFF000000) + " " + o.getColorBoundsRect(0xFFFFFFFF, 0xFF00FF00));
trace("cls " + B.RED_CHANNEL + B.GREEN_CHANNEL + B.BLUE_CHANNEL + B.ALPHA_CHANNEL + " " + B.loadBitmap("nothing"));
)";
    // A code often tells which argument was refused: copyPixels gives -1 for a missing one, -2 for
    // a source that is no bitmap, -3 for a disposed one, -4 for an incomplete rectangle and 0 when
    // done. compare uses -3 for another width and -4 for another height. Not every -1 is a
    // refusal: the pixel of new B(2, 2) is opaque white, and colorTransform gives -1 with full
    // arguments too. hitTest with alpha 0x80 = 128 hits at a threshold of 128 and misses at 255.
    EXPECT_EQ(joined(run_script(js, 8)),
              "new object -1 -1 -1 true\n"
              "px -1 0 0 -1 0 -1 0 -1\n"
              "fill -1 -1 0 1 0 -1\n"
              "src -1 -2 -3 -4 0\n"
              "four -1 -1 -1 -1 -1 -1 -1 -2 -3\n"
              "gen -1 0 -1 0 -1 0 -1 0\n"
              "hit -1 -2 true -4 -3 -3 true false false true true\n"
              "draw -2 -3 0 -1 -2 -3\n"
              "cmp -1 -2 -3 -4 0 -2 object 0\n"
              "dead -1 -1 -1 -1 -1 -1 undefined\n"
              "rect (x=0, y=0, w=4, h=4) -1 (x=0, y=0, w=4, h=4)\n"
              "cls 1248 undefined\n");
}

TEST(Avm1BitmapData, ArgumentsAreReadInTheirOrderBeforeAnyPixelChanges) {
    // The helper v wraps a value in an object that notes its tag when it is converted, so the log
    // shows both the order of the conversions and which arguments are converted at all. The log is
    // cleared after every trace, and each line stands for one call.
    const std::string js = std::string(kPrelude) + R"(
var log = "";
function v(n, t) { return {valueOf: function () { log += t + " "; return n; }, toString: function () { log += t + " "; return n; }}; }
var b = new B(4, 4, true, 0);
var o = new B(4, 4, false, 0xFF0000FF);
var r = new R(0, 0, 4, 4);
b.setPixel32(v(1, "x"), v(2, "y"), v(0xFF00FF00, "c")); trace(log); log = "";
b.threshold(o, r, {x: v(0, "px"), y: v(0, "py")}, v("==", "op"), v(0, "t"), v(0, "c"), v(0, "m"), true); trace(log); log = "";
b.copyChannel(o, r, {x: v(0, "px"), y: v(0, "py")}, v(1, "sc"), v(2, "dc")); trace(log); log = "";
b.noise(v(1, "s"), v(0, "lo"), v(255, "hi"), v(7, "ch")); trace(log); log = "";
b.perlinNoise(v(1, "bx"), v(1, "by"), v(2, "n"), v(3, "s"), false, false, v(7, "ch"), false,
              [{x: v(0, "o0x"), y: v(0, "o0y")}, 5, {x: v(0, "o2x")}]); trace(log); log = "";
b.getColorBoundsRect(v(0, "m"), v(0, "c")); trace(log); log = "";
var offsets = [];
for (var i = 0; i < 40; i++) offsets.push({x: v(0, "" + i), y: 0});
b.perlinNoise(1, 1, 2147483647, 1, false, false, 7, false, offsets); trace(log); log = "";
b.merge(o, r, {x: v(0, "px"), y: v(0, "py")}, v(1, "r"), v(1, "g"), v(1, "b"), v(1, "a")); trace(log); log = "";
b.copyPixels(o, {x: v(0, "x"), y: v(0, "y"), width: v(4, "w"), height: v(4, "h")}, {x: v(0, "px"), y: v(0, "py")}, o, {x: v(0, "ax"), y: v(0, "ay")}, true); trace(log); log = "";
)";
    // The order isn't that of the parameters everywhere: copyChannel reads its channels before the
    // point, and threshold reads the point first. perlinNoise reads as many offsets as there are
    // octaves, so with two octaves the third offset, "o2x", is not touched and the 5 between them
    // is passed over. With 2147483647 octaves it stops after 32 offsets, 0 to 31, although 40 are
    // given.
    EXPECT_EQ(joined(run_script(js, 8)),
              "x y c \n"
              "px py op t c m \n"
              "sc dc px py \n"
              "s lo hi ch \n"
              "bx by n s ch o0x o0y \n"
              "m c \n"
              "0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29 30 31 \n"
              "px py r g b a \n"
              "x y w h px py ax ay \n");
}

TEST(Avm1BitmapData, PixelsEqualTheBitmapOperationsCalledDirectly) {
    // The script and the direct calls below have to stay in step: each trace or dump here has one
    // entry in want, in the same order. Bitmaps are reused between dumps, so a call left out on
    // one side also changes later lines.
    const std::string js = std::string(kPrelude) + R"(
var a = new B(8, 6, true, 0);
a.fillRect(new R(1, 1, 5, 3), 0x80336699); dump(a);
a.setPixel32(0, 0, 0x40FF8000); a.setPixel32(7, 5, 0xFFFFFFFF); a.setPixel32(8, 0, 0xFFFFFFFF);
a.setPixel(2, 2, 0x445566); trace(a.getPixel32(2, 2) >> 24); dump(a);
var o = new B(8, 6, false, 0xFF102030); o.setPixel32(2, 2, 0x10ABCDEF); o.setPixel(3, 3, 0x445566); dump(o);
var c = new B(8, 6, false, 0xFF00FF00);
var m = new B(8, 6, true, 0); m.fillRect(new R(0, 0, 4, 6), 0x80000000);
c.copyPixels(a, new R(0, 0, 8, 6), new P(0, 0), m, new P(1, 0), true); dump(c);
var t = new B(8, 6, true, 0);
trace(t.threshold(a, new R(0, 0, 8, 6), new P(0, 0), ">", 0x40000000, 0xFF0000FF, 0xFF000000, true)); dump(t);
trace(t.threshold(a, new R(0, 0, 8, 6), new P(1, 0), "=<", 0x50000000, 0x7F00FF00, 0xFF000000, false)); dump(t);
var f = new B(8, 6, false, 0xFFFFFFFF); f.fillRect(new R(3, 0, 1, 6), 0xFF000000); f.floodFill(0, 0, 0xFF112233); dump(f);
var z = new B(8, 6, true, 0); z.noise(42, 10, 200, 15, false); dump(z); z.noise(-7, 0, 255, 7, true); dump(z);
var q = new B(8, 6, true, 0);
q.perlinNoise(4, 3, 2, 7, true, true, 15, false, [new P(1, 2), new P(3.5, 0)]); dump(q);
q.perlinNoise(5, 4, 2147483647, 9, false, false, 7, true); dump(q);
var k = new B(8, 6, true, 0x80FF8040); k.colorTransform(new R(2, 1, 4, 4), new CT(0.5, 1, 2, 1, 10, -20, 0, 0)); dump(k);
)";
    const auto lines = run_script(js, 8);
    // Fifteen lines are expected, and the count must be right before the loop at the end indexes
    // into them.
    ASSERT_EQ(lines.size(), 15u);

    pennon_render::NullRenderer r(pennon_render::ViewportSize{});
    std::vector<std::string> want;
    auto a = *pb::BitmapData::try_new(8, 6, true, 0);
    pb::fill_rect(r, a, {1, 1, 5, 3}, 0x80336699);
    want.push_back(pixel_dump(r, a));
    pb::set_pixel32(r, a, 0, 0, 0x40FF8000);
    pb::set_pixel32(r, a, 7, 5, 0xFFFFFFFF);
    // The script's 0x445566 corresponds to 0x665544 here: red and blue trade places between
    // setPixel's argument and the colour set_pixel takes. The script's extra setPixel32 at x = 8
    // has no counterpart, because it lies outside a bitmap 8 pixels wide and must change nothing.
    pb::set_pixel(r, a, 2, 2, 0x665544);
    // setPixel keeps the transparent pixel's alpha.
    want.push_back("-128");
    want.push_back(pixel_dump(r, a));
    auto o = *pb::BitmapData::try_new(8, 6, false, 0xFF102030);
    pb::set_pixel32(r, o, 2, 2, 0x10ABCDEF);
    pb::set_pixel(r, o, 3, 3, 0x665544);
    want.push_back(pixel_dump(r, o));
    auto c = *pb::BitmapData::try_new(8, 6, false, 0xFF00FF00);
    auto m = *pb::BitmapData::try_new(8, 6, true, 0);
    pb::fill_rect(r, m, {0, 0, 4, 6}, 0x80000000);
    // The mask is filled in columns 0 to 3 and read from (1, 0), so destination column 0 meets
    // mask column 1 and the masked part ends one column earlier than the fill.
    pb::copy_pixels_with_alpha_source(r, c, a, {0, 0, 8, 6}, 0, 0, m, 1, 0, true);
    want.push_back(pixel_dump(r, c));
    auto t = *pb::BitmapData::try_new(8, 6, true, 0);
    // threshold returns how many pixels passed the test; the script traces that number before it
    // dumps the pixels, so the count is queued first.
    want.push_back(std::to_string(pb::threshold(r, t, a, {0, 0, 8, 6}, 0, 0, pb::ThresholdOperation::Greater,
                                                0x40000000, 0xFF0000FF, 0xFF000000, true)));
    want.push_back(pixel_dump(r, t));
    // An operation that is none of the six acts as "<".
    want.push_back(std::to_string(pb::threshold(r, t, a, {0, 0, 8, 6}, 1, 0, pb::ThresholdOperation::Less, 0x50000000,
                                                0x7F00FF00, 0xFF000000, false)));
    want.push_back(pixel_dump(r, t));
    auto f = *pb::BitmapData::try_new(8, 6, false, 0xFFFFFFFF);
    // The black column at x = 3 runs the full height and cuts the bitmap in two. A flood fill from
    // (0, 0) therefore reaches columns 0 to 2 and leaves 4 to 7 white.
    pb::fill_rect(r, f, {3, 0, 1, 6}, 0xFF000000);
    pb::flood_fill(r, f, 0, 0, 0xFF112233);
    want.push_back(pixel_dump(r, f));
    auto z = *pb::BitmapData::try_new(8, 6, true, 0);
    pb::noise(z, 42, 10, 200, 15, false);
    want.push_back(pixel_dump(r, z));
    // The second call works on the same bitmap with a negative seed, all of 0 to 255 and grey
    // noise, so both the seed's sign and the grey path are compared.
    pb::noise(z, -7, 0, 255, 7, true);
    want.push_back(pixel_dump(r, z));
    auto q = *pb::BitmapData::try_new(8, 6, true, 0);
    // One offset per octave, the same two points the script passes; 3.5 checks that the fraction
    // survives.
    const pb::NoiseOffset offsets[] = {{1, 2}, {3.5, 0}};
    pb::perlin_noise(q, 4, 3, 2, 7, true, true, 15, false, offsets);
    want.push_back(pixel_dump(r, q));
    // 2^31 - 1 octaves give the pixels of 32.
    pb::perlin_noise(q, 5, 4, 32, 9, false, false, 7, true, {});
    want.push_back(pixel_dump(r, q));
    auto k = *pb::BitmapData::try_new(8, 6, true, 0x80FF8040);
    pb::ChannelTransform ct;
    // Multipliers are in 256ths: the script's 0.5 becomes 128 and its 2 becomes 512. Green and
    // alpha keep a factor of 1, so they aren't set.
    ct.r_mult = 128;
    ct.b_mult = 512;
    ct.r_add = 10;
    ct.g_add = -20;
    // The direct call takes two corners where the script gives a size: the rectangle (2, 1, 4, 4)
    // ends at x = 2 + 4 = 6 and y = 1 + 4 = 5.
    pb::color_transform(r, k, 2, 1, 6, 5, ct);
    want.push_back(pixel_dump(r, k));
    for (std::size_t i = 0; i < want.size(); ++i) EXPECT_EQ(lines[i], want[i]) << "line " << i;
}

TEST(Avm1BitmapData, DrawOfAClipAndOfAPathAndOfABitmap) {
    // The first bitmap is drawn from a clip object, the second from the clip's path given as a
    // String, and the third from the first bitmap. The last draw isn't traced, so there are five
    // lines in all.
    const std::string js = std::string(kPrelude) + R"(
_root.createEmptyMovieClip("c", 1);
c.beginFill(0x3366CC); c.moveTo(1, 1); c.lineTo(5, 1); c.lineTo(5, 4); c.lineTo(1, 4); c.lineTo(1, 1); c.endFill();
var d = new B(8, 6, true, 0); trace(d.draw(c)); dump(d);
var e = new B(8, 6, true, 0); trace(e.draw("c", new flash.geom.Matrix(1, 0, 0, 1, 2, 1))); dump(e);
var s = new B(8, 6, true, 0); s.draw(d, new flash.geom.Matrix(1, 0, 0, 1, -1, 0), new CT(1, 1, 1, 0.5, 0, 0, 0, 0)); dump(s);
)";
    const auto lines = run_script(js, 8);
    ASSERT_EQ(lines.size(), 5u);
    // Builds the dump of an 8 by 6 bitmap that is empty except for one rectangle. The right and
    // bottom edges are exclusive, so (1, 1) to (5, 4) covers 4 by 3 pixels.
    auto expected = [](int x0, int y0, int x1, int y1, std::uint32_t inside) {
        std::string s;
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 8; ++x)
                s +=
                    fmt::format("{} ", static_cast<std::int32_t>(x >= x0 && x < x1 && y >= y0 && y < y1 ? inside : 0u));
        return s;
    };
    EXPECT_EQ(lines[0], "0");
    EXPECT_EQ(lines[1], expected(1, 1, 5, 4, 0xFF3366CC));
    EXPECT_EQ(lines[2], "0");
    // The matrix moves the shape by (2, 1), which takes its corners from (1, 1) and (5, 4) to (3,
    // 2) and (7, 5).
    EXPECT_EQ(lines[3], expected(3, 2, 7, 5, 0xFF3366CC));
    // The same draw of a bitmap called directly.
    pennon_render::NullRenderer r(pennon_render::ViewportSize{});
    auto from = *pb::BitmapData::try_new(8, 6, true, 0);
    // Stands in for the script's first bitmap, whose dump was already checked above to be this
    // same rectangle.
    pb::fill_rect(r, from, {1, 1, 4, 3}, 0xFF3366CC);
    auto into = *pb::BitmapData::try_new(8, 6, true, 0);
    pennon_render_display::DrawOptions options;
    // A pixel is 20 twips, so the script's shift of -1 is -20 here. Below it, 128 of 256 is the
    // alpha factor 0.5.
    options.transform.matrix.tx = swf::Twips{-20};
    options.transform.color_transform.a_multiply = swf::Fixed8::from_bits(128);
    pennon_bitmap::BitmapTracking tracking;
    ASSERT_TRUE(pennon_render_display::draw(r, tracking, into, from, options));
    EXPECT_EQ(lines[4], pixel_dump(r, into));
}

// An opaque 24-bit PNG from ImageMagick, and its pixels as `txt:` lists them.
struct MagickPicture {
    std::vector<std::uint8_t> png;
    std::vector<std::uint32_t> rgb;
    std::uint32_t width = 0, height = 0;
};

MagickPicture magick_picture(const std::filesystem::path& dir) {
    MagickPicture out;
    const auto file = dir / "plasma.png";
    // The plasma is random, so the seed is fixed to make the runs repeatable. PNG24 keeps the file
    // free of a palette and an alpha channel, and the depth of 8 gives two hex digits per channel,
    // which the parsing below counts on. The test needs ImageMagick's convert on the machine.
    const std::string make = fmt::format("convert -seed 7 -size 7x5 plasma: -depth 8 PNG24:{}", file.string());
    EXPECT_EQ(std::system(make.c_str()), 0);
    std::ifstream in(file, std::ios::binary);
    out.png.assign(std::istreambuf_iterator<char>(in), {});
    const std::string text = avm1_twin::shell(fmt::format("convert {} -depth 8 txt:-", file.string()));
    std::istringstream lines(text);
    std::string line;
    std::getline(lines, line);
    // The first line of the listing carries the size; both numbers must be found, or the pixel
    // count can't be checked against it.
    EXPECT_EQ(std::sscanf(line.c_str(), "# ImageMagick pixel enumeration: %u,%u", &out.width, &out.height), 2);
    while (std::getline(lines, line)) {
        const auto hash = line.find('#');
        if (hash == std::string::npos) continue;
        // Each pixel line has its colour as "#RRGGBB"; the six digits after the mark are read in
        // base 16. Lines without a mark are skipped.
        out.rgb.push_back(static_cast<std::uint32_t>(std::stoul(line.substr(hash + 1, 6), nullptr, 16)));
    }
    return out;
}

TEST(Avm1BitmapData, LoadBitmapGivesTheLibraryPicturesPixels) {
    testlib::TempFolder tmp("avm1-load-bitmap");
    const auto pic = magick_picture(tmp.path);
    // Confirms that the listing was read completely before its colours serve as the expected
    // result.
    ASSERT_EQ(pic.rgb.size(), std::size_t{pic.width} * pic.height);
    const std::string js = std::string(kPrelude) + R"(
var l = B.loadBitmap("plasma");
trace(l.width + " " + l.height + " " + (l.__proto__ == B.prototype));
dump(l);
var again = B.loadBitmap("plasma");
again.setPixel32(0, 0, 0);
trace((l.getPixel32(0, 0) == again.getPixel32(0, 0)) + " " + again.getPixel32(0, 0));
var bare = B.loadBitmap.call({}, "plasma");
trace(typeof bare + " " + bare.width + " " + bare.__proto__);
trace(B.loadBitmap("jpeg") + " " + B.loadBitmap());
)";
    // In the SWF format tag 21 is DefineBitsJPEG2, which may also carry PNG data, here as
    // character 1. Tag 56 is ExportAssets: a count of one, then id 1 with the name "plasma". The
    // id in both must agree, or loadBitmap finds no picture under the name.
    const auto lines = run_script(js, 8, [&](swfbuild::MovieBuilder& m) {
        swfbuild::ByteWriter bits;
        bits.u16(1).bytes(pic.png);
        m.raw(21, bits.take());
        swfbuild::ByteWriter exports;
        exports.u16(1).u16(1).str("plasma");
        m.raw(56, exports.take());
    });
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], fmt::format("{} {} true", pic.width, pic.height));
    std::string want;
    // The PNG has no alpha, so the pixels are expected fully opaque, and the signed cast matches
    // the script's dump.
    for (const std::uint32_t rgb : pic.rgb) want += fmt::format("{} ", static_cast<std::int32_t>(0xFF000000u | rgb));
    EXPECT_EQ(lines[1], want);
    // Each call of loadBitmap gives a bitmap with pixels of its own: clearing a pixel in the
    // second leaves the first as it was.
    EXPECT_EQ(lines[2], "false 0");
    // The prototype comes from the object loadBitmap is called on. An empty object has none to
    // give, so the result is still an object but has neither a width nor a "__proto__".
    EXPECT_EQ(lines[3], "object undefined undefined");
    // An unknown export name and a missing argument both give undefined, not a null or an empty
    // bitmap.
    EXPECT_EQ(lines[4], "undefined undefined");
}

TEST(Avm1BitmapData, DisplacementMapBitmapsShareTheirPixels) {
    // Each read of mapBitmap gives a new object, so m1 and m2 differ, yet all of them stand on the
    // pixels of map. A later change to map is seen through m1 and through the filter alike.
    const std::string js = std::string(kPrelude) + R"(
var map = new B(2, 2, false, 0xFF123456);
var f = new flash.filters.DisplacementMapFilter(map, new P(0, 0), 1, 1, 1, 1);
var m1 = f.mapBitmap;
var m2 = f.mapBitmap;
trace((m1 == m2) + " " + m1.getPixel(0, 0) + " " + (m1.__proto__ == B.prototype));
f.mapBitmap = null;
map.setPixel(0, 0, 0x654321);
trace(f.mapBitmap.getPixel(0, 0) + " " + m1.getPixel(0, 0));
_root.createEmptyMovieClip("c", 1);
c.filters = [f];
trace(typeof c.filters[0] + " " + c.filters[0].mapBitmap + " " + new flash.filters.DisplacementMapFilter().mapBitmap);
)";
    // 0x123456 is 1193046 and 0x654321 is 6636321. The second line also shows that assigning null
    // left the filter's map in place. After a trip through a clip's filters list the filter is
    // still an object, but its mapBitmap reads undefined, as it does for a filter made without
    // arguments.
    EXPECT_EQ(joined(run_script(js, 8)), "false 1193046 true\n6636321 6636321\nobject undefined undefined\n");
}

}  // namespace avm1_bitmap_data_test
