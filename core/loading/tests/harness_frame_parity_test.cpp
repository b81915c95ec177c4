// Whole frames of movies of many kinds (made by the SWF-building library, one
// by haxe from the Graphics API, and haxe's busy 1280 x 720 game scenes) drawn
// by pennon_harness with --renderer gpu and with the hybrid pinned to its GPU
// side, against --renderer cpu: gradients under colour transforms, strokes of
// every cap and join, masks over gradients and nested masks, blends on the root
// and nested, filtered and cached clips, a 1280 x 720 gradient stage and many
// moving smoothed bitmaps. Every frame, edges included: the mean difference at
// most 1 per channel, each 16 x 16 block's mean within 6, and away from edges
// no pixel more than 8 off; the GPU runs under the validation layer (where
// installed) with no message. The busy scenes of shapes, of text fields and of
// filtered clips are held to the same.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "core/loading/tests/headless.hpp"
#include "swfbuild/swf_builder.hpp"
#include "swfbuild/text_tags.hpp"

namespace harness_frame_parity_test {

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using pennon_loading::testing::read_png;
using swfbuild::Fill;
using swfbuild::GradientStop;
using swfbuild::Matrix;
using swfbuild::Place;

struct ParityTempDir {
    fs::path dir;
    ParityTempDir() {
        char tmpl[] = "/tmp/pennon-parity-XXXXXX";
        dir = ::mkdtemp(tmpl);
    }
    ~ParityTempDir() {
        if (!std::getenv("PARITY_KEEP")) fs::remove_all(dir);
    }
};

// Runs the harness into `out` (its log beside it, out.log); GPU runs under the validation layer where it
// is installed, its findings in the log.
int run_parity_harness(const fs::path& movie, const fs::path& out, int frames, const std::string& args,
                       const std::string& env = "") {
    const bool gpu = args.find("--renderer cpu") == std::string::npos;
    const std::string layer = gpu ? "[ -e /usr/share/vulkan/explicit_layer.d/VkLayer_khronos_validation.json ] && "
                                    "export VK_INSTANCE_LAYERS=VK_LAYER_KHRONOS_validation; "
                                  : "";
    const std::string cmd = layer + env + " " + std::string(HARNESS_EXE) + " '" + movie.string() + "' " +
                            std::to_string(frames) + " '" + out.string() + "' " + args + " >'" + out.string() +
                            ".log' 2>&1";
    const int status = std::system(cmd.c_str());
    if (status != 0) {
        // The log says why a run failed; the temporary folder goes with the test.
        std::ifstream log(out.string() + ".log");
        ADD_FAILURE() << args << " ended with " << status << ":\n"
                      << std::string(std::istreambuf_iterator<char>(log), {});
    }
    return status;
}

// Lines of a run's log that the validation layer wrote.
std::size_t validation_messages(const fs::path& out) {
    std::ifstream in(out.string() + ".log");
    std::size_t n = 0;
    for (std::string line; std::getline(in, line);)
        n += line.find("Validation Error") != std::string::npos || line.find("VUID-") != std::string::npos;
    return n;
}

// A w x h rectangle at the shape's origin in one fill (twips).
void parity_rect(swfbuild::MovieBuilder& m, std::uint16_t id, const Fill& fill, std::int32_t w, std::int32_t h) {
    swfbuild::ShapeBuilder s(4, id);
    s.bounds({0, w, 0, h});
    const auto f = s.fill(fill);
    s.move_to(0, 0).fill1(f).line_to(w, 0).line_to(0, h).line_to(-w, 0).line_to(0, -h);
    m.define_shape(s);
}

// A gradient's matrix laying its square over a w x h box at the origin.
Matrix over_box(std::int32_t w, std::int32_t h) { return Matrix::scale(w / 32768.0, h / 32768.0, w / 2, h / 2); }

Place parity_placed(std::uint16_t depth, std::uint16_t id, std::int32_t x, std::int32_t y, bool first) {
    Place p;
    p.version = 3;
    p.depth = depth;
    if (first) p.id = id;
    p.move = !first;
    p.matrix = Matrix::translate(x, y);
    return p;
}

// Turned by `angle` radians and scaled by `s` about the placed origin.
Matrix turned(double angle, double s, std::int32_t tx, std::int32_t ty) {
    Matrix m;
    const auto fixed = [](double v) { return static_cast<std::int32_t>(std::lround(v * 65536)); };
    m.a = fixed(s * std::cos(angle));
    m.b = fixed(s * std::sin(angle));
    m.c = fixed(-s * std::sin(angle));
    m.d = fixed(s * std::cos(angle));
    m.tx = tx;
    m.ty = ty;
    return m;
}

swfbuild::CxForm cxform(std::array<std::int16_t, 4> mul, std::array<std::int16_t, 4> add) {
    swfbuild::CxForm c;
    for (int k = 0; k < 4; ++k) c.mul[k] = mul[k], c.add[k] = add[k];
    return c;
}

// Linear, radial and focal gradients (two stops, three stops, linear RGB, translucent), some under
// colour transforms that clamp a stop, over four frames of changing transforms.
Bytes gradients_movie() {
    swfbuild::MovieBuilder m(10);
    m.stage(550, 400).frame_rate(10).background({255, 255, 255, 255});
    const std::int32_t W = 3000, H = 1800;
    parity_rect(m, 1, Fill::linear({{0, {255, 0, 0, 255}}, {255, {0, 0, 255, 255}}}, over_box(W, H)), W, H);
    parity_rect(
        m, 2, Fill::radial({{0, {255, 255, 0, 255}}, {128, {0, 160, 80, 200}}, {255, {40, 0, 90, 60}}}, over_box(W, H)),
        W, H);
    Fill focal = Fill::focal_gradient({{0, {250, 250, 250, 255}}, {255, {10, 60, 200, 255}}}, 0.6, over_box(W, H));
    focal.spread = 1;  // reflect
    parity_rect(m, 3, focal, W, H);
    Fill lrgb = Fill::linear({{0, {4, 0, 30, 255}}, {100, {200, 20, 2, 255}}, {255, {250, 250, 250, 255}}},
                             Matrix::scale(W / 3 / 32768.0, 1, W / 2, 0));
    lrgb.interpolation = 1;
    lrgb.spread = 2;  // repeat
    parity_rect(m, 4, lrgb, W, H);
    parity_rect(m, 5, Fill::radial({{0, {200, 40, 40, 160}}, {255, {200, 40, 40, 0}}}, over_box(W, H)), W, H);
    const std::array<std::pair<std::array<std::int16_t, 4>, std::array<std::int16_t, 4>>, 4> transforms = {{
        {{200, 256, 256, 256}, {0, 0, 50, 0}},
        {{256, 256, 256, 256}, {-60, 90, 0, 0}},
        {{400, 128, 300, 256}, {0, 0, -30, 0}},
        {{256, 256, 256, 180}, {20, 20, 20, -10}},
    }};
    for (int f = 0; f < 4; ++f) {
        const bool first = f == 0;
        for (std::uint16_t i = 0; i < 5; ++i) {
            Place p = parity_placed(static_cast<std::uint16_t>(i + 1), static_cast<std::uint16_t>(i + 1),
                                    200 + (i % 3) * 3500, 200 + (i / 3) * 2600, first);
            const auto& [mul, add] = transforms[static_cast<std::size_t>((f + i) % 4)];
            p.cxform = cxform(mul, add);
            m.place(p);
        }
        m.show_frame();
    }
    m.end();
    return m.build();
}

// A placement's matrix from its linear part and translation.
Matrix linear(double a, double b, double c, double d, std::int32_t tx, std::int32_t ty) {
    Matrix m;
    const auto fixed = [](double v) { return static_cast<std::int32_t>(std::lround(v * 65536)); };
    m.a = fixed(a);
    m.b = fixed(b);
    m.c = fixed(c);
    m.d = fixed(d);
    m.tx = tx;
    m.ty = ty;
    return m;
}

// Open strokes of every cap and join at the ends and corners of lines and of curves, widths from
// hairline to 24 px, translucent ones crossing themselves, a gradient-filled stroke and a scaled one,
// turning over three frames; below them strokes placed at 2 x 0.75, skewed and squeezed (miters
// past their limit only where drawn), and the four scale modes (normal, none, horizontal, vertical)
// under an uneven scale and a skew.
Bytes strokes_movie() {
    swfbuild::MovieBuilder m(10);
    m.stage(550, 720).frame_rate(10).background({255, 255, 255, 255});
    std::uint16_t id = 1;
    std::vector<std::uint16_t> ids;
    for (std::uint16_t cap = 0; cap < 3; ++cap)
        for (std::uint16_t join = 0; join < 3; ++join) {
            swfbuild::ShapeBuilder s(4, id);
            s.bounds({-1500, 3700, -1500, 2700});
            const std::uint16_t flags = static_cast<std::uint16_t>(cap << 6 | join << 4 | cap << 8);
            const std::uint16_t width = static_cast<std::uint16_t>(60 + 80 * (cap * 3 + join));
            const swfbuild::Rgba colour{static_cast<std::uint8_t>(40 + cap * 90), 60,
                                        static_cast<std::uint8_t>(200 - join * 60),
                                        static_cast<std::uint8_t>(join == 1 ? 140 : 255)};
            const auto l = s.line({width, colour, flags, 3.0});
            // Joins and caps of straight edges, then of tight curves (where a flattening's end chords
            // stray most from the curve's tangents): a curve starting at a cap, running into a line, a
            // line into a curve, two curves meeting at a corner and a curve ending at a cap.
            s.move_to(0, 1200).line_style(l).line_to(800, -1100).line_to(500, 1100).line_to(300, -700);
            s.move_to(2000, 300)
                .curve_to(240, 0, -80, 200)
                .line_to(400, 300)
                .curve_to(-200, 200, 240, 40)
                .curve_to(60, -240, 160, 100);
            ids.push_back(id);
            m.define_shape(s);
            ++id;
        }
    {
        swfbuild::ShapeBuilder s(4, id);
        s.bounds({-800, 4400, -800, 2400});
        const auto hair = s.line({1, {0, 0, 0, 255}, 0, 0});
        const auto grad = s.line(
            {300,
             {0, 0, 0, 255},
             0x0008,
             0,
             Fill::linear({{0, {255, 120, 0, 255}}, {255, {0, 90, 255, 255}}}, Matrix::scale(0.12, 0.12, 2000, 0))});
        s.move_to(0, 0).line_style(hair).line_to(3600, 1600).move_to(0, 1600).line_to(3600, -1600);
        s.move_to(200, 800).line_style(grad).curve_to(1600, -1400, 3200, 1400);
        ids.push_back(id);
        m.define_shape(s);
        ++id;
    }
    const std::uint16_t modes_id = id++;
    {
        // One stroke per scale mode: normal, none, horizontal only, vertical only; each runs across,
        // down, round a curve and back up, so that both axes' widths show.
        swfbuild::ShapeBuilder s(4, modes_id);
        s.bounds({-200, 5200, -200, 1200});
        const std::uint16_t no_v = 0x0002, no_h = 0x0004;
        const std::uint16_t mode_flags[] = {0, no_h | no_v, no_v, no_h};
        for (int k = 0; k < 4; ++k) {
            const auto l = s.line({120, {static_cast<std::uint8_t>(30 + k * 60), 40, 160, 255}, mode_flags[k], 0});
            s.move_to(k * 1300, 0).line_style(l).line_to(1000, 0).line_to(0, 600).curve_to(-500, 400, -500, -400);
            s.line_to(0, -300);
        }
        m.define_shape(s);
    }
    for (int f = 0; f < 3; ++f) {
        const bool first = f == 0;
        for (std::size_t i = 0; i < ids.size(); ++i) {
            Place p =
                parity_placed(static_cast<std::uint16_t>(i + 1), ids[i], 400 + static_cast<std::int32_t>(i % 4) * 2600,
                              500 + static_cast<std::int32_t>(i / 4) * 2500, first);
            p.matrix = turned(0.15 * f, i == 9 ? 1.4 : 1.0, p.matrix->tx, p.matrix->ty);
            m.place(p);
        }
        // Square caps and mitres on curves scaled up, turning the other way.
        Place scaled = parity_placed(20, ids[8], 5600, 5400, first);
        scaled.matrix = turned(-0.1 * f, 1.5, scaled.matrix->tx, scaled.matrix->ty);
        m.place(scaled);
        // Round caps and bevels stretched to 2 x 0.75, square caps and mitres skewed, and the scale
        // modes under both.
        Place wide = parity_placed(21, ids[4], 300, 9800, first);
        wide.matrix = linear(2.0 + 0.1 * f, 0, 0, 0.75, 300, 9800);
        m.place(wide);
        Place skewed = parity_placed(22, ids[8], 7500, 9600, first);
        skewed.matrix = linear(1.0, 0.25, -0.6 + 0.05 * f, 0.9, 7500, 9600);
        m.place(skewed);
        Place modes = parity_placed(23, modes_id, 500, 11300, first);
        modes.matrix = linear(2.0, 0, 0, 0.75, 500, 11300);
        m.place(modes);
        Place modes_skewed = parity_placed(24, modes_id, 600, 12700, first);
        modes_skewed.matrix = linear(0.9, 0.1, 0.4 - 0.05 * f, 0.8, 600, 12700);
        m.place(modes_skewed);
        // Miters squeezed sharper than they are made, past their limit where they are drawn.
        Place squeezed = parity_placed(25, ids[2], 6500, 12300, first);
        squeezed.matrix = linear(0.7, 0, 0.05 * f, 1.6, 6500, 12300);
        m.place(squeezed);
        Place narrow = parity_placed(26, ids[5], 9000, 12400, first);
        narrow.matrix = linear(0.6, 0, 0, 1.2 - 0.05 * f, 9000, 12400);
        m.place(narrow);
        m.show_frame();
    }
    m.end();
    return m.build();
}

// Wide strokes whose round starts lie across the stage's left edge, in four bands of the picture:
// the part of an end left of the picture is counted row by row from where its edge crosses x = 0,
// and a band drawn alone counts it as the whole picture does.
Bytes edge_ends_movie() {
    swfbuild::MovieBuilder m(10);
    m.stage(400, 400).frame_rate(10).background({255, 255, 255, 255});
    swfbuild::ShapeBuilder s(3, 1);
    s.bounds({-200, 8100, 2500, 7100});
    const auto l = s.line({400, {200, 30, 30, 255}});
    for (const std::int32_t y : {2776, 3516, 5033, 6809}) s.move_to(0, y).line_style(l).line_to(7900, 19);
    m.define_shape(s);
    m.place(parity_placed(1, 1, 0, 0, true)).show_frame().end();
    return m.build();
}

// One long thin stroke from near the stage's top to near its bottom: a band low in the picture
// gets lines that start far above it, and draws them as the whole picture does.
Bytes long_stroke_movie() {
    swfbuild::MovieBuilder m(10);
    m.stage(400, 400).frame_rate(10).background({255, 255, 255, 255});
    swfbuild::ShapeBuilder s(3, 1);
    s.bounds({1800, 7100, 450, 7700});
    const auto l = s.line({100, {200, 30, 30, 255}});
    s.move_to(1887, 528).line_style(l).line_to(5147, 7088);
    m.define_shape(s);
    m.place(parity_placed(1, 1, 0, 0, true)).show_frame().end();
    return m.build();
}

// Six device-font fields of the same words at six sizes, one under the other: their glyphs are drawn
// under each field's clip hundreds of times, and a band, which meets them in another order and
// cuts fields at its edges, draws each glyph as the whole picture does.
Bytes field_glyphs_movie() {
    swfbuild::MovieBuilder m(10);
    m.stage(400, 400).frame_rate(10).background({255, 255, 255, 255});
    std::string text;
    for (int line = 0; line < 3; ++line)
        text += std::string(line ? "\n" : "") + "Ooo mama sss ee OOO noon a ace mama Ooo sss";
    for (int i = 0; i < 6; ++i) {
        const auto height = static_cast<std::uint16_t>(180 + 40 * (i % 5) + 7 * i);
        swfbuild::EditTextSpec spec;
        spec.id = static_cast<std::uint16_t>(i + 1);
        spec.bounds = {0, 8000, 0, 3 * height * 3 / 2};
        spec.flags = 0x0040 /* word wrap */ | 0x0020 /* multiline */ | 0x0008 /* read only */ | 0x1000 /* no select */;
        spec.font_class = "_sans";
        spec.height = height;
        spec.color = swfbuild::Rgba{static_cast<std::uint8_t>(20 * i), 40, 160, 255};
        spec.initial_text = text;
        m.raw(37, swfbuild::define_edit_text(spec), true);
        m.place(parity_placed(spec.id, spec.id, 13 * i, 60 + 640 * i, true));
    }
    m.show_frame().end();
    return m.build();
}

// A curved mask over a gradient, a mask inside a mask over a moving band, a mask over a
// translucent clip and one over a morph of gradients, over four frames.
Bytes masks_movie() {
    swfbuild::MovieBuilder m(10);
    m.stage(550, 400).frame_rate(10).background({250, 250, 250, 255});
    parity_rect(m, 1, Fill::linear({{0, {20, 160, 60, 255}}, {255, {200, 30, 120, 255}}}, over_box(5000, 3000)), 5000,
                3000);
    {
        swfbuild::ShapeBuilder s(4, 2);  // a round mask
        s.bounds({0, 2400, 0, 2400});
        const auto f = s.fill(Fill::solid({0, 0, 0, 255}));
        s.move_to(1200, 0)
            .fill1(f)
            .curve_to(1200, 0, 0, 1200)
            .curve_to(0, 1200, -1200, 0)
            .curve_to(-1200, 0, 0, -1200)
            .curve_to(0, -1200, 1200, 0);
        m.define_shape(s);
    }
    parity_rect(m, 3, Fill::solid({0, 0, 0, 255}), 1600, 1600);
    parity_rect(m, 4, Fill::solid({40, 90, 200, 255}), 6000, 900);
    parity_rect(m, 5, Fill::solid({230, 120, 40, 140}), 2600, 2000);
    {
        // A morph from a gradient square to a wide diamond of another gradient, with a stroke.
        swfbuild::MorphShapeBuilder morph(1, 6);
        morph.bounds({-100, 2100, -100, 2100}, {-100, 4100, -100, 2100});
        const auto fill =
            morph.fill(Fill::linear({{0, {255, 200, 0, 255}}, {255, {200, 0, 80, 255}}}, over_box(2000, 2000)),
                       Fill::radial({{0, {0, 200, 255, 255}}, {255, {20, 0, 120, 200}}}, over_box(4000, 2000)));
        const auto line = morph.line({60, {0, 0, 0, 255}}, {160, {40, 40, 40, 255}});
        morph.start_edges()
            .move_to(0, 0)
            .fill0(fill)
            .line_style(line)
            .line_to(2000, 0)
            .line_to(0, 2000)
            .line_to(-2000, 0)
            .line_to(0, -2000);
        morph.end_edges()
            .move_to(2000, 0)
            .line_to(2000, 1000)
            .line_to(-2000, 1000)
            .line_to(-2000, -1000)
            .line_to(2000, -1000);
        m.raw(morph.code(), morph.body(), true);
    }
    for (int f = 0; f < 4; ++f) {
        const bool first = f == 0;
        Place mask = parity_placed(1, 2, 600 + f * 150, 400, first);
        if (first) mask.clip_depth = 3;
        m.place(mask).place(parity_placed(2, 1, 0, 0, first));
        Place outer = parity_placed(10, 2, 5400, 800, first);
        if (first) outer.clip_depth = 20;
        Place inner = parity_placed(11, 3, 5800 - f * 200, 1200, first);
        if (first) inner.clip_depth = 15;
        m.place(outer).place(inner).place(parity_placed(12, 4, 3000 + f * 250, 1600, first));
        m.place(parity_placed(16, 5, 5600, 2400, first));
        Place tint = parity_placed(30, 3, 1800, 4600, first);
        if (first) tint.clip_depth = 32;
        Place under = parity_placed(31, 5, 1200 + f * 100, 4200, first);
        under.cxform = cxform({256, 256, 256, 200}, {0, 0, 0, 0});
        m.place(tint).place(under);
        // The morph at four ratios under a curved mask.
        Place round = parity_placed(40, 2, 6400 - f * 120, 4200, first);
        if (first) round.clip_depth = 42;
        Place morphed = parity_placed(41, 6, 6000, 4400, first);
        morphed.ratio = static_cast<std::uint16_t>(f * 20000);
        m.place(round).place(morphed);
        m.show_frame();
    }
    m.end();
    return m.build();
}

// A clip holding a band, an Alpha and an Erase child on the root, inside a Layer clip, and the
// separable and non-separable blends over a gradient, over three frames.
Bytes blends_movie() {
    swfbuild::MovieBuilder m(10);
    m.stage(400, 300).frame_rate(10).background({250, 250, 250, 255});
    parity_rect(m, 1, Fill::linear({{0, {40, 90, 200, 255}}, {255, {250, 200, 40, 255}}}, over_box(8000, 2400)), 8000,
                2400);
    parity_rect(m, 2, Fill::solid({230, 120, 40, 190}), 1000, 800);
    parity_rect(m, 3, Fill::solid({20, 200, 120, 255}), 2000, 1400);
    swfbuild::TagStream layer;
    layer.place(parity_placed(1, 3, 0, 0, true));
    Place alpha = parity_placed(2, 2, 300, 300, true);
    alpha.blend_mode = 11;
    Place erase = parity_placed(3, 2, 1100, 500, true);
    erase.blend_mode = 12;
    layer.place(alpha).place(erase).show_frame().end();
    m.define_sprite(10, layer);
    const std::uint8_t modes[] = {2, 3, 4, 5, 6, 7, 8, 9, 10, 13, 14, 11, 12};
    for (int f = 0; f < 3; ++f) {
        const bool first = f == 0;
        m.place(parity_placed(1, 1, 0, 3000, first));
        for (int i = 0; i < 13; ++i) {
            Place p = parity_placed(static_cast<std::uint16_t>(10 + i), 2, (i % 7) * 1100 + f * 60,
                                    (i / 7) * 1300 + 2800, first);
            if (first) p.blend_mode = modes[i];
            m.place(p);
        }
        Place l = parity_placed(40, 10, 400 + f * 80, 300, first);
        if (first) l.blend_mode = 2;
        m.place(l);
        m.show_frame();
    }
    m.end();
    return m.build();
}

// Glowing, blurred and shadowed clips, some cached as bitmaps, one cached and turning, over three
// frames.
Bytes filters_movie() {
    swfbuild::MovieBuilder m(10);
    m.stage(550, 400).frame_rate(10).background({255, 255, 255, 255});
    parity_rect(m, 1, Fill::solid({40, 120, 220, 255}), 1400, 1000);
    parity_rect(m, 2, Fill::radial({{0, {255, 220, 0, 255}}, {255, {200, 40, 0, 255}}}, over_box(1200, 1200)), 1200,
                1200);
    swfbuild::TagStream inner;
    inner.place(parity_placed(1, 1, 0, 0, true)).place(parity_placed(2, 2, 600, 400, true)).show_frame().end();
    m.define_sprite(10, inner);
    for (int f = 0; f < 3; ++f) {
        const bool first = f == 0;
        for (int i = 0; i < 6; ++i) {
            Place p = parity_placed(static_cast<std::uint16_t>(i + 1), 10, 300 + (i % 3) * 3400 + f * 100,
                                    400 + (i / 3) * 3600, first);
            if (first) {
                switch (i % 3) {
                    case 0: p.filters.push_back(swfbuild::glow_filter({255, 0, 120, 255}, 8, 8, 2, 0x20 | 1)); break;
                    case 1: p.filters.push_back(swfbuild::blur_filter(6, 4, 2)); break;
                    default:
                        p.filters.push_back(swfbuild::drop_shadow_filter({0, 0, 0, 200}, 5, 5, 0.785, 6, 1, 0x20 | 1));
                        break;
                }
                if (i >= 3) p.cache_as_bitmap = 1;
            }
            if (i == 5) p.matrix = turned(0.2 * f, 1.0, p.matrix->tx, p.matrix->ty);
            m.place(p);
        }
        m.show_frame();
    }
    m.end();
    return m.build();
}

// A 1280 x 720 stage of large gradients under alpha, two frames.
Bytes large_gradients_movie() {
    swfbuild::MovieBuilder m(10);
    m.stage(1280, 720).frame_rate(10).background({255, 255, 255, 255});
    parity_rect(m, 1, Fill::linear({{0, {10, 20, 80, 255}}, {255, {240, 200, 120, 255}}}, over_box(25600, 14400)),
                25600, 14400);
    parity_rect(m, 2, Fill::radial({{0, {255, 255, 255, 200}}, {255, {255, 255, 255, 0}}}, over_box(12000, 12000)),
                12000, 12000);
    parity_rect(m, 3,
                Fill::linear({{0, {200, 0, 60, 180}}, {128, {0, 200, 60, 90}}, {255, {0, 60, 200, 180}}},
                             Matrix::scale(0.3, 0.3, 6000, 3000)),
                12000, 6000);
    for (int f = 0; f < 2; ++f) {
        const bool first = f == 0;
        m.place(parity_placed(1, 1, 0, 0, first));
        m.place(parity_placed(2, 2, 2000 + f * 1500, 1000, first));
        Place band = parity_placed(3, 3, 9000 - f * 800, 6000, first);
        band.cxform = cxform({256, 256, 256, 220}, {0, 0, 0, 0});
        m.place(band);
        m.show_frame();
    }
    m.end();
    return m.build();
}

// A panel with a scaling grid (a frame, a centre, corner marks and a stroke) in a clip cached as a
// bitmap and in one not, scaled by different amounts over three frames.
Bytes nine_slice_movie() {
    swfbuild::MovieBuilder m(10);
    m.stage(550, 400).frame_rate(10).background({255, 255, 255, 255});
    {
        swfbuild::ShapeBuilder s(3, 1);
        s.bounds({0, 2000, 0, 2000});
        const auto blue = s.fill(Fill::solid({40, 60, 220, 255}));
        const auto red = s.fill(Fill::solid({220, 40, 40, 255}));
        const auto green = s.fill(Fill::solid({30, 170, 60, 255}));
        s.move_to(0, 0).fill1(blue).line_to(2000, 0).line_to(0, 2000).line_to(-2000, 0).line_to(0, -2000);
        s.move_to(400, 400).fill1(red).line_to(1200, 0).line_to(0, 1200).line_to(-1200, 0).line_to(0, -1200);
        s.move_to(0, 0).fill1(green).line_to(400, 0).line_to(-400, 400).line_to(0, -400);
        s.move_to(2000, 2000).fill1(green).line_to(-400, 0).line_to(400, -400).line_to(0, 400);
        const auto line = s.line(swfbuild::Line{60, {0, 0, 0, 255}});
        s.move_to(1000, 0).line_style(line).line_to(0, 2000);
        m.define_shape(s);
    }
    swfbuild::TagStream panel;
    panel.place(parity_placed(1, 1, 0, 0, true)).show_frame().end();
    m.define_sprite(10, panel);
    swfbuild::ByteWriter grid;
    grid.u16(10).rect({400, 1600, 400, 1600});
    m.raw(78, grid.data());
    for (int f = 0; f < 3; ++f) {
        const bool first = f == 0;
        for (std::uint16_t i = 0; i < 2; ++i) {
            Place p = parity_placed(static_cast<std::uint16_t>(i + 1), 10, 400, 400 + i * 3800, first);
            p.matrix = Matrix::scale(2.5 + f * 0.6, 1.2 + f * 0.2, 400, 400 + i * 3800);
            if (first && i == 0) p.cache_as_bitmap = 1;
            m.place(p);
        }
        m.show_frame();
    }
    m.end();
    return m.build();
}

// Translucent radial and focal gradients in each spread mode (pad, reflect, repeat), in sRGB and in
// linear RGB, one turned, over a solid band and under colour transforms that lower and shift alpha,
// over three frames.
Bytes radials_movie() {
    swfbuild::MovieBuilder m(10);
    m.stage(550, 400).frame_rate(10).background({255, 255, 255, 255});
    const std::int32_t W = 2400, H = 1800;
    // The gradient's square over the box's middle half, so that the spread shows around it.
    const Matrix half = Matrix::scale(W / 65536.0, H / 65536.0, W / 2, H / 2);
    const std::vector<GradientStop> stops = {
        {0, {255, 60, 0, 220}}, {128, {0, 120, 255, 90}}, {255, {20, 200, 40, 30}}};
    struct Kind {
        double focal;  // 0: plain radial
        std::uint8_t spread, interpolation;
    };
    const Kind kinds[] = {{0, 0, 0}, {0, 1, 0},   {0, 2, 0}, {0.75, 0, 0}, {-0.9, 1, 0}, {0.95, 2, 0},
                          {0, 0, 1}, {0.5, 1, 1}, {0, 2, 1}, {1.0, 2, 0},  {-1.0, 0, 1}};
    std::uint16_t id = 1;
    for (const Kind& k : kinds) {
        Matrix g = half;
        if (id == 9) g = turned(0.6, W / 65536.0, W / 2, H / 2);
        Fill f = k.focal != 0 ? Fill::focal_gradient(stops, k.focal, g) : Fill::radial(stops, g);
        f.spread = k.spread;
        f.interpolation = k.interpolation;
        parity_rect(m, id++, f, W, H);
    }
    parity_rect(m, 20, Fill::solid({30, 40, 120, 255}), 11000, 1400);
    // Two of them in a clip drawn translucent as a whole.
    swfbuild::TagStream group;
    group.place(parity_placed(1, 2, 0, 0, true)).place(parity_placed(2, 5, 1200, 600, true)).show_frame().end();
    m.define_sprite(30, group);
    const std::array<std::pair<std::array<std::int16_t, 4>, std::array<std::int16_t, 4>>, 3> transforms = {{
        {{256, 256, 256, 160}, {0, 0, 0, 0}},
        {{256, 256, 256, 256}, {0, 0, 0, -40}},
        {{220, 256, 300, 200}, {10, -20, 0, 20}},
    }};
    for (int f = 0; f < 3; ++f) {
        const bool first = f == 0;
        m.place(parity_placed(1, 20, 0, 2400 + f * 300, first));
        for (std::uint16_t i = 0; i < 11; ++i) {
            Place p = parity_placed(static_cast<std::uint16_t>(i + 2), static_cast<std::uint16_t>(i + 1),
                                    300 + (i % 4) * 2650, 200 + (i / 4) * 2000, first);
            const auto& [mul, add] = transforms[static_cast<std::size_t>((f + i) % 3)];
            p.cxform = cxform(mul, add);
            m.place(p);
        }
        Place group_at = parity_placed(20, 30, 5600 + f * 200, 4300, first);
        group_at.cxform = cxform({256, 256, 256, 150}, {0, 0, 0, 0});
        m.place(group_at);
        m.show_frame();
    }
    m.end();
    return m.build();
}

// Strokes in one shape whose miter limits differ (1.5, 4, 10, then 4 again, a fill between two of
// them), sharp zigzags whose corners a squeeze, a stretch and a skew make blunter or sharper than
// they are made, over three frames.
Bytes miter_limits_movie() {
    swfbuild::MovieBuilder m(10);
    m.stage(550, 400).frame_rate(10).background({255, 255, 255, 255});
    swfbuild::ShapeBuilder s(4, 1);
    s.bounds({-1000, 9000, -1000, 3000});
    const std::uint16_t miter = 2 << 4;
    const double limits[] = {1.5, 4.0, 10.0, 4.0};
    const swfbuild::Rgba colours[] = {{200, 40, 40, 255}, {40, 140, 60, 255}, {40, 60, 200, 255}, {160, 60, 160, 200}};
    for (int k = 0; k < 4; ++k) {
        const auto l = s.line({static_cast<std::uint16_t>(160 + 40 * k), colours[k], miter, limits[k]});
        if (k == 2) {
            const auto f = s.fill(Fill::solid({250, 200, 60, 255}));
            s.move_to(6200, 0).fill1(f).line_style(0).line_to(1200, 0).line_to(-600, 1400).line_to(-600, -1400);
            s.fill1(0);
        }
        // Corners from blunt to sharp: some within every limit, some past the smaller ones.
        s.move_to(k * 2200, 2400).line_style(l).line_to(400, -2000).line_to(300, 2000).line_to(500, -1400);
        s.line_to(700, 1200).line_to(100, -2200);
    }
    m.define_shape(s);
    for (int f = 0; f < 3; ++f) {
        const bool first = f == 0;
        Place plain = parity_placed(1, 1, 600, 600, first);
        plain.matrix = linear(1.0, 0, 0, 1.0 - 0.1 * f, 600, 600);
        Place squeezed = parity_placed(2, 1, 600, 3800, first);
        squeezed.matrix = linear(1.1, 0, 0.05 * f, 0.35, 600, 3800);
        Place stretched = parity_placed(4, 1, 7200, 3300, first);
        stretched.matrix = linear(0.4, 0, 0, 1.3 - 0.1 * f, 7200, 3300);
        m.place(stretched);
        Place skewed = parity_placed(3, 1, 1800, 5600, first);
        skewed.matrix = linear(0.9, 0.2, -0.5 + 0.1 * f, 0.7, 1800, 5600);
        m.place(plain).place(squeezed).place(skewed);
        m.show_frame();
    }
    m.end();
    return m.build();
}

// A circle of radius r (twips) about the shape's origin in one fill.
void parity_circle(swfbuild::MovieBuilder& m, std::uint16_t id, const Fill& fill, std::int32_t r) {
    swfbuild::ShapeBuilder s(4, id);
    s.bounds({-r, r, -r, r});
    const auto f = s.fill(fill);
    s.move_to(r, 0).fill1(f).curve_to(0, r, -r, 0).curve_to(-r, 0, 0, -r).curve_to(0, -r, r, 0).curve_to(r, 0, 0, r);
    m.define_shape(s);
}

// Layer clips each holding a band and two circles, one of them Multiply, Difference or Invert, the
// other Alpha or Erase; the first of them also partly off the stage's left and top, wholly off it,
// and a Layer and a Multiply circle across its right and bottom edges, over three frames.
Bytes blend_groups_movie() {
    swfbuild::MovieBuilder m(10);
    m.stage(400, 300).frame_rate(10).background({250, 250, 250, 255});
    parity_rect(m, 1, Fill::linear({{0, {40, 90, 200, 255}}, {255, {250, 200, 40, 255}}}, over_box(2400, 1600)), 2400,
                1600);
    parity_circle(m, 2, Fill::solid({220, 60, 60, 255}), 600);
    parity_circle(m, 3, Fill::solid({30, 160, 90, 170}), 500);
    struct Group {
        std::uint8_t colour, cut;  // the blend of the coloured circle and of the cutting one
    };
    const Group groups[] = {{3, 12}, {6, 11}, {10, 12}, {6, 12}};
    std::uint16_t id = 10;
    for (const Group& g : groups) {
        swfbuild::TagStream layer;
        layer.place(parity_placed(1, 1, 0, 0, true));
        Place colour = parity_placed(2, 2, 1400, 700, true);
        colour.blend_mode = g.colour;
        Place cut = parity_placed(3, 3, 700, 1000, true);
        cut.blend_mode = g.cut;
        layer.place(colour).place(cut).show_frame().end();
        m.define_sprite(id++, layer);
    }
    for (int f = 0; f < 3; ++f) {
        const bool first = f == 0;
        for (std::uint16_t i = 0; i < 4; ++i) {
            Place p = parity_placed(static_cast<std::uint16_t>(i + 1), static_cast<std::uint16_t>(10 + i),
                                    300 + (i % 2) * 3800 + f * 60, 300 + (i / 2) * 2800, first);
            if (first) p.blend_mode = 2;
            m.place(p);
        }
        // Partly off the left and top, wholly off the right, and across the right and bottom edges.
        Place left = parity_placed(10, 10, -1200 + f * 100, -700, first);
        if (first) left.blend_mode = 2;
        Place away = parity_placed(11, 10, 8400 + f * 100, 500, first);
        if (first) away.blend_mode = 2;
        Place right = parity_placed(12, 12, 7200 - f * 80, 4800, first);
        if (first) right.blend_mode = 2;
        Place multiply = parity_placed(13, 2, 7900, 2600 + f * 100, first);
        if (first) multiply.blend_mode = 3;
        m.place(left).place(away).place(right).place(multiply);
        m.show_frame();
    }
    m.end();
    return m.build();
}

// DefineBitsLossless2 of a w x h picture of soft colour steps, premultiplied ARGB, opaque.
void parity_bitmap(swfbuild::MovieBuilder& m, std::uint16_t id, std::uint16_t w, std::uint16_t h) {
    Bytes argb;
    for (std::uint16_t y = 0; y < h; ++y)
        for (std::uint16_t x = 0; x < w; ++x) {
            const bool on = ((x / 3) + (y / 3)) % 2 == 0;
            argb.insert(argb.end(), {255, static_cast<std::uint8_t>(on ? 230 : 30 + x * 6),
                                     static_cast<std::uint8_t>(40 + y * 5), static_cast<std::uint8_t>(on ? 40 : 200)});
        }
    uLongf size = compressBound(argb.size());
    Bytes packed(size);
    compress(packed.data(), &size, argb.data(), argb.size());
    packed.resize(size);
    Bytes body{static_cast<std::uint8_t>(id),    static_cast<std::uint8_t>(id >> 8), 5,
               static_cast<std::uint8_t>(w),     static_cast<std::uint8_t>(w >> 8),  static_cast<std::uint8_t>(h),
               static_cast<std::uint8_t>(h >> 8)};
    body.insert(body.end(), packed.begin(), packed.end());
    m.raw(36, body, true);
}

// Sixty cached clips (a bitmap-filled square and a circle) moving by fractions of a pixel, and a
// smoothed bitmap fill at its size moved by half a pixel and scaled, over four frames.
Bytes cached_motion_movie() {
    swfbuild::MovieBuilder m(10);
    m.stage(400, 300).frame_rate(10).background({255, 255, 255, 255});
    parity_bitmap(m, 1, 24, 24);
    Matrix one;
    one.a = one.d = 20 * 65536;  // one bitmap pixel a pixel
    parity_rect(m, 2, Fill::bitmap(1, one, 0x40), 480, 480);
    parity_circle(m, 3, Fill::solid({40, 90, 200, 255}), 160);
    swfbuild::TagStream clip;
    clip.place(parity_placed(1, 2, 0, 0, true)).place(parity_placed(2, 3, 400, 360, true)).show_frame().end();
    m.define_sprite(10, clip);
    for (int f = 0; f < 4; ++f) {
        const bool first = f == 0;
        for (int i = 0; i < 60; ++i) {
            Place p = parity_placed(static_cast<std::uint16_t>(i + 1), 10, 100 + (i % 10) * 700 + f * 7 + i % 5,
                                    100 + (i / 10) * 800 + f * 11 + i % 3, first);
            if (first) p.cache_as_bitmap = 1;
            m.place(p);
        }
        Place half = parity_placed(70, 2, 200 + 10 * f, 5000, first);
        Place scaled = parity_placed(71, 2, 2000 + 10 * f, 5000, first);
        scaled.matrix = Matrix::scale(1.5, 1.5, 2000 + 10 * f, 5000 + 10);
        m.place(half).place(scaled);
        m.show_frame();
    }
    m.end();
    return m.build();
}

struct FrameVerdict {
    double mean = 0;            // mean difference per channel over the frame
    double worst_block = 0;     // the largest 16 x 16 block mean
    int worst_flat = 0;         // the largest difference away from edges
    std::size_t differing = 0;  // pixels off by more than 2 in a channel
    bool within() const { return mean <= 1.0 && worst_block <= 6.0 && worst_flat <= 8; }
};

// Edges: a pixel whose 3 x 3 neighbourhood in either picture changes by more than 16 in a channel (an
// edge inside a translucent paint is one too).
FrameVerdict compare_frames(const Bytes& g, const Bytes& c, std::uint32_t w, std::uint32_t h) {
    FrameVerdict v;
    if (g.size() != std::size_t{w} * h * 4 || c.size() != g.size()) {
        // Not both w x h pictures: as far apart as pictures go.
        v.mean = v.worst_block = 255;
        v.worst_flat = 255;
        return v;
    }
    // Read through plain pointers: in the unoptimised test code each checked
    // element access was a call, most of the parity tests' own time.
    const std::uint8_t* const gpu = g.data();
    const std::uint8_t* const cpu = c.data();
    const std::uint8_t* const both[2] = {cpu, gpu};
    auto at = [w](const std::uint8_t* p, std::uint32_t x, std::uint32_t y, int k) {
        return int{p[(std::size_t{y} * w + x) * 4 + k]};
    };
    double sum = 0;
    const std::uint32_t bw = (w + 15) / 16, bh = (h + 15) / 16;
    std::vector<double> blocks(std::size_t{bw} * bh, 0), counts(blocks.size(), 0);
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) {
            bool edge = false;
            for (int dy = -1; dy <= 1 && !edge; ++dy)
                for (int dx = -1; dx <= 1 && !edge; ++dx) {
                    const std::int64_t nx = std::int64_t{x} + dx, ny = std::int64_t{y} + dy;
                    if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
                    for (int k = 0; k < 4; ++k)
                        for (const std::uint8_t* p : both)
                            if (std::abs(at(p, static_cast<std::uint32_t>(nx), static_cast<std::uint32_t>(ny), k) -
                                         at(p, x, y, k)) > 16)
                                edge = true;
                }
            int largest = 0;
            double pixel = 0;
            for (int k = 0; k < 4; ++k) {
                const int d = std::abs(at(gpu, x, y, k) - at(cpu, x, y, k));
                largest = std::max(largest, d);
                pixel += d;
            }
            sum += pixel;
            const std::size_t b = std::size_t{y / 16} * bw + x / 16;
            blocks[b] += pixel;
            counts[b] += 4;
            if (!edge) v.worst_flat = std::max(v.worst_flat, largest);
            if (largest > 2) ++v.differing;
        }
    v.mean = sum / (4.0 * w * h);
    for (std::size_t b = 0; b < blocks.size(); ++b) v.worst_block = std::max(v.worst_block, blocks[b] / counts[b]);
    return v;
}

