// Events the player raises, built by the machine's side and dispatched to
// the document's object: each of its class, with the fields the player
// gives, and whether a listener cancelled it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/avm2/flash/avm2_side.hpp"
#include "core/display/ops.hpp"
#include "core/loading/tests/headless.hpp"
#include "core/player/player.hpp"
#include "core/player/update_context.hpp"
#include "harness_run.hpp"

namespace player_raised_test {

namespace {

using flash_test::program;

TEST(FlashPlayerRaised, EventsOfTheirClassesWithTheirFields) {
    // Shared with the trace callback, which holds its own reference.
    auto lines = std::make_shared<std::vector<std::string>>();
    pennon_loading::testing::HeadlessOptions options;
    options.movie = program("PlayerRaised");
    options.avm2 = [] { return pennon_avm2_flash::make_avm2_side(); };
    options.trace = [lines](std::string_view line) { lines->emplace_back(line); };
    auto opened = pennon_loading::testing::Headless::open(options);
    ASSERT_TRUE(opened) << opened.error();
    auto& h = **opened;
    // One step runs before any event is sent. The list must still be empty then, so that every
    // line compared later comes from the events.
    h.step();
    ASSERT_TRUE(lines->empty());

    using Family = pennon_core::ScriptEvent::Family;
    // Filled in the order of sending: keyDown, focusIn, mouseFocusChange, rightClick, resize,
    // deactivate. The checks at the end go by these positions.
    std::vector<pennon_core::ScriptEventResult> results;
    // A failed ASSERT in here leaves just the lambda, not the test, so the number of results is
    // checked again before they are indexed.
    h.player().mutate_with_update_context([&](pennon_core::UpdateContext& ctx) {
        const auto root = pennon_display::root_clip_timeline(ctx);
        ASSERT_TRUE(root);
        const auto object = pennon_display::avm2_object(*root);
        ASSERT_TRUE(object);
        // Takes the event by value, so that one struct can be changed and sent again.
        const auto send = [&](pennon_core::ScriptEvent e) {
            results.push_back(ctx.avm2.dispatch_event(ctx, object, root->erase(), e));
        };
        pennon_core::ScriptEvent key;
        key.family = Family::Keyboard;
        key.type = "keyDown";
        key.bubbles = true;
        key.cancelable = true;
        key.char_code = 97;
        key.key_code = 65;
        key.ctrl = true;
        send(key);
        // bubbles is not set, yet the trace shows true for both focus events; the plain resize
        // event, also without it, shows false.
        pennon_core::ScriptEvent focus;
        focus.family = Family::Focus;
        focus.type = "focusIn";
        send(focus);
        // Family carries over from focusIn; type and cancelable are what differ. This one ends up
        // cancelled, focusIn does not.
        focus.type = "mouseFocusChange";
        focus.cancelable = true;
        send(focus);
        pennon_core::ScriptEvent click;
        click.family = Family::Mouse;
        click.type = "rightClick";
        click.bubbles = true;
        click.button = 2;
        send(click);
        pennon_core::ScriptEvent plain;
        plain.family = Family::Plain;
        plain.type = "resize";
        send(plain);
        // Only asks whether anyone listens.
        plain.type = "deactivate";
        // A simulated event still gives a result, the sixth, but must leave no line in the traces.
        // Its handled is false.
        plain.simulate = true;
        send(plain);
    });
    const std::vector<std::string> want = {
        R"([KeyboardEvent type="keyDown" bubbles=true cancelable=true eventPhase=2 charCode=97 keyCode=65 keyLocation=0 ctrlKey=true altKey=false shiftKey=false])",
        "char 97 key 65 ctrl true alt false shift false",
        // Focus events bubble; direction is always "none".
        R"([FocusEvent type="focusIn" bubbles=true cancelable=false eventPhase=2 relatedObject=null shiftKey=false keyCode=0] direction none related true)",
        "mouseFocusChange bubbles true cancelable true",
        "MouseEvent true rightClick bubbles true cancelable false delta 0 local 0,0",
        R"([Event type="resize" bubbles=false cancelable=false eventPhase=2])",
    };
    // The whole list is compared, so an extra, missing or reordered line fails too.
    EXPECT_EQ(*lines, want);
    // Without this stop, the indexes below could run past a short list.
    ASSERT_EQ(results.size(), 6u);
    EXPECT_TRUE(results[0].handled);
    EXPECT_TRUE(results[0].cancelled);
    EXPECT_TRUE(results[1].handled);
    EXPECT_FALSE(results[1].cancelled);
    EXPECT_TRUE(results[2].cancelled);
    EXPECT_TRUE(results[3].handled);
    EXPECT_FALSE(results[5].handled);
}

}  // namespace

}  // namespace player_raised_test
