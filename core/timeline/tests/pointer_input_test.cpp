// Host mouse input through the player to AVM1 buttons read from DefineButton2
// tags: rollover, press, release, drags off and on, release outside, menu
// tracking between buttons, the cursor the host is told; and a clip dragged
// within a reversed bounds rectangle.
#include <string>
#include <vector>

#include "core/backend/ui.hpp"
#include "core/display/focus_tracker.hpp"
#include "core/frame/action_queue.hpp"
#include "core/input/display/display_input.hpp"
#include "core/player/gc_root.hpp"
#include "core/stage/stage_settings.hpp"
#include "core/timeline/movie_clip.hpp"
#include "core/timeline/pointer.hpp"
#include "core/timeline/tests/avm1_button_fixture.hpp"
#include "platform/clock.hpp"

namespace pennon_timeline::pointer_input_test {
namespace {

using namespace testing;
using pennon_core::MouseButton;
using pennon_core::MouseCursor;
using swf::types::ButtonState;
namespace pe = pennon_core::player_event;

// Short names for the button record flags, which combine with |, so one record can serve several
// states.
constexpr std::uint8_t UP = ButtonState::UP, OVER = ButtonState::OVER, DOWN = ButtonState::DOWN,
                       HIT = ButtonState::HIT_TEST;

// The harness takes ownership of the backend, so the log lives in a shared vector that the fixture
// can still read afterwards.
class CursorLog final : public pennon_core::NullUiBackend {
public:
    explicit CursorLog(std::shared_ptr<std::vector<MouseCursor>> out) : out_(std::move(out)) {}
    void set_mouse_cursor(MouseCursor c) override { out_->push_back(c); }

private:
    std::shared_ptr<std::vector<MouseCursor>> out_;
};

// Two buttons side by side, 1000 twips (50 px) wide hit areas, at x 0 and x 1500.
swfbuild::MovieBuilder buttons_movie(bool track_as_menu) {
    swfbuild::MovieBuilder m(8);
    // Shape 1 is what is drawn and shape 4 is the hit area. The hit area is larger on purpose: a
    // pointer at x 20 px is at 400 twips, outside the 200-twip drawing but still over the button.
    m.define_shape(square(1, 200)).define_shape(square(4, 1000));
    const std::vector<swfbuild::ButtonRecordSpec> records{record(UP | OVER | DOWN, 1, 1), record(HIT, 4, 2)};
    // Both buttons share the same records and carry no actions of their own, so they differ in id
    // and later in position. The tracking flag applies to both.
    for (std::uint16_t id : {10, 11}) m.raw(34, swfbuild::define_button_2_body(id, records, {}, track_as_menu));
    m.show_frame();
    return m;
}

// Members are initialised in declaration order, so cursors has to stay above h, whose initialiser
// hands the vector to the backend. The buttons a and b are empty until place() has run, so a test
// calls it first.
struct PointerInput : ::testing::Test {
    std::shared_ptr<std::vector<MouseCursor>> cursors = std::make_shared<std::vector<MouseCursor>>();
    Harness h{std::make_unique<CursorLog>(cursors)};
    DisplayObject a, b;

