// The path-rasteriser handler command by command: bitmap snapping and
// sampling, stroke widths, the failed-fill trace and tally, mask phases,
// hairlines and warnings, checked against pixels worked out by hand.
#include "render/software/tests/draw_support.hpp"

namespace draw_test::draw_commands_test {
namespace {

const swf::Color kRed{255, 0, 0, 255}, kWhite{255, 255, 255, 255};

// A w × h bitmap of one opaque colour.
pr::BitmapHandle plain(std::uint32_t w, std::uint32_t h, std::array<std::uint8_t, 4> c) {
    return bitmap(w, h, std::vector<std::array<std::uint8_t, 4>>(std::size_t{w} * h, c));
}

// Alpha along row y, columns x0..x1.
std::vector<int> alphas(const std::vector<std::uint8_t>& p, int w, int y, int x0, int x1) {
    std::vector<int> out;
    for (int x = x0; x < x1; ++x) out.push_back(px(p, w, x, y)[3]);
    return out;
}

TEST(DrawCommands, DrawTransformTakesTheOriginOffAfterNarrowing) {
    pr::Matrix m = matrix(2, 0.5f, -1, 3, 0, 0);
    m.tx = swf::Twips{2010};
    m.ty = swf::Twips{-7};
    const auto t = raster::draw_transform(m, 3, -4);
    EXPECT_EQ(t, (raster::Affine{2, -1, 0.5f, 3, 97.5f, static_cast<float>(-7 / 20.0) + 4.0f}));
}

TEST(DrawCommands, BitmapSnapping) {
    const auto bm = plain(4, 4, {255, 0, 0, 255});
    const struct {
        float scale;
        double tx;
        pr::PixelSnapping snap;
        std::vector<int> row;  // alpha of columns 8..16 on row 2
    } cases[] = {
        // Auto near scale 1: scale exactly 1 and whole pixels.
        {1.0005f, 10.3, pr::PixelSnapping::Auto, {0, 0, 255, 255, 255, 255, 0, 0}},
        // Too far from 1: drawn where it falls, edges partly covered.
        {1.002f, 10.3, pr::PixelSnapping::Auto, {0, 0, 179, 255, 255, 255, 77, 0}},
        {1.0f, 10.3, pr::PixelSnapping::Never, {0, 0, 179, 255, 255, 255, 77, 0}},
        // Always snaps the translation and keeps the scale.
        {2.0f, 9.5, pr::PixelSnapping::Always, {0, 0, 255, 255, 255, 255, 255, 255}},
    };
    for (const auto& c : cases) {
        pr::CommandList l;
        l.render_bitmap(bm, transform(matrix(c.scale, 0, 0, c.scale, c.tx, 0)), false, c.snap, {0, 0, 4, 4});
        const auto p = draw_path(std::move(l), 24, 8);
        const auto got = alphas(p, 24, 2, 8, 16);
        for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.row[i], 3) << c.scale << " column " << 8 + i;
    }
    // Always: a translation of -10.5 px becomes -11 px.
    pr::CommandList l;
    l.render_bitmap(plain(16, 2, {0, 0, 255, 255}), transform(matrix(1, 0, 0, 1, -10.5, 0)), false,
                    pr::PixelSnapping::Always, {0, 0, 16, 2});
    const auto p = draw_path(std::move(l), 8, 2);
    EXPECT_EQ(alphas(p, 8, 0, 0, 8), (std::vector<int>{255, 255, 255, 255, 255, 0, 0, 0}));
}

TEST(DrawCommands, BitmapRegions) {
    // Texel (x, y) holds red x * 10 and green y * 10.
    std::vector<std::array<std::uint8_t, 4>> texels;
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            texels.push_back({static_cast<std::uint8_t>(x * 10), static_cast<std::uint8_t>(y * 10), 0, 255});
    const auto bm = bitmap(6, 6, texels);
    pr::CommandList l;
    l.render_bitmap(bm, transform(translate(1, 1)), false, pr::PixelSnapping::Never, {2, 3, 5, 5});
    const auto p = draw_path(std::move(l), 6, 6);
    // The region's top-left texel lands on the placement; the rest is left out.
    EXPECT_TRUE(near_px(p, 6, 1, 1, {20, 30, 0, 255}));
    EXPECT_TRUE(near_px(p, 6, 3, 2, {40, 40, 0, 255}));
    EXPECT_TRUE(near_px(p, 6, 4, 1, {0, 0, 0, 0}));
    EXPECT_TRUE(near_px(p, 6, 1, 3, {0, 0, 0, 0}));
    // An inverted region draws nothing (rather than texels from beside it).
    pr::CommandList inverted;
    inverted.render_bitmap(bm, transform(translate(3, 3)), false, pr::PixelSnapping::Never, {4, 0, 2, 6});
    const auto q = draw_path(std::move(inverted), 6, 6);
    EXPECT_TRUE(std::all_of(q.begin(), q.end(), [](std::uint8_t b) { return b == 0; }));
}

TEST(DrawCommands, BitmapSmoothingFollowsAntiAliasing) {
    const auto bm = bitmap(2, 1, {{0, 0, 0, 255}, {255, 255, 255, 255}});
    for (bool aa : {false, true}) {
        pr::CommandList l;
        l.render_bitmap(bm, transform(matrix(8, 0, 0, 8, 0, 0)), true, pr::PixelSnapping::Never, {0, 0, 2, 1});
        const auto p = draw_path(std::move(l), 16, 8, {aa});
        std::set<int> reds;
        for (int x = 0; x < 16; ++x) reds.insert(px(p, 16, x, 4)[0]);
        if (aa) EXPECT_GT(reds.size(), 4u);
        else EXPECT_EQ(reds, (std::set<int>{0, 255}));
    }
}

TEST(DrawCommands, BitmapColourTransforms) {
    const auto bm = plain(2, 2, {200, 100, 40, 255});
    const auto translucent = plain(2, 2, {100, 50, 20, 128});  // premultiplied
    const struct {
        const pr::BitmapHandle* b;
        swf::ColorTransform ct;
        std::array<int, 4> want;
    } cases[] = {
        // Alpha only: drawn from its own pixels at opacity 0.5.
        {&bm, color_transform({256, 256, 256, 128}, {0, 0, 0, 0}), {100, 50, 20, 128}},
        // An alpha add makes a copy: straight colour kept, alpha 128 / 255 + 51 / 255.
        {&translucent, color_transform({256, 256, 256, 256}, {0, 0, 0, 51}), {140, 70, 28, 179}},
        // Colour adds and multipliers on straight colour.
        {&bm, color_transform({128, 256, 0, 256}, {20, 0, 255, 0}), {120, 100, 255, 255}},
    };
    for (const auto& c : cases) {
        pr::CommandList l;
        l.render_bitmap(*c.b, transform(translate(1, 1), c.ct), false, pr::PixelSnapping::Never, {0, 0, 2, 2});
        const auto p = draw_path(std::move(l), 4, 4);
        EXPECT_TRUE(near_px(p, 4, 1, 1, c.want, 1));
        EXPECT_TRUE(near_px(p, 4, 0, 0, {0, 0, 0, 0}));
    }
}

// A horizontal stroke along y of a shape drawn with the matrix.
std::vector<std::uint8_t> line_stroke(float width, pr::LineScaleMode mode, const pr::Matrix& m, double y = 4) {
    BezPath line;
    line.move_to({2, y});
    line.line_to({10, y});
    StrokeSpec s{line, color_source(0, 0, 0), width, prs::raster::Cap::Butt, prs::raster::Join::miter(4), false, mode};
    pr::CommandList l;
    l.render_shape(shape({}, {s}), transform(m));
    return draw_path(std::move(l), 40, 40);
}

// Rows of column x with alpha above half.
int covered_rows(const std::vector<std::uint8_t>& p, int x) {
    int n = 0;
    for (int y = 0; y < 40; ++y) n += px(p, 40, x, y)[3] > 127;
    return n;
}

TEST(DrawCommands, StrokeWidths) {
    // 0.2 px is raised to 1 px: the row under the line is fully covered.
    const auto thin = line_stroke(0.2f, pr::LineScaleMode::Both, matrix(1, 0, 0, 1, 0, 7), 3.5);
    EXPECT_EQ(alphas(thin, 40, 10, 4, 6), (std::vector<int>{255, 255}));
    EXPECT_EQ(px(thin, 40, 5, 9)[3], 0);
    EXPECT_EQ(px(thin, 40, 5, 11)[3], 0);
    // Under scale 3 the width follows the matrix unless the scale mode is None.
    const pr::Matrix s3 = matrix(3, 0, 0, 3, 0, 0);
    EXPECT_EQ(covered_rows(line_stroke(2, pr::LineScaleMode::None, s3), 15), 2);
    EXPECT_EQ(covered_rows(line_stroke(2, pr::LineScaleMode::Both, s3), 15), 6);
    EXPECT_EQ(covered_rows(line_stroke(2, pr::LineScaleMode::Vertical, s3), 15), 6);
    // Horizontal scales by |a + c| = 1.
    EXPECT_EQ(covered_rows(line_stroke(2, pr::LineScaleMode::Horizontal, matrix(1, 0, 0, 3, 0, 0)), 5), 2);
}

// A gradient fill whose placement can't be inverted (but isn't all zeros).
prs::PaintSource singular_gradient() { return gradient_source(std::nullopt, kRed, kWhite, Affine{{1, 1, 1, 1, 0, 0}}); }

TEST(DrawCommands, FailedFillsAreTracedOncePerShape) {
    auto fails = shape({{rect_path(0, 0, 4, 4), singular_gradient()},
                        {rect_path(0, 0, 4, 4), singular_gradient()},
                        {rect_path(4, 4, 8, 8), color_source(0, 0, 255)}});
    auto no_stops = gradient_source(std::nullopt, kRed, kWhite, Affine::identity());
    std::get<prs::GradientData>(no_stops.value).stops.clear();
    auto empty = shape({{rect_path(0, 0, 4, 4), no_stops}});

    raster::DrawTally tally;
    pr::CommandList l;
    l.render_shape(fails, transform(translate(0, 0)));
    l.render_shape(empty, transform(translate(0, 0)));
    ::testing::internal::CaptureStderr();
    const auto p = draw_path(std::move(l), 8, 8, {true, &tally});
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.find("SW fill failed: Gradient"), 0u) << err;
    EXPECT_EQ(err.find("SW fill failed", 1), std::string::npos) << err;
    EXPECT_EQ(tally.failed_fills, 2u);
    EXPECT_EQ(tally.fills.count, 4u);
    EXPECT_EQ(tally.gradient_fills.count, 3u);
    EXPECT_EQ(tally.color_fills.count, 1u);
    EXPECT_EQ(tally.strokes.count, 0u);
    // The other fill of the shape still draws; the failed ones leave nothing.
    EXPECT_TRUE(near_px(p, 8, 5, 5, {0, 0, 255, 255}));
    EXPECT_TRUE(near_px(p, 8, 1, 1, {0, 0, 0, 0}));

