// The debug window manager over a real player: requests queued between
// frames open windows drawn from the frame after; titles name the object;
// an open request for a shown object resets its window; handles keep a
// removed clip alive through collections and let it go when its window closes.
#include <gtest/gtest.h>

#include "core/debug/identity_text.hpp"
#include "core/debug_ui/tab_row.hpp"
#include "debug_ui_fixture.hpp"

namespace pennon_debug_ui::window_manager_test {
namespace {

namespace m = pennon_core::debug_message;
using testing::DebugUiTest;
using DebugWindowManager = DebugUiTest;

TEST_F(DebugWindowManager, QueuedRequestsOpenWindowsDrawnFromTheNextFrame) {
    std::string stage_name, hero_name;
    // Handles and window names need the update context, so both are made here, while the frames
    // that use them run after the call has returned.
    with_ctx([&](UpdateContext& ctx) {
        stage_name = display_window_name(*pennon_display::stage_of(ctx));
        const auto hero = named(ctx, "heroSprite");
        hero_name = display_window_name(hero);
        ui().queue_message(m::OpenStageWindow{});
        ui().queue_message(m::OpenDisplayObjectWindow{make_display_handle(ctx, hero)});
    });
    // ImGui shows only what precedes "###" and takes the window's identity from there on, so the
    // visible title is the part that is cut out here.
    EXPECT_EQ(stage_name.substr(0, stage_name.find("###")), "Stage");
    EXPECT_EQ(hero_name.substr(0, hero_name.find("###")), "MovieClip \"heroSprite\"");
    frame();
    // Applied at the end of this frame: known, not drawn yet.
    EXPECT_EQ(ui().display_objects.size(), 2u);
    // Requests are used up by the frame that applies them; a request left in the queue would reset
    // its window again and again.
    EXPECT_TRUE(ui().queued_messages.empty());
    EXPECT_EQ(drawn_window(stage_name), nullptr);
    frame();
    EXPECT_NE(drawn_window(stage_name), nullptr);
    EXPECT_NE(drawn_window(hero_name), nullptr);
}

TEST_F(DebugWindowManager, OpeningAShownObjectAgainResetsItsWindow) {
    pennon_core::DisplayObjectHandle first;
    with_ctx([&](UpdateContext& ctx) {
        first = make_display_handle(ctx, named(ctx, "heroSprite"));
        ui().queue_message(m::OpenDisplayObjectWindow{first});
    });
    frame();
    // The entry is changed by hand to stand for a window in use. The colour is copied, because the
    // reset below overwrites the entry, and the entry is looked up again afterwards.
    auto& window = ui().display_objects.at(first);
    window.panel = pennon_core::Panel::Children;
    window.search = "tiny";
    const auto colour = window.debug_rect_color;
    with_ctx([&](UpdateContext& ctx) {
        // A second handle made separately is equal to the first.
        const auto again = make_display_handle(ctx, named(ctx, "heroSprite"));
        EXPECT_EQ(again, first);
        ui().queue_message(m::OpenDisplayObjectWindow{again});
    });
    frame();
    // Windows are keyed by handle and equal handles share a key, so the second request lands on
    // the existing entry and adds none.
    ASSERT_EQ(ui().display_objects.size(), 1u);
    const auto& reset = ui().display_objects.at(first);
    EXPECT_EQ(reset.panel, pennon_core::Panel::Position);
    EXPECT_TRUE(reset.search.empty());
    // The next palette colour (the palette has no two neighbours alike).
    EXPECT_NE(reset.debug_rect_color, colour);
}

// Equal titles must not lead to equal names: ImGui would treat two windows with the same id as one
// and draw both objects into it. The part from "###" on has to differ while the visible part stays
// the same.
TEST_F(DebugWindowManager, ObjectsWithEqualTitlesGetWindowsOfTheirOwn) {
    std::string a, b;
    with_ctx([&](UpdateContext& ctx) {
        // The squares inside heroSprite and SuperHero, both named "square".
        const auto first = pennon_display::container_of(named(ctx, "heroSprite"))->render_list_ref().at(0);
        const auto second = pennon_display::container_of(named(ctx, "SuperHero"))->render_list_ref().at(0);
        a = display_window_name(first);
        b = display_window_name(second);
        ui().queue_message(m::OpenDisplayObjectWindow{make_display_handle(ctx, first)});
        ui().queue_message(m::OpenDisplayObjectWindow{make_display_handle(ctx, second)});
    });
    frame();
    frame();
    EXPECT_EQ(a.substr(0, a.find("###")), "Graphic \"square\"");
    EXPECT_EQ(b.substr(0, b.find("###")), "Graphic \"square\"");
    EXPECT_NE(a, b);
    EXPECT_NE(drawn_window(a), nullptr);
    EXPECT_NE(drawn_window(b), nullptr);
}

// This request starts on the kind's own panel, unlike the one for a display object, which starts
// on Position. The handle is then resolved to make sure that the window belongs to the root clip.
TEST_F(DebugWindowManager, RootClipWindowOpensOnItsKindPanel) {
    ui().queue_message(m::OpenRootMovieClipWindow{});
    frame();
    ASSERT_EQ(ui().display_objects.size(), 1u);
    EXPECT_EQ(ui().display_objects.begin()->second.panel, pennon_core::Panel::KindSpecific);
    with_ctx([&](UpdateContext& ctx) {
        EXPECT_EQ(fetch_display_object(ctx, ui().display_objects.begin()->first), root_clip(ctx));
    });
}

// The two items differ in name and data, so a swapped order would show. Taking them also empties
// the list, so that the host does not save an item twice; the second call proves it.
TEST_F(DebugWindowManager, ItemsToSaveWaitForTheHostInOrder) {
    ui().queue_message(m::SaveToFile{{"a.png", {1, 2}}});
    ui().queue_message(m::SaveToFile{{"b.swf", {3}}});
    frame();
    const auto items = ui().take_items_to_save();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].suggested_name, "a.png");
    EXPECT_EQ(items[1].data, std::vector<std::uint8_t>{3});
    EXPECT_TRUE(ui().take_items_to_save().empty());
}

