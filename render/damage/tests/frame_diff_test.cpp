/*
 * Checks which rectangles have to be redrawn between two recorded frames, and how an entry is
 * compared with commands or with another entry. Each frame is recorded on its own, then
 * `DrawnFrame::damage` pairs up their entries and goes into blends and masks to find the changed
 * children. An empty list of rectangles means that nothing changed, while nullopt means that the
 * comparison was given up. Expected rectangles carry the records' two-pixel margin, so a 10-pixel
 * bitmap at 10 gives 8 to 22.
 */
#include "render/damage/diff.hpp"

#include <gtest/gtest.h>

#include "render/damage/tests/fakes.hpp"

namespace pennon_render::damage::frame_diff_test {
namespace {

using namespace testing;

// `cpu` refers to `soft`, so `soft` has to be defined first.
const Soft soft;
const Bounds cpu(soft);

DrawnFrame record(const CommandList& list) { return DrawnFrame::new_(list.commands(), cpu, 1000, 1000, true); }

std::optional<std::vector<Rect>> damage_between(const CommandList& a, const CommandList& b) {
    auto d = DrawnFrame::damage(record(a), record(b));
    if (!d) return std::nullopt;
    return d->rects;
}

using Rects = std::vector<Rect>;

// The list holds a blend, a stencil group and an alpha mask besides a plain draw, so each of these
// kinds must compare equal to its copy.
TEST(FrameDiff, EqualFramesGiveEmptyDamage) {
    auto b = bitmap(10, 10);
    auto s = shape(0, 0, 5, 5);
    CommandList a =
        list_of(draw_bitmap(b, 0, 0), blend(list_of(draw_shape(s, 3, 3)), BlendMode::Add, pixels(0, 0, 8, 8)), push(),
                rect(0, 0, 5, 5), activate(), draw_bitmap(b, 1, 1), deactivate(), rect(0, 0, 5, 5), pop(),
                alpha_mask(list_of(draw_bitmap(b, 2, 2)), list_of(rect(0, 0, 3, 3))));
    CommandList copy = a;
    EXPECT_EQ(damage_between(a, copy), Rects{});
}

TEST(FrameDiff, SingleChangesAtTopLevel) {
    auto b = bitmap(10, 10);
    // Same size and version as `b`, so only the handle tells the two apart.
    auto other = bitmap(10, 10);
    auto s = shape(0, 0, 10, 10);
    const Rect at10{8, 8, 22, 22};
    const Rect at50{48, 48, 62, 62};
    const Rect red{298, 298, 307, 307};
    struct Case {
        const char* name;
        CommandList before, after;
        Rects want;
    };
    Command smooth = draw_bitmap(b, 10, 10);
    std::get<cmd::RenderBitmap>(smooth).smoothing = true;
    // A draw that changed reports its old and its new rectangle, even when they are the same,
    // hence {at10, at10}. A removed draw gives only its old place and an added one only its new
    // place.
    Case cases[] = {
        {"moved bitmap: old and new place",
         list_of(rect(300, 300, 5, 5), draw_bitmap(b, 10, 10)),
         list_of(rect(300, 300, 5, 5), draw_bitmap(b, 50, 50)),
         {at10, at50}},
        {"another bitmap in the same place",
         list_of(draw_bitmap(b, 10, 10)),
         list_of(draw_bitmap(other, 10, 10)),
         {at10, at10}},
        {"changed colour",
         list_of(draw_shape(s, 10, 10), rect(300, 300, 5, 5)),
         list_of(draw_shape(s, 10, 10), rect(300, 300, 5, 5, swf::Color::rgb(0, 0, 255))),
         {red, red}},
        {"changed smoothing", list_of(draw_bitmap(b, 10, 10)), list_of(std::move(smooth)), {at10, at10}},
        {"removed in the middle",
         list_of(draw_shape(s, 50, 50), draw_bitmap(b, 10, 10), rect(300, 300, 5, 5)),
         list_of(draw_shape(s, 50, 50), rect(300, 300, 5, 5)),
         {at10}},
        {"added at the end",
         list_of(draw_bitmap(b, 10, 10)),
         list_of(draw_bitmap(b, 10, 10), draw_shape(s, 50, 50)),
         {at50}},
        {"a Stage3D picture is never the same",
         list_of(cmd::RenderStage3D{b, transform_at(10, 10)}),
         list_of(cmd::RenderStage3D{b, transform_at(10, 10)}),
         {at10, at10}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(damage_between(c.before, c.after), c.want);
    }
    // The same bitmap with new pixels: the record of the drawn one is refreshed.
    CommandList same = list_of(draw_bitmap(b, 10, 10));
    DrawnFrame last = record(same);
    // `last` was recorded with version 1 and keeps that number; changing the bitmap before
    // recording it would make both frames equal.
    b->version = 5;
    EXPECT_EQ(DrawnFrame::damage(last, record(same))->rects, (Rects{at10, at10}));
}

TEST(FrameDiff, AlignsInsertionsLikeADiff) {
    // One rectangle slipped in among forty others damages only its own pixels.
    CommandList before, after;
    for (int i = 0; i < 40; ++i) {
        // Each rectangle has its own red value, so a pairing shifted by one would show up as
        // damage.
        const auto colour = swf::Color::rgb(static_cast<std::uint8_t>(i), 0, 0);
        if (i == 20) after.commands().push_back(rect(500, 500, 5, 5, swf::Color::rgb(0, 255, 0)));
        before.commands().push_back(rect(i * 10, 0, 5, 5, colour));
        after.commands().push_back(rect(i * 10, 0, 5, 5, colour));
    }
    // A key-equal rectangle further on (the 30th) moved as well: matched, both places damaged.
    std::get<cmd::DrawRect>(after.commands()[30]).matrix.ty = px(100);
    // The insertion at index 20 shifts the rest by one, so `after[30]` is the rectangle with i =
    // 29 at x = 290. Widened by two it gives 288 to 297, once at its old height and once at 100
    // pixels.
    EXPECT_EQ(damage_between(before, after), (Rects{{498, 498, 507, 507}, {288, -2, 297, 7}, {288, 98, 297, 107}}));
}

TEST(FrameDiff, GivesUpWhenNotWorthComparing) {
    auto b = bitmap(1, 1);
    CommandList base = list_of(draw_bitmap(b, 0, 0));
    auto many = [&](std::size_t n) {
        CommandList l;
        // The remainder keeps the rectangles within the 1000-pixel frame. The lists compared are
        // equal, so 20000 against 20001 tests a limit on commands, not on changes.
        for (std::size_t i = 0; i < n; ++i) l.commands().push_back(rect(static_cast<double>(i % 500), 0, 1, 1));
        return l;
    };
    EXPECT_TRUE(damage_between(many(20000), many(20000)).has_value());
    EXPECT_FALSE(damage_between(many(20001), many(20001)).has_value());

    CommandList with_shader = list_of(shader_blend(list_of(rect(0, 0, 1, 1)), pixels(0, 0, 1, 1)));
    EXPECT_FALSE(damage_between(base, with_shader).has_value());
    EXPECT_FALSE(damage_between(with_shader, base).has_value());

    CommandList flat = list_of(activate(), draw_bitmap(b, 0, 0));
    EXPECT_FALSE(damage_between(flat, flat).has_value());

    auto appended = [&](std::size_t n) {
        CommandList l = base;
        for (std::size_t i = 0; i < n; ++i) l.commands().push_back(draw_bitmap(b, static_cast<double>(i), 100));
        return l;
    };
    // 256 added draws are still reported, each with its own rectangle although neighbours overlap;
    // one more ends the comparison.
    auto d = damage_between(base, appended(256));
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(d->size(), 256u);
    EXPECT_FALSE(damage_between(base, appended(257)).has_value());
}

TEST(FrameDiff, BudgetIsSharedByNestedLists) {
    auto b = bitmap(1, 1);
    auto group = [&](std::size_t n) {
        CommandList inner = list_of(rect(0, 0, 1, 1));
        for (std::size_t i = 0; i < n; ++i) inner.commands().push_back(draw_bitmap(b, static_cast<double>(i), 0));
        return blend(std::move(inner), BlendMode::Normal, pixels(0, 0, 200, 10));
    };
    // 150 added children fit; 150 more in a second blend exceed what is left.
    EXPECT_TRUE(damage_between(list_of(group(0), rect(5, 5, 1, 1)), list_of(group(150), rect(5, 5, 1, 1))).has_value());
    // Counted apart, each blend's 150 changes would fit the limit of 256, but together they make
    // 300.
    EXPECT_FALSE(damage_between(list_of(group(0), group(0)), list_of(group(150), group(150))).has_value());
}

TEST(FrameDiff, NestedChangesStayWithinTheirGroup) {
    auto b = bitmap(10, 10);
    auto s = shape(0, 0, 10, 10);
    // The blend's bounds stay the same wherever the child goes, so moving the child changes
    // nothing about the blend itself. Its layer runs from 99 to 163, and the children's margin
    // brings the corner to 98.
    auto scene = [&](double child_x, BlendMode mode) {
        return list_of(
            blend(list_of(draw_shape(s, 100, 100), draw_bitmap(b, child_x, 100)), mode, pixels(100, 100, 120, 120)));
    };
    // Only the moved child, not the whole blend.
    EXPECT_EQ(damage_between(scene(105, BlendMode::Screen), scene(155, BlendMode::Screen)),
              (Rects{{103, 98, 117, 112}, {153, 98, 167, 112}}));
    // Another mode redraws both whole blends.
    EXPECT_EQ(damage_between(scene(105, BlendMode::Screen), scene(105, BlendMode::Darken)),
              (Rects{{98, 98, 163, 163}, {98, 98, 163, 163}}));

    // The maskee of a stencil mask only shows through the mask.
    auto masked = [&](double maskee_x) {
        return list_of(push(), rect(0, 0, 20, 20), activate(), draw_bitmap(b, maskee_x, 5), deactivate(),
                       rect(0, 0, 20, 20), pop());
    };
    // The mask covers -2 to 22 with its margin, so the bitmap's new place, 13 to 27, is cut off at
    // 22.
    EXPECT_EQ(damage_between(masked(5), masked(15)), (Rects{{3, 3, 17, 17}, {13, 3, 22, 17}}));

    // Alpha masks are compared within where either frame's mask lets the maskee
    // show: a mask moved off its maskee damages only where it was.
    auto alpha = [&](double mask_x) {
        return list_of(alpha_mask(list_of(rect(0, 0, 30, 30)), list_of(draw_bitmap(b, mask_x, 0))));
    };
    // The mask at 40 starts at 38 while the maskee ends at 32, so nothing shows in the new frame
    // and only the old place is reported.
    EXPECT_EQ(damage_between(alpha(0), alpha(40)), (Rects{{-2, -2, 12, 12}}));
}

TEST(FrameDiff, MovedAtlasPlacementRedrawsWholeBlends) {
    Gpu gpu;
    const DrawnBounds bounds(gpu, BlendSwitches{false, false, true});
    auto b = bitmap(10, 10);
    auto atlas_blend = [&](double x) {
        return blend(list_of(draw_bitmap(b, x, 10), draw_bitmap(b, x + 5, 10)), BlendMode::Multiply,
                     pixels(x, 10, x + 15, 20));
    };
    // A layer laid out before the last blend changes the hash it is placed by.
    CommandList before = list_of(atlas_blend(0), atlas_blend(300));
    CommandList after = list_of(
        atlas_blend(0),
        blend(list_of(draw_bitmap(b, 150, 10), draw_bitmap(b, 150, 10)), BlendMode::Darken, pixels(150, 10, 550, 20)),
        atlas_blend(300));
    DrawnFrame last = DrawnFrame::new_(before.commands(), bounds, 1000, 1000, true);
    DrawnFrame next = DrawnFrame::new_(after.commands(), bounds, 1000, 1000, true);
    // The last blend keeps its content and rectangle and differs only in placement. These checks
    // make sure of that, so its damage below can only come from the hash.
    ASSERT_NE(last.entries[1].placed, next.entries[2].placed);
    ASSERT_EQ(last.entries[1].rect, next.entries[2].rect);
    auto d = DrawnFrame::damage(last, next);
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(d->rects, (Rects{next.entries[1].rect, last.entries[1].rect, next.entries[2].rect}));
}

TEST(EntryMatches, CommandsAgainstARecord) {
    auto b = bitmap(4, 4);
    auto make = [&] {
        return list_of(draw_bitmap(b, 0, 0), blend(list_of(rect(0, 0, 1, 1)), BlendMode::Add, pixels(0, 0, 1, 1)),
                       alpha_mask(list_of(rect(0, 0, 1, 1)), list_of(rect(0, 0, 2, 2))), push(), rect(0, 0, 3, 3),
                       activate(), draw_bitmap(b, 1, 1), deactivate(), rect(0, 0, 3, 3), pop());
    };
    const CommandList original = make();
    const DrawnFrame f = record(original);
    EXPECT_TRUE(draws_same(f.entries, make().commands()));

    CommandList longer = make();
    // The recorded entries all still match here; only the leftover command makes the lists differ.
    longer.commands().push_back(rect(9, 9, 1, 1));
    EXPECT_FALSE(draws_same(f.entries, longer.commands()));

    CommandList nested_change = make();
    std::get<cmd::DrawRect>(std::get<cmd::Blend>(nested_change.commands()[1]).commands->commands()[0]).color.g = 1;
    EXPECT_FALSE(draws_same(f.entries, nested_change.commands()));

    // A stencil group whose ActivateMask is missing: false, and the position is
    // past the commands compared so far.
    CommandList missing =
        list_of(push(), rect(0, 0, 3, 3), draw_bitmap(b, 1, 1), deactivate(), rect(0, 0, 3, 3), pop());
    std::size_t position = 0;
    EXPECT_FALSE(Entry::matches(f.entries[3], missing.commands(), position));
    // PushMask and the mask's rectangle match, then a bitmap stands where ActivateMask should be.
    // The command that failed has been taken as well, which leaves the position at 3.
    EXPECT_EQ(position, 3u);

    std::size_t past_end = 1;
    // There is nothing to read at the end of the list, but the position still moves from 1 to 2.
    // After a failed match it may lie past the end and must not be used as an index unchecked.
    EXPECT_FALSE(Entry::matches(f.entries[0], list_of(draw_bitmap(b, 0, 0)).commands(), past_end));
    EXPECT_EQ(past_end, 2u);
}

TEST(EntrySameAs, VersionPlacementAndShaderBlends) {
    auto b = bitmap(4, 4);
    // The lists are temporaries, gone before the entries are compared, so an entry must itself
    // hold what the comparison needs.
    const DrawnFrame f = record(list_of(draw_bitmap(b, 0, 0), shader_blend({}, pixels(0, 0, 1, 1))));
    const DrawnFrame g = record(list_of(draw_bitmap(b, 0, 0), shader_blend({}, pixels(0, 0, 1, 1))));
    EXPECT_TRUE(Entry::same_as(f.entries[0], g.entries[0]));
    EXPECT_FALSE(Entry::same_as(f.entries[1], f.entries[1])) << "a shader blend is never the same";
    DrawnFrame h = record(list_of(draw_bitmap(b, 0, 0)));
    // The recorded value is 0, so it is set by hand to test the placement alone.
    h.entries[0].placed = 3;
    EXPECT_FALSE(Entry::same_as(f.entries[0], h.entries[0]));
}

}  // namespace
}  // namespace pennon_render::damage::frame_diff_test
