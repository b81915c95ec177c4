// The Filters program's Sprites, each a red 20 x 20 square with one filter
// set from AS3, in the harness frame against the CPU filters run straight on
// the same square with the render values the class's rules give (written
// out here by hand), composited on the white stage.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "core/avm2/flash/tests/harness_run.hpp"
#include "core/loading/tests/headless.hpp"
#include "render/filters.hpp"
#include "render/software/filters/apply.hpp"
#include "render/software/filters/support.hpp"
#include "testlib/files/temp_folder.hpp"

namespace pennon_avm2_flash::filter_pixels_test {
namespace {

namespace st = swf::types;
using pennon_render::Filter;

// The cast truncates toward zero instead of rounding, so a fraction with no exact 16.16 form loses
// its tail. The values passed here are whole numbers and come out exact: fx(6) is 393216.
swf::Fixed16 fx(double v) { return swf::Fixed16::from_bits(static_cast<int32_t>(v * 65536)); }
// 8.8 fixed point in 16 signed bits: f8(2.5) is 640. The product has to stay below 32768, so
// 127.99609375 is the largest strength it can hold.
swf::Fixed8 f8(double v) { return swf::Fixed8::from_bits(static_cast<int16_t>(v * 256)); }

// The cells in the program's order (cell i at ((i % 5) * 60, (i / 5) * 60)).
std::vector<std::pair<const char*, Filter>> expected_filters() {
    // The order matters: the test turns an entry's index into the cell it compares. Alphas are
    // bytes cut down, not rounded: 0.5 x 255 = 127.5 gives 127, 0.75 gives 191 and 0.25 gives 63.
    // Angles are radians in 16.16, cut the same way: 45 degrees is 0.785398 x 65536, so 51471.
    std::vector<std::pair<const char*, Filter>> out;
    // BevelFilter(5, 45, 0xFFFF00, 0.5, 0x0000FF, 0.75, 6, 4, 2.5, 2, "outer")
    out.push_back(
        {"bevel", Filter{st::BevelFilter{swf::Color{0, 0, 255, 191}, swf::Color{255, 255, 0, 127}, fx(6), fx(4),
                                         swf::Fixed16::from_bits(51471), fx(5), f8(2.5), st::BevelFilterFlags{0x22}}}});
    // A blur keeps its pass count above the low three bits, so quality 2 is 2 << 3 = 16. The other
    // filters with a quality here hold it in the low bits, as in 0x22 for two passes.
    out.push_back({"blur", Filter{st::BlurFilter{fx(5), fx(3), st::BlurFilterFlags{2 << 3}}}});
    st::ColorMatrixFilter cm;
    // Four rows of five, for red, green, blue and alpha, the fifth number of each row being an
    // offset on the 0 to 255 scale. The red square gets a red of 0.5 x 255 + 10 = 137.5 and a blue
    // of 0.2 x 255 = 51, and its alpha is unchanged.
    const float m[20] = {0.5f, 0.1f, 0, 0, 10, 0, 1, 0, 0, 0, 0.2f, 0, 0.3f, 0, 0, 0, 0, 0, 1, 0};
    std::copy(std::begin(m), std::end(m), cm.matrix);
    out.push_back({"colour matrix", Filter{cm}});
    st::ConvolutionFilter conv;
    conv.num_matrix_cols = 3;
    conv.num_matrix_rows = 3;
    // The weights add up to 8, the same as the divisor, so a flat area keeps its colour: 8 x 255 /
    // 8 = 255.
    conv.matrix = {0, 1, 0, 1, 4, 1, 0, 1, 0};
    conv.divisor = 8;
    conv.bias = 0;
    conv.default_color = swf::Color{0, 0, 0, 0};
    conv.flags.bits = st::ConvolutionFilterFlags::CLAMP | st::ConvolutionFilterFlags::PRESERVE_ALPHA;
    out.push_back({"convolution", Filter{conv}});
    // No map bitmap is set, matching the null mapBitmap that the same program reads back.
    pennon_render::DisplacementMapFilter dm;
    dm.color = swf::Color{0x11, 0x22, 0x33, 127};
    dm.component_x = 1;
    dm.component_y = 2;
    dm.map_point_x = 3;
    dm.map_point_y = 4;
    dm.mode = pennon_render::DisplacementMapFilterMode::Clamp;
    dm.scale_x = 5;
    dm.scale_y = 6;
    out.push_back({"displacement map", Filter{dm}});
    out.push_back({"drop shadow",
                   Filter{st::DropShadowFilter{swf::Color{0, 0, 128, 127}, fx(3), fx(3), swf::Fixed16::from_bits(51471),
                                               fx(4), f8(1.5), st::DropShadowFilterFlags{0x21}}}});
    out.push_back(
        {"glow", Filter{st::GlowFilter{swf::Color{0, 255, 0, 127}, fx(5), fx(5), f8(2), st::GlowFilterFlags{0x22}}}});
    // Each stop pairs a ratio from 0 to 255 with a colour that carries its own alpha byte, in
    // rising order of ratio.
    st::GradientFilter gb;
    gb.colors = {
        {0, swf::Color{255, 255, 255, 255}}, {128, swf::Color{128, 128, 128, 127}}, {255, swf::Color{0, 0, 0, 255}}};
    gb.blur_x = fx(4);
    gb.blur_y = fx(4);
    // 30 degrees: 0.523599 x 65536, cut to 34314.
    gb.angle = swf::Fixed16::from_bits(34314);
    gb.distance = fx(4);
    gb.strength = f8(1);
    gb.flags.bits = 0xA1;  // inner, one pass
    out.push_back({"gradient bevel", Filter{pennon_render::GradientBevel{gb}}});
    st::GradientFilter gg;
    gg.colors = {{0, swf::Color{255, 0, 0, 63}}, {255, swf::Color{0, 0, 255, 255}}};
    gg.blur_x = fx(6);
    gg.blur_y = fx(6);
    // 60 degrees: 1.047198 x 65536, cut to 68629.
    gg.angle = swf::Fixed16::from_bits(68629);
    gg.distance = fx(3);
    gg.strength = f8(2);
    gg.flags.bits = 0x61;  // outer, knockout, one pass
    out.push_back({"gradient glow", Filter{pennon_render::GradientGlow{gg}}});
    return out;
}

// Rows of four bytes a pixel without padding, so pixel (x, y) starts at (y * width + x) * 4. It
// holds both the harness's whole picture and one expected cell.
struct Frame {
    std::vector<uint8_t> rgba;
    uint32_t width = 0, height = 0;
};

// The square filtered on a transparent bitmap the size of the renderer's
// cache, then laid on white. The cache is the filter's area of the content
// box: the square's pixels, with one more column and row unless the filter
// reads outside the content (convolution, displacement map), whose box is
// the square's pixels exactly.
Frame expected_cell(Filter f) {
    const bool exact = std::holds_alternative<st::ConvolutionFilter>(f.value) ||
                       std::holds_alternative<pennon_render::DisplacementMapFilter>(f.value);
    const int extra = exact ? 0 : 1;
    constexpr int kSquare = 20, kSize = 20;
    f.scale(1, 1);
    // Twips are twentieths of a pixel. The square starts 20 pixels into its 60 pixel cell, so the
    // box runs from 400 to 820 on both axes, or to 800 for the exact filters.
    const swf::Rectangle<swf::Twips> content{swf::Twips{kSquare * 20}, swf::Twips{(kSquare + kSize + extra) * 20},
                                             swf::Twips{kSquare * 20}, swf::Twips{(kSquare + kSize + extra) * 20}};
    const auto dest = f.calculate_dest_rect(content);
    // The edges are rounded outward so that a partly covered pixel still gets a place in the
    // bitmap: a left edge at 390 twips is 19.5 pixels and becomes 19.
    const int x0 = static_cast<int>(std::floor(dest.x_min.get() / 20.0));
    const int y0 = static_cast<int>(std::floor(dest.y_min.get() / 20.0));
    const int x1 = static_cast<int>(std::ceil(dest.x_max.get() / 20.0));
    const int y1 = static_cast<int>(std::ceil(dest.y_max.get() / 20.0));
    const uint32_t w = x1 - x0, h = y1 - y0;
    std::vector<uint8_t> px(std::size_t{w} * h * 4, 0);
    for (int y = kSquare; y < kSquare + kSize; ++y)
        for (int x = kSquare; x < kSquare + kSize; ++x) {
            // Bitmap coordinates start at (x0, y0), not at the cell's corner. The filter's area
            // has to contain the whole square, or this index would fall outside px.
            uint8_t* p = &px[(std::size_t(y - y0) * w + (x - x0)) * 4];
            p[0] = 255;
            p[3] = 255;
        }
    // The view points into px, and the filtered result is read back from px below, so the vector
    // must not be resized in between.
    const pennon_render_software::filters::BitmapView view{px.data(), px.size(), w, h};
    // The square's place within the bitmap, with right and bottom edges one past the last pixel.
    // With x0 at 14 it would run from 6 to 26.
    const pennon_render_software::filters::DrawnBox box{uint32_t(kSquare - x0), uint32_t(kSquare - y0),
                                                        uint32_t(kSquare + kSize - x0), uint32_t(kSquare + kSize - y0)};
    const auto applied = pennon_render_software::filters::apply_drawn(view, std::span<const Filter>(&f, 1), box);
    // EXPECT and not ASSERT, because a fatal gtest assertion needs a function returning void.
    EXPECT_TRUE(applied.unsupported.empty());
    Frame cell{std::vector<uint8_t>(60 * 60 * 4, 255), 60, 60};
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            const int cx = x0 + int(x), cy = y0 + int(y);
            // What a filter spreads beyond its own cell is dropped, and nothing is added for a
            // neighbour's spread.
            if (cx < 0 || cy < 0 || cx >= 60 || cy >= 60) continue;
            const uint8_t* s = &px[(std::size_t(y) * w + x) * 4];
            uint8_t* d = &cell.rgba[(std::size_t(cy) * 60 + cx) * 4];
            // The colours are premultiplied, so laying them on white only adds 255 - alpha: (127,
            // 0, 0, 127) becomes (255, 128, 128). The minimum caps a colour larger than its alpha.
            // The cell's own alpha stays 255.
            for (int c = 0; c < 3; ++c) d[c] = static_cast<uint8_t>(std::min(255, s[c] + 255 - s[3]));
        }
    return cell;
}

TEST(FilterPixels, EveryClassSetFromScriptDrawsAsTheCpuFilterOfItsValues) {
    testlib::TempFolder out("filter_pixels");
    const auto frames = out.path / "frames";
    // The harness runs as its own process for one frame and writes its pictures into the folder.
    // Both output streams go to the log, which is printed if the run fails.
    const std::string cmd = std::string(HARNESS_EXE) + " '" + flash_test::program("Filters") + "' 1 '" +
                            frames.string() + "' >'" + (out.path / "log").string() + "' 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << testlib::read_file(out.path / "log");
    Frame frame;
    auto pixels = pennon_loading::testing::read_png(frames / "frame_0001.png", frame.width, frame.height);
    ASSERT_TRUE(pixels);
    frame.rgba = std::move(*pixels);
    const auto filters = expected_filters();
    for (std::size_t i = 0; i < filters.size(); ++i) {
        const auto cell = expected_cell(filters[i].second);
        // Five cells to a row: entry 7 starts at (120, 60). The nine entries need a picture of at
        // least 300 x 120 pixels.
        const uint32_t ox = (i % 5) * 60, oy = (i / 5) * 60;
        int worst = 0;
        for (uint32_t y = 0; y < 60; ++y)
            for (uint32_t x = 0; x < 60; ++x)
                for (int c = 0; c < 3; ++c) {
                    const int got = frame.rgba[((std::size_t(oy + y) * frame.width) + ox + x) * 4 + c];
                    const int want = cell.rgba[(std::size_t(y) * 60 + x) * 4 + c];
                    // Only the largest difference is kept, so a wrong cell gives one message
                    // rather than thousands. The values are ints so that the subtraction can go
                    // negative.
                    worst = std::max(worst, std::abs(got - want));
                }
        // No tolerance: one channel off by one fails the cell. The loop still goes on to the
        // remaining filters.
        EXPECT_EQ(worst, 0) << filters[i].first;
    }
}

}  // namespace
}  // namespace pennon_avm2_flash::filter_pixels_test
