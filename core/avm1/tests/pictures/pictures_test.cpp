// AVM1 scripts that draw, recolour, move and filter clips, run in the
// headless player and judged by their frames: the drawing methods against
// cairo's pictures of the same calls (drawing_scenes.py), Color, ColorTransform
// and Transform by the pixels they give, and filters set from script against
// the same filters placed by a PlaceObject3 tag.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "avm1asm/avm1asm.hpp"
#include "core/avm1/tests/library_twin.hpp"
#include "core/avm2/flash/tests/drawing/picture_compare.hpp"
#include "swfbuild/swf_builder.hpp"
#include "testlib/files/temp_folder.hpp"

namespace avm1_pictures_test {

namespace fs = std::filesystem;
using pennon_avm2_flash::testing::judge;
using pennon_avm2_flash::testing::Picture;
using pennon_avm2_flash::testing::read_picture;
using pennon_avm2_flash::testing::regions_of;
using pennon_avm2_flash::testing::run_harness;
using swfbuild::Rgba;

// Holds the scene lists and, for each name in them, a script (.js) and its reference picture
// (.png).
const fs::path kScenes = AVM1_PICTURES;

// The action block of a twin.js program.
swfbuild::Bytes script_block(const std::string& js) {
    // A script that does not assemble fails the test but still gives an empty block, so the movie
    // can be built and the caller runs on; look at this failure before any picture mismatch that
    // follows it.
    auto block = avm1asm::assemble_block(avm1_twin::compile(js));
    EXPECT_TRUE(block) << block.error().to_string();
    return block ? *block : swfbuild::Bytes{};
}

// The white background is relied on by the tests that expect 0xFFFFFF wherever nothing is drawn.
// The version can be lowered for behaviour that depends on it, as the SWF 7 test below does.
swfbuild::MovieBuilder stage_movie(std::uint8_t version = 8) {
    swfbuild::MovieBuilder m(version);
    m.stage(400, 300).frame_rate(30).background(Rgba{255, 255, 255, 255});
    return m;
}

// The first frame the harness draws of `movie`.
Picture first_frame(const testlib::TempFolder& tmp, const std::string& name, const swfbuild::Bytes& movie,
                    int frames = 1) {
    // Both the movie and its frames are named after `name`, so each call within one temporary
    // folder needs its own.
    const fs::path file = tmp.path / (name + ".swf");
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(movie.data()), static_cast<std::streamsize>(movie.size()));
    const fs::path dir = tmp.path / name;
    EXPECT_EQ(run_harness(file, dir, frames), "") << name;
    // The picture returned is the one numbered `frames`, padded to four digits: with 2 the harness
    // draws two frames and frame_0002.png is read.
    return read_picture(dir / fmt::format("frame_{:04}.png", frames));
}

// A point off the picture gives 0xFFFFFFFF, which differs from white (0x00FFFFFF), so a check for
// an empty stage cannot pass on a picture that is too small.
std::uint32_t rgb_at(const Picture& p, std::uint32_t x, std::uint32_t y) {
    if (x >= p.width || y >= p.height) return 0xFFFFFFFF;
    const std::uint8_t* px = &p.rgba[(static_cast<std::size_t>(y) * p.width + x) * 4];
    return (std::uint32_t{px[0]} << 16) | (std::uint32_t{px[1]} << 8) | px[2];
}

// The scenes come from a list file, one name a line, and each is drawn and judged separately; a
// mismatch in one does not stop the others.
TEST(Avm1Pictures, DrawingMethodsMatchCairo) {
    const testlib::TempFolder tmp("avm1-drawing");
    std::ifstream list(kScenes / "scenes.txt");
    int scenes = 0;
    for (std::string name; std::getline(list, name);) {
        if (name.empty()) continue;
        SCOPED_TRACE(name);
        ++scenes;
        std::ifstream js_file(kScenes / (name + ".js"));
        const std::string js((std::istreambuf_iterator<char>(js_file)), std::istreambuf_iterator<char>());
        auto movie = stage_movie();
        movie.do_action(script_block(js)).show_frame().end();
        const Picture ref = read_picture(kScenes / (name + ".png"));
        ASSERT_FALSE(ref.rgba.empty());
        // The drawing stays: the second frame draws it again.
        const Picture got = first_frame(tmp, name, movie.build(), 2);
        // `judge` answers with an empty string when the picture is accepted, and with text
        // otherwise, which the failure then prints. The regions come from the reference, not from
        // the picture under test.
        EXPECT_EQ(judge(got, ref, regions_of(ref)), "");
    }
    // A list that cannot be opened gives no lines, and the loop would pass without drawing
    // anything. The count catches that, and has to change along with the list.
    EXPECT_EQ(scenes, 3);
}

