/*
 * Drives the redraw decision with small synthetic frames and checks whether it asks for a whole
 * frame, for parts or for nothing. The harness records each frame's commands, hands that record
 * and the previous one to the decision, then keeps the new record for the next call, so the order
 * of plan calls within a test matters. The statistics and the decision object live as long as the
 * harness, and expected counts therefore add up over a test. The last test skips frames and feeds
 * lookup and store counts in directly.
 */
#include "render/software/backend/redraw_choice.hpp"

#include "render/damage/soft_bounds.hpp"
#include "render/software/strip/sdraw.hpp"

#include <gtest/gtest.h>

#include <optional>

namespace pennon_render_software::redraw_choice_test {
namespace {

using pennon_render::CommandList;
using pennon_render::RedrawStats;
using pennon_render::damage::DrawnFrame;

// Frames of plain rectangles only: no bitmaps or shapes to ask about.
class NoDrawables final : public pennon_render::damage::SoftDrawables {
public:
    std::optional<pennon_render::damage::SoftBitmapFacts> bitmap(const pennon_render::BitmapHandle&) const override {
        return std::nullopt;
    }
    std::optional<pennon_render::damage::TwipsRect> shape_bounds(const pennon_render::ShapeHandle&) const override {
        return std::nullopt;
    }
    std::size_t fill_bitmap_count(const pennon_render::ShapeHandle&) const override { return 0; }
    // The return type is a reference, so an object that outlives the call has to exist even though
    // the count above is zero.
    const pennon_render::BitmapHandle& fill_bitmap(const pennon_render::ShapeHandle&, std::size_t) const override {
        static const pennon_render::BitmapHandle none;
        return none;
    }
};

// The size goes into the matrix scale and the position into twips, 20 to a pixel: x = 6 becomes tx
// = 120. The cast truncates, so fractions below a twentieth of a pixel are lost.
pennon_render::Command rect(double x, double y, float w, float h) {
    pennon_render::Matrix m;
    m.a = w;
    m.d = h;
    m.tx = swf::Twips{static_cast<std::int32_t>(x * 20)};
    m.ty = swf::Twips{static_cast<std::int32_t>(y * 20)};
    return pennon_render::cmd::DrawRect{swf::Color{10, 20, 30, 255}, m};
}

// A 100 x 100 frame: a background and a 6-pixel bar at x.
CommandList frame_with_bar(double x) {
    CommandList list;
    list.commands().push_back(rect(0, 0, 100, 100));
    list.commands().push_back(rect(x, 0, 6, 100));
    return list;
}

// Plans successive frames the way the backend does.
struct Harness {
    // Must stay declared before bounds, which is constructed from it; members are initialized in
    // declaration order.
    NoDrawables drawables;
    pennon_render::damage::Bounds bounds{drawables};
    RedrawChoice choice;
    RedrawStats stats;
    std::optional<LastDrawn> last;
    std::uint32_t width = 100, height = 100, background = 0xFF000000;
    std::uint8_t quality = 2;
    bool resizing = false, next_whole = false, memory_short = false;