struct MovieCase {
    const char* name;
    std::function<Bytes()> make;  // none: the fixture movie of that name, made by haxe
    int frames;
};

const MovieCase kMovies[] = {
    {"gradients", gradients_movie, 4},
    {"strokes", strokes_movie, 3},
    {"masks", masks_movie, 4},
    {"blends", blends_movie, 3},
    {"filters", filters_movie, 3},
    {"large_gradients", large_gradients_movie, 2},
    {"radials", radials_movie, 3},
    {"miter_limits", miter_limits_movie, 3},
    {"blend_groups", blend_groups_movie, 3},
    {"cached_motion", cached_motion_movie, 4},
    {"frame_scene", nullptr, 4},
    // The busy 1280 x 720 game scene of many smoothed bitmaps, turning and moving.
    {"scene_Bitmaps", nullptr, 3},
};

// Movies drawn only at each raster thread count, beside every movie above.
const MovieCase kThreadMovies[] = {
    {"edge_ends", edge_ends_movie, 1},
    {"long_stroke", long_stroke_movie, 1},
    {"field_glyphs", field_glyphs_movie, 1},
};

// The verdicts of every frame of a movie drawn by the GPU and by the hybrid pinned to its GPU
// side, each against the CPU's, printed as they come; no GPU run may draw a validation message.
std::vector<FrameVerdict> side_verdicts(const MovieCase& mc, const fs::path& dir) {
    std::vector<FrameVerdict> verdicts;
    fs::path movie = fs::path(LOADING_FIXTURES) / (std::string(mc.name) + ".swf");
    if (mc.make) {
        movie = dir / (std::string(mc.name) + ".swf");
        const Bytes b = mc.make();
        std::ofstream(movie, std::ios::binary)
            .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    }
    const fs::path cpu = dir / (std::string(mc.name) + "_cpu");
    const fs::path gpu = dir / (std::string(mc.name) + "_gpu");
    const fs::path pinned = dir / (std::string(mc.name) + "_pinned");
    if (run_parity_harness(movie, cpu, mc.frames, "--renderer cpu") != 0 ||
        run_parity_harness(movie, gpu, mc.frames, "--renderer gpu") != 0 ||
        run_parity_harness(movie, pinned, mc.frames, "--renderer hybrid --gpu-as-integrated", "PENNON_ROUTE=gpu") != 0)
        return verdicts;
    EXPECT_EQ(validation_messages(gpu), 0u);
    EXPECT_EQ(validation_messages(pinned), 0u);
    for (int f = 1; f <= mc.frames; ++f) {
        char name[32];
        std::snprintf(name, sizeof name, "frame_%04d.png", f);
        std::uint32_t cw = 0, ch = 0;
        const auto c = read_png(cpu / name, cw, ch);
        if (!c) {
            ADD_FAILURE() << "no " << name;
            return verdicts;
        }
        for (const fs::path& side : {gpu, pinned}) {
            std::uint32_t gw = 0, gh = 0;
            const auto g = read_png(side / name, gw, gh);
            if (!g || gw != cw || gh != ch) {
                ADD_FAILURE() << side / name << " is missing or not " << cw << " x " << ch;
                return verdicts;
            }
            const FrameVerdict v = compare_frames(*g, *c, cw, ch);
            std::printf("%s %s %s: mean %.3f, worst block %.2f, away from edges %d, %zu pixels over 2\n", mc.name,
                        side.filename().c_str(), name, v.mean, v.worst_block, v.worst_flat, v.differing);
            verdicts.push_back(v);
        }
    }
    return verdicts;
}