TEST_F(DebugWindowManager, HandlesKeepARemovedClipAliveUntilItsWindowCloses) {
    pennon_gc::GcWeak<pennon_display::DisplayObjectBase> weak;
    std::string name;
    with_ctx([&](UpdateContext& ctx) {
        const auto doomed = named(ctx, "doomed");
        // A weak reference does not keep the clip alive, so it can report whether something else
        // does. It is taken before the removal, while the clip can still be found by name.
        weak = doomed.gc().downgrade();
        name = display_window_name(doomed);
        ui().queue_message(m::OpenDisplayObjectWindow{make_display_handle(ctx, doomed)});
        // The handle in the queued request exists by now. From here on the display list no longer
        // holds the clip.
        pennon_display::remove_child(ctx, root_clip(ctx), doomed);
    });
    // The order matters: the first frame turns the request into a window that owns the handle, the
    // movie then advances, and the full collection would free the clip if the handle did not hold
    // it. The last frame draws the window after that collection.
    frame();
    headless->step();
    player().collect_all();
    frame();
    ASSERT_NE(drawn_window(name), nullptr);
    with_ctx([&](UpdateContext& ctx) {
        const auto alive = weak.upgrade(ctx.mc);
        ASSERT_TRUE(alive);
        // Still read: off the display list, its child still there.
        const auto object = pennon_display::DisplayObject::from_base(alive);
        EXPECT_FALSE(object.base().parent);
        EXPECT_EQ(pennon_display::container_of(object)->num_children(), 1u);
    });
    // Closing removes the entry together with its handle. The clip itself goes only with the
    // collection that follows, so the weak reference is tried after it.
    click_close(name);
    EXPECT_TRUE(ui().display_objects.empty());
    player().collect_all();
    with_ctx([&](UpdateContext& ctx) { EXPECT_FALSE(weak.upgrade(ctx.mc)); });
}

using DebugWindowPanels = testing::DebugUiTest;

// Every tab of every kind the movie holds, drawn with the live objects.
TEST_F(DebugWindowPanels, EveryTabOfEveryObjectDraws) {
    std::vector<std::pair<pennon_core::DisplayObjectHandle, std::string>> opened;
    with_ctx([&](UpdateContext& ctx) {
        // The stage, the root clip and the root's direct children; objects nested deeper are not
        // opened.
        std::vector<DisplayObject> objects = {*pennon_display::stage_of(ctx), root_clip(ctx)};
        for (const auto& child : pennon_display::container_of(root_clip(ctx))->render_list_ref())
            objects.push_back(child);
        for (const auto& o : objects) {
            // The handle is copied into the list first and moved into the request last, because it
            // is not to be used after the move.
            auto handle = make_display_handle(ctx, o);
            opened.emplace_back(handle, display_window_name(o));
            ui().queue_message(m::OpenDisplayObjectWindow{std::move(handle)});
        }
    });
    frame();
    for (const auto& [handle, name] : opened) {
        std::vector<pennon_core::Panel> panels;
        // The panels are collected before any frame is drawn, so the context call has ended by the
        // time frame() runs.
        with_ctx([&](UpdateContext& ctx) {
            for (const auto& tab : tabs_for(fetch_display_object(ctx, handle))) panels.push_back(tab.panel);
        });
        for (const auto panel : panels) {
            // Sets the panel directly instead of clicking its tab, then draws one frame with it.
            // at() throws if the handle has no window, so a request that was not applied cannot go
            // unnoticed.
            ui().display_objects.at(handle).panel = panel;
            frame();
            EXPECT_NE(drawn_window(name), nullptr) << name << " panel " << static_cast<int>(panel);
        }
    }
}

}  // namespace
}  // namespace pennon_debug_ui::window_manager_test
