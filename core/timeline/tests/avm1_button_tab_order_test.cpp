// Tab order over AVM1 buttons read from DefineButton2 tags: automatic order by
// position, one survivor per top-left corner, wrapping, custom tab indices,
// and what a focus change tells the buttons: the roll events it emulates run
// at once, before the focus handlers.
#include <algorithm>

#include "core/display/focus_tracker.hpp"
#include "core/display/interactive.hpp"
#include "core/input/input_manager.hpp"
#include "core/timeline/clip_events.hpp"
#include "core/timeline/tests/avm1_button_fixture.hpp"

namespace pennon_timeline::avm1_button_tab_order_test {
namespace {

using namespace testing;
using pennon_display::FocusTracker;
using pennon_display::InteractiveObject;

constexpr std::uint16_t kButton = 10;

swfbuild::MovieBuilder tab_movie() {
    swfbuild::MovieBuilder m(8);
    m.define_shape(square(1, 200));
    m.define_button_2(kButton, {record(0x0F, 1, 1)});
    m.show_frame();
    return m;
}

struct TabOrder : ::testing::Test {
    Harness h;
    DisplayObject root;
    std::vector<DisplayObject> buttons;  // by depth 1..n

    void SetUp() override {
        h.load(tab_movie());
        // Depth 4 shares depth 1's top-left corner.
        const std::pair<std::int32_t, std::int32_t> at[] = {{400, 0}, {0, 0}, {0, 400}, {400, 0}};
        h.run([&](UpdateContext& ctx) {
            root = h.root_clip(ctx);
            std::int32_t depth = 1;
            for (auto [x, y] : at) {
                auto b = *h.characters->instantiate_by_id(ctx, kButton);
                b.base_mut().matrix.tx = swf::Twips{x};
                b.base_mut().matrix.ty = swf::Twips{y};
                pennon_display::replace_at_depth(ctx, root, b, depth++);
                pennon_display::post_instantiation(ctx, b, pennon_display::Instantiator::Timeline);
                buttons.push_back(b);
            }
        });
    }
    // 1-based depth of each object in the order.
    std::vector<int> depths(const pennon_display::TabOrder& order) const {
        std::vector<int> out;
        for (const auto& o : order.objects) {
            auto it = std::find(buttons.begin(), buttons.end(), o.display());
            out.push_back(it == buttons.end() ? 0 : static_cast<int>(it - buttons.begin()) + 1);
        }
        return out;
    }
    int focused(UpdateContext& ctx) const {
        auto f = FocusTracker::of(ctx).get();
        if (!f) return 0;
        auto it = std::find(buttons.begin(), buttons.end(), f->display());
        return it == buttons.end() ? -1 : static_cast<int>(it - buttons.begin()) + 1;
    }
    static pennon_core::InputEvent key_down(pennon_core::KeyCode code) {
        return pennon_core::input_event::KeyDown{code, std::nullopt, pennon_core::KeyLocation::Standard};
    }
};

TEST_F(TabOrder, AutomaticOrderByPositionKeepsTheFirstAtOneCorner) {
    h.run([&](UpdateContext& ctx) {
        auto order = FocusTracker::of(ctx).tab_order(ctx);
        EXPECT_FALSE(order.custom);
        // Keys y*6+x: depth 2 at 0, depths 1 and 4 at 400 (4 dropped), depth 3 at 2400.
        EXPECT_EQ(depths(order), (std::vector<int>{2, 1, 3}));
    });
}

TEST_F(TabOrder, TabWithoutFocusTakesTheFirstAndWraps) {
    h.run([&](UpdateContext& ctx) {
        auto tracker = FocusTracker::of(ctx);
        std::vector<int> seen;
        for (int i = 0; i < 4; ++i) {
            tracker.after_input(ctx, key_down(9));
            seen.push_back(focused(ctx));
        }
        EXPECT_EQ(seen, (std::vector<int>{2, 1, 3, 2}));
        tracker.tab(ctx, true);
        EXPECT_EQ(focused(ctx), 3);
    });
}

TEST_F(TabOrder, ShiftTabWithoutFocusTakesTheLast) {
    h.run([&](UpdateContext& ctx) {
        FocusTracker::of(ctx).tab(ctx, true);
        EXPECT_EQ(focused(ctx), 3);
    });
}

TEST_F(TabOrder, FocusChangeTellsBothButtonsAndRollsThemOverAndOut) {
    h.run([&](UpdateContext& ctx) {
        auto tracker = FocusTracker::of(ctx);
        tracker.tab(ctx, false);
        tracker.tab(ctx, false);
        const auto& first = buttons[1];
        const auto& second = buttons[0];
        auto has_focus = [](const DisplayObject& b) {
            return InteractiveObject::from(b)->base().has_interactive(pennon_display::interactive_flag::HAS_FOCUS);
        };
        EXPECT_FALSE(has_focus(first));
        EXPECT_TRUE(has_focus(second));
        // Focus emulates the mouse for AVM1 content.
        EXPECT_EQ(button_state(first), pennon_timeline::ButtonState::Up);
        EXPECT_EQ(button_state(second), pennon_timeline::ButtonState::Over);
        EXPECT_TRUE(pennon_display::mouse_state(ctx).hovered == std::optional(second));

        std::vector<std::pair<const void*, std::string>> calls;
        for (const auto& c : h.avm1->calls) calls.emplace_back(c.object, c.name);
        auto obj = [](const DisplayObject& b) { return pennon_display::avm1_object(b).payload(); };
        EXPECT_EQ(calls, (std::vector<std::pair<const void*, std::string>>{{obj(first), "onRollOver"},
                                                                           {obj(first), "onSetFocus"},
                                                                           {obj(first), "onRollOut"},
                                                                           {obj(second), "onRollOver"},
                                                                           {obj(first), "onKillFocus"},
                                                                           {obj(second), "onSetFocus"}}));
        EXPECT_EQ(h.avm1->broadcasts, (std::vector<std::string>{"Selection.onSetFocus", "Selection.onSetFocus"}));
        // The lost focus's handler names the new focus.
        ASSERT_EQ(h.avm1->calls[4].args.size(), 1u);
        EXPECT_TRUE(std::get<GcErased>(h.avm1->calls[4].args[0]) == pennon_display::avm1_object(second));
    });
}

TEST_F(TabOrder, EnterPressesTheHighlightedFocusUntilTheMouseHidesIt) {
    h.run([&](UpdateContext& ctx) {
        auto tracker = FocusTracker::of(ctx);
        tracker.after_input(ctx, key_down(9));
        EXPECT_EQ(tracker.highlight(), 0);
        // Press then release: the button ends over, having been down.
        tracker.after_input(ctx, key_down(13));
        EXPECT_EQ(button_state(buttons[1]), pennon_timeline::ButtonState::Over);
        // The press ran with the key, not left in the queue.
        auto presses = [&] {
            return std::count_if(h.avm1->calls.begin(), h.avm1->calls.end(),
                                 [](const auto& c) { return c.name == "onPress"; });
        };
        EXPECT_EQ(presses(), 1);
        EXPECT_FALSE(ctx.root.actions.pop());

        tracker.after_input(ctx, pennon_core::input_event::MouseDown{1, 1, pennon_core::MouseButton::Left, 0});
        EXPECT_EQ(tracker.highlight(), 2);
        EXPECT_EQ(focused(ctx), 2);
        tracker.after_input(ctx, key_down(13));
        EXPECT_EQ(presses(), 1);
    });
}

TEST_F(TabOrder, AnyTabIndexLeavesTheOthersOut) {
    h.run([&](UpdateContext& ctx) {
        InteractiveObject::from(buttons[2])->base_mut().tab_index = 1;
        InteractiveObject::from(buttons[0])->base_mut().tab_index = 5;
        InteractiveObject::from(buttons[3])->base_mut().tab_index = 1;
        auto order = FocusTracker::of(ctx).tab_order(ctx);
        EXPECT_TRUE(order.custom);
        // Ties keep depth order; no automatic dedup by corner in a custom order.
        EXPECT_EQ(depths(order), (std::vector<int>{3, 4, 1}));
    });
}

TEST_F(TabOrder, TabEnabledFalseAndInvisibleButtonsAreSkipped) {
    h.run([&](UpdateContext& ctx) {
        ctx.avm1.define_value(ctx, pennon_display::avm1_object(buttons[1]), "tabEnabled", false);
        buttons[2].base_mut().set(pennon_display::flag::VISIBLE, false);
        EXPECT_EQ(depths(FocusTracker::of(ctx).tab_order(ctx)), (std::vector<int>{1}));
    });
}

}  // namespace
}  // namespace pennon_timeline::avm1_button_tab_order_test
