// Strokes drawn under matrices that squeeze, shrink or skew them: what they
// draw stays inside the bounds the damage planner gives their command, and a
// band of the frame drawn on its own draws what the whole frame draws there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "render/backend.hpp"
#include "render/software/backend/software_backend.hpp"
#include "render/software/tests/sdraw_support.hpp"
#include "swf/read.hpp"
#include "swf/types/shape.hpp"
#include "swfbuild/swf_builder.hpp"

namespace stroke_reach_test {
namespace {

using namespace sdraw_test;
using swfbuild::Line;
using swfbuild::ShapeBuilder;

// The frame size in pixels. H is not a multiple of the 12-row bands used below, so the last band
// is a short one.
constexpr int W = 240, H = 200;

// Registration asks for a bitmap source, but these strokes are plain colour, so every lookup
// answers that there is none.
class NoBitmaps final : public pr::BitmapSource {
public:
    std::optional<pr::BitmapExtent> bitmap_size(std::uint16_t) override { return std::nullopt; }
    std::optional<pr::BitmapHandle> bitmap_handle(std::uint16_t, pr::BitmapBackend&) override { return std::nullopt; }
};

// One stroke of a zigzag, a curve and a closed box, registered as a DefineShape record is.
std::shared_ptr<prs::ShapeData> stroke_shape(std::uint16_t width, std::uint16_t flags, double miter) {
    ShapeBuilder b(4, 1);
    // Twips, as x min, x max, y min, y max. The path steps below are relative and cover x 0 to
    // 2600 and y 100 to 2200, so the tightest margin is 200 at the bottom, just over half of the
    // widest stroke (380 / 2 = 190).
    b.bounds({-400, 3000, -400, 2400});
    const auto line = b.line(Line{width, {20, 90, 200, 255}, flags, miter, std::nullopt});
    b.move_to(0, 1600).line_style(line).line_to(500, -1500).line_to(400, 1400).line_to(300, -900);
    b.curve_to(600, 900, 400, -1200);
    b.move_to(2000, 1800).line_to(600, 0).line_to(0, 400).line_to(-600, 0).line_to(0, -400);
    const swfbuild::Bytes body = b.body();
    swf::read::Reader r(body, 10);
    // The record is parsed as the version the builder reports, so the two must agree on how line
    // styles are encoded.
    auto read = r.read_define_shape(b.version());
    EXPECT_TRUE(read);
    const swf::types::Shape shape = std::move(*read);
    const pr::DistilledShape distilled = pr::DistilledShape::from(shape);
    pr::NullRenderer backend{{1, 1, 1.0}};
    NoBitmaps bitmaps;
    return prs::register_shape(distilled, bitmaps, backend);
}

// Draws the shape into rows [y0, y0 + rows) of the frame, as one band of it.
std::vector<std::uint8_t> draw_rows(const pr::ShapeHandle& s, const pr::Matrix& m, int y0, int rows) {
    // The handler keeps a pointer to this set, so it is declared first and outlives it.
    std::set<std::string> warned;
    const auto level = sc::simd::detect();
    auto ctx = strata_cpu::RenderContext::new_with(W, static_cast<std::uint16_t>(rows), 0, level);
    // The context is only `rows` high; y0 tells the handler which frame row is the band's first.
    SDraw handler(std::move(ctx), prs::strata::Refs{nullptr, &warned, {0, level}}, 0, y0, W,
                  static_cast<std::uint32_t>(rows), 2, false, 0);
    pr::CommandList list;
    list.render_shape(s, transform(m));
    std::move(list).execute(handler);
    handler.close_run();
    const auto pm = prs::strata::rasterize_picture(handler.ctx);
    // Four bytes per pixel, copied out raw so that two drawings can be compared byte for byte.
    std::vector<std::uint8_t> out(pm->buf.size() * 4);
    std::memcpy(out.data(), pm->buf.data(), out.size());
    return out;
}

struct Case {
    const char* name;
    std::uint16_t width;  // twips
    std::uint16_t flags;
    double miter;
    pr::Matrix m;
};

TEST(StrokeReach, SqueezedShrunkAndSkewedStrokesStayInTheirBoundsAndBands) {
    memory_is_fine();
    // Shifts bind tighter than the bar, so kSquare is 0x80 | 0x200 = 0x280.
    constexpr std::uint16_t kBevel = 1 << 4, kMiter = 2 << 4, kSquare = 2 << 6 | 2 << 8, kNoScale = 0x0006;
    constexpr std::uint16_t kHinted = 0x0008;
    // Matrices are a, b, c, d, then the translation in pixels. Widths are twips, 20 to a pixel:
    // the unscaled 240 stays 12 pixels wide while its path shrinks to a fifth.
    const Case cases[] = {
        {"round, squeezed to a quarter", 380, 0, 0, matrix(1.2f, 0, 0, 0.25f, 20, 60)},
        {"bevels, stretched 2 x 0.75", 380, kBevel, 0, matrix(1.4f, 0, 0, 0.5f, 10, 40)},
        {"unscaled width, shrunk to a fifth", 240, kNoScale, 0, matrix(0.2f, 0, 0, 0.2f, 100, 90)},
        {"hairline, shrunk", 1, 0, 0, matrix(0.5f, 0, 0, 0.3f, 30, 70)},
        {"miters, skewed", 200, kMiter, 4.0, matrix(1.0f, 0.3f, -0.7f, 0.4f, 120, 40)},
        {"square caps, squeezed", 300, kSquare, 0, matrix(1.5f, 0, 0, 0.2f, 5, 100)},
        {"hinted, snapped", 40, kHinted, 0, matrix(1.0f, 0, 0, 0.5f, 10.45, 50.55)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto data = stroke_shape(c.width, c.flags, c.miter);
        const pr::ShapeHandle handle = data;
        const auto whole = draw_rows(handle, c.m, 0, H);
        // The box drawn and the box the planner is told.
        int x0 = W, y0 = H, x1 = -1, y1 = -1;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const std::size_t i = (static_cast<std::size_t>(y) * W + x) * 4;
                // A single nonzero byte counts as drawn, so the faintest antialiased edge pixel
                // must lie inside the bounds too.
                if (!whole[i] && !whole[i + 1] && !whole[i + 2] && !whole[i + 3]) continue;
                x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
            }
        // x1 keeps its starting -1 if no pixel was touched; without this stop the bounds checks
        // would pass on an empty picture.
        ASSERT_GE(x1, 0) << "nothing drawn";
        const auto& b = data->summary.bounds;
        const double bx[2] = {b.x_min.to_pixels(), b.x_max.to_pixels()},
                     by[2] = {b.y_min.to_pixels(), b.y_max.to_pixels()};
        double lx = 1e9, ly = 1e9, ux = -1e9, uy = -1e9;
        // All four corners are needed because skew mixes the axes: with c = -0.7 the leftmost
        // point comes from the smallest x and the largest y.
        for (double x : bx)
            for (double y : by) {
                const double px = c.m.a * x + c.m.c * y + c.m.tx.to_pixels();
                const double py = c.m.b * x + c.m.d * y + c.m.ty.to_pixels();
                lx = std::min(lx, px), ux = std::max(ux, px), ly = std::min(ly, py), uy = std::max(uy, py);
            }
        const double grow = prs::soft_bounds().shape_grow(handle, c.m);
        // An infinite grow would satisfy all four checks below without proving anything.
        ASSERT_TRUE(std::isfinite(grow));
        EXPECT_GE(x0, std::floor(lx - grow));
        EXPECT_GE(y0, std::floor(ly - grow));
        // x1 and y1 are the last pixels drawn, so one is added to get the far edge. Floor and ceil
        // allow for pixels only partly covered.
        EXPECT_LE(x1 + 1, std::ceil(ux + grow));
        EXPECT_LE(y1 + 1, std::ceil(uy + grow));
        // Bands of 12 rows, each drawn alone, give the whole frame's rows.
        for (int top = 0; top < H; top += 12) {
            // The last band starts at row 192 and has 200 - 192 = 8 rows.
            const int rows = std::min(12, H - top);
            const auto band = draw_rows(handle, c.m, top, rows);
            const auto from = whole.begin() + static_cast<std::ptrdiff_t>(top) * W * 4;
            // The band's own length sets how much is compared: rows * W * 4 bytes, starting at the
            // same row of the whole frame. The match must be exact, with no tolerance for rounding
            // at band edges.
            EXPECT_TRUE(std::equal(band.begin(), band.end(), from)) << "the band at row " << top;
        }
    }
}

}  // namespace
}  // namespace stroke_reach_test