// Every frame of each haxe movie, on the GPU and on the hybrid pinned to it, within the metric.
void expect_every_frame_within(std::span<const MovieCase> scenes) {
    ParityTempDir t;
    for (const MovieCase& mc : scenes) {
        SCOPED_TRACE(mc.name);
        const auto verdicts = side_verdicts(mc, t.dir);
        EXPECT_EQ(verdicts.size(), 2u * mc.frames);
        for (const FrameVerdict& v : verdicts)
            EXPECT_TRUE(v.within()) << "mean " << v.mean << ", block " << v.worst_block << ", away from edges "
                                    << v.worst_flat;
    }
}

// Each movie on the CPU, the GPU and the hybrid pinned to its GPU side; every GPU frame against the CPU's.
TEST(HarnessFrameParity, EveryFrameOfEveryMovieAgrees) {
    ParityTempDir t;
    std::size_t compared = 0, within = 0, differing = 0;
    for (const MovieCase& mc : kMovies) {
        SCOPED_TRACE(mc.name);
        for (const FrameVerdict& v : side_verdicts(mc, t.dir)) {
            ++compared;
            within += v.within();
            differing += v.differing;
            EXPECT_TRUE(v.within()) << "mean " << v.mean << ", block " << v.worst_block << ", away from edges "
                                    << v.worst_flat;
        }
    }
    std::printf("%zu frames compared, %zu within, %zu pixels over 2 in all\n", compared, within, differing);
}

