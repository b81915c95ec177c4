// Vector drawing: bounds as commands arrive, the order fills and lines draw
// in, point tests, and when the registered shapes are reused or remade.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "core/display/drawing.hpp"
#include "core/display/tests/fixture.hpp"
#include "testlib/logs/log_lines.hpp"

namespace pennon_display::drawing_test {
namespace {

using pennon_render::DrawCommand;
using pennon_render::FillRule;
using testing::rect;

// The width is in twips, 20 to a pixel, so line(40) is a stroke two pixels wide.
swf::types::LineStyle line(std::int32_t width) {
    swf::types::LineStyle s;
    s.width = swf::Twips{width};
    s.fill_style = swf::types::FillStyle(swf::Color::rgb(0, 0, 0));
    return s;
}
swf::types::FillStyle red() { return swf::types::FillStyle(swf::Color::rgb(255, 0, 0)); }

// Counts registrations and keeps the scale hint of each nine-slice one.
class CountingRenderer final : public pennon_render::NullRenderer {
public:
    CountingRenderer() : NullRenderer({100, 100, 1.0}) {}
    // The count goes up before the base class makes the handle. The drawing needs a real handle to
    // keep, or it could not show that a later render reuses it.
    pennon_render::ShapeHandle register_shape(const pennon_render::DistilledShape& s,
                                              pennon_render::BitmapSource& b) override {
        ++shapes;
        last_paths = s.paths.size();
        transient.push_back(s.transient);
        return NullRenderer::register_shape(s, b);
    }
    // The qualified call goes straight to the base class, so a nine-slice registration adds to
    // `sliced` and leaves `shapes` alone.
    pennon_render::ShapeHandle register_shape_with_scale(const pennon_render::DistilledShape& s,
                                                         pennon_render::BitmapSource& b, float scale) override {
        ++sliced;
        scales.push_back(scale);
        return NullRenderer::register_shape(s, b);
    }
    int shapes = 0;
    int sliced = 0;
    // Path count of the latest plain registration only; nine-slice ones do not change it.
    std::size_t last_paths = 0;
    std::vector<float> scales;
    std::vector<bool> transient;  // of each plain registration
};

struct BoundsCase {
    const char* name;
    std::int32_t width;  // none open when negative
    std::vector<DrawCommand> commands;
    // Takes in half the stroke's width on each side, while `edges` is the geometry alone. The two
    // are equal when there is no stroke or when half its width rounds down to zero.
    Rect shape;
    Rect edges;
};

TEST(Drawing, BoundsGrowAsCommandsArrive) {
    // A drawing that has only moved its pen keeps this value for both bounds, even with a stroke
    // set.
    const Rect none = invalid_rect();
    // Half of a 4-twip stroke is 2, so a line from 200 to 400 covers 198 to 402. A 1-twip stroke
    // halves to 0 and widens nothing. The quadratic from (0, 0) to (200, 0) with its control at y
    // 200 peaks halfway, at 0.5 * 200 = 100, and its 10-twip stroke makes that 105. In the last
    // case the curve returns to (10, 10), and its peak is 0.25 * 10 + 0.5 * 60 + 0.25 * 10 = 35.
    const BoundsCase cases[] = {
        {"a 4-twip line takes its move point's square",
         4,
         {DrawCommand::move_to(200, 200), DrawCommand::line_to(400, 200)},
         rect(198, 402, 198, 202),
         rect(200, 400, 200, 200)},
        {"half of a 1-twip line is nothing",
         1,
         {DrawCommand::move_to(200, 200), DrawCommand::line_to(400, 300)},
         rect(200, 400, 200, 300),
         rect(200, 400, 200, 300)},
        {"the first line without a move starts at the origin",
         -1,
         {DrawCommand::line_to(100, 50)},
         rect(0, 100, 0, 50),
         rect(0, 100, 0, 50)},
        {"a move alone adds nothing", 20, {DrawCommand::move_to(500, 500)}, none, none},
        // x(t) from 0 with controls at 1000 and -1000 to 0 peaks near 288.7 px.
        {"a cubic reaches its extremes, not its controls",
         -1,
         {DrawCommand::move_to(0, 0), DrawCommand::cubic_to(20000, 0, -20000, 0, 0, 0)},
         rect(-5773, 5773, 0, 0),
         rect(-5773, 5773, 0, 0)},
        {"a quadratic's bounds go to the nearest twip",
         10,
         {DrawCommand::move_to(0, 0), DrawCommand::quad_to(100, 200, 200, 0)},
         rect(-5, 205, -5, 105),
         rect(0, 200, 0, 100)},
        {"a quadratic with its control between its ends is bounded by its ends",
         -1,
         {DrawCommand::move_to(0, 0), DrawCommand::quad_to(150, 20, 200, 100)},
         rect(0, 200, 0, 100),
         rect(0, 200, 0, 100)},
        {"a second move closes the first sub-path and starts again",
         20,
         {DrawCommand::move_to(0, 0), DrawCommand::line_to(100, 0), DrawCommand::line_to(100, 100),
          DrawCommand::move_to(300, 300), DrawCommand::line_to(400, 300)},
         rect(-10, 410, -10, 310),
         rect(0, 400, 0, 300)},
        // Without a stroke to widen by (the figures' path) both bounds are one.
        {"without a stroke a second move closes the first sub-path too",
         -1,
         {DrawCommand::move_to(0, 0), DrawCommand::line_to(100, 0), DrawCommand::line_to(100, 100),
          DrawCommand::move_to(300, 300), DrawCommand::quad_to(350, 300, 400, 350)},
         rect(0, 400, 0, 350),
         rect(0, 400, 0, 350)},
        {"without a stroke a quadratic's control outside its ends goes to the nearest twip",
         1,
         {DrawCommand::move_to(0, 0), DrawCommand::quad_to(100, 200, 200, 0), DrawCommand::line_to(50, -30)},
         rect(0, 200, -30, 100),
         rect(0, 200, -30, 100)},
        {"without a stroke a segment back to the sub-path's start adds it again",
         -1,
         {DrawCommand::move_to(10, 10), DrawCommand::line_to(60, 10), DrawCommand::line_to(10, 10),
          DrawCommand::quad_to(60, 60, 10, 10)},
         rect(10, 60, 10, 35),
         rect(10, 60, 10, 35)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One command at a time and all at once, as a figure is drawn.
        Drawing one, whole;
        for (Drawing* d : {&one, &whole}) {
            // The style is set before any command, so the stroke widens the bounds from the first
            // segment on. A negative width leaves the drawing without a line at all.
            if (c.width >= 0) d->set_line_style(line(c.width));
            d->new_fill(red(), std::nullopt);
        }
        for (const auto& cmd : c.commands) one.draw_command(cmd);
        // The batch call has to leave the same state as the single calls: bounds, recorded
        // commands, pen and fill start are all compared below.
        whole.draw_commands(c.commands);
        for (const Drawing* d : {&one, &whole}) {
            EXPECT_EQ(d->shape_bounds(), c.shape);
            EXPECT_EQ(d->edge_bounds(), c.edges);
        }
        EXPECT_EQ(whole.current_fill()->commands, one.current_fill()->commands);
        // Without a line style there is no current line to look into.
        if (c.width >= 0) {
            EXPECT_EQ(whole.current_line()->commands, one.current_line()->commands);
        }
        // Later commands start at the pen and the implied close runs to the fill's start, so a
        // difference in either would spoil what is drawn next even if the bounds agree.
        EXPECT_EQ(whole.cursor(), one.cursor());
        EXPECT_EQ(whole.fill_start(), one.fill_start());
    }
}

TEST(Drawing, EmptyDrawingsRegisterNothingButEndFillCounts) {
    CountingRenderer backend;
    pennon_render::TransformStack transforms;
    pennon_render::CommandList list;
    Drawing d;
    // An empty drawing neither registers a shape nor adds a draw command to the list.
    d.render(backend, list, transforms);
    EXPECT_EQ(backend.shapes, 0);
    EXPECT_TRUE(list.commands().empty());

    d.new_fill(std::nullopt, std::nullopt);  // endFill on a new drawing
    EXPECT_FALSE(d.is_empty());
    d.render(backend, list, transforms);
    // Ending a fill that never began still makes the drawing non-empty, so a shape is registered
    // and drawn although it has no paths.
    EXPECT_EQ(backend.shapes, 1);
    EXPECT_EQ(backend.last_paths, 0u) << "an empty shape";
    EXPECT_EQ(list.commands().size(), 1u);

    d.clear();
    EXPECT_TRUE(d.is_empty());
    // After clear the drawing counts as empty again, so the earlier shape is not drawn and both
    // counts stay at 1.
    d.render(backend, list, transforms);
    EXPECT_EQ(backend.shapes, 1);
    EXPECT_EQ(list.commands().size(), 1u);
}

TEST(Drawing, RegisteredShapeIsKeptUntilAChange) {
    CountingRenderer backend;
    pennon_render::TransformStack transforms;
    pennon_render::CommandList list;
    Drawing d;
    d.new_fill(red(), std::nullopt);
    d.draw_command(DrawCommand::line_to(100, 0));
    d.draw_command(DrawCommand::line_to(100, 100));
    d.render(backend, list, transforms);
    d.render(backend, list, transforms);
    // The second render finds the shape of the first and only records another draw.
    EXPECT_EQ(backend.shapes, 1);

    // A copy shares the shape until one side changes.
    Drawing copy = d;
    copy.render(backend, list, transforms);
    EXPECT_EQ(backend.shapes, 1);
    copy.draw_command(DrawCommand::line_to(0, 100));
    copy.render(backend, list, transforms);
    EXPECT_EQ(backend.shapes, 2);
    // The copy's new line dropped the shape for the copy alone. The original still has its own, so
    // the count stays at 2.
    d.render(backend, list, transforms);
    EXPECT_EQ(backend.shapes, 2);

    // Closing at the start point or giving a line fill without a line changes nothing.
    Drawing closed;
    closed.new_fill(red(), std::nullopt);
    closed.draw_command(DrawCommand::line_to(100, 0));
    // The pen is now back at the fill's start, the origin, so close_path has no segment to add and
    // must not discard the registered shape.
    closed.draw_command(DrawCommand::line_to(0, 0));
    closed.render(backend, list, transforms);
    closed.close_path();
    closed.set_line_fill_style(red());
    closed.render(backend, list, transforms);
    // Shape 3 is the first render of `closed`; its second render reuses it.
    EXPECT_EQ(backend.shapes, 3);
    closed.new_fill(red(), std::nullopt);  // no closing segment, but a change
    // One more than the two lines drawn. A closing segment, which is not needed with the pen at
    // the start, would make it four.
    EXPECT_EQ(std::get<DrawingFill>(closed.paths().back()).commands.size(), 3u);
    closed.render(backend, list, transforms);
    EXPECT_EQ(backend.shapes, 4);

    Drawing untouched;
    // A line fill needs a line style to apply to, so this call neither starts a line nor makes the
    // drawing count as non-empty.
    untouched.set_line_fill_style(red());
    EXPECT_TRUE(untouched.is_empty());
    EXPECT_FALSE(untouched.current_line());

    // Nothing is recorded inside a mask of a mask.
    pennon_render::CommandList masked;
    masked.push_mask();
    masked.push_mask();
    // Counted after both masks are pushed, so commands recorded by the pushes themselves do not
    // matter.
    std::size_t before = masked.commands().size();
    d.render(backend, masked, transforms);
    EXPECT_EQ(masked.commands().size(), before);
}

// What a registration saw of a shape, copied out of the borrowed paths.
struct SeenPath {
    pennon_render::DistilledPath::Kind kind;
    // Only whether a style is present is kept. The pointers lead into the drawing that was
    // registered, so they would differ between two drawings of the same figures.
    bool fill_style;  // names one
    bool line_style;
    std::vector<DrawCommand> commands;
    FillRule rule;
    bool closed;
    friend bool operator==(const SeenPath& a, const SeenPath& b) {
        return a.kind == b.kind && a.fill_style == b.fill_style && a.line_style == b.line_style &&
               a.commands == b.commands && a.rule == b.rule && a.closed == b.closed;
    }
};

// Copies the commands of each path, because the shape only borrows them and the drawing may reuse
// its buffers once the call is over.
std::vector<SeenPath> seen_of(const pennon_render::DistilledShape& s) {
    std::vector<SeenPath> out;
    for (const auto& p : s.paths)
        out.push_back(
            {p.kind, p.fill_style != nullptr, p.line_style != nullptr, p.commands, p.winding_rule, p.is_closed});
    return out;
}

// Takes its copy during the registration itself. Reading the shape later would show whatever the
// drawing's buffers hold by then.
class SeeingRenderer final : public pennon_render::NullRenderer {
public:
    SeeingRenderer() : NullRenderer({100, 100, 1.0}) {}
    pennon_render::ShapeHandle register_shape(const pennon_render::DistilledShape& s,
                                              pennon_render::BitmapSource& b) override {
        seen.push_back(seen_of(s));
        return NullRenderer::register_shape(s, b);
    }
    // One entry for each registration, in the order they came.
    std::vector<std::vector<SeenPath>> seen;
};

// Figures drawn into a drawing: `fills` squares each in a fill of its own, a
// line over them, then an open fill and line.
void draw_figures(Drawing& d, int fills, std::int32_t size) {
    for (int i = 0; i < fills; ++i) {
        // The rules alternate, so a rule left over from an earlier use of the same buffer would
        // show up in the comparison.
        d.new_fill(red(), i % 2 ? FillRule::NonZero : FillRule::EvenOdd);
        d.draw_command(DrawCommand::move_to(i * 10, 0));
        d.draw_command(DrawCommand::line_to(i * 10 + size, 0));
        d.draw_command(DrawCommand::line_to(i * 10 + size, size));
        // Curves back to the square's starting corner, so each figure mixes lines with a quadratic
        // and is already closed when its fill ends.
        d.draw_command(DrawCommand::quad_to(i * 10, size, i * 10, 0));
        // Ending the fill moves it to the finished paths before the next square begins.
        d.new_fill(std::nullopt, std::nullopt);
    }
    d.set_line_style(line(20));
    // There is no move first, so this line starts where the last square left the pen, or at the
    // origin when `fills` is 0.
    d.draw_command(DrawCommand::line_to(size, size));
    d.set_line_style(std::nullopt);
    // The last fill and line stay open on purpose, so that the shape also has to include parts not
    // yet among the finished paths.
    d.new_fill(red(), std::nullopt);
    d.set_line_style(line(40));
    d.draw_command(DrawCommand::line_to(size * 2, 0));
    d.draw_command(DrawCommand::line_to(size * 2, size));
}

// A drawing cleared and drawn again, and drawings registered one after
// another, reuse buffers: each registration sees exactly what a drawing of
// its own, never drawn before, gives.
// A drawing remade at each of three drawings in a row registers its shape as
// transient until a drawing draws the last shape again.
TEST(Drawing, ADrawingRemadeAtEveryDrawingRegistersTransientShapes) {
    CountingRenderer backend;
    pennon_render::TransformStack transforms;
    pennon_render::CommandList list;
    Drawing d;
    // Clearing drops the registered shape, so each call makes the drawing register once more. The
    // changing `x` gives every remake a different outline.
    auto remake = [&](std::int32_t x) {
        d.clear();
        d.new_fill(red(), std::nullopt);
        d.draw_command(DrawCommand::line_to(x, 0));
        d.draw_command(DrawCommand::line_to(x, 100));
        d.render(backend, list, transforms);
    };
    // The first two remakes are registered as lasting shapes. The third completes the run of
    // three, so it and the two after it are transient.
    for (std::int32_t f = 0; f < 5; ++f) remake(100 + f);
    // Registers nothing itself but ends the run, so the remakes at 200 and 201 count as lasting
    // again and only the one at 202 is transient.
    d.render(backend, list, transforms);  // drawn again unchanged
    remake(200);
    remake(201);
    remake(202);
    // Eight entries: five from the loop and three from the later remakes, none from the unchanged
    // render.
    EXPECT_EQ(backend.transient, (std::vector<bool>{false, false, true, true, true, false, false, true}));
}

TEST(Drawing, RedrawnDrawingsRegisterWhatFreshOnesDo) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, std::int32_t>> draws;  // fills and size, each after a clear
    };
    // The figure counts go both down and up, since a reused buffer can keep too much from a larger
    // drawing or have to grow for a larger one. Equal figures must still be registered again after
    // a clear.
    const Case cases[] = {
        {"fewer and smaller after more", {{40, 300}, {3, 20}, {0, 5}}},
        {"more and larger after fewer", {{1, 10}, {25, 500}, {60, 40}}},
        {"the same again", {{12, 100}, {12, 100}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SeeingRenderer backend;
        pennon_render::TransformStack transforms;
        pennon_render::CommandList list;
        // These two live through all draws of a case and so carry their buffers along, while
        // `fresh` and `small` below are new each time.
        Drawing redrawn, other;
        for (const auto& [fills, size] : c.draws) {
            redrawn.clear();
            draw_figures(redrawn, fills, size);
            redrawn.render(backend, list, transforms);
            // Another drawing's smaller shape in between.
            other.clear();
            // This is registered right after `redrawn`, so if the two drawings shared a buffer,
            // this small shape would overwrite part of the larger one.
            draw_figures(other, 1, 7);
            other.render(backend, list, transforms);

            Drawing fresh;
            draw_figures(fresh, fills, size);
            // Copied out at once, so `want` no longer depends on `fresh`.
            const auto want = seen_of(fresh.distilled());
            // Each pass registers twice, first `redrawn` and then `other`, so the entry before the
            // last belongs to `redrawn`.
            ASSERT_EQ(backend.seen.size() % 2, 0u);
            EXPECT_EQ(backend.seen[backend.seen.size() - 2], want);
            Drawing small;
            draw_figures(small, 1, 7);
            EXPECT_EQ(backend.seen.back(), seen_of(small.distilled()));
            EXPECT_EQ(redrawn.shape_bounds(), fresh.shape_bounds());
            // A copy made now draws the same, without the buffers.
            Drawing copy = redrawn;
            copy.clear();
            draw_figures(copy, fills, size);
            EXPECT_EQ(seen_of(copy.distilled()), want);
        }
    }
}

TEST(Drawing, LinesBegunInsideAFillDrawAfterIt) {
    Drawing d;
    d.new_fill(red(), FillRule::NonZero);
    d.set_line_style(line(20));
    d.draw_command(DrawCommand::move_to(0, 0));
    d.draw_command(DrawCommand::line_to(1000, 0));
    d.set_line_style(line(40));  // the 20-twip line waits for the fill
    d.draw_command(DrawCommand::line_to(1000, 1000));
    // Only the 20-twip line is pending; the 40-twip line is still the current one. Nothing is
    // finished yet because the fill is open, so the list of paths stays empty.
    ASSERT_EQ(d.pending_lines().size(), 1u);
    EXPECT_TRUE(d.paths().empty());

    // While the fill is open the waiting lines are closed to its start.
    auto shape = d.distilled();
    // The fill comes first although the 20-twip line ended before it, then the pending line, then
    // the current one. This order keeps strokes on top of the fill they outline.
    ASSERT_EQ(shape.paths.size(), 3u);
    EXPECT_EQ(shape.paths[0].kind, pennon_render::DistilledPath::Kind::Fill);
    EXPECT_EQ(shape.paths[0].winding_rule, FillRule::NonZero);
    EXPECT_EQ(shape.paths[1].line_style->width.get(), 20);
    EXPECT_TRUE(shape.paths[1].is_closed);
    // The 20-twip line ran from (0, 0) to (1000, 0). The segment back to the fill's start is added
    // to the shape, not drawn by the test.
    EXPECT_EQ(shape.paths[1].commands.back(), DrawCommand::line_to(0, 0));
    EXPECT_EQ(shape.paths[2].line_style->width.get(), 40);
    // The 40-twip line ended at (1000, 1000), so its added segment is the diagonal back to the
    // origin.
    EXPECT_EQ(shape.paths[2].commands.back(), DrawCommand::line_to(0, 0));

    d.new_fill(std::nullopt, std::nullopt);
    // endFill moves all three to the finished paths in the order the open shape gave them: fill,
    // pending line, current line.
    ASSERT_EQ(d.paths().size(), 3u);
    EXPECT_TRUE(std::holds_alternative<DrawingFill>(d.paths()[0]));
    EXPECT_EQ(std::get<DrawingLine>(d.paths()[1]).style.width.get(), 20);
    EXPECT_EQ(std::get<DrawingLine>(d.paths()[2]).style.width.get(), 40);
    EXPECT_EQ(std::get<DrawingLine>(d.paths()[2]).commands.back(), DrawCommand::line_to(0, 0))
        << "endFill closed the sub-path";
    EXPECT_EQ(d.current_line()->commands, std::vector{DrawCommand::move_to(1000, 1000)}) << "restarted at the pen";
}

TEST(Drawing, LinesThatOnlyMovedThePenDrawNothing) {
    // A stroked rectangle, then a new line style: the line endFill restarted
    // at the corner never drew, and must not leave a dot there.
    Drawing d;
    // Set before the fill begins, so the 160-twip line is current throughout the outline and
    // finishes with the fill.
    d.set_line_style(line(160));
    d.new_fill(red(), std::nullopt);
    d.draw_command(DrawCommand::move_to(600, 600));
    d.draw_command(DrawCommand::line_to(1000, 600));
    d.draw_command(DrawCommand::line_to(600, 600));
    // Finishes the fill and its outline, then starts a new 160-twip line that holds nothing but a
    // move to (600, 600).
    d.new_fill(std::nullopt, std::nullopt);
    d.set_line_style(line(80));
    d.draw_command(DrawCommand::move_to(0, 0));
    auto shape = d.distilled();
    // Only the fill and its outline remain. Both the restarted 160-twip line and the 80-twip line
    // have moved the pen without drawing, so neither gives a path.
    ASSERT_EQ(shape.paths.size(), 2u);
    EXPECT_EQ(shape.paths[0].kind, pennon_render::DistilledPath::Kind::Fill);
    EXPECT_EQ(shape.paths[1].kind, pennon_render::DistilledPath::Kind::Stroke);
    // This is the segment the test drew last. The outline was already back at its start, so no
    // other closing segment follows it.
    EXPECT_EQ(shape.paths[1].commands.back(), DrawCommand::line_to(600, 600));
}

TEST(Drawing, PointTestsCoverFillsStrokesAndTheImpliedClose) {
    pennon_render::Matrix local;
    Drawing d;
    d.new_fill(red(), std::nullopt);
    d.set_line_style(line(40));
    d.draw_command(DrawCommand::move_to(0, 0));
    d.draw_command(DrawCommand::line_to(2000, 0));
    d.draw_command(DrawCommand::line_to(2000, 2000));
    // The open fill is tested as if closed from (2000, 2000) to the origin, which makes a triangle
    // below the diagonal y = x. The point has y less than x and lies inside.
    EXPECT_TRUE(d.hit_test({1500, 500}, local)) << "inside the open fill";
    // This point is about 707 twips from the diagonal, far more than the stroke's half width of
    // 20, so neither fill nor stroke reaches it.
    EXPECT_FALSE(d.hit_test({500, 1500}, local)) << "beyond the diagonal";
    // The pen is away from the fill's start: the closing diagonal strokes too.
    EXPECT_TRUE(d.hit_test({1000, 1010}, local));
    d.new_fill(std::nullopt, std::nullopt);
    d.set_line_style(std::nullopt);
    // No line is current any more, so this hit has to come from the finished paths, where endFill
    // gave the line its closing segment.
    EXPECT_TRUE(d.hit_test({1000, 1010}, local)) << "the finished line closes with its fill";
    EXPECT_FALSE(d.hit_test({3000, 3000}, local));
}

TEST(Drawing, NineSliceCutIsKeptWithinAFactorOfTwo) {
    CountingRenderer backend;
    pennon_render::CommandList list;
    Drawing d;
    d.new_fill(red(), std::nullopt);
    // With the origin as the implied start, the three points make a square of 3000 twips.
    for (auto [x, y] : {std::pair{3000, 0}, {3000, 3000}, {0, 3000}}) d.draw_command(DrawCommand::line_to(x, y));
    pennon_render::NineSlice grid;
    grid.x = {0, 3000, 1000, 2000, 1.5};
    grid.y = {0, 3000, 1000, 2000, 1.5};
    pennon_render::Matrix m;

    auto at_scale = [&](float s) {
        // A new stack for each call, so the scales do not multiply from one call to the next.
        pennon_render::TransformStack transforms;
        pennon_render::Transform t;
        t.matrix.a = s;
        t.matrix.d = s;
        transforms.push(t);
        d.render_sliced(backend, list, transforms, grid, m);
    };
    at_scale(1.0f);
    EXPECT_EQ(backend.sliced, 1);
    EXPECT_FLOAT_EQ(backend.scales.back(), 1.0f);
    // The ratio is taken against the scale the shape was cut for, 1.0, and a factor of exactly 2
    // is still within the limit.
    at_scale(2.0f);
    EXPECT_EQ(backend.sliced, 1) << "ratio 2.0 reuses the cut";
    // The reuse at 2.0 did not move the reference. Measured from the last scale drawn, 0.5 would
    // be a ratio of 0.25 and would force a new cut.
    at_scale(0.5f);
    EXPECT_EQ(backend.sliced, 1) << "ratio 0.5 reuses the cut";
    at_scale(2.01f);
    EXPECT_EQ(backend.sliced, 2) << "ratio 2.01 cuts again";
    EXPECT_FLOAT_EQ(backend.scales.back(), 2.01f);
    // The reference is now 2.01, so drawing at the same scale again has a ratio of 1.
    at_scale(2.01f);
    EXPECT_EQ(backend.sliced, 2);

    auto other = grid;
    other.x.scale = 2.0;
    pennon_render::TransformStack transforms;
    pennon_render::Transform scaled;
    // Same scale as the last cut, so the different grid is the only reason left to cut again.
    scaled.matrix.a = scaled.matrix.d = 2.01f;
    transforms.push(scaled);
    d.render_sliced(backend, list, transforms, other, m);
    EXPECT_EQ(backend.sliced, 3) << "another grid";
    // The pen stood at (0, 3000), so this adds a real segment. The change drops the kept cut even
    // though grid and scale are the same.
    d.draw_command(DrawCommand::line_to(0, 0));
    d.render_sliced(backend, list, transforms, other, m);
    EXPECT_EQ(backend.sliced, 4) << "a change to the drawing";
    // Five calls through at_scale and two direct ones: each records its draw, whether or not the
    // cut was reused.
    EXPECT_EQ(list.commands().size(), 7u);
}

TEST(Drawing, BitmapIdsCountEveryFillAndStopBeforeWrapping) {
    CountingRenderer backend;
    // All entries share this one handle, so filling the table to its limit needs no further
    // bitmaps.
    pennon_render::BitmapHandle bitmap = std::make_shared<pennon_render::NullBitmapHandle>();
    Drawing d;
    EXPECT_EQ(d.add_bitmap({bitmap, 16, 8, {}}), 0);
    // Ids are positions in the drawing's list, and equal bitmaps are not merged.
    EXPECT_EQ(d.add_bitmap({bitmap, 16, 8, {}}), 1) << "the same bitmap twice takes two ids";
    EXPECT_EQ(d.bitmap_size(1)->width, 16u);
    EXPECT_FALSE(d.bitmap_size(2));
    // An id past the end of the list gives an empty result, for the size as well as for the
    // handle.
    EXPECT_FALSE(d.bitmap_handle(2, backend));
    EXPECT_EQ(*d.bitmap_handle(0, backend), bitmap);

    // Ids 0 and 1 are taken, so the loop starts at 2 and fills the list up to its last id, 65535.
    for (std::size_t i = 2; i < Drawing::kMaxBitmaps; ++i) d.add_bitmap({bitmap, 1, 1, {}});
    EXPECT_EQ(d.bitmaps().size(), 65536u);
    // Capturing starts only when the list is full, so the one line expected below comes from the
    // refused bitmap.
    pennon::testing::LogLines log("pennon_display::drawing", pennon::testing::LogLines::AllLevels);
    EXPECT_FALSE(d.add_bitmap({bitmap, 32, 32, {}})) << "id 65536 would name bitmap 0";
    EXPECT_EQ(d.bitmaps().size(), 65536u);
    // The refused bitmap is 32 wide; a width of 16 shows that it did not replace the first entry.
    EXPECT_EQ(d.bitmap_size(0)->width, 16u);
    EXPECT_EQ(log.starting("A drawing names at most 65536 bitmaps").size(), 1u);
    // Clearing also empties the bitmap list, so a full drawing accepts bitmaps again and its ids
    // restart at 0.
    d.clear();
    EXPECT_EQ(d.add_bitmap({bitmap, 32, 32, {}}), 0);
}

}  // namespace
}  // namespace pennon_display::drawing_test
