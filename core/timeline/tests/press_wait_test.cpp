// The press wait on objects a movie's own timeline places: a press on a
// button that the frame just run placed is held and replayed at the next frame
// end; a right press overtakes it; a press on a button placed earlier goes in
// at once. The movie is built with the SWF-building library and the input
// comes through the host entry.
#include "core/input/display/display_input.hpp"
#include "core/input/input_intake.hpp"
#include "core/timeline/avm1_button.hpp"
#include "core/timeline/tests/avm1_button_fixture.hpp"
#include "core/timeline/tests/harness.hpp"
#include "platform/clock.hpp"

namespace pennon_timeline::testing::press_wait_test {
namespace {

using pennon_core::MouseButton;
using swf::types::ButtonState;
namespace pe = pennon_core::player_event;
using S = pennon_timeline::ButtonState;

// Frame 1 is empty, frame 2 places a DefineButton2 button (50 px square hit
// area at the origin) at depth 1, frames 3 and 4 keep it.
swfbuild::MovieBuilder button_appears_in_frame_2() {
    swfbuild::MovieBuilder m(8);
    m.define_shape(square(1, 200)).define_shape(square(4, 1000));
    const std::vector<swfbuild::ButtonRecordSpec> records{
        record(ButtonState::UP | ButtonState::OVER | ButtonState::DOWN, 1, 1), record(ButtonState::HIT_TEST, 4, 2)};
    m.raw(34, swfbuild::define_button_2_body(10, records, {}, false));
    m.show_frame();
    m.place(place(1, 10)).show_frame();
    m.show_frame().show_frame();
    return m;
}

struct PressWaitOnTimeline : ::testing::Test {
    pennon_platform::ManualClock clock;
    RecordingAvm1* avm1 = nullptr;
    std::unique_ptr<TimelinePlayer> p;

    PressWaitOnTimeline() {
        auto side = std::make_unique<RecordingAvm1>();
        avm1 = side.get();
        p = std::make_unique<TimelinePlayer>(button_appears_in_frame_2(), std::nullopt, std::move(side));
        p->player->set_input_service(pennon_display_input::make_display_input_service());
        p->run([](UpdateContext& ctx) { ctx.root.stage_settings.view_matrix = pennon_render::Matrix::identity(); });
    }
    DisplayObject button() {
        std::optional<DisplayObject> b;
        p->run([&](UpdateContext&) { b = pennon_display::container_of(p->root())->child_at_depth(1); });
        EXPECT_TRUE(b.has_value());
        return *b;
    }
    // The button's own handlers the events called or queued, in order (the
    // clip events every clip hears are left out).
    std::vector<std::string> calls() {
        std::vector<std::string> out;
        const DisplayObject b = button();
        auto own = [](std::string_view n) { return n.starts_with("onPress") || n.starts_with("onRelease"); };
        p->run([&](UpdateContext& ctx) {
            for (const auto& c : std::exchange(avm1->calls, {}))
                if (c.object == pennon_display::avm1_object(b).payload() && own(c.name)) out.push_back(c.name);
            while (auto q = ctx.root.actions.pop())
                if (auto* m = std::get_if<pennon_core::MethodAction>(&q->action);
                    m && q->clip.payload() == b.erase().payload() && own(m->name))
                    out.push_back(m->name);
        });
        return out;
    }
    std::size_t waiting() { return p->player->input_intake().wait.waiting_input.size(); }
};

pe::MouseDown down(double x, double y, MouseButton b = MouseButton::Left) { return {x, y, b, std::nullopt}; }
pe::MouseUp up(double x, double y, MouseButton b = MouseButton::Left) { return {x, y, b}; }

TEST_F(PressWaitOnTimeline, PressOnAButtonTheLastFramePlacedWaitsForTheNextFrameEnd) {
    p->tick();
    p->tick();  // frame 2 places the button
    const DisplayObject b = button();
    ASSERT_EQ(button_state(b), S::Up);

    EXPECT_TRUE(p->player->handle_event(down(10, 10)));
    EXPECT_TRUE(p->player->handle_event(up(10, 10)));
    EXPECT_EQ(waiting(), 2u);
    EXPECT_EQ(button_state(b), S::Up) << "the press has not reached the button";
    EXPECT_EQ(calls(), std::vector<std::string>{});
    EXPECT_EQ(p->player->input_intake().wait.presses_waited, 1u);

    // A right press overtakes the held press and the held release.
    p->player->handle_event(down(10, 10, MouseButton::Right));
    EXPECT_TRUE(p->player->input().is_key_down(pennon_core::KeyCode{2}));
    p->player->handle_event(up(10, 10, MouseButton::Right));
    EXPECT_EQ(waiting(), 2u);
    calls();

    // Frame 3 runs; at its end the press and the release go in, in order.
    p->tick();
    EXPECT_EQ(waiting(), 0u);
    EXPECT_EQ(calls(), (std::vector<std::string>{"onPress", "onRelease"}));
    EXPECT_EQ(button_state(b), S::Over);
}

TEST_F(PressWaitOnTimeline, PressOnAButtonPlacedBeforeTheLastFrameGoesInAtOnce) {
    p->tick();
    p->tick();
    p->tick();  // frame 3 keeps the button frame 2 placed
    const DisplayObject b = button();
    p->player->handle_event(pe::MouseMove{10, 10});
    calls();
    p->player->handle_event(down(10, 10));
    EXPECT_EQ(waiting(), 0u);
    EXPECT_EQ(button_state(b), S::Down);
    EXPECT_EQ(calls(), std::vector<std::string>{"onPress"});
}

TEST_F(PressWaitOnTimeline, PressBesideTheNewButtonGoesInAtOnce) {
    p->tick();
    p->tick();
    p->player->handle_event(down(200, 200));
    EXPECT_EQ(waiting(), 0u);
    EXPECT_EQ(p->player->input_intake().wait.presses_waited, 0u);
}

}  // namespace
}  // namespace pennon_timeline::testing::press_wait_test