// beginBitmapFill through the CPU, GPU and hybrid renderers (the hybrid once
// as it chooses and once held on its GPU side) against cairo.
TEST(Avm1Pictures, BitmapFillsMatchCairoOnEveryRenderer) {
    // `env` ends in a space and `flags` begins with one, so that they can be set directly before
    // and after a command.
    struct Renderer {
        const char* name;
        const char* env;
        const char* flags;
    };
    // The CPU renderer comes first, so it has been judged before a missing GPU can end the test.
    constexpr Renderer renderers[] = {
        {"cpu", "", " --renderer cpu"},
        {"gpu", "", " --renderer gpu"},
        {"hybrid", "", " --renderer hybrid"},
        {"hybrid-gpu", "PENNON_ROUTE=gpu ", " --renderer hybrid --gpu-as-integrated"},
    };
    const testlib::TempFolder tmp("avm1-bitmap-fills");
    std::ifstream list(kScenes / "bitmap_scenes.txt");
    int scenes = 0;
    for (std::string name; std::getline(list, name);) {
        if (name.empty()) continue;
        ++scenes;
        std::ifstream js_file(kScenes / (name + ".js"));
        const std::string js((std::istreambuf_iterator<char>(js_file)), std::istreambuf_iterator<char>());
        auto movie = stage_movie();
        movie.do_action(script_block(js)).show_frame().end();
        // The movie is written once per scene, so all renderers draw the same file and only the
        // renderer can explain a difference.
        const auto bytes = movie.build();
        const fs::path file = tmp.path / (name + ".swf");
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        const Picture ref = read_picture(kScenes / (name + ".png"));
        ASSERT_FALSE(ref.rgba.empty());
        const auto regions = regions_of(ref);
        for (const Renderer& r : renderers) {
            SCOPED_TRACE(fmt::format("{} on {}", name, r.name));
            // Each renderer has its own folder, so a picture left by an earlier one cannot be read
            // in place of one that was not drawn.
            const fs::path dir = tmp.path / r.name / name;
            const std::string said = run_harness(file, dir, 1, r.env, r.flags);
            // GTEST_SKIP returns from the whole test, leaving out the remaining renderers, scenes
            // and the count at the end. Any other message from the harness is a failure.
            if (said.find("no GPU device") != std::string::npos) GTEST_SKIP() << "no Vulkan device";
            ASSERT_EQ(said, "");
            EXPECT_EQ(judge(read_picture(dir / "frame_0001.png"), ref, regions), "");
        }
    }
    EXPECT_EQ(scenes, 1);
}

// A red 100 x 100 square at (0, 0) drawn on the root, then `js`.
Picture square_with(const testlib::TempFolder& tmp, const std::string& name, const std::string& js) {
    auto movie = stage_movie();
    // Only three sides are drawn; endFill closes the path from (0, 100) back to (0, 0). `js` is
    // appended to the same program, so it runs once the square exists and its `this` is the root.
    const std::string program =
        "this.__proto__ = MovieClip.prototype; this.beginFill(0xFF0000); this.moveTo(0, 0); this.lineTo(100, 0);"
        "this.lineTo(100, 100); this.lineTo(0, 100); this.endFill();\n" +
        js;
    movie.do_action(script_block(program)).show_frame().end();
    return first_frame(tmp, name, movie.build());
}