// The busy game scenes of shapes (gradient fills under 2 px strokes), of device-font fields and of glowing,
// blurred clips, 1280 x 720, compiled by haxe: every frame within the metric, edges and glyph outlines included.
TEST(HarnessFrameParity, BusyScenesAgreeEveryFrame) {
    const MovieCase scenes[] = {
        {"scene_Shapes", nullptr, 3}, {"scene_Texts", nullptr, 3}, {"scene_Filters", nullptr, 3}};
    expect_every_frame_within(scenes);
}

// haxe's scenes of the cases the builder's movies hold, drawn through the Graphics API: 80 masked
// gradient boxes over a stage-wide gradient (two scenes: the second's circle masks, some nested in
// round rectangles, meet their boxes' neighbours at edges of low contrast, where the stencil's four
// samples were 13 off; and the same with masks past the glyph atlas's tiles), bitmaps smoothed and
// not moved by half and quarter pixels and scaled, 300 moving sprites cached as bitmaps, layer groups
// holding a multiply, difference or invert child beside an alpha or erase one, and masked boxes in every kind of place
// (cached, in layers, filtered, blended, scrolled, turned, nested, under colour transforms, moving) under opaque and
// translucent mask fills; masks of translucent, gradient and several fills with strokes, and turned ones nearly the
// stage's size whose one fill overlaps itself (which the mask covers, as non-zero would); at 1600 x 1100 a mask
// over more than 1280 x 1024 pixels; four such masks at once, more than a frame's tiles may take, turning
// and still by turns; and turning, skewed and large shapes, stroked and gradient-filled, whose strokes meet at
// slivers narrower than the stencil's samples; every frame within the metric.
TEST(HarnessFrameParity, HaxeScenesOfEachCaseAgreeEveryFrame) {
    const MovieCase scenes[] = {
        {"ParityMasks", nullptr, 4},      {"ParityMaskedBoxes", nullptr, 4},  {"ParityBigMasks", nullptr, 4},
        {"ParityHalfPixel", nullptr, 4},  {"ParityCached", nullptr, 4},       {"ParityBlendGroups", nullptr, 4},
        {"ParityMaskPlaces", nullptr, 4}, {"ParityStencilMasks", nullptr, 4}, {"ParityHugeMask", nullptr, 4},
        {"ParityShare", nullptr, 4},      {"ParityTurned", nullptr, 4}};
    expect_every_frame_within(scenes);
}

