// The Interactive tab's rules over the test movie: a typed tab index and
// its -1 removal, whether the focus highlight would show, and the focus
// action moving the keyboard focus.
#include <gtest/gtest.h>

#include "core/debug_ui/focus_change.hpp"
#include "core/debug_ui/interactive_rules.hpp"
#include "core/display/focus_tracker.hpp"
#include "core/display/kinds.hpp"
#include "debug_ui_fixture.hpp"

namespace pennon_debug_ui::interactive_controls_test {
namespace {

using pennon_display::InteractiveObject;
using DebugInteractiveControls = testing::DebugUiTest;

TEST_F(DebugInteractiveControls, TabIndexTakesTheLow32BitsAndMinusOneRemovesIt) {
    with_ctx([&](UpdateContext& ctx) {
        const auto hero = *InteractiveObject::from(named(ctx, "heroSprite"));
        store_tab_index(hero, 5);
        EXPECT_EQ(hero.base().tab_index, 5);
        store_tab_index(hero, 0x100000007ull);
        EXPECT_EQ(hero.base().tab_index, 7);
        store_tab_index(hero, 4294967295ull);
        EXPECT_FALSE(hero.base().tab_index);
        // The stage's tab order turns custom with an index on the button and back without.
        const auto button = *InteractiveObject::from(named(ctx, "pressMe"));
        EXPECT_FALSE(pennon_display::FocusTracker::of(ctx).tab_order(ctx).custom);
        store_tab_index(button, 1);
        EXPECT_TRUE(pennon_display::FocusTracker::of(ctx).tab_order(ctx).custom);
        store_tab_index(button, 4294967295ull);
        EXPECT_FALSE(pennon_display::FocusTracker::of(ctx).tab_order(ctx).custom);
    });
}

TEST_F(DebugInteractiveControls, HighlightFollowsTheObjectsSettingElseTheStages) {
    with_ctx([&](UpdateContext& ctx) {
        const auto hero = *InteractiveObject::from(named(ctx, "heroSprite"));
        const auto stage = pennon_display::stage_record(ctx);
        EXPECT_EQ(highlightable(ctx, hero), stage->stage_focus_rect);
        hero.base_mut().focus_rect = false;
        EXPECT_FALSE(highlightable(ctx, hero));
        hero.base_mut().focus_rect = true;
        EXPECT_TRUE(highlightable(ctx, hero));
        // Never the stage, a text field or a root clip, whatever their setting.
        for (const auto& never : {*pennon_display::stage_of(ctx), named(ctx, "label"), root_clip(ctx)}) {
            const auto object = *InteractiveObject::from(never);
            object.base_mut().focus_rect = true;
            EXPECT_FALSE(highlightable(ctx, object));
        }
    });
}

TEST_F(DebugInteractiveControls, FocusActionsMoveTheKeyboardFocus) {
    with_ctx([&](UpdateContext& ctx) {
        const auto field = named(ctx, "label");
        refocus(ctx, field);
        auto tracker = pennon_display::FocusTracker::of(ctx);
        ASSERT_TRUE(tracker.get());
        EXPECT_EQ(tracker.get()->display(), field);
        change_focus(ctx, std::nullopt);
        EXPECT_FALSE(tracker.get());
    });
}

using DebugButtonTab = testing::DebugUiTest;

// The AVM2 button's tab, clicked: "Over" shows the over state on the next
// picture; disabling the button puts it back to up.
TEST_F(DebugButtonTab, TheStateMenuAndTheEnabledBoxDriveTheButton) {
    DisplayObject button;
    with_ctx([&](UpdateContext& ctx) { button = named(ctx, "pressMe"); });
    const auto& record = *button.as<pennon_display::Avm2ButtonRecord>();
    const auto probe = [&] {
        const auto rgba = headless->render();
        const std::size_t i = (std::size_t{10} * headless->width() + 210) * 4;
        return std::array<int, 3>{rgba[i], rgba[i + 1], rgba[i + 2]};
    };
    // Up is yellow, over magenta (the button spans 200..220 x 0..20).
    EXPECT_EQ(probe(), (std::array<int, 3>{255, 255, 0}));
    const auto name = open_window_on(button, pennon_core::Panel::KindSpecific);
    ASSERT_TRUE(click_item(name, item_id(name, {"##avm2_button", "##state"})));
    frame();
    ASSERT_TRUE(click_item("##Combo_00", item_id("##Combo_00", {"Over"})));
    EXPECT_EQ(record.current_state, 1);
    EXPECT_EQ(probe(), (std::array<int, 3>{255, 0, 255}));
    ASSERT_TRUE(click_item(name, item_id(name, {"##avm2_button", "Enabled##enabled"})));
    EXPECT_FALSE(record.enabled);
    EXPECT_EQ(record.current_state, 0);
}

}  // namespace
}  // namespace pennon_debug_ui::interactive_controls_test