// Each row runs one script on a fresh movie and looks at one pixel, so no colour or matrix carries
// over from the row before.
TEST(Avm1Pictures, ColorAndTransformRecolourAndMoveTheClip) {
    const testlib::TempFolder tmp("avm1-colour");
    struct Row {
        const char* name;
        const char* js;
        std::uint32_t x, y, rgb;
    };
    // The ColorTransform arguments are four multipliers and then four offsets, so a green offset
    // of 255 turns red into 0xFFFF00. The matrix rows double the square and move it by (100, 50),
    // so it covers 100 to 300 across and 50 to 250 down: (150, 100) and (295, 245) are inside,
    // (50, 40) is outside.
    const Row rows[] = {
        {"plain", "", 50, 50, 0xFF0000},
        {"setrgb", "new Color(this).setRGB(0x336699);", 50, 50, 0x336699},
        {"settransform", "new Color(this).setTransform({ra: 0, ga: 100, rb: 0, gb: 0, bb: 255});", 50, 50, 0x0000FF},
        {"colortransform",
         "new flash.geom.Transform(this).colorTransform = new flash.geom.ColorTransform(1, 1, 1, 1, 0, 255, 0, 0);", 50,
         50, 0xFFFF00},
        {"rgb",
         "var t = new flash.geom.Transform(this); var c = t.colorTransform; c.rgb = 0x00FF00; t.colorTransform = c;",
         50, 50, 0x00FF00},
        {"matrix", "new flash.geom.Transform(this).matrix = new flash.geom.Matrix(2, 0, 0, 2, 100, 50);", 150, 100,
         0xFF0000},
        {"matrix_moved_away", "new flash.geom.Transform(this).matrix = new flash.geom.Matrix(2, 0, 0, 2, 100, 50);", 50,
         40, 0xFFFFFF},
        {"matrix_far_corner", "new flash.geom.Transform(this).matrix = new flash.geom.Matrix(2, 0, 0, 2, 100, 50);",
         295, 245, 0xFF0000},
        {"clip_transform", "var m = new flash.geom.Matrix(1, 0, 0, 1, 200, 0); this.transform.matrix = m;", 250, 50,
         0xFF0000},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const Picture p = square_with(tmp, r.name, r.js);
        ASSERT_FALSE(p.rgba.empty());
        EXPECT_EQ(rgb_at(p, r.x, r.y), r.rgb) << fmt::format("{:06X}", rgb_at(p, r.x, r.y));
        // Outside the square the stage stays white.
        if (std::string_view(r.name).substr(0, 6) != "matrix" && std::string_view(r.name) != "clip_transform") {
            // In the matrix rows (200, 200) is inside the enlarged square, so they are left out by
            // the first six letters of their name. A new row that moves the square over this point
            // needs such a name too.
            EXPECT_EQ(rgb_at(p, 200, 200), 0xFFFFFFu);
        }
    }
}

// FILTER records with the raw values the script side gives.
namespace rec {
using swfbuild::ByteWriter;
// Degrees become radians in 16.16 fixed point, cut off and not rounded: 45 degrees is 0.785398 *
// 65536 = 51471.85, stored as 51471. The tests compare pictures byte for byte, so the cut has to
// match what the script side does.
std::int32_t angle_raw(double degrees) { return static_cast<std::int32_t>(degrees * 0.017453292519943295 * 65536); }
// The first byte is the filter's type number in the SWF format. One `blur` serves both axes, and
// `strength` is 8.8 fixed point, so 256 means 1.
swfbuild::Bytes bevel(Rgba highlight, Rgba shadow, double blur, double angle, double distance, std::int16_t strength,
                      std::uint8_t flags) {
    ByteWriter w;
    w.u8(3).rgba(highlight).rgba(shadow).fixed16(blur).fixed16(blur).i32(angle_raw(angle)).fixed16(distance);
    w.i16(strength).u8(flags);
    return w.take();
}
// The record holds all colours first and then all ratios, hence two loops over the same stops. The
// count is a single byte, so at most 255 stops can be written correctly.
swfbuild::Bytes gradient_glow(std::vector<std::pair<Rgba, std::uint8_t>> stops, double blur, double angle,
                              double distance, std::int16_t strength, std::uint8_t flags) {
    ByteWriter w;
    w.u8(4).u8(static_cast<std::uint8_t>(stops.size()));
    for (const auto& s : stops) w.rgba(s.first);
    for (const auto& s : stops) w.u8(s.second);
    w.fixed16(blur).fixed16(blur).i32(angle_raw(angle)).fixed16(distance).i16(strength).u8(flags);
    return w.take();
}
// No count is written for the matrix: a reader takes cols * rows floats. `m` must hold exactly
// that many, nine for 3 x 3, or the colour and flags after it are read from the wrong place.
swfbuild::Bytes convolution(std::uint8_t cols, std::uint8_t rows, const std::vector<float>& m, float divisor,
                            float bias, Rgba color, std::uint8_t flags) {
    ByteWriter w;
    w.u8(5).u8(cols).u8(rows).f32(divisor).f32(bias);
    for (float f : m) w.f32(f);
    w.rgba(color).u8(flags);
    return w.take();
}
// Unlike the bevel there is one colour, and its alpha byte carries the filter's alpha.
swfbuild::Bytes drop_shadow(Rgba c, double blur, double angle, double distance, std::int16_t strength,
                            std::uint8_t flags) {
    ByteWriter w;
    w.u8(0).rgba(c).fixed16(blur).fixed16(blur).i32(angle_raw(angle)).fixed16(distance).i16(strength).u8(flags);
    return w.take();
}
}  // namespace rec