// A device lost before frame 2 is drawn: frame 2 is frame 1's picture again, not an empty one, and
// frame 3, drawn on the device the harness puts in its place, agrees with the CPU's as frame 1 does.
TEST(HarnessFrameParity, ALostDeviceKeepsTheLastPictureThenDrawsAsBefore) {
    ParityTempDir t;
    const fs::path movie = t.dir / "blend_groups.swf";
    {
        const Bytes b = blend_groups_movie();
        std::ofstream(movie, std::ios::binary)
            .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    }
    const fs::path cpu = t.dir / "cpu", gpu = t.dir / "gpu";
    ASSERT_EQ(run_parity_harness(movie, cpu, 3, "--renderer cpu"), 0);
    ASSERT_EQ(run_parity_harness(movie, gpu, 3, "--renderer gpu", "PENNON_HARNESS_LOSE_GPU=2"), 0);
    std::vector<Bytes> drawn, expected;
    std::uint32_t w = 0, h = 0;
    for (int f = 1; f <= 3; ++f) {
        char name[32];
        std::snprintf(name, sizeof name, "frame_%04d.png", f);
        const auto g = read_png(gpu / name, w, h);
        const auto c = read_png(cpu / name, w, h);
        ASSERT_TRUE(g && c) << name;
        drawn.push_back(*g);
        expected.push_back(*c);
    }
    EXPECT_EQ(drawn[1], drawn[0]) << "the frame drawn while the device was lost is not the last picture";
    for (const int f : {0, 2}) {
        const FrameVerdict v = compare_frames(drawn[f], expected[f], w, h);
        EXPECT_TRUE(v.within()) << "frame " << f + 1 << ": mean " << v.mean << ", block " << v.worst_block
                                << ", away from edges " << v.worst_flat;
    }
}