    engine::Plan plan(CommandList commands) {
        // The record is taken from the commands before they are moved into decide below.
        auto record = DrawnFrame::new_(commands.commands(), bounds, width, height, true);
        RedrawInputs in;
        in.width = width;
        in.height = height;
        in.next = &record;
        // Null until one frame has been planned, which is how the first frame of a test has
        // nothing to compare with.
        in.last = last ? &*last : nullptr;
        in.background = background;
        in.quality = quality;
        in.next_whole = next_whole;
        in.resizing = resizing;
        in.memory_short = memory_short;
        auto plan = choice.decide(in, std::move(commands), stats);
        // Replaced after decide has returned, because in.last points into the old value and
        // in.next at the local record moved from here.
        last = LastDrawn{std::move(record), width, height, background, quality};
        // A one-shot request, unlike resizing and memory_short, which hold until the test changes
        // them.
        next_whole = false;
        return plan;
    }
};

bool is_whole(const engine::Plan& p) { return std::holds_alternative<engine::Plan::Whole>(p.kind); }
bool is_parts(const engine::Plan& p) { return std::holds_alternative<engine::Plan::Parts>(p.kind); }
bool is_nothing(const engine::Plan& p) { return std::holds_alternative<engine::Plan::Nothing>(p.kind); }

// The same picture is planned five times with one thing changed before each later call. As the
// harness stores the new background and quality after every plan, a change counts against one
// frame and not the next. At the end three frames are counted as invalidated with a reason, and
// the resizing and next_whole frames make up the two others.
TEST(RedrawChoice, FramesThatCantBeComparedAreWholeAndCountedByReason) {
    Harness h;
    EXPECT_TRUE(is_whole(h.plan(frame_with_bar(0))));
    EXPECT_EQ(h.stats.reasons[13], 1u);  // nothing drawn before: "unlisted"

    h.background = 0xFF0000FF;
    EXPECT_TRUE(is_whole(h.plan(frame_with_bar(0))));
    EXPECT_EQ(h.stats.reasons[11], 1u);  // "background"

    h.quality = 1;
    EXPECT_TRUE(is_whole(h.plan(frame_with_bar(0))));
    EXPECT_EQ(h.stats.reasons[12], 1u);  // "setup"

    h.resizing = true;
    EXPECT_TRUE(is_whole(h.plan(frame_with_bar(0))));
    h.resizing = false;
    h.next_whole = true;
    EXPECT_TRUE(is_whole(h.plan(frame_with_bar(0))));
    EXPECT_EQ(h.stats.other_whole_frames, 2u);
    EXPECT_EQ(h.stats.invalidated, 3u);
}

TEST(RedrawChoice, UnchangedFramesDrawNothingAndSmallDamageIsDrawnPartly) {
    Harness h;
    h.plan(frame_with_bar(0));
    EXPECT_TRUE(is_nothing(h.plan(frame_with_bar(0))));
    EXPECT_EQ(h.stats.unchanged_frames, 1u);

    // Cleared by hand, since nothing here feeds absorb_counts.
    h.choice.churning = false;
    // The bar moves from 0..6 to 6..12, so old and new places together cover 12 of 100 columns: a
    // fraction of about 0.12, between the two limits checked below.
    auto plan = h.plan(frame_with_bar(6));
    ASSERT_TRUE(is_parts(plan));
    EXPECT_EQ(h.stats.partly_frames, 1u);
    EXPECT_GT(h.stats.partly_fraction_sum, 0.1);
    EXPECT_LT(h.stats.partly_fraction_sum, 0.15);
    // Every part opens with the part-list head marker.
    for (auto& part : std::get<engine::Plan::Parts>(plan.kind).parts) {
        const auto list = engine::take_commands(part);
        const auto& first = list.commands().at(0);
        // Asserted, not expected, because std::get on the next line would throw for another
        // alternative.
        ASSERT_TRUE(std::holds_alternative<pennon_render::cmd::Blend>(first));
        EXPECT_EQ(std::get<pennon_render::cmd::Blend>(first).bounds, strata::PART_HEAD);
    }
}

TEST(RedrawChoice, ProbesDrawThreeWholeFramesAtDoublingPeriods) {
    Harness h;
    h.plan(frame_with_bar(0));
    h.choice.churning = false;
    h.choice.partial_unworthy = true;  // damage of 10-15% leaves it as it is
    double x = 0;
    // The bar alternates between 0 and 6, starting at 6 because the first frame had it at 0. Each
    // step therefore differs from the frame before by the same 12 columns and can't be planned as
    // nothing.
    auto step = [&] {
        x = x == 0 ? 6 : 0;
        return h.plan(frame_with_bar(x));
    };
    for (int i = 0; i < 119; ++i) ASSERT_TRUE(is_parts(step())) << i;
    EXPECT_TRUE(is_whole(step()));  // the 120th starts a probe
    EXPECT_TRUE(is_whole(step()));
    EXPECT_TRUE(is_whole(step()));
    EXPECT_TRUE(is_parts(step()));
    EXPECT_EQ(h.choice.probe_period, 240u);
    // The partial step above was the first of the new period, so 238 more make 239 and the
    // following step is the 240th. The period doubles as the probe begins, hence 480 after its
    // first whole frame.
    for (int i = 0; i < 238; ++i) ASSERT_TRUE(is_parts(step())) << i;
    EXPECT_TRUE(is_whole(step()));
    EXPECT_EQ(h.choice.probe_period, 480u);
    // Short of memory: partly, even right after a probe began.
    h.memory_short = true;
    EXPECT_TRUE(is_parts(step()));
    EXPECT_EQ(h.choice.whole_left, 0);
}

TEST(RedrawChoice, ChurnFollowsWholeFrameStoresAfterTwoWarmUps) {
    RedrawChoice c;
    c.absorb_counts(100, 30);
    c.absorb_counts(100, 30);
    EXPECT_FLOAT_EQ(c.churn_ratio, 1.0f);  // warming up
    c.absorb_counts(100, 30);
    // From the third call on, an eighth of the distance to the new ratio is added: 30 / 100 moves
    // 1.0 to 0.9125.
    EXPECT_FLOAT_EQ(c.churn_ratio, 1.0f + (0.3f - 1.0f) * 0.125f);
    EXPECT_TRUE(c.churning);
    // Frames without stores pull the ratio towards zero; the cap of 40 ends the loop if churning
    // never clears.
    for (int i = 0; i < 40 && c.churning; ++i) c.absorb_counts(100, 0);
    EXPECT_FALSE(c.churning);
    EXPECT_EQ(c.probe_count, 0u);
    // Not churning: the ratio is taken as it comes; half or more starts churning.
    c.absorb_counts(10, 6);
    EXPECT_TRUE(c.churning);
    EXPECT_EQ(c.churn_frames, 0u);
    // A frame without lookups ends the warm-up.
    c.absorb_counts(0, 0);
    EXPECT_EQ(c.warmup, 0);
}

}  // namespace
}  // namespace pennon_render_software::redraw_choice_test