// A sprite holding a 100 x 100 red square at (150, 100), placed on the root:
// with `tag_filters` in its PlaceObject3, or with `script` in its frame.
swfbuild::Bytes filtered_movie(const std::vector<swfbuild::Bytes>& tag_filters, const std::string& script) {
    auto movie = stage_movie();
    swfbuild::ShapeBuilder shape(3, 1);
    // Shape coordinates are twips, 20 to a pixel. The bounds are x 3000 to 5000 and y 2000 to
    // 4000, that is 150 to 250 and 100 to 200 in pixels.
    shape.bounds({3000, 5000, 2000, 4000});
    const auto fill = shape.fill(swfbuild::Fill::solid(Rgba{255, 0, 0, 255}));
    // The line_to values are steps from the last point, not positions; the four add up to zero, so
    // the path closes where it began.
    shape.move_to(3000, 2000).fill1(fill).line_to(2000, 0).line_to(0, 2000).line_to(-2000, 0).line_to(0, -2000);
    movie.define_shape(shape);
    swfbuild::TagStream sprite;
    swfbuild::Place inner;
    // The sprite places the shape (character 1) and the root places the sprite (character 2). A
    // filter from the tag and one set through `this` in the sprite's script therefore land on the
    // same clip.
    inner.id = 1;
    inner.depth = 1;
    sprite.place(inner);
    // The action goes in before show_frame, so the script belongs to the sprite's first frame and
    // its filters are set by the time that frame is drawn.
    if (!script.empty()) sprite.do_action(script_block("this.__proto__ = MovieClip.prototype;\n" + script));
    sprite.show_frame().end();
    movie.define_sprite(2, sprite);
    swfbuild::Place place;
    // PlaceObject3 is the tag version that can carry a filter list.
    place.version = 3;
    place.id = 2;
    place.depth = 1;
    place.filters = tag_filters;
    // With no tag filters the list is left out altogether, so the script variant starts from a
    // clip without any.
    place.has_filters = !tag_filters.empty();
    movie.place(place).show_frame().end();
    return movie.build();
}