// A frame does not depend on how many raster threads draw it: every movie on the CPU at 1, 2, 3, 4
// and 8 threads, each frame byte for byte against the single thread's.
TEST(HarnessFrameParity, RasterThreadCountsDrawTheSameFrames) {
    ParityTempDir t;
    constexpr int kCounts[] = {1, 2, 3, 4, 8};
    std::vector<MovieCase> movies(std::begin(kMovies), std::end(kMovies));
    movies.insert(movies.end(), std::begin(kThreadMovies), std::end(kThreadMovies));
    for (const MovieCase& mc : movies) {
        SCOPED_TRACE(mc.name);
        fs::path movie = fs::path(LOADING_FIXTURES) / (std::string(mc.name) + ".swf");
        if (mc.make) {
            movie = t.dir / (std::string(mc.name) + ".swf");
            const Bytes b = mc.make();
            std::ofstream(movie, std::ios::binary)
                .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
        }
        auto out_of = [&](int threads) { return t.dir / (std::string(mc.name) + "_" + std::to_string(threads)); };
        for (const int threads : kCounts)
            ASSERT_EQ(run_parity_harness(movie, out_of(threads), mc.frames, "--renderer cpu",
                                         "PENNON_RASTER_THREADS=" + std::to_string(threads)),
                      0);
        for (int f = 1; f <= mc.frames; ++f) {
            char name[32];
            std::snprintf(name, sizeof name, "frame_%04d.png", f);
            std::uint32_t w = 0, h = 0;
            const auto one = read_png(out_of(1) / name, w, h);
            ASSERT_TRUE(one) << name;
            for (const int threads : kCounts) {
                if (threads == 1) continue;
                std::uint32_t tw = 0, th = 0;
                const auto many = read_png(out_of(threads) / name, tw, th);
                ASSERT_TRUE(many) << threads << " threads " << name;
                ASSERT_EQ(std::pair(tw, th), std::pair(w, h));
                std::size_t unlike = 0;
                for (std::size_t i = 0; i < one->size(); i += 4)
                    unlike += !std::equal(one->begin() + i, one->begin() + i + 4, many->begin() + i);
                EXPECT_EQ(unlike, 0u) << threads << " threads, " << name << ": pixels unlike the single thread's";
            }
        }
    }
}

