// BitmapData on the stage, in frames the harness draws: bitmap fills of the
// drawing methods, bitmaps attached to clips, and a displacement map filter
// moving pixels by the channels of its map bitmap.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <fmt/format.h>

#include "avm1asm/avm1asm.hpp"
#include "core/avm1/tests/library_twin.hpp"
#include "core/avm2/flash/tests/drawing/picture_compare.hpp"
#include "swfbuild/swf_builder.hpp"
#include "testlib/files/temp_folder.hpp"

namespace avm1_bitmap_pictures_test {

namespace fs = std::filesystem;
using pennon_avm2_flash::testing::Picture;

// The frame the harness draws of a 200 x 100 SWF 8 movie running `js` on its
// first frame (white background).
Picture frame_of(const testlib::TempFolder& tmp, const std::string& name, const std::string& js) {
    // The script is compiled to assembly text and then assembled to bytes. A failure at this step
    // is reported and gives an empty Picture, so callers assert that `rgba` is not empty before
    // they sample it.
    auto block = avm1asm::assemble_block(avm1_twin::compile(js));
    EXPECT_TRUE(block) << block.error().to_string();
    if (!block) return {};
    swfbuild::MovieBuilder m(8);
    m.stage(200, 100).frame_rate(30).background(swfbuild::Rgba{255, 255, 255, 255});
    m.do_action(*block).show_frame().end();
    const auto bytes = m.build();
    const fs::path file = tmp.path / (name + ".swf");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the harness opens it.
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // `name` gives both the SWF file and the folder of frames, so two calls that share one
    // temporary folder need different names.
    const fs::path dir = tmp.path / name;
    EXPECT_EQ(pennon_avm2_flash::testing::run_harness(file, dir, 1), "") << name;
    return pennon_avm2_flash::testing::read_picture(dir / "frame_0001.png");
}

// Pixels lie row by row, four bytes each, and alpha is dropped. In a picture 200 wide, (5, 15)
// starts at byte (15 * 200 + 5) * 4 = 12020.
std::uint32_t rgb_of(const Picture& p, std::uint32_t x, std::uint32_t y) {
    // The set top byte keeps this value apart from every 24-bit colour, so a sample off the
    // picture fails even where white (0xFFFFFF) is wanted.
    if (x >= p.width || y >= p.height) return 0xFFFFFFFF;
    const std::uint8_t* px = &p.rgba[(static_cast<std::size_t>(y) * p.width + x) * 4];
    return (std::uint32_t{px[0]} << 16) | (std::uint32_t{px[1]} << 8) | px[2];
}

// A stage pixel and the colour wanted there as 0xRRGGBB.
struct Sample {
    std::uint32_t x, y, rgb;
};

// Colours are compared as hex text so that a failure prints them readably, and EXPECT lets the
// remaining samples be checked after a mismatch.
void expect_samples(const Picture& p, std::initializer_list<Sample> samples) {
    for (const Sample& s : samples)
        EXPECT_EQ(fmt::format("{:06x}", rgb_of(p, s.x, s.y)), fmt::format("{:06x}", s.rgb)) << s.x << "," << s.y;
}

// A 2 x 2 checker: red, green over blue, black.
const char* kChecker = R"(
var B = flash.display.BitmapData;
var bm = new B(2, 2, false, 0xFFFF0000);
bm.setPixel32(1, 0, 0xFF00FF00); bm.setPixel32(0, 1, 0xFF0000FF); bm.setPixel32(1, 1, 0xFF000000);
function square(c, x, y, w, h) { c.moveTo(x, y); c.lineTo(x + w, y); c.lineTo(x + w, y + h); c.lineTo(x, y + h); c.lineTo(x, y); c.endFill(); }
)";