// Every filter is drawn twice, once from a record in the tag and once from script, and the two
// pictures must be identical.
TEST(Avm1Pictures, FiltersSetFromScriptDrawAsTheSameFiltersOfAPlaceObjectTag) {
    const testlib::TempFolder tmp("avm1-filters");
    // In these flag bytes the low bits hold the number of passes, so a script quality of 2 is
    // `kComposite | 2`. The bevel's 'inner' type adds 0x80.
    constexpr std::uint8_t kComposite = 0x20;
    // Four rows of five, for red, green, blue and alpha. Red takes the blue input and blue takes
    // the red, so the red square comes out blue.
    const float swap[20] = {0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0};
    struct Row {
        const char* name;
        std::vector<swfbuild::Bytes> tag;
        const char* script;
    };
    // Script values map onto record fields: alpha 0.5 is 0.5 * 255 cut to 127, and strength 2 is 2
    // * 256 = 512. The ConvolutionFilter call stops after the bias, so the record's flags of 3 and
    // its transparent colour stand for the defaults of the arguments left out. The last row has
    // two filters, whose order must be kept.
    const Row rows[] = {
        {"drop_shadow",
         {rec::drop_shadow(Rgba{0, 0, 255, 127}, 4, 45, 6, 512, kComposite | 1)},
         "this.filters = [new flash.filters.DropShadowFilter(6, 45, 0x0000FF, 0.5, 4, 4, 2, 1)];"},
        {"glow",
         {swfbuild::glow_filter(Rgba{0, 255, 0, 255}, 8, 8, 2, kComposite | 2)},
         "this.filters = [new flash.filters.GlowFilter(0x00FF00, 1, 8, 8, 2, 2)];"},
        {"blur", {swfbuild::blur_filter(5, 3, 2)}, "this.filters = [new flash.filters.BlurFilter(5, 3, 2)];"},
        {"bevel",
         {rec::bevel(Rgba{255, 255, 255, 255}, Rgba{0, 0, 0, 255}, 4, 45, 4, 256, 0x80 | kComposite | 1)},
         "this.filters = [new flash.filters.BevelFilter(4, 45, 0xFFFFFF, 1, 0, 1, 4, 4, 1, 1, 'inner')];"},
        {"gradient_glow",
         {rec::gradient_glow({{Rgba{255, 255, 255, 0}, 0}, {Rgba{255, 0, 255, 255}, 255}}, 8, 45, 4, 256,
                             kComposite | 1)},
         "this.filters = [new flash.filters.GradientGlowFilter(4, 45, [0xFFFFFF, 0xFF00FF], [0, 1], [0, 255], 8, 8, "
         "1, 1, 'outer')];"},
        {"color_matrix",
         {swfbuild::color_matrix_filter(swap)},
         "this.filters = [new flash.filters.ColorMatrixFilter([0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, "
         "1, 0])];"},
        {"convolution",
         {rec::convolution(3, 3, {0, 1, 0, 1, -4, 1, 0, 1, 0}, 1, 128, Rgba{0, 0, 0, 0}, 3)},
         "this.filters = [new flash.filters.ConvolutionFilter(3, 3, [0, 1, 0, 1, -4, 1, 0, 1, 0], 1, 128)];"},
        {"two_in_order",
         {swfbuild::blur_filter(5, 3, 2), swfbuild::glow_filter(Rgba{0, 255, 0, 255}, 8, 8, 2, kComposite | 2)},
         "var list = [new flash.filters.BlurFilter(5, 3, 2), new flash.filters.GlowFilter(0x00FF00, 1, 8, 8, 2, 2)];"
         " this.filters = list;"},
    };
    const Picture plain = first_frame(tmp, "plain", filtered_movie({}, ""));
    ASSERT_FALSE(plain.rgba.empty());
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const Picture by_tag = first_frame(tmp, std::string(r.name) + "_tag", filtered_movie(r.tag, ""));
        const Picture by_script = first_frame(tmp, std::string(r.name) + "_script", filtered_movie({}, r.script));
        ASSERT_FALSE(by_tag.rgba.empty());
        // Without this check a filter that neither path draws would make both pictures equal to
        // the bare square, and the comparison below would pass.
        EXPECT_NE(by_tag.rgba, plain.rgba) << "the filter draws nothing";
        // No tolerance is given: one renderer draws both movies, so any differing byte means that
        // the script's values were converted differently from the record's.
        EXPECT_EQ(by_script.rgba, by_tag.rgba);
    }
}

// What a movie traces in its first `frames` frames (the harness's trace mode).
std::string traces_of(const testlib::TempFolder& tmp, const std::string& name, const swfbuild::Bytes& movie,
                      int frames = 1) {
    const fs::path file = tmp.path / (name + ".swf");
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(movie.data()), static_cast<std::streamsize>(movie.size()));
    // Standard error is thrown away so that only the harness's standard output is returned; the
    // tests compare that text exactly, line ends included.
    return avm1_twin::shell(fmt::format("{} --trace '{}' {} 2>/dev/null", HARNESS_EXE, file.string(), frames));
}