// Frames with caches on equal those with them off: a clip with a scaling grid cached as a bitmap
// keeps its corners as the one drawn directly does (the cached half equals the uncached half
// below it), and filtered clips are filtered without caches too; the GPU's frames equal the CPU's.
TEST(HarnessFrameParity, CachesOnAndOffDrawTheSameFrames) {
    ParityTempDir t;
    struct CacheCase {
        const char* name;
        std::function<Bytes()> make;
        bool halves;  // the top half cached, the same drawn 190 px lower uncached
    };
    const CacheCase cases[] = {{"nine_slice", nine_slice_movie, true}, {"filters", filters_movie, false}};
    constexpr int kFrames = 3;
    for (const CacheCase& cc : cases) {
        SCOPED_TRACE(cc.name);
        const fs::path movie = t.dir / (std::string(cc.name) + ".swf");
        {
            const Bytes b = cc.make();
            std::ofstream(movie, std::ios::binary)
                .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
        }
        const fs::path on = t.dir / (std::string(cc.name) + "_on"), off = t.dir / (std::string(cc.name) + "_off"),
                       gpu = t.dir / (std::string(cc.name) + "_gpu");
        ASSERT_EQ(run_parity_harness(movie, on, kFrames, "--renderer cpu", "PENNON_BITMAP_CACHE=1"), 0);
        ASSERT_EQ(run_parity_harness(movie, off, kFrames, "--renderer cpu", "PENNON_BITMAP_CACHE=0"), 0);
        ASSERT_EQ(run_parity_harness(movie, gpu, kFrames, "--renderer gpu", "PENNON_BITMAP_CACHE=0"), 0);
        EXPECT_EQ(validation_messages(gpu), 0u);
        for (int f = 1; f <= kFrames; ++f) {
            char name[32];
            std::snprintf(name, sizeof name, "frame_%04d.png", f);
            std::uint32_t w = 0, h = 0, w2 = 0, h2 = 0, w3 = 0, h3 = 0;
            const auto with = read_png(on / name, w, h);
            const auto without = read_png(off / name, w2, h2);
            const auto drawn = read_png(gpu / name, w3, h3);
            ASSERT_TRUE(with && without && drawn) << name;
            ASSERT_EQ(std::pair(w, h), std::pair(w2, h2));
            ASSERT_EQ(std::pair(w, h), std::pair(w3, h3));
            const FrameVerdict cached = compare_frames(*with, *without, w, h);
            const FrameVerdict sides = compare_frames(*drawn, *without, w, h);
            std::printf(
                "%s %s: caches on against off: %zu pixels over 2, largest away from edges %d; GPU against "
                "CPU without caches: block %.2f\n",
                cc.name, name, cached.differing, cached.worst_flat, sides.worst_block);
            EXPECT_LE(cached.differing, 40u) << name;
            EXPECT_TRUE(cached.within()) << name;
            EXPECT_TRUE(sides.within()) << name << ": block " << sides.worst_block << ", away from edges "
                                        << sides.worst_flat;
            if (!cc.halves) continue;
            std::size_t unlike = 0;
            for (std::uint32_t y = 0; y < 190 && y + 190 < h; ++y)
                for (std::uint32_t x = 0; x < w; ++x)
                    for (int k = 0; k < 3; ++k) {
                        const std::size_t a = (std::size_t{y} * w + x) * 4 + k;
                        const std::size_t b = (std::size_t{y + 190} * w + x) * 4 + k;
                        if (std::abs(int{(*with)[a]} - int{(*with)[b]}) > 2) {
                            ++unlike;
                            break;
                        }
                    }
            EXPECT_LE(unlike, 40u) << name;
        }
    }
}

}  // namespace

}  // namespace harness_frame_parity_test
