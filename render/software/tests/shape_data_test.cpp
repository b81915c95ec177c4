// Shape registration from DefineShape records: items, strokes, summary, ids and
// seam codes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <span>
#include <sstream>
#include <vector>

#include "base/tests/capture.hpp"
#include "render/backend.hpp"
#include "render/lines.hpp"
#include "render/software/path/shape_data.hpp"
#include "render/software/strip/strata_front.hpp"
#include "swf/container.hpp"
#include "swf/read.hpp"
#include "swf/tag_utils.hpp"
#include "swf/types/shape.hpp"
#include "swfbuild/swf_builder.hpp"

namespace pennon_render_software::shape_data_test {
namespace {

using pennon_render::DistilledPath;
using pennon_render::DistilledShape;
using pennon_render::DrawCommand;
using swfbuild::Fill;
using swfbuild::Line;
using swfbuild::ShapeBuilder;

// Stands in for the bitmap library during registration. The ids given to the constructor are the
// bitmaps that exist, so a default-made one makes every bitmap fill unknown. The size query
// answers nothing even for a listed id, so the bitmap tests here pass with a handle alone.
class Bitmaps final : public pennon_render::BitmapSource {
public:
    explicit Bitmaps(std::vector<std::uint16_t> ids = {}) : ids_(std::move(ids)) {}
    std::optional<pennon_render::BitmapExtent> bitmap_size(std::uint16_t) override { return std::nullopt; }
    // A linear scan over the listed ids. A hit makes a new null handle per call, so asking twice
    // for one id gives two different objects; a miss gives nullopt, which the unknown-bitmap test
    // relies on.
    std::optional<pennon_render::BitmapHandle> bitmap_handle(std::uint16_t id, pennon_render::BitmapBackend&) override {
        for (auto known : ids_)
            if (known == id) return std::make_shared<pennon_render::NullBitmapHandle>();
        return std::nullopt;
    }

private:
    std::vector<std::uint16_t> ids_;
};

// A DefineShape record read back by the SWF reader and distilled; the distilled
// paths borrow the read shape's styles, so both are kept.
struct Read {
    // Held by pointer so that the shape keeps its address when a Read is returned or moved; a
    // plain member would change address and leave the distilled paths pointing at the old one.
    // Declared before the distilled form, it is also destroyed after it.
    std::unique_ptr<swf::types::Shape> shape;
    DistilledShape distilled;
};

// Round-trips the builder's bytes through the real reader, so the tests cover what a parsed record
// yields and not what the builder holds. The reader is told SWF version 10 whichever DefineShape
// version the builder uses; this is why a bitmap fill read here counts as SWF 8 or later.
Read read(const ShapeBuilder& b) {
    const swfbuild::Bytes body = b.body();
    swf::read::Reader r(body, 10);
    auto shape = r.read_define_shape(b.version());
    EXPECT_TRUE(shape);
    Read out;
    out.shape = std::make_unique<swf::types::Shape>(std::move(*shape));
    // Distilled from the shape in its final place on the heap, after the move. Distilling the
    // local one first would leave style pointers into an object that dies when this function
    // returns.
    out.distilled = DistilledShape::from(*out.shape);
    return out;
}

// Calls register_shape with a null backend and its own bitmap source. The source is consulted
// during the call, so a test that needs known bitmaps must replace the member before registering.
struct Registrar {
    pennon_render::NullRenderer backend{{1, 1, 1.0}};
    Bitmaps bitmaps;
    std::shared_ptr<ShapeData> operator()(const DistilledShape& s) { return register_shape(s, bitmaps, backend); }
};

// A clockwise rectangle (on screen) with fill style 1 on its inside.
void rect(ShapeBuilder& b, std::uint32_t style, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
    // Coordinates are in twips, 20 to a pixel, with y growing downwards. Walking right, down,
    // left, up keeps the inside on the right hand, which is the side fill1 paints. The pen ends
    // where it began, but the chosen fill stays selected, so edges added next belong to it until
    // another is picked.
    b.move_to(x, y).fill0(0).fill1(style).line_to(w, 0).line_to(0, h).line_to(-w, 0).line_to(0, -h);
}

const swfbuild::Rgba kRed{255, 0, 0, 255};

// Covers the plain path through registration: two fills and a stroke go in and come out as three
// items in the same order, with bounds in pixels per item and in twips for the summary.
TEST(ShapeData, FillsAndStrokesBecomeItemsInOrder) {
    ShapeBuilder b(4, 1);
    const auto solid = b.fill(Fill::solid(kRed));
    const auto lin = b.fill(Fill::linear({{0, kRed}, {255, {0, 0, 255, 255}}}));
    const auto line = b.line(Line{40, kRed, 0, 0, std::nullopt});
    rect(b, solid, 0, 0, 200, 200);
    rect(b, lin, 400, 0, 100, 100);
    // The rectangle before this leaves its gradient selected, so fill1(0) is needed to make the
    // line a stroke and nothing else.
    b.move_to(0, 400).fill1(0).line_style(line).line_to(200, 0);
    Read r = read(b);
    Registrar reg;
    auto data = reg(r.distilled);
    ASSERT_EQ(data->items.size(), 3u);
    const auto* f0 = data->items[0].fill();
    const auto* f1 = data->items[1].fill();
    const auto* s = data->items[2].stroke();
    ASSERT_TRUE(f0 && f1 && s);
    EXPECT_EQ(*f0->source.color(), (swf::Color{255, 0, 0, 255}));
    // Fill bounds are the twips divided by 20: 200 twips become 10 pixels.
    EXPECT_EQ(f0->bounds, (raster::Rect{0, 0, 10, 10}));
    EXPECT_EQ(f0->rule, pennon_render::FillRule::EvenOdd);
    // The fill path is left open: the rasterisers close it.
    EXPECT_NE(f0->path.verbs().back(), raster::Verb::Close);
    ASSERT_TRUE(f1->source.gradient());
    EXPECT_EQ(f1->bounds, (raster::Rect{20, 0, 25, 5}));
    // The line runs from (0, 20) to (10, 20) pixels and is 40 twips, or 2 pixels, wide. Half a
    // width of 1 pixel is added on all sides, giving -1 to 11 across and 19 to 21 down.
    EXPECT_EQ(s->bounds, (raster::Rect{-1, 19, 11, 21}));
    // A kept slot of its own for every fill.
    ASSERT_NE(f0->kept, nullptr);
    ASSERT_NE(f1->kept, nullptr);
    EXPECT_NE(f0->kept, f1->kept);
    // The slot exists from registration on but starts without a path in it.
    EXPECT_EQ(f0->kept->path, nullptr);

    // The order is x min, x max, y min, y max, unlike the pixel rectangles above, which go corner
    // by corner. The stroke sets the left edge at 0 - 20 and the bottom at 400 + 20; the gradient
    // rectangle sets the right edge at 400 + 100.
    EXPECT_EQ(data->summary.bounds,
              (swf::Rectangle<swf::Twips>{swf::Twips{-20}, swf::Twips{500}, swf::Twips{0}, swf::Twips{420}}));
    EXPECT_FALSE(data->summary.bitmap_fills);
    EXPECT_FALSE(data->is_missing_bitmaps());
    EXPECT_FALSE(data->needs_remaking());
    EXPECT_FALSE(data->is_fixed());
    EXPECT_EQ(data->twin.value, nullptr);

    const pennon_render::ShapeHandle handle = data;
    // A handle gives back the very object that was registered. A handle of another type, or a null
    // one, gives null, so callers can test the result.
    EXPECT_EQ(shape_data_of(handle), data.get());
    EXPECT_EQ(shape_data_of(std::make_shared<pennon_render::NullShapeHandle>()), nullptr);
    EXPECT_EQ(shape_data_of(nullptr), nullptr);
}

// Runs one outline through a table of line style flag words and checks what registration makes of
// each. In the raw words of the last two rows the start cap sits at bit 6 and the end cap at bit
// 8, where 1 means no cap and 2 a square one.
TEST(ShapeData, StrokeSettingsFromTheLineStyle) {
    using F = swf::types::LineStyleFlag;
    struct Case {
        const char* name;
        std::uint16_t flags;
        double miter;
        pennon_render::LineScaleMode scale;
        raster::Join join;
        raster::Cap cap, end_cap;
        bool hinted;
        float reach;  // of joins and caps, in half widths: a miter's limit, a square cap's corner
    };
    using pennon_render::LineScaleMode;
    // The flags say what is forbidden and the mode what remains: NO_H_SCALE alone leaves Vertical,
    // NO_V_SCALE alone leaves Horizontal, and both together leave None.
    const std::vector<Case> cases = {
        {"defaults", 0, 0, LineScaleMode::Both, raster::Join::round(), raster::Cap::Round, raster::Cap::Round, false,
         1},
        {"miter 3", F::MITER, 3.0, LineScaleMode::Both, raster::Join::miter(3.0f), raster::Cap::Round,
         raster::Cap::Round, false, 3},
        {"bevel, hinted", F::BEVEL | F::PIXEL_HINTING, 0, LineScaleMode::Both, raster::Join::bevel(),
         raster::Cap::Round, raster::Cap::Round, true, 1},
        {"no horizontal scale only", F::NO_H_SCALE, 0, LineScaleMode::Vertical, raster::Join::round(),
         raster::Cap::Round, raster::Cap::Round, false, 1},
        {"no vertical scale only", F::NO_V_SCALE, 0, LineScaleMode::Horizontal, raster::Join::round(),
         raster::Cap::Round, raster::Cap::Round, false, 1},
        {"neither scale", F::NO_V_SCALE | F::NO_H_SCALE, 0, LineScaleMode::None, raster::Join::round(),
         raster::Cap::Round, raster::Cap::Round, false, 1},
        {"square start, no end", (2 << 6) | (1 << 8), 0, LineScaleMode::Both, raster::Join::round(),
         raster::Cap::Square, raster::Cap::Butt, false, 1.4143f},
        {"none start, square end", (1 << 6) | (2 << 8), 0, LineScaleMode::Both, raster::Join::round(),
         raster::Cap::Butt, raster::Cap::Square, false, 1.4143f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ShapeBuilder b(4, 1);
        // A width of 40 twips is 2 pixels, so half a width is exactly 1 pixel and the reach can be
        // used directly as a pixel margin in the bounds check below.
        const auto line = b.line(Line{40, kRed, c.flags, c.miter, std::nullopt});
        // The square (0, 0)-(10, 10) pixels.
        b.move_to(0, 0).line_style(line).line_to(200, 0).line_to(0, 200).line_to(-200, 0).line_to(0, -200);
        Read r = read(b);
        Registrar reg;
        auto data = reg(r.distilled);
        ASSERT_EQ(data->items.size(), 1u);
        const auto* s = data->items[0].stroke();
        ASSERT_TRUE(s);
        EXPECT_EQ(s->width, 2.0f);
        // With the miter limit of 3 the 10 pixel square grows to -3 to 13. The outline returns to
        // its start, yet the square-cap rows still expect the wider margin, so the reach follows
        // the style and not whether a cap is drawn.
        EXPECT_EQ(s->bounds, (raster::Rect{-c.reach, -c.reach, 10 + c.reach, 10 + c.reach}));
        // Compared exactly, not within a tolerance: the square-cap value must be the same float
        // 1.4143, which lies slightly above the square root of 2.
        EXPECT_EQ(s->reach, c.reach);
        EXPECT_EQ(s->scale_mode, c.scale);
        EXPECT_EQ(s->join, c.join);
        EXPECT_EQ(s->cap, c.cap);
        EXPECT_EQ(s->end_cap, c.end_cap);
        EXPECT_EQ(s->hinted, c.hinted);
    }
}

// Built by hand so that the closed flag can differ while the commands stay the same. The last
// point (0, 100) is not the start, so the Close verb can come from the flag and not from the
// geometry.
TEST(ShapeData, ClosedStrokeGetsOneClose) {
    auto line = std::make_unique<swf::types::LineStyle>();
    line->width = swf::Twips{20};
    DistilledShape s;
    DistilledPath p;
    p.kind = DistilledPath::Kind::Stroke;
    // The path borrows the line style through a raw pointer, so the style must outlive the
    // registration call.
    p.line_style = line.get();
    p.is_closed = true;
    p.commands = {DrawCommand::move_to(0, 0), DrawCommand::line_to(100, 0), DrawCommand::line_to(0, 100)};
    // A copy goes into the shape, so clearing the flag afterwards changes the second path and
    // leaves the first closed.
    s.paths.push_back(p);
    p.is_closed = false;
    s.paths.push_back(p);
    Registrar reg;
    auto data = reg(s);
    ASSERT_EQ(data->items.size(), 2u);
    const auto closed = data->items[0].path().verbs();
    const auto open = data->items[1].path().verbs();
    EXPECT_EQ(std::vector(closed.begin(), closed.end()),
              (std::vector{raster::Verb::Move, raster::Verb::Line, raster::Verb::Line, raster::Verb::Close}));
    EXPECT_EQ(open.back(), raster::Verb::Line);
}

// Ids are compared with the one before and not with fixed numbers, because the starting value is
// not this test's to choose. A shape with nothing in it must use up an id like the others.
TEST(ShapeData, IdsFollowOnePerRegistration) {
    ShapeBuilder b(1, 1);
    rect(b, b.fill(Fill::solid(kRed)), 0, 0, 20, 20);
    Read r = read(b);
    Registrar reg;
    auto first = reg(r.distilled);
    auto second = reg(r.distilled);
    auto empty = reg(DistilledShape{});  // counts too
    auto third = reg(r.distilled);
    EXPECT_EQ(second->id, first->id + 1);
    EXPECT_EQ(empty->id, second->id + 1);
    EXPECT_EQ(third->id, empty->id + 1);
}

TEST(ShapeData, UnknownBitmapLeavesAnEmptyShape) {
    // Must exist before the shape is registered, since the message counted below is logged during
    // that call.
    pennon::testing::ScopedCapture cap;
    ShapeBuilder b(2, 1);
    rect(b, b.fill(Fill::bitmap(33, swfbuild::Matrix::scale(20, 20))), 0, 0, 200, 200);
    Read r = read(b);
    Registrar reg;
    auto data = reg(r.distilled);
    EXPECT_TRUE(data->items.empty());
    EXPECT_TRUE(data->seams.empty());
    // The value that stands for bounds never set. With no item to grow them, all four sides keep
    // it, and it shows up as 134217727 in the debug text below.
    const swf::Twips invalid{0x7FFFFFF};
    EXPECT_EQ(data->summary.bounds, (swf::Rectangle<swf::Twips>{invalid, invalid, invalid, invalid}));
    EXPECT_FALSE(data->summary.bitmap_fills);
    EXPECT_EQ(cap->count_containing("Couldn't fill shape with unknown bitmap 33"), 1u);
    EXPECT_EQ(debug_string(data->summary),
              "ShapeSummary(bounds: Rectangle(x=134217727..134217727, y=134217727..134217727), bitmap_fills: false)");
}

// The counterpart of the unknown bitmap: the id is listed, so the fill becomes an item and sets
// the flag in the summary, even though the fill before it is a solid colour.
TEST(ShapeData, KnownBitmapFillMarksTheSummary) {
    ShapeBuilder b(2, 1);
    const auto solid = b.fill(Fill::solid(kRed));
    const auto bmp = b.fill(Fill::bitmap(33, swfbuild::Matrix::scale(20, 20), 0x41));
    rect(b, solid, 0, 0, 200, 200);
    rect(b, bmp, 200, 0, 200, 200);
    Read r = read(b);
    Registrar reg;
    reg.bitmaps = Bitmaps({33});
    auto data = reg(r.distilled);
    ASSERT_EQ(data->items.size(), 2u);
    const auto* bitmap = data->items[1].source().bitmap();
    ASSERT_TRUE(bitmap);
    // The fill matrix maps one bitmap pixel to 20 twips. Registration turns twips into pixels, so
    // the scale of 20 becomes 1.
    EXPECT_EQ(bitmap->transform, (raster::Affine{1, 0, 0, 1, 0, 0}));
    EXPECT_FALSE(bitmap->repeat);  // 0x41: clipped
    EXPECT_TRUE(bitmap->smooth);   // smoothed from SWF 8 on
    EXPECT_TRUE(data->summary.bitmap_fills);
}

// Half of 65535 twips is about 32767, while the far corner is just 647 twips short of the largest
// 32-bit value. Adding the half width must therefore stop at the limits; wrapping would turn the
// largest bound negative.
TEST(ShapeData, SummarySaturatesInsteadOfWrapping) {
    swf::types::LineStyle line;
    line.width = swf::Twips{65535};  // half a width: 1638.375 pixels
    constexpr std::int32_t kFar = 2147483000;
    DistilledShape s;
    DistilledPath p;
    p.kind = DistilledPath::Kind::Stroke;
    p.line_style = &line;
    p.commands = {DrawCommand::move_to(-kFar, -kFar), DrawCommand::line_to(kFar, kFar)};
    s.paths.push_back(p);
    Registrar reg;
    auto data = reg(s);
    ASSERT_EQ(data->items.size(), 1u);
    const auto max = std::numeric_limits<std::int32_t>::max();
    const auto min = std::numeric_limits<std::int32_t>::min();
    EXPECT_EQ(data->summary.bounds,
              (swf::Rectangle<swf::Twips>{swf::Twips{min}, swf::Twips{max}, swf::Twips{min}, swf::Twips{max}}));
}

// New style arrays make the old selections meaningless: edges after them
// belong to no style until one is chosen from the new arrays (a file once
// drove the old index past the new arrays' end).
TEST(ShapeData, NewStylesDropTheOldSelection) {
    // The new array below holds a single style, so three are added here to make the old selection,
    // index 3, one that the new array cannot satisfy. The first two serve as padding.
    ShapeBuilder b(2, 1);
    b.fill(Fill::solid(kRed));
    b.fill(Fill::solid(kRed));
    const auto third = b.fill(Fill::solid({0, 255, 0, 255}));
    rect(b, third, 0, 0, 200, 200);
    b.new_styles({Fill::solid({0, 0, 255, 255})}, {});
    // No style is chosen between the new arrays and these edges, so this square must yield no
    // item; the count of two below depends on it.
    b.move_to(400, 0).line_to(200, 0).line_to(0, 200).line_to(-200, 0).line_to(0, -200);
    // Index 1 now means the first style of the new array, blue, and not the red first style of the
    // old one. The square starts at 800 twips, so its bounds begin at 40 pixels.
    b.move_to(800, 0).fill1(1).line_to(100, 0).line_to(0, 100).line_to(-100, 0).line_to(0, -100);
    Read r = read(b);
    Registrar reg;
    auto data = reg(r.distilled);
    ASSERT_EQ(data->items.size(), 2u);
    EXPECT_EQ(*data->items[0].source().color(), (swf::Color{0, 255, 0, 255}));
    EXPECT_EQ(data->items[0].bounds(), (raster::Rect{0, 0, 10, 10}));
    EXPECT_EQ(*data->items[1].source().color(), (swf::Color{0, 0, 255, 255}));
    EXPECT_EQ(data->items[1].bounds(), (raster::Rect{40, 0, 45, 5}));
}

// The DefineShape ffmpeg's swf muxer writes around each JPEG frame.
TEST(ShapeData, ShapeOfAnFfmpegMovie) {
    std::ifstream in(std::string(SOFTWARE_FIXTURES) + "/jpeg.swf", std::ios::binary);
    ASSERT_TRUE(in) << "missing fixture jpeg.swf";
    const std::vector<std::uint8_t> file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::ifstream expect(std::string(SOFTWARE_FIXTURES) + "/expect.txt");
    std::string line;
    std::getline(expect, line);
    // rfind with position 0 is a starts-with test. It guards the substr(5) below, which skips
    // exactly the five characters of the prefix.
    ASSERT_EQ(line.rfind("jpeg=", 0), 0u);
    std::istringstream size(line.substr(5));
    std::int32_t w = 0, h = 0;
    size >> w >> h;

    pennon::testing::ScopedCapture quiet;  // the walker notes tags it doesn't know
    auto buf = swf::read::decompress_swf(file);
    ASSERT_TRUE(buf);
    // The version comes from the file's own header, unlike the fixed 10 in read(); it is what
    // makes the bitmap unsmoothed further down.
    swf::read::Reader r(buf->data, buf->header.header.version);
    std::optional<swf::types::Shape> shape;
    std::vector<std::uint16_t> bitmap_ids;
    // Keeps the first DefineShape and the id of each JPEG tag met on the way. Ids are gathered
    // from the whole walk because the shape's fill refers to its bitmap by id, and the walk stops
    // at the End tag.
    auto walked = swf::tag_utils::decode_tags(r, [&](swf::read::Reader& body, swf::TagCode code, std::uint32_t) {
        using swf::tag_utils::ControlFlow;
        if (code == swf::TagCode::DefineShape && !shape) {
            auto s = body.read_define_shape(1);
            EXPECT_TRUE(s);
            if (s) shape = std::move(*s);
        } else if (code == swf::TagCode::DefineBitsJpeg2) {
            const auto b = body.as_slice();
            // The character id is the first two bytes, low byte first: 0x21 then 0x00 gives 33. A
            // body shorter than that carries no id and is passed over.
            if (b.size() >= 2) bitmap_ids.push_back(static_cast<std::uint16_t>(b[0] | (b[1] << 8)));
        }
        return swf::tag_utils::HandlerResult(code == swf::TagCode::End ? ControlFlow::Exit : ControlFlow::Continue);
    });
    ASSERT_TRUE(walked && *walked);
    ASSERT_TRUE(shape);
    ASSERT_FALSE(bitmap_ids.empty());
    const DistilledShape distilled = DistilledShape::from(*shape);

    Registrar reg;
    reg.bitmaps = Bitmaps(bitmap_ids);
    auto data = reg(distilled);
    ASSERT_EQ(data->items.size(), 1u);
    const auto* fill = data->items[0].fill();
    ASSERT_TRUE(fill);
    const auto* bitmap = fill->source.bitmap();
    ASSERT_TRUE(bitmap);
    // The muxer draws the frame one twip a bitmap pixel (and scales it up in
    // the placement): clipped, unsmoothed before SWF 8.
    EXPECT_EQ(bitmap->transform, (raster::Affine{0.05f, 0, 0, 0.05f, 0, 0}));
    EXPECT_FALSE(bitmap->repeat);
    EXPECT_FALSE(bitmap->smooth);
    // At one twip per bitmap pixel the item is a twentieth of the frame in pixels: a width of 320
    // would give 16. The summary below stays in twips and so equals the frame size unchanged.
    EXPECT_EQ(fill->bounds, (raster::Rect{0, 0, w / 20.0f, h / 20.0f}));
    EXPECT_EQ(data->summary.bounds,
              (swf::Rectangle<swf::Twips>{swf::Twips{0}, swf::Twips{w}, swf::Twips{0}, swf::Twips{h}}));
    EXPECT_TRUE(data->summary.bitmap_fills);
    EXPECT_TRUE(data->seams.empty());  // a bitmap fill is never opaque

    // Without the bitmap the fill goes and the shape draws nothing.
    Registrar bare;
    EXPECT_TRUE(bare(distilled)->items.empty());
}

// Seam codes -------------------------------------------------------------

std::vector<std::uint8_t> codes(const ShapeData& d, std::size_t item) {
    // Copied out of the span so that the result can be compared with a vector. An item without
    // codes gives an empty vector, not a row of zeros.
    auto s = d.seams_of(item);
    return {s.begin(), s.end()};
}

// Two opaque rectangles side by side sharing the edge x = 10 px, walked down by
// the left one and up by the right one.
ShapeBuilder side_by_side(swfbuild::Rgba right_colour) {
    // DefineShape3 is the first version whose colours carry alpha; with an earlier one the
    // translucent variant of this pair could not be written.
    ShapeBuilder b(3, 1);
    const auto left = b.fill(Fill::solid(kRed));
    const auto right = b.fill(Fill::solid(right_colour));
    rect(b, left, 0, 0, 200, 200);     // 10 x 10 px: thickness 100 / 40
    // Thickness is area divided by perimeter, in pixels. The two rectangles differ in it on
    // purpose: 2.5 would give code 149 and 3.33 gives 155, so a mix-up of whose thickness is used
    // shows in the result.
    rect(b, right, 200, 0, 400, 200);  // 20 x 10 px: thickness 200 / 60
    return b;
}

TEST(Seams, EarlierOpaqueFillGetsTheLaterOnesThickness) {
    Read r = read(side_by_side({0, 0, 255, 255}));
    ASSERT_EQ(r.distilled.paths.size(), 2u);
    Registrar reg;
    auto data = reg(r.distilled);
    ASSERT_EQ(data->items.size(), 2u);
    // The left fill: move, right edge down (shared), bottom, left, top.
    // floor(16 * log2(200 / 60) + 128) = floor(155.79) = 155.
    EXPECT_EQ(codes(*data, 0), (std::vector<std::uint8_t>{0, 0, 155, 0, 0}));
    // There is one code per verb, and the five codes above line up with these five verbs. A zero
    // means that the verb has no seam.
    EXPECT_EQ(data->items[0].path().len(), 5u);
    // The later fill never gets a code for an edge shared with an earlier one.
    EXPECT_TRUE(codes(*data, 1).empty());
    // Storage is taken for items that have a code and not for the rest, hence one entry for two
    // items.
    EXPECT_EQ(data->seams.size(), 1u);
}

// An alpha of 254 is the nearest value to opaque that isn't, so this pins the rule that the later
// fill must be fully opaque to cause a code.
TEST(Seams, SharedEdgeWithATranslucentLaterFillIsNotCoded) {
    Read r = read(side_by_side({0, 0, 255, 254}));
    Registrar reg;
    auto data = reg(r.distilled);
    ASSERT_EQ(data->items.size(), 2u);
    EXPECT_TRUE(data->seams.empty());
}

// Makes a distilled path without going through the reader. The style is borrowed and must outlive
// the path; it may be null, as it is where a stroke is made from the result.
DistilledPath fill_path(const swf::types::FillStyle* style, std::vector<DrawCommand> commands) {
    DistilledPath p;
    p.kind = DistilledPath::Kind::Fill;
    p.fill_style = style;
    p.commands = std::move(commands);
    return p;
}

// A square of `side` twips at x, walked clockwise on screen.
std::vector<DrawCommand> square(std::int32_t x, std::int32_t side) {
    return {DrawCommand::move_to(x, 0), DrawCommand::line_to(x + side, 0), DrawCommand::line_to(x + side, side),
            DrawCommand::line_to(x, side), DrawCommand::line_to(x, 0)};
}
// The same corners from the same start, taken the other way round, so each edge is the reverse of
// one in square() and the signed area changes sign.
std::vector<DrawCommand> square_ccw(std::int32_t x, std::int32_t side) {
    return {DrawCommand::move_to(x, 0), DrawCommand::line_to(x, side), DrawCommand::line_to(x + side, side),
            DrawCommand::line_to(x + side, 0), DrawCommand::line_to(x, 0)};
}

// Calls the seam search directly on distilled paths, so that each rule can be tested without
// registration: what counts as opaque, which later fill decides, which direction counts, and when
// two edges are the same.
TEST(Seams, FindOnHandMadePaths) {
    const swf::types::FillStyle opaque(swf::Color{1, 2, 3, 255});
    const swf::types::FillStyle clear(swf::Color{1, 2, 3, 0});
    swf::types::Gradient g;
    g.records = {{0, swf::Color{0, 0, 0, 255}}, {255, swf::Color{9, 9, 9, 255}}};
    const swf::types::FillStyle gradient(swf::types::LinearGradient{g});
    swf::types::BitmapFill bf;
    const swf::types::FillStyle bitmap(bf);

    // A 20 px square (thickness 5: code floor(16 log2 5 + 128) = 165) right of
    // a 10 px one; the right square walks the shared edge upward.
    auto left = square(0, 200);
    // The left side is split at (200, 200) so that its last piece runs exactly from (200, 200) to
    // (200, 0), the reverse of the smaller square's right side. Edges match as a whole, end point
    // for end point; an undivided side 400 long would match nothing.
    std::vector<DrawCommand> right = {DrawCommand::move_to(200, 0),   DrawCommand::line_to(600, 0),
                                      DrawCommand::line_to(600, 400), DrawCommand::line_to(200, 400),
                                      DrawCommand::line_to(200, 200), DrawCommand::line_to(200, 0)};
    struct Case {
        const char* name;
        const swf::types::FillStyle* later;
        std::vector<std::uint8_t> want;
    };
    for (const Case& c : std::vector<Case>{
             {"solid", &opaque, {0, 0, 165, 0, 0}},
             {"opaque gradient", &gradient, {0, 0, 165, 0, 0}},
             {"translucent", &clear, {}},
             {"bitmap", &bitmap, {}},
         }) {
        SCOPED_TRACE(c.name);
        std::vector<DistilledPath> paths = {fill_path(&opaque, left), fill_path(c.later, right)};
        // The result has one entry per path, in path order, and a path without codes has a null
        // entry. The comparison below treats null as an empty list.
        auto found = seam_push::find(paths);
        ASSERT_EQ(found.size(), 2u);
        EXPECT_EQ(found[0] ? *found[0] : std::vector<std::uint8_t>{}, c.want);
        EXPECT_EQ(found[1], nullptr);
    }

    // Thickness 1 px, 2 px and 1/2 px give 128, 144 and 112: later squares of
    // 4, 8 and 2 px whose left side runs up the earlier rectangle's right side.
    for (auto [side, want] : std::vector<std::pair<std::int32_t, std::uint8_t>>{{80, 128}, {160, 144}, {40, 112}}) {
        // Its height equals the later square's side, since the two edges must have the same end
        // points to match.
        const std::vector<DrawCommand> early = {DrawCommand::move_to(0, 0), DrawCommand::line_to(200, 0),
                                                DrawCommand::line_to(200, side), DrawCommand::line_to(0, side),
                                                DrawCommand::line_to(0, 0)};
        std::vector<DistilledPath> paths = {fill_path(&opaque, early), fill_path(&opaque, square(200, side))};
        auto found = seam_push::find(paths);
        ASSERT_TRUE(found[0]) << side;
        EXPECT_EQ(*found[0], (std::vector<std::uint8_t>{0, 0, want, 0, 0})) << side;
    }

    // Of two later fills on the same edge the last one entered decides; an edge
    // a fill walks back itself is not coded.
    {
        // 4 x 10 px: thickness 40 / 28, code floor(16 log2 1.4286 + 128) = 136.
        auto thin = square(200, 80);
        // Stretches the height from 80 to 200 twips. Multiplying first matters in integers: 80 *
        // 200 / 80 is 200, whereas 200 / 80 taken first is 2 and would give 160. Changing the
        // first point is enough because the path has moves and lines but no curves.
        for (auto& c : thin) c.p[0].y = c.p[0].y * 200 / 80;
        std::vector<DistilledPath> paths = {fill_path(&opaque, square(0, 200)), fill_path(&opaque, right),
                                            fill_path(&clear, thin)};
        // The search does not fall back to the opaque square entered before the translucent one.
        // What was entered last for an edge settles it, even when the answer is no code.
        EXPECT_EQ(seam_push::find(paths)[0], nullptr);  // the translucent one came last
        paths[2] = fill_path(&opaque, thin);
        auto found = seam_push::find(paths);
        ASSERT_TRUE(found[0]);
        EXPECT_EQ(*found[0], (std::vector<std::uint8_t>{0, 0, 136, 0, 0}));

        // Adds a spike out to (-100, 0) and back, so one path holds an edge and its reverse. The
        // match is then the path itself and not a later one, so no code results.
        auto spiked = square(0, 200);
        spiked.push_back(DrawCommand::line_to(-100, 0));
        spiked.push_back(DrawCommand::line_to(0, 0));
        std::vector<DistilledPath> alone = {fill_path(&opaque, spiked)};
        EXPECT_EQ(seam_push::find(alone)[0], nullptr);
    }

    // A later fill walked counter-clockwise has no positive thickness: the
    // edges it shares with the earlier one are not coded.
    {
        std::vector<DistilledPath> paths = {fill_path(&opaque, square(0, 200)), fill_path(&opaque, square_ccw(0, 200))};
        auto found = seam_push::find(paths);
        EXPECT_EQ(found[0], nullptr);
        EXPECT_EQ(found[1], nullptr);
    }

    // A shared quadratic edge: the same control point, start and end swapped.
    {
        std::vector<DrawCommand> a = {DrawCommand::move_to(0, 0), DrawCommand::line_to(200, 0),
                                      DrawCommand::quad_to(300, 100, 200, 200), DrawCommand::line_to(0, 200),
                                      DrawCommand::line_to(0, 0)};
        std::vector<DrawCommand> b = {DrawCommand::move_to(200, 200), DrawCommand::quad_to(300, 100, 200, 0),
                                      DrawCommand::line_to(600, 0), DrawCommand::line_to(600, 200),
                                      DrawCommand::line_to(200, 200)};
        std::vector<DistilledPath> paths = {fill_path(&opaque, a), fill_path(&opaque, b)};
        auto found = seam_push::find(paths);
        ASSERT_TRUE(found[0]);
        EXPECT_EQ((*found[0])[1], 0);
        // Only a non-zero code is asked for here, so the test doesn't depend on how the area and
        // length of a curve are worked out.
        EXPECT_NE((*found[0])[2], 0);
        EXPECT_EQ((*found[0])[3], 0);
        // The same edge as a straight line doesn't match the curve.
        b[1] = DrawCommand::line_to(200, 0);
        // The paths hold copies of the command lists, so the edited list must be put back for the
        // change to be seen.
        paths[1] = fill_path(&opaque, b);
        EXPECT_EQ(seam_push::find(paths)[0], nullptr);
    }
}

// The codes as one map of every fill's edges gives them, measuring every fill first.
std::vector<std::vector<std::uint8_t>> seams_by_map(std::span<const DistilledPath> paths) {
    using namespace pennon_render::seam_push;
    // One state serves all paths. Its area and length are reset for each fill, but its edge map
    // keeps growing, and an edge entered again takes the index of the latest path; the lookups
    // below rest on that.
    MeasureState state;
    struct Facts {
        bool opaque;
        float thickness;
    };
    std::vector<std::optional<Facts>> facts(paths.size());
    auto to_twips = [](swf::Point<std::int32_t> p) { return swf::Point<swf::Twips>{swf::Twips{p.x}, swf::Twips{p.y}}; };
    for (std::size_t p = 0; p < paths.size(); ++p) {
        // Strokes and paths without a style get no facts and enter no edges, so any index later
        // found in the map belongs to a path that has facts.
        if (paths[p].kind != DistilledPath::Kind::Fill || !paths[p].fill_style) continue;
        state.area = state.length = 0;
        state.path_index = p;
        // The current point starts at the origin, so a path that opens with a line is measured
        // from (0, 0).
        swf::Point<std::int32_t> at{};
        for (const auto& c : paths[p].commands) {
            if (c.tag == DrawCommand::Tag::LineTo) measure_edge(state, {to_twips(at), std::nullopt, to_twips(c.p[0])});
            if (c.tag == DrawCommand::Tag::QuadraticCurveTo)
                measure_edge(state, {to_twips(at), to_twips(c.p[0]), to_twips(c.p[1])});
            at = c.end();
        }
        // Just solid colours can count as opaque here, while the search itself also accepts opaque
        // gradients. This reference is therefore good for lists with solid fills, and the test
        // using it has no others.
        const auto* colour = paths[p].fill_style->get_if<swf::Color>();
        facts[p] = Facts{colour && colour->a == 255,
                         state.area > 0 && state.length > 0 ? static_cast<float>(state.area / state.length) : 0.0f};
    }
    std::vector<std::vector<std::uint8_t>> out(paths.size());
    // A second pass, because a fill's codes depend on fills that come after it: the map and all
    // thicknesses must be complete first.
    for (std::size_t p = 0; p < paths.size(); ++p) {
        if (!facts[p] || !(facts[p]->thickness > 0)) continue;
        std::vector<std::uint8_t> codes(paths[p].commands.size(), 0);
        swf::Point<std::int32_t> at{};
        for (std::size_t i = 0; i < codes.size(); ++i) {
            const auto& c = paths[p].commands[i];
            const bool curve = c.tag == DrawCommand::Tag::QuadraticCurveTo;
            if (c.tag == DrawCommand::Tag::LineTo || curve) {
                // The key is filled with this edge's end first and its start second, which is how
                // a neighbour walking the other way entered it. An edge from (200, 0) to (200,
                // 200) looks for one from (200, 200) to (200, 0). The last member keeps a line
                // apart from a curve whose control point is (0, 0).
                const auto found = state.edge_paths.find(
                    EdgeKey{c.end().x, c.end().y, at.x, at.y, curve ? c.p[0].x : 0, curve ? c.p[0].y : 0, curve});
                if (found != state.edge_paths.end() && found->second > p && facts[found->second]->opaque &&
                    facts[found->second]->thickness > 0)
                    codes[i] = static_cast<std::uint8_t>(std::clamp(
                        std::floor(16.0f * std::log2(facts[found->second]->thickness) + 128.0f), 1.0f, 255.0f));
            }
            at = c.end();
        }
        // A row of zeros is dropped and left as an empty list, to agree with the null entry the
        // search gives.
        if (std::any_of(codes.begin(), codes.end(), [](std::uint8_t v) { return v != 0; })) out[p] = std::move(codes);
    }
    return out;
}

// Grids of cells cut into triangles, some walked backwards, some translucent,
// some twice, some with curved sides, among strokes and lone fills: the codes
// found equal the map's.
TEST(Seams, GridsOfSharedEdgesAgreeWithOneMapOfEveryEdge) {
    const swf::types::FillStyle opaque(swf::Color{1, 2, 3, 255});
    const swf::types::FillStyle clear(swf::Color{1, 2, 3, 100});
    // A fixed seed, so a failure comes back on every run. The order of the calls to next() is part
    // of the test data: adding or moving one changes all the shapes after it.
    std::uint32_t seed = 12345;
    auto next = [&seed](std::uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        // The low bits of this kind of generator repeat after a short cycle, so they are shifted
        // out before the remainder is taken.
        return (seed >> 8) % n;
    };
    std::size_t coded = 0;
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        std::vector<DistilledPath> paths;
        const int side = 40 + static_cast<int>(next(200));
        for (int gy = 0; gy < 6; ++gy)
            for (int gx = 0; gx < 6; ++gx) {
                const std::int32_t x = gx * side, y = gy * side;
                // Two triangles per cell sharing its diagonal, which is curved now and then.
                const bool bulge = next(4) == 0;
                // Walked clockwise, with the diagonal going down to the left. Its curved form uses
                // the same control point as the lower triangle's, which is needed for the two to
                // be one shared edge.
                std::vector<DrawCommand> upper = {DrawCommand::move_to(x, y), DrawCommand::line_to(x + side, y),
                                                  bulge ? DrawCommand::quad_to(x + side / 3, y + side / 3, x, y + side)
                                                        : DrawCommand::line_to(x, y + side),
                                                  DrawCommand::line_to(x, y)};
                std::vector<DrawCommand> lower = {DrawCommand::move_to(x, y + side),
                                                  bulge ? DrawCommand::quad_to(x + side / 3, y + side / 3, x + side, y)
                                                        : DrawCommand::line_to(x + side, y),
                                                  DrawCommand::line_to(x + side, y + side),
                                                  DrawCommand::line_to(x, y + side)};
                for (auto* cell : {&upper, &lower}) {
                    if (next(5) == 0) {
                        // Walked the other way round: no positive thickness.
                        std::vector<DrawCommand> back = {
                            DrawCommand::move_to(cell->back().end().x, cell->back().end().y)};
                        // Goes through the commands from the last to the second; each new one ends
                        // where the command before it in the old order ended. The leading move is
                        // not copied, as the reversed path has its own.
                        for (std::size_t k = cell->size() - 1; k > 0; --k) {
                            const auto& c = (*cell)[k];
                            const auto from = (*cell)[k - 1].end();
                            // A reversed quadratic keeps its control point and swaps its ends, so
                            // it is the same curve.
                            back.push_back(c.tag == DrawCommand::Tag::QuadraticCurveTo
                                               ? DrawCommand::quad_to(c.p[0].x, c.p[0].y, from.x, from.y)
                                               : DrawCommand::line_to(from.x, from.y));
                        }
                        *cell = std::move(back);
                    }
                    if (next(7) == 0) continue;  // a hole
                    paths.push_back(fill_path(next(4) == 0 ? &clear : &opaque, *cell));
                    // The same cell again, the other kind: the last of them entered decides.
                    if (next(5) == 0)
                        paths.push_back(fill_path(paths.back().fill_style == &clear ? &opaque : &clear, *cell));
                    if (next(6) == 0) {
                        // The stroke repeats the cell's edges but must neither receive codes nor
                        // count as a neighbour. It still takes up an index, so results counted by
                        // fills instead of by paths would be out of step.
                        DistilledPath stroke = fill_path(nullptr, *cell);
                        stroke.kind = DistilledPath::Kind::Stroke;
                        paths.push_back(std::move(stroke));
                    }
                }
            }
        // Lone fills, as scattered particles are, in every other round: most
        // edges then share with nothing and the few that do must still be found.
        const std::size_t lone = round % 2 ? next(3000) : 0;
        for (std::size_t k = 0; k < lone; ++k) {
            // The grid ends at 6 * 239 = 1434 twips at most, and a lone fill reaches no further
            // left than 2000 - 400 = 1600, so these can share edges with one another but not with
            // the grid.
            const std::int32_t x = 2000 + static_cast<std::int32_t>(next(20000)),
                               y = static_cast<std::int32_t>(next(20000));
            const std::int32_t r = 1 + static_cast<std::int32_t>(next(400));
            paths.push_back(fill_path(next(4) == 0 ? &clear : &opaque,
                                      {DrawCommand::move_to(x, y), DrawCommand::quad_to(x + r, y, x + r, y + r),
                                       DrawCommand::line_to(x - r, y + r), DrawCommand::line_to(x, y)}));
        }
        // Fills in any order: which later fill shares an edge changes.
        for (std::size_t k = paths.size(); k > 1; --k)
            std::swap(paths[k - 1], paths[next(static_cast<std::uint32_t>(k))]);
        const auto want = seams_by_map(paths);
        const auto found = seam_push::find(paths);
        ASSERT_EQ(found.size(), paths.size());
        for (std::size_t p = 0; p < paths.size(); ++p) {
            EXPECT_EQ(found[p] ? *found[p] : std::vector<std::uint8_t>{}, want[p]) << "path " << p;
            // Counts the paths that have at least one code, not the codes themselves.
            coded += !want[p].empty();
        }
    }
    // The grids share edges often enough to be a check at all.
    EXPECT_GT(coded, 400u);
}

TEST(Seams, CodesDroppedWhenTheBuiltPathGainsAMove) {
    // Shows that the search and the registration differ here: the search codes the commands as
    // given, while registration must give up the codes once the verbs are shifted by one.
    const swf::types::FillStyle opaque(swf::Color{1, 2, 3, 255});
    // Starts with a line-to from (0, 0): the builder adds a move, so the verbs
    // no longer line up with the commands.
    std::vector<DrawCommand> left = {DrawCommand::line_to(200, 0), DrawCommand::line_to(200, 200),
                                     DrawCommand::line_to(0, 200), DrawCommand::line_to(0, 0)};
    DistilledShape s;
    s.paths = {fill_path(&opaque, left), fill_path(&opaque, square(200, 200))};
    auto found = seam_push::find(s.paths);
    ASSERT_TRUE(found[0]);
    // Thickness 2.5 px: floor(16 log2 2.5 + 128) = 149.
    EXPECT_EQ(*found[0], (std::vector<std::uint8_t>{0, 149, 0, 0}));
    Registrar reg;
    auto data = reg(s);
    ASSERT_EQ(data->items.size(), 2u);
    // Four commands became five verbs. Kept as they are, the codes would be one place off, and the
    // 149 would land on the top edge instead of the shared one.
    EXPECT_EQ(data->items[0].path().len(), 5u);
    EXPECT_TRUE(data->seams.empty());
}

TEST(ShapeData, DebugForm) {
    ShapeBuilder b(1, 1);
    rect(b, b.fill(Fill::solid(kRed)), 0, 0, 200, 200);
    Read r = read(b);
    Registrar reg;
    auto data = reg(r.distilled);
    const std::string text = debug_string(*data);
    // Checks the start and the end of the text and leaves out the fill's own details between them.
    // The id is spliced in from the data because it depends on what was registered earlier.
    EXPECT_EQ(text.rfind("ShapeData(items: [Fill(", 0), 0u) << text;
    EXPECT_NE(
        text.find("twin: None, id: " + std::to_string(data->id) +
                  ", summary: ShapeSummary(bounds: Rectangle(x=0..200, y=0..200), bitmap_fills: false), seams: [])"),
        std::string::npos)
        << text;
}

}  // namespace
}  // namespace pennon_render_software::shape_data_test