TEST(Avm1Pictures, ColorColorTransformAndTransformEdgeCases) {
    const testlib::TempFolder tmp("avm1-colour-cases");
    // Some steps build on earlier ones. The first setTransform leaves `aa` at 50 and setRGB must
    // keep it; setRGB also zeroes the multipliers, which is why `ga` reads 0 after a transform
    // that names only `ra`. The matrix is put back to the identity before pixelBounds is read, so
    // the bounds are those of the drawn square.
    const std::string js = R"(
this.__proto__ = MovieClip.prototype;
this.beginFill(0xFF0000); this.moveTo(0, 0); this.lineTo(100, 0); this.lineTo(100, 100); this.lineTo(0, 100);
this.endFill();
var G = flash.geom;
var id = new G.ColorTransform(1, 1, 1);
trace(id.toString());
var ct = new G.ColorTransform(); ct.alphaMultiplier = 0.5; ct.rgb = 0xFF8000;
trace(ct.redMultiplier + " " + ct.greenMultiplier + " " + ct.blueMultiplier + " " + ct.redOffset + " " +
      ct.greenOffset + " " + ct.blueOffset + " " + ct.rgb + " " + ct.alphaMultiplier);
var a = new G.ColorTransform(2, 1, 1, 1, 10, 0, 0, 0); var b = new G.ColorTransform(3, 1, 1, 1, 5, 0, 0, 0);
a.concat(b);
trace(a.redMultiplier + " " + a.redOffset);
var c = new Color(this);
var t = c.getTransform(); t.aa = 50; c.setTransform(t);
c.setRGB(0x336699);
trace(c.getRGB() + " " + c.getTransform().aa);
c.setTransform({ra: 50});
trace(c.getTransform().ra + " " + c.getTransform().ga + " " + c.getRGB());
c.setTransform({ra: 300});
trace(c.getTransform().ra);
c.setTransform({ra: 12800});
trace(c.getTransform().ra);
var none = new Color("nothingHere");
trace(none.getRGB() + " " + none.getTransform());
var tr = new G.Transform(this);
tr.matrix = {a: 2, b: 0, c: 0, d: 2, tx: 5};
trace(tr.matrix.a + " " + tr.matrix.tx);
tr.matrix = {a: 1, b: 0, c: 0, d: 1, tx: 10.5, ty: -4};
trace(tr.matrix.tx + " " + tr.matrix.ty);
tr.matrix = {a: "xyz", b: 0, c: 0, d: 1, tx: 0, ty: 0};
trace(tr.matrix.a);
tr.matrix = {a: 1, b: 0, c: 0, d: 1, tx: 0, ty: 0};
tr.colorTransform = new G.ColorTransform(200, 1, 1, 1, 0, 0, 0, 0);
trace(tr.colorTransform.redMultiplier);
var p = tr.pixelBounds;
trace(p.x + " " + p.y + " " + p.width + " " + p.height);
trace(new G.Transform({}).matrix + " " + new G.Transform().matrix + " " + typeof new G.Transform());
)";
    auto movie = stage_movie();
    movie.do_action(script_block(js)).show_frame().end();
    // Worked values: concat applies b first, so red is 2 * (3x + 5) + 10 = 6x + 20. An `ra` of
    // 12800 percent is 128, or 32768 in 8.8 fixed point, which wraps to -128 and reads back as
    // -12800. A redMultiplier of 200 set through Transform is held at the largest value instead,
    // 32767 / 256 = 127.99609375. A matrix without `ty` is taken as the identity, so `a` reads 1,
    // not 2.
    EXPECT_EQ(traces_of(tmp, "cases", movie.build()),
              "(redMultiplier=1, greenMultiplier=1, blueMultiplier=1, alphaMultiplier=1, redOffset=0, greenOffset=0, "
              "blueOffset=0, alphaOffset=0)\n"
              "0 0 0 255 128 0 16744448 0.5\n"
              "6 20\n"
              "3368601 50\n"
              "50 0 3368601\n"
              "300\n"
              "-12800\n"
              "undefined undefined\n"
              "1 0\n"
              "10.5 -4\n"
              "NaN\n"
              "127.99609375\n"
              "0 0 100 100\n"
              "undefined undefined object\n");
}