// Each of the four clips fills its own part of the stage, so every sample is decided by one
// beginBitmapFill call.
TEST(Avm1BitmapPictures, BeginBitmapFillPaintsTheBitmapUnderItsMatrix) {
    const testlib::TempFolder tmp("avm1-bitmap-fill");
    const std::string js = std::string(kChecker) + R"(
_root.createEmptyMovieClip("a", 1);
a.beginBitmapFill(bm, new flash.geom.Matrix(10, 0, 0, 10, 0, 0), true, false); square(a, 0, 0, 60, 40);
_root.createEmptyMovieClip("b", 2);
b.beginBitmapFill(bm, {a: 10, b: 0, c: 0, d: 10, tx: 0}); square(b, 100, 0, 40, 40);
_root.createEmptyMovieClip("c", 3);
c.beginBitmapFill({}, new flash.geom.Matrix(10, 0, 0, 10, 0, 0)); square(c, 150, 0, 40, 40);
_root.createEmptyMovieClip("d", 4);
d.beginBitmapFill(bm, new flash.geom.Matrix(10, 0, 0, 10, 0, 60), false); square(d, 0, 60, 60, 40);
)";
    const Picture p = frame_of(tmp, "fill", js);
    ASSERT_FALSE(p.rgba.empty());
    // A stage pixel goes back through the matrix to a bitmap pixel. In clip a, (35, 25) divided by
    // ten is (3, 2), which repeats to (1, 0), green. In clip d, ty is 60, so (15, 75) becomes (1,
    // 1), black.
    expect_samples(p, {
                          // Scaled by ten and repeated.
                          {5, 5, 0xFF0000},
                          {15, 5, 0x00FF00},
                          {5, 15, 0x0000FF},
                          {15, 15, 0x000000},
                          {25, 5, 0xFF0000},
                          {35, 25, 0x00FF00},
                          {55, 35, 0x000000},
                          // Without "ty" the matrix is the identity: one pixel a bitmap pixel.
                          {100, 0, 0xFF0000},
                          {101, 0, 0x00FF00},
                          {102, 1, 0x0000FF},
                          {103, 1, 0x000000},
                          // Not a BitmapData: the fill has no style.
                          {165, 15, 0xFFFFFF},
                          // Not repeated: inside the bitmap its pixels.
                          {5, 65, 0xFF0000},
                          {15, 75, 0x000000},
                      });
}

// The yellow half is painted into `big` after it was attached, so yellow on the stage shows that
// the clip displays the bitmap's current pixels and not those of the moment of attaching.
TEST(Avm1BitmapPictures, AttachedBitmapsShowLaterChangesOfTheirPixels) {
    const testlib::TempFolder tmp("avm1-attach-bitmap");
    const std::string js = std::string(kChecker) + R"(
var big = new B(20, 10, false, 0xFF0000FF);
_root.createEmptyMovieClip("holder", 1);
holder._x = 30; holder._y = 20;
holder.attachBitmap(big, 5);
big.fillRect(new flash.geom.Rectangle(10, 0, 10, 10), 0xFFFFFF00);
holder.attachBitmap(bm, 6, "auto", false);
holder.attachBitmap({}, 7);
)";
    const Picture p = frame_of(tmp, "attach", js);
    ASSERT_FALSE(p.rgba.empty());
    // The 30 and 20 are the holder's position. `big` covers 20 x 10 pixels from there, so offset
    // 25 is past its right edge and stays white, and the object attached at depth 7 leaves no mark
    // on any of the samples.
    expect_samples(p, {{30 + 0, 20 + 0, 0xFF0000},  // bm at depth 6 is above
                       {30 + 1, 20 + 1, 0x000000},
                       {30 + 5, 20 + 5, 0x0000FF},
                       {30 + 15, 20 + 5, 0xFFFF00},
                       {30 + 25, 20 + 5, 0xFFFFFF},
                       {10, 10, 0xFFFFFF}});
}

// The clip is red left of x = 50 and blue right of it. Each pixel takes its colour from ten pixels
// to its right, so the border moves to x = 40: 37 reads 47 (red) and 42 reads 52 (blue). The
// vertical scale is 0, so rows stay in place.
TEST(Avm1BitmapPictures, DisplacementMapFilterMovesPixelsByItsMapBitmap) {
    const testlib::TempFolder tmp("avm1-displacement");
    // Red 255 in the map moves by (255 - 128) * scale / 256: ten pixels for this scale.
    const std::string common = R"(
_root.createEmptyMovieClip("c", 1);
c.beginFill(0xFF0000); c.moveTo(0, 0); c.lineTo(50, 0); c.lineTo(50, 100); c.lineTo(0, 100); c.lineTo(0, 0); c.endFill();
c.beginFill(0x0000FF); c.moveTo(50, 0); c.lineTo(100, 0); c.lineTo(100, 100); c.lineTo(50, 100); c.lineTo(50, 0); c.endFill();
var map = new flash.display.BitmapData(100, 100, false, 0xFFFF0000);
var f = new flash.filters.DisplacementMapFilter(map, new flash.geom.Point(0, 0), 1, 1, 2560 / 127, 0, "clamp");
)";
    const Picture moved = frame_of(tmp, "moved", common + "c.filters = [f];");
    // The same drawing without a filter fixes where the border was. The pixel at x = 45 is red
    // here and blue in `moved`, which is what proves the shift.
    const Picture plain = frame_of(tmp, "plain", common + "f.mapBitmap = null; c.filters = [];");
    ASSERT_FALSE(moved.rgba.empty());
    ASSERT_FALSE(plain.rgba.empty());
    expect_samples(plain, {{35, 50, 0xFF0000}, {45, 50, 0xFF0000}, {55, 50, 0x0000FF}});
    expect_samples(moved, {{35, 50, 0xFF0000}, {37, 50, 0xFF0000}, {42, 50, 0x0000FF}, {45, 50, 0x0000FF}});
}

}  // namespace avm1_bitmap_pictures_test
