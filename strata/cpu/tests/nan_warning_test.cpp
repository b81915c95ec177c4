// A path holding NaN or infinities draws nothing and is reported once, however
// it is drawn: filled, stroked, stroked with dashes (which must end), or as a clip.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "base/log_writer.hpp"
#include "scene_both.hpp"

namespace {

using namespace scene_test;

// Counts the log records whose target is the path flattener's and ignores the rest, so unrelated
// messages cannot upset the test. The counter is atomic, so write may run on another thread than
// the one reading it.
class Count final : public pennon::log::Writer {
public:
    void write(const pennon::log::Record& r) override {
        if (r.target == "strata_common::flatten") ++n;
    }
    std::atomic<int> n{0};
};

// Only the second point is bad. The curve after it has finite points, so dropping just the broken
// segment could still leave a visible shape.
BezPath bad(double x, double y) {
    BezPath p;
    p.move_to({4, 4});
    p.line_to({x, y});
    p.quad_to({30, 5}, {20, 30});
    p.close_path();
    return p;
}

TEST(NanPaths, DrawNothingAndWarnOncePerPath) {
    const int W = 64, H = 48;
    const struct {
        const char* what;
        std::function<void(RenderContext&, const BezPath&)> draw;
    } ops[] = {
        {"fill", [](RenderContext& c, const BezPath& p) { c.fill_path(p.elements()); }},
        {"stroke",
         [](RenderContext& c, const BezPath& p) {
             c.stroke.width = 2;
             c.stroke_path(p.elements());
         }},
        {"dashed stroke",
         [](RenderContext& c, const BezPath& p) {
             c.stroke.width = 2;
             // The dash period is 5, and steps of 5 along an infinite length would never reach its
             // end.
             c.stroke.dash_pattern = {3, 2};
             c.stroke_path(p.elements());
         }},
        {"clip",
         [](RenderContext& c, const BezPath& p) {
             c.dispatcher->push_clip_path(p.elements(), sc::FillRule::NonZero, Affine::identity(), std::nullopt);
             // The fill covers the whole target, so a clip that lets anything through shows up as
             // drawn pixels.
             c.fill_rect(0, 0, W, H);
             c.dispatcher->pop_clip_path();
         }},
        {"clip in a layer",
         [](RenderContext& c, const BezPath& p) {
             c.push_layer(std::nullopt);
             c.dispatcher->push_clip_path(p.elements(), sc::FillRule::EvenOdd, Affine::identity(), std::nullopt);
             c.fill_rect(0, 0, W, H);
             c.dispatcher->pop_clip_path();
             c.pop_layer();
         }},
    };
    const double inf = INFINITY;
    for (const auto& op : ops) {
        // NaN in one coordinate, infinity in one, and opposite infinities in both.
        for (auto [x, y] : {std::pair{40.0, double(NAN)}, std::pair{inf, 10.0}, std::pair{-inf, inf}}) {
            auto count = std::make_shared<Count>();
            pennon::log::add_writer(count);
            auto ctx = RenderContext::new_with(W, H, 1, sc::simd::detect());
            ctx.paint = std::array<float, 4>{1, 0, 0, 1};
            op.draw(ctx, bad(x, y));
            std::vector<std::uint8_t> px(std::size_t{W} * H * 4);
            ctx.rasterize(px, strata_cpu::ImageRegistry{});
            // Flushing comes after rasterize and before the writer is removed, so records still
            // waiting from either step are counted.
            pennon::log::flush();
            pennon::log::remove_writer(count);
            EXPECT_EQ(count->n.load(), 1) << op.what << " " << x << "," << y;
            std::size_t drawn = 0;
            // Starting at 3 in steps of 4 visits the alpha bytes, one for each pixel.
            for (std::size_t i = 3; i < px.size(); i += 4) drawn += px[i] != 0;
            EXPECT_EQ(drawn, 0u) << op.what << " " << x << "," << y;
        }
    }
}

}  // namespace