TEST(Avm1Pictures, ConcatenatedColorTransformCombinesTheAncestors) {
    // A clip with alpha 0.5 inside a parent with alpha 0.5, both set by their tags.
    const testlib::TempFolder tmp("avm1-concat");
    auto movie = stage_movie();
    swfbuild::CxForm half;
    // Index 3 is alpha, and multipliers are 8.8 fixed point, so 128 / 256 is 0.5.
    half.mul[3] = 128;
    swfbuild::TagStream inner;
    // The script sits in the innermost clip, so `this` has a parent with a transform of its own
    // above it.
    inner.do_action(
        script_block("var t = new flash.geom.Transform(this); trace(t.colorTransform.alphaMultiplier + ' ' + "
                     "t.concatenatedColorTransform.alphaMultiplier);"));
    inner.show_frame().end();
    movie.define_sprite(1, inner);
    swfbuild::TagStream outer;
    swfbuild::Place p;
    p.id = 1;
    p.depth = 1;
    p.cxform = half;
    outer.place(p).show_frame().end();
    movie.define_sprite(2, outer);
    swfbuild::Place q;
    q.id = 2;
    q.depth = 1;
    q.cxform = half;
    // Both placements carry the same half alpha. The clip's own colorTransform must still read
    // 0.5, while the concatenated one multiplies along the chain: 0.5 * 0.5 = 0.25.
    movie.place(q).show_frame().end();
    EXPECT_EQ(traces_of(tmp, "concat", movie.build()), "0.5 0.25\n");
}

TEST(Avm1Pictures, GradientArraysAreReadUpTo256Entries) {
    // Three objects claiming two thousand million entries: the first 256 are read.
    const testlib::TempFolder tmp("avm1-gradient-mend");
    // `big` has a length but no elements, so every colour, alpha and ratio read from it is
    // undefined. The second fill uses real arrays of 300 equal entries, so the picture is plain
    // green whichever 256 of them are used.
    const std::string js = R"(
this.__proto__ = MovieClip.prototype;
var big = {length: 2000000000};
this.beginGradientFill("linear", big, big, big, {a: 1, b: 0, c: 0, d: 1, tx: 0, ty: 0});
this.moveTo(0, 0); this.lineTo(100, 0); this.lineTo(100, 100); this.endFill();
trace("drawn");
var colors = []; var alphas = []; var ratios = [];
for (var i = 0; i < 300; i++) { colors.push(0x00FF00); alphas.push(100); ratios.push(100); }
this.beginGradientFill("linear", colors, alphas, ratios, {a: 1, b: 0, c: 0, d: 1, tx: 0, ty: 0});
this.moveTo(200, 0); this.lineTo(300, 0); this.lineTo(300, 100); this.lineTo(200, 100); this.endFill();
trace("long arrays");
)";
    auto movie = stage_movie();
    movie.do_action(script_block(js)).show_frame().end();
    // Each trace follows its drawing, so both lines appear only if the calls return and the script
    // goes on.
    EXPECT_EQ(traces_of(tmp, "mend", movie.build()), "drawn\nlong arrays\n");
    const Picture p = first_frame(tmp, "mend_picture", movie.build());
    EXPECT_EQ(rgb_at(p, 250, 50), 0x00FF00u);
    // (80, 20) is inside the triangle (0, 0), (100, 0), (100, 100), so white here means a
    // transparent fill and not a point beside it.
    EXPECT_EQ(rgb_at(p, 80, 20), 0xFFFFFFu);  // every read entry is transparent
}