    // Without the tally nothing is written.
    pr::CommandList quiet;
    quiet.render_shape(fails, transform(translate(0, 0)));
    ::testing::internal::CaptureStderr();
    draw_path(std::move(quiet), 8, 8);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

TEST(DrawCommands, TallyCountsByKind) {
    raster::DrawTally tally;
    const auto bm = plain(2, 2, {1, 2, 3, 255});
    BezPath line;
    line.move_to({0, 0});
    line.line_to({5, 5});
    pr::CommandList l;
    l.render_shape(shape({{rect_path(0, 0, 2, 2),
                           prs::PaintSource{prs::PaintSource::Bitmap{bm, {1, 0, 0, 1, 0, 0}, false, true}}}},
                         {{line, color_source(1, 1, 1)}, {line, color_source(1, 1, 1)}}),
                   transform(translate(0, 0)));
    l.render_bitmap(bm, transform(translate(0, 0)), false, pr::PixelSnapping::Never, {0, 0, 2, 2});
    // A bitmap inside a mask definition isn't counted.
    l.push_mask();
    l.render_bitmap(bm, transform(translate(0, 0)), false, pr::PixelSnapping::Never, {0, 0, 2, 2});
    l.activate_mask();
    l.deactivate_mask();
    l.pop_mask();
    draw_path(std::move(l), 8, 8, {true, &tally});
    EXPECT_EQ(tally.fills.count, 1u);
    EXPECT_EQ(tally.bitmap_fills.count, 1u);
    EXPECT_EQ(tally.strokes.count, 2u);
    EXPECT_EQ(tally.bitmaps.count, 1u);
    EXPECT_EQ(tally.masks.count, 1u);
    EXPECT_EQ(tally.layers.count, 0u);
}

TEST(DrawCommands, MaskDefinitionsCoverAsNonZeroWithoutStrokes) {
    BezPath ring = rect_path(2, 2, 14, 14);
    const auto hole = rect_path(6, 6, 10, 10);
    for (const auto& el : hole.elements()) ring.push(el);
    BezPath line;
    line.move_to({20, 2});
    line.line_to({20, 14});
    pr::CommandList l;
    l.push_mask();
    l.render_shape(shape({{ring, color_source(0, 0, 0), pr::FillRule::EvenOdd}}, {{line, color_source(0, 0, 0), 4}}),
                   transform(translate(0, 0)));
    l.activate_mask();
    l.draw_rect(kRed, matrix(24, 0, 0, 16, 0, 0));
    const auto p = draw_path(std::move(l), 24, 16);
    EXPECT_TRUE(near_px(p, 24, 8, 8, {255, 0, 0, 255}));  // the even-odd hole is covered
    EXPECT_TRUE(near_px(p, 24, 3, 3, {255, 0, 0, 255}));
    EXPECT_TRUE(near_px(p, 24, 20, 8, {0, 0, 0, 0}));  // the stroke added nothing
    EXPECT_TRUE(near_px(p, 24, 0, 0, {0, 0, 0, 0}));
}

TEST(DrawCommands, MaskPhases) {
    // PopMask while drawing changes nothing: the mask stays active.
    {
        pr::CommandList l;
        l.push_mask();
        l.draw_rect(kRed, matrix(4, 0, 0, 8, 0, 0));
        l.activate_mask();
        l.pop_mask();
        l.draw_rect(kWhite, matrix(8, 0, 0, 8, 0, 0));
        const auto p = draw_path(std::move(l), 8, 8);
        EXPECT_TRUE(near_px(p, 8, 1, 1, {255, 255, 255, 255}));
        EXPECT_TRUE(near_px(p, 8, 6, 1, {0, 0, 0, 0}));
    }
    // While building, DeactivateMask and a second PushMask are ignored: both
    // rectangles go into one mask, and one DeactivateMask / PopMask undoes it.
    {
        // Put in directly: a list being recorded would leave these out itself.
        pr::CommandList l;
        l.commands().push_back(pr::cmd::PushMask{});
        l.draw_rect(kRed, matrix(2, 0, 0, 8, 0, 0));
        l.commands().push_back(pr::cmd::PushMask{});
        l.commands().push_back(pr::cmd::DeactivateMask{});
        l.draw_rect(kRed, matrix(2, 0, 0, 8, 4, 0));
        l.commands().push_back(pr::cmd::ActivateMask{});
        l.draw_rect(kWhite, matrix(8, 0, 0, 4, 0, 0));
        l.commands().push_back(pr::cmd::DeactivateMask{});
        l.draw_rect(kRed, matrix(8, 0, 0, 8, 0, 0));  // replayed mask content: ignored
        l.commands().push_back(pr::cmd::PopMask{});
        l.draw_rect({0, 0, 255, 255}, matrix(8, 0, 0, 4, 0, 4));
        const auto p = draw_path(std::move(l), 8, 8);
        EXPECT_TRUE(near_px(p, 8, 1, 1, {255, 255, 255, 255}));
        EXPECT_TRUE(near_px(p, 8, 5, 1, {255, 255, 255, 255}));
        EXPECT_TRUE(near_px(p, 8, 3, 1, {0, 0, 0, 0}));
        EXPECT_TRUE(near_px(p, 8, 3, 6, {0, 0, 255, 255}));
    }
    // Nested masks clip by their intersection, scaled together.
    {
        pr::CommandList l;
        l.push_mask();
        l.draw_rect({0, 0, 0, 255}, matrix(6, 0, 0, 8, 0, 0));
        l.activate_mask();
        l.push_mask();
        l.render_shape(shape({{rect_path(0, 0, 8, 8), color_source(0, 0, 0, 255)}}),
                       transform(matrix(1, 0, 0, 1, 3.5, 0)));
        l.activate_mask();
        l.draw_rect(kWhite, matrix(8, 0, 0, 8, 0, 0));
        const auto p = draw_path(std::move(l), 8, 8);
        const auto row = alphas(p, 8, 4, 0, 8);
        const int want[] = {0, 0, 0, 128, 255, 255, 0, 0};
        for (int x = 0; x < 8; ++x) EXPECT_NEAR(row[x], want[x], 1) << x;
    }
}

TEST(DrawCommands, Hairlines) {
    // A line at the origin strokes (0.5, 0.5)-(1.5, 0.5): half of two pixels.
    pr::CommandList l;
    l.draw_line({0, 0, 0, 255}, matrix(1, 0, 0, 1, 0, 0));
    const auto p = draw_path(std::move(l), 4, 4);
    const auto row = alphas(p, 4, 0, 0, 4);
    EXPECT_NEAR(row[0], 128, 1);
    EXPECT_NEAR(row[1], 128, 1);
    EXPECT_EQ(row[2], 0);
    EXPECT_EQ(alphas(p, 4, 1, 0, 4), (std::vector<int>{0, 0, 0, 0}));
    // A line rectangle on whole pixels runs along pixel centres, one pixel wide
    // whatever the matrix's scale, and isn't colour-transformed.
    pr::CommandList r;
    r.draw_line_rect({0, 255, 0, 255}, matrix(6, 0, 0, 4, 1, 1));
    const auto q = draw_path(std::move(r), 10, 8);
    EXPECT_EQ(alphas(q, 10, 1, 0, 10), (std::vector<int>{0, 255, 255, 255, 255, 255, 255, 255, 0, 0}));
    EXPECT_EQ(alphas(q, 10, 3, 0, 10), (std::vector<int>{0, 255, 0, 0, 0, 0, 0, 255, 0, 0}));
    EXPECT_TRUE(near_px(q, 10, 4, 5, {0, 255, 0, 255}));
    // Nothing is drawn while a mask is built.
    pr::CommandList m;
    m.push_mask();
    m.draw_line({0, 0, 0, 255}, matrix(4, 0, 0, 1, 0, 0));
    m.activate_mask();
    m.draw_rect(kRed, matrix(4, 0, 0, 4, 0, 0));
    const auto mp = draw_path(std::move(m), 4, 4);
    EXPECT_EQ(alphas(mp, 4, 0, 0, 4), (std::vector<int>{0, 0, 0, 0}));
}

TEST(DrawCommands, Stage3DWarnsOncePerWarnedSet) {
    std::set<std::string> warned;
    for (int frame = 0; frame < 2; ++frame) {
        pr::CommandList l;
        l.render_stage3d(plain(1, 1, {1, 1, 1, 255}), transform(translate(0, 0)));
        l.render_stage3d(plain(1, 1, {1, 1, 1, 255}), transform(translate(0, 0)));
        const auto p = draw_path(std::move(l), 2, 2, {true, nullptr, &warned});
        EXPECT_TRUE(near_px(p, 2, 0, 0, {0, 0, 0, 0}));
    }
    EXPECT_EQ(warned, (std::set<std::string>{"Stage3D"}));
}

TEST(DrawCommands, TargetPixelsAreDrawnOver) {
    // The base layer is the target: what it held stays under what is drawn.
    std::vector<std::uint8_t> start(4 * 4 * 4, 0);
    for (std::size_t i = 0; i < start.size(); i += 4) start[i + 1] = start[i + 3] = 255;
    pr::CommandList l;
    l.draw_rect({255, 0, 0, 128}, matrix(2, 0, 0, 4, 0, 0));
    const auto p = draw_path(std::move(l), 4, 4, {true, nullptr, nullptr, start});
    EXPECT_TRUE(near_px(p, 4, 0, 0, {128, 127, 0, 255}, 1));
    EXPECT_TRUE(near_px(p, 4, 3, 0, {0, 255, 0, 255}));
}

}  // namespace
}  // namespace draw_test::draw_commands_test