    void place(bool track_as_menu) {
        h.load(buttons_movie(track_as_menu));
        h.player->set_input_service(pennon_display_input::make_display_input_service());
        h.run([&](UpdateContext& ctx) {
            // One host pixel is 20 stage twips.
            ctx.root.stage_settings.view_matrix = pennon_render::Matrix::identity();
            auto stage = *pennon_display::stage_of(ctx);
            // The movie defines the buttons but has no place tags, so they are created and put on
            // the stage by hand.
            a = *h.characters->instantiate_by_id(ctx, 10);
            b = *h.characters->instantiate_by_id(ctx, 11);
            // 1500 twips are 75 px, so b's hit area spans 75 to 125 px and a's spans 0 to 50 px.
            // In the tests, x 80 is therefore over b, x 60 falls in the gap and x 200 is past
            // both.
            pennon_display::set_x(b, swf::Twips{1500});
            for (auto [button, depth] : {std::pair{a, 1}, std::pair{b, 2}}) {
                pennon_display::replace_at_depth(ctx, stage, button, depth);
                pennon_display::post_instantiation(ctx, button, pennon_display::Instantiator::Timeline);
            }
        });
    }
    // The AVM1 handlers the events called or queued on the buttons, in order.
    std::vector<std::string> handlers() {
        std::vector<std::string> out;
        h.run([&](UpdateContext& ctx) {
            // Swapping in an empty list means that a call returns just what happened since the
            // previous one. Tests also use this to throw away handlers they don't care about.
            for (const auto& c : std::exchange(h.avm1->calls, {}))
                out.push_back(std::string(c.object == pennon_display::avm1_object(a).payload() ? "a." : "b.") + c.name);
            // The queue is drained completely. Actions of other kinds are popped and dropped, and
            // queued handlers are listed after the directly called ones whatever their order in
            // time.
            while (auto q = ctx.root.actions.pop())
                if (auto* m = std::get_if<pennon_core::MethodAction>(&q->action))
                    out.push_back(std::string(q->clip.payload() == a.erase().payload() ? "a." : "b.") + m->name);
        });
        return out;
    }
};

using S = pennon_timeline::ButtonState;

// One event and what must hold right after it: the states of both buttons, the exact handlers in
// order, and the last cursor told to the host.
struct Step {
    const char* what;
    pennon_core::PlayerEvent event;
    S a, b;
    std::vector<std::string> handlers;
    MouseCursor cursor;
};

// Coordinates are in host pixels, while the display list works in twips.
pe::MouseMove move(double x, double y) { return {x, y}; }
pe::MouseDown down(double x, double y) { return {x, y, MouseButton::Left, std::nullopt}; }
pe::MouseUp up(double x, double y) { return {x, y, MouseButton::Left}; }

// State carries over from one step to the next, so the steps of a list depend on their order.
void run_steps(PointerInput& t, const std::vector<Step>& steps) {
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        t.h.player->handle_event(s.event);
        EXPECT_EQ(button_state(t.a), s.a);
        EXPECT_EQ(button_state(t.b), s.b);
        EXPECT_EQ(t.handlers(), s.handlers);
        // back() on an empty vector is undefined, so this check leaves the helper early. The
        // cursor log is not cleared between steps, so a step that reports no cursor is compared
        // with the last one reported.
        ASSERT_FALSE(t.cursors->empty());
        EXPECT_EQ(t.cursors->back(), s.cursor);
    }
}

// A pressed button keeps the mouse until release: while a is dragged over b, b stays Up and gets
// no handler, though the cursor is already a hand. The release then ends a's press outside and
// rolls over b in the same event.
TEST_F(PointerInput, ButtonRollPressReleaseAndReleaseOutside) {
    place(false);
    const auto Hand = MouseCursor::Hand, Arrow = MouseCursor::Arrow;
    run_steps(*this, {
                         {"roll over a", move(10, 10), S::Over, S::Up, {"a.onRollOver"}, Hand},
                         {"press", down(10, 10), S::Down, S::Up, {"a.onPress"}, Hand},
                         {"release inside", up(10, 10), S::Over, S::Up, {"a.onRelease"}, Hand},
                         {"press again", down(12, 12), S::Down, S::Up, {"a.onPress"}, Hand},
                         {"drag out to nothing", move(60, 10), S::Over, S::Up, {"a.onDragOut"}, Arrow},
                         {"drag back over", move(20, 10), S::Down, S::Up, {"a.onDragOver"}, Hand},
                         {"drag out over b", move(80, 10), S::Over, S::Up, {"a.onDragOut"}, Hand},
                         {"release over b", up(80, 10), S::Up, S::Over, {"a.onReleaseOutside", "b.onRollOver"}, Hand},
                         {"roll out of b", move(200, 10), S::Up, S::Up, {"b.onRollOut"}, Arrow},
                     });
}

// With menu tracking the press passes from button to button. Dragging from a to b makes b Down at
// once, and b gets the release, while a gets no onReleaseOutside and stays in Over.
TEST_F(PointerInput, MenuTrackingButtonsTakeTheDragAndTheRelease) {
    place(true);
    const auto Hand = MouseCursor::Hand;
    run_steps(*this, {
                         {"roll over a", move(10, 10), S::Over, S::Up, {"a.onRollOver"}, Hand},
                         {"press a", down(10, 10), S::Down, S::Up, {"a.onPress"}, Hand},
                         {"drag onto b", move(80, 10), S::Over, S::Down, {"a.onDragOut", "b.onDragOver"}, Hand},
                         {"release on b", up(80, 10), S::Over, S::Over, {"b.onRelease"}, Hand},
                     });
}

TEST_F(PointerInput, StillRefreshKeepsTheHoverAndAVanishedPressResetsTheCursor) {
    place(false);
    h.player->handle_event(move(10, 10));
    handlers();
    // The button slides away under a resting pointer: no roll-out until the pointer moves.
    h.run([&](UpdateContext&) { pennon_display::set_x(a, swf::Twips{5000}); });
    bool handled = false;
    // This refreshes the mouse state without a pointer event. At 5000 twips a's hit area begins at
    // 250 px, far from the pointer at 10 px, yet the hover has to survive until the one-pixel move
    // below.
    h.player->update_mouse_state(0, false, handled);
    EXPECT_EQ(button_state(a), S::Over);
    EXPECT_TRUE(handlers().empty());
    h.player->handle_event(move(11, 10));
    EXPECT_EQ(button_state(a), S::Up);
    EXPECT_EQ(handlers(), std::vector<std::string>{"a.onRollOut"});
    EXPECT_EQ(cursors->back(), MouseCursor::Arrow);
}

TEST_F(PointerInput, PressAndReleaseOverNothingLeaveTheButtonsAlone) {
    place(false);
    // 300 px are 6000 twips, beyond b's right edge at 2500, so no button is hit and the events are
    // reported as not handled.
    EXPECT_FALSE(h.player->handle_event(down(300, 300)));
    EXPECT_FALSE(h.player->handle_event(up(300, 300)));
    EXPECT_EQ(button_state(a), S::Up);
    EXPECT_EQ(button_state(b), S::Up);
    EXPECT_TRUE(handlers().empty());
}

TEST_F(PointerInput, SecondFingerTapsAButtonWhileTheFirstHoldsTheMouse) {
    place(false);
    pennon_platform::ManualClock clock;
    h.player->handle_event(pe::Touch{300, 300, 1, 0});  // the mouse, over nothing
    handlers();
    h.player->handle_event(pe::Touch{10, 10, 2, 0});
    EXPECT_EQ(button_state(a), S::Down);
    // The manual clock puts 100 ms between touch and lift without a real wait.
    clock.advance(std::chrono::milliseconds(100));
    h.player->handle_event(pe::Touch{10, 10, 2, 2});
    // Pressed and released by the finger, then shown unpressed: the mouse is not over it.
    EXPECT_EQ(button_state(a), S::Up);
    EXPECT_EQ(handlers(), (std::vector<std::string>{"a.onPress", "a.onRelease"}));
}

TEST_F(PointerInput, ClipDraggedWithinAReversedRectangleStaysInside) {
    place(false);
    DisplayObject clip;
    h.run([&](UpdateContext& ctx) {
        clip = new_movie_clip(ctx, h.characters->movie);
        // Depth 5 puts the clip above both buttons, which matters for the drop target check at the
        // end.
        pennon_display::replace_at_depth(ctx, *pennon_display::stage_of(ctx), clip, 5);
        pennon_display::set_x(clip, swf::Twips{500});
        pennon_display::set_y(clip, swf::Twips{500});
        // x from 2000 down to 200, y from 1000 down to 100.
        const pennon_display::Rect reversed{swf::Twips{2000}, swf::Twips{200}, swf::Twips{1000}, swf::Twips{100}};
        // The drag starts with the grab point equal to the clip's position, so the offset is zero
        // and the clip's place is the pointer in twips, limited to the rectangle.
        start_drag(ctx, clip, {500, 500}, false, reversed);
    });
    h.player->handle_event(move(25, 25));  // the grab point: (500, 500) twips
    // The pointer is given in pixels and the wanted position in twips, so 30 px must give 600.
    struct Case {
        double x, y;
        std::int32_t want_x, want_y;
    };
    const Case cases[] = {
        {30, 30, 600, 600},      // plain movement
        {500, 500, 2000, 1000},  // far beyond the high ends
        {90, 45, 1800, 900},     // back from where it stopped: it does not jump
        {-500, -500, 200, 100},  // beyond the low ends
        {25, 25, 500, 500},      // back from there
    };
    // The order of the cases matters. After the pointer went to 500 px and the clip stopped at x
    // 2000, 90 px must give 90 * 20 = 1800, measured from the pointer and not from the place where
    // the clip was held.
    for (const auto& c : cases) {
        h.player->handle_event(move(c.x, c.y));
        EXPECT_EQ(pennon_display::x(clip).get(), c.want_x) << c.x << "," << c.y;
        EXPECT_EQ(pennon_display::y(clip).get(), c.want_y) << c.x << "," << c.y;
    }
    // Dropped over button a, which lies under the pointer beneath the clip.
    h.player->handle_event(move(10, 10));
    // The dragged clip itself is passed over as a drop target, so the button below it is found.
    EXPECT_EQ(drop_target(clip), std::optional(a));
    h.run([&](UpdateContext& ctx) { stop_drag(ctx); });
    // After the drag has ended, the pointer at 40 px would mean x 800. The clip stays at 200,
    // where the pointer at 10 px left it.
    h.player->handle_event(move(40, 40));
    EXPECT_EQ(pennon_display::x(clip).get(), 200);
}

}  // namespace
}  // namespace pennon_timeline::pointer_input_test