// Reading `filters` builds new objects on each read: a[0] and b[0] are unequal though their values
// agree. Changing a copy therefore leaves the clip at quality 31 until the array is assigned back,
// which gives 2. Assigning something that is not an array, here a string, empties the list.
TEST(Avm1Pictures, FiltersOfATagReadBackAsNewObjects) {
    const testlib::TempFolder tmp("avm1-filters-read");
    const std::string js = R"(
var a = this.filters; var b = this.filters;
trace(a.length + " " + a[0].quality + " " + a[0].blurX + " " + (a[0] == b[0]) + " " + (a[0].blurY == b[0].blurY));
a[0].quality = 2;
trace(this.filters[0].quality);
this.filters = a;
trace(this.filters[0].quality + " " + (this.filters[1] instanceof flash.filters.GlowFilter));
this.filters = "none";
trace(this.filters.length);
)";
    const auto movie = filtered_movie(
        {swfbuild::blur_filter(3, 7, 31), swfbuild::glow_filter(Rgba{0, 0, 255, 255}, 2, 2, 1, 0x20 | 1)}, js);
    EXPECT_EQ(traces_of(tmp, "read", movie), "2 31 3 false true\n31\n2 true\n0\n");
}

TEST(Avm1Pictures, DrawingCallsThatChangeNothingLeaveTheFillDrawing) {
    // Each red square is filled through a call that must leave the fill as
    // it is; had the call started its gradient, a blue triangle would show.
    const testlib::TempFolder tmp("avm1-drawing-cases");
    // `square` makes the call under test when only the top side is drawn. A gradient started there
    // would fill the triangle (x + 50, 0), (x + 50, 50), (x, 50) in colour 255, which is 0x0000FF.
    // The function is stored on the clip so that `this` inside it is the clip.
    const std::string js = R"(
this.__proto__ = MovieClip.prototype;
var M = {a: 1, b: 0, c: 0, d: 1, tx: 0, ty: 0};
function square(x, call) {
  this.beginFill(0xFF0000); this.moveTo(x, 0); this.lineTo(x + 50, 0);
  call(this, x);
  this.lineTo(x + 50, 50); this.lineTo(x, 50); this.endFill();
}
this.square = square;
this.square(0, function (c) { c.beginGradientFill("linear", [255, 255], [100, 100], [0, 255], M, "pad"); });
this.square(60, function (c) { c.beginGradientFill("linear", [255, 255], [100, 100], [0, 256], M); });
this.square(120, function (c) { c.beginGradientFill("linear", [255, 255, 255], [100, 100, 100], [0, 255], M); });
this.square(180, function (c, x) { c.curveTo(x + 50, 50, x); });
this.square(240, function (c) { c.beginGradientFill("linear", [255, 255], [100, 100], [-0.5, 255.9], M); });
this.beginFill(0xFF0000); this.moveTo(300, 0); this.lineTo(350, 0); this.lineTo(350, 50);
this.beginGradientFill(undefined);
this.lineTo(300, 50);
)";
    // The version is part of the test: the first square passes a sixth argument, "pad", which must
    // make the call do nothing in SWF 7.
    auto movie = stage_movie(7);
    movie.do_action(script_block(js)).show_frame().end();
    const Picture p = first_frame(tmp, "cases", movie.build());
    ASSERT_FALSE(p.rgba.empty());
    // The samples are at x + 40 for squares starting at 0, 60, 120, 180 and 240. (40, 40) lies
    // below the diagonal, in the half that a started gradient would own.
    EXPECT_EQ(rgb_at(p, 40, 40), 0xFF0000u) << "six arguments in SWF 7";
    EXPECT_EQ(rgb_at(p, 100, 40), 0xFF0000u) << "ratio 256";
    EXPECT_EQ(rgb_at(p, 160, 40), 0xFF0000u) << "arrays of different sizes";
    EXPECT_EQ(rgb_at(p, 220, 40), 0xFF0000u) << "curveTo with three arguments";
    // Ratios -0.5 and 255.9 are accepted: the blue gradient fills its triangle.
    EXPECT_EQ(rgb_at(p, 280, 40), 0x0000FFu) << "ratios -0.5 and 255.9";
    // An undefined fill type ends the fill: the triangle drawn so far is closed.
    EXPECT_EQ(rgb_at(p, 345, 5), 0xFF0000u);
    // The point lies on the other side of the diagonal from (300, 0) to (350, 50). White shows
    // that the line drawn after the undefined fill type added nothing to the red area.
    EXPECT_EQ(rgb_at(p, 305, 45), 0xFFFFFFu);
}

}  // namespace avm1_pictures_test
