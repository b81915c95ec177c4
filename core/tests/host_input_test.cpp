// The host input entry: click counting, focus loss, the press wait and the
// touch path, over a scripted input service standing in for the display list.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "core/frame/frame_loop.hpp"
#include "core/frame/frame_run.hpp"
#include "core/input/input_intake.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/player.hpp"
#include "core/player/player_builder.hpp"
#include "core/player/update_context.hpp"
#include "fmt/format.h"
#include "platform/clock.hpp"
#include "testlib/logs/log_lines.hpp"

namespace pennon_core::host_input_test {
namespace {

namespace pe = player_event;
using namespace std::chrono_literals;

// Answers from the test's fields; writes down every event that reaches the movie.
class ScriptedInput final : public InputService {
public:
    explicit ScriptedInput(std::vector<std::string>& log) : log_(log) {}
    Player* player = nullptr;
    std::uint32_t generation = 0;
    std::function<std::optional<InputTarget>(TwipsPoint)> pick = [](TwipsPoint) { return std::nullopt; };
    std::function<int(double, double)> tap = [](double, double) { return 0; };
    bool placed_now = false;
    bool scrolls = false;
    bool touch_points = false;

    bool dispatch_input(UpdateContext&, const InputEvent& e) override {
        const auto origin = player ? player->input_intake().touch.input_origin : 0;
        log_.push_back(std::visit(
            [&](const auto& v) -> std::string {
                using E = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<E, input_event::MouseDown>)
                    return fmt::format("down {} {} b{} #{}", v.x, v.y, int(v.button), v.index);
                else if constexpr (std::is_same_v<E, input_event::MouseUp>)
                    return fmt::format("up {} {} b{} o{}", v.x, v.y, int(v.button), origin);
                else if constexpr (std::is_same_v<E, input_event::MouseMove>)
                    return fmt::format("move {} {}", v.x, v.y);
                else if constexpr (std::is_same_v<E, input_event::MouseWheel>)
                    return fmt::format("wheel {}", v.delta.amount);
                else if constexpr (std::is_same_v<E, input_event::KeyDown>)
                    return fmt::format("keydown {}", v.key_code);
                else if constexpr (std::is_same_v<E, input_event::KeyUp>) return fmt::format("keyup {}", v.key_code);
                else return "other";
            },
            e));
        return true;
    }
    std::optional<InputTarget> pick_at(UpdateContext&, TwipsPoint at) override { return pick(at); }
    std::uint32_t frame_generation(UpdateContext&) override { return generation; }
    bool placed_in(UpdateContext&, InputTarget, std::uint32_t g) override { return placed_now && g == generation; }
    int tap_use(UpdateContext&, double x, double y) override { return tap(x, y); }
    bool wheel_scrolls(UpdateContext&) override { return scrolls; }
    bool touch_point_mode(UpdateContext&) override { return touch_points; }
    void dispatch_touch(UpdateContext&, std::string_view type, std::optional<InputTarget> target, std::uint32_t id,
                        bool primary, TwipsPoint, const pennon_core::player_event::TouchContact&,
                        std::optional<InputTarget>, bool) override {
        log_.push_back(fmt::format("{} f{}{} t{}", type, id, primary ? "p" : "", target ? int(*target) : -1));
    }
    void dispatch_finger(UpdateContext&, std::uint32_t finger, bool, bool, std::optional<InputTarget> target,
                         FingerEvent event, TwipsPoint at) override {
        static constexpr const char* kNames[] = {"Press", "MoveOver", "UpOver", "Release", "ReleaseOutside"};
        log_.push_back(
            fmt::format("finger{} {} t{} @{},{}", finger, kNames[int(event)], target ? int(*target) : -1, at.x, at.y));
    }

private:
    std::vector<std::string>& log_;
};

struct Rig {
    std::shared_ptr<SharedPlayer> shared = PlayerBuilder{}.with_autoplay(true).build();
    Player& p = *shared->player;
    std::vector<std::string> log;
    ScriptedInput* input;
    Rig() {
        auto s = std::make_unique<ScriptedInput>(log);
        s->player = &p;
        input = s.get();
        p.set_input_service(std::move(s));
        // Stage pixels are host pixels.
        p.mutate_with_update_context(
            [](UpdateContext& ctx) { ctx.root.stage_settings.view_matrix = pennon_render::Matrix::identity(); });
    }
    std::vector<std::string> take() { return std::exchange(log, {}); }
};

pe::MouseDown left_down(double x, double y) { return {x, y, MouseButton::Left, std::nullopt}; }

TEST(HostInput, ClickCountsByTimeAndDistance) {
    struct Case {
        double dx;
        std::vector<std::string> downs;
    };
    const Case cases[] = {{1, {"down 10 10 b1 #0", "down 11 10 b1 #1"}}, {3, {"down 10 10 b1 #0", "down 13 10 b1 #0"}}};
    for (const Case& c : cases) {
        pennon_platform::ManualClock clock;
        Rig rig;
        rig.p.handle_event(left_down(10, 10));
        rig.p.handle_event(pe::MouseUp{10, 10, MouseButton::Left});
        clock.advance(300ms);
        rig.p.handle_event(left_down(10 + c.dx, 10));
        std::vector<std::string> downs;
        for (auto& l : rig.log)
            if (l.starts_with("down")) downs.push_back(l);
        EXPECT_EQ(downs, c.downs) << c.dx;
    }
}

TEST(HostInput, FocusLostReleasesHeldKeys) {
    pennon::testing::LogLines log("pennon_core::player");
    Rig rig;
    rig.p.handle_event(pe::KeyDown{KeyDescriptor{CharacterKey{U'a'}, KeyLocation::Standard, PhysicalKey::KeyA}});
    rig.p.handle_event(pe::KeyDown{KeyDescriptor{NamedKey::Shift, KeyLocation::Left, PhysicalKey::ShiftLeft}});
    rig.take();
    EXPECT_TRUE(rig.p.handle_event(pe::FocusLost{}));
    auto sent = rig.take();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_TRUE(sent[0].starts_with("keyup") && sent[1].starts_with("keyup"));
    EXPECT_EQ(log.starting("focus lost"), std::vector<std::string>{"focus lost: releasing 2 held keys"});
    // Nothing held any more: a second loss sends nothing.
    rig.p.handle_event(pe::FocusLost{});
    EXPECT_TRUE(rig.take().empty());
}

TEST(HostInput, RightPressTheMovieLeavesOpensTheHostMenu) {
    Rig rig;
    rig.p.set_input_service(std::make_unique<InputService>());  // handles nothing
    EXPECT_FALSE(rig.p.handle_event(pe::MouseDown{5, 5, MouseButton::Right, std::nullopt}));
}

// A press on something the frame that just ran placed.
struct PressWaitRig : Rig {
    PressWaitRig() {
        input->generation = 2;
        input->placed_now = true;
        input->pick = [](TwipsPoint) { return InputTarget{7}; };
    }
};

TEST(PressWait, HeldPressReplaysAtTheFrameEndBehindLaterInputAndOvertakenByRight) {
    pennon_platform::ManualClock clock;
    PressWaitRig rig;
    EXPECT_TRUE(rig.p.handle_event(left_down(10, 10)));
    EXPECT_TRUE(
        rig.p.handle_event(pe::KeyDown{KeyDescriptor{CharacterKey{U'a'}, KeyLocation::Standard, PhysicalKey::KeyA}}));
    EXPECT_TRUE(rig.take().empty());
    // A right press overtakes the held left press.
    rig.p.handle_event(pe::MouseDown{20, 20, MouseButton::Right, std::nullopt});
    EXPECT_EQ(rig.take(), std::vector<std::string>{"down 20 20 b2 #0"});
    EXPECT_EQ(rig.p.input_intake().wait.presses_waited, 1u);

    // The object is no longer new when the next frame ends: replayed in order.
    rig.input->placed_now = false;
    clock.advance(40ms);
    rig.p.run_frame();
    EXPECT_EQ(rig.take(), (std::vector<std::string>{"down 10 10 b1 #0", "keydown 65"}));
    EXPECT_TRUE(rig.p.input_intake().wait.waiting_input.empty());
    EXPECT_EQ(rig.p.input_intake().wait.replay_age, pennon_platform::Duration::zero());
}

TEST(PressWait, ReplayedPressCountsItsClickFromWhenItWasMade) {
    pennon_platform::ManualClock clock;
    PressWaitRig rig;
    rig.input->placed_now = false;
    rig.p.handle_event(left_down(10, 10));
    rig.p.handle_event(pe::MouseUp{10, 10, MouseButton::Left});
    clock.advance(300ms);
    rig.input->placed_now = true;
    rig.p.handle_event(left_down(11, 10));  // held
    // Replayed 400 ms later: 700 ms after the first press by the clock, 300 ms as made.
    clock.advance(400ms);
    rig.input->placed_now = false;
    rig.p.release_waiting_input(false);
    std::vector<std::string> downs;
    for (auto& l : rig.take())
        if (l.starts_with("down")) downs.push_back(l);
    EXPECT_EQ(downs, (std::vector<std::string>{"down 10 10 b1 #0", "down 11 10 b1 #1"}));
}

TEST(PressWait, StillNewWaitsExactlyOneMoreFrameEnd) {
    PressWaitRig rig;
    rig.p.handle_event(left_down(10, 10));
    rig.p.release_waiting_input(false);
    EXPECT_TRUE(rig.take().empty());
    rig.p.release_waiting_input(false);
    EXPECT_EQ(rig.take(), std::vector<std::string>{"down 10 10 b1 #0"});
}

TEST(PressWait, WhenPressesGoInAtOnce) {
    struct Case {
        const char* what;
        std::function<void(PressWaitRig&, pennon_platform::ManualClock&)> setup;
        bool held;
    };
    const Case cases[] = {
        {"new object", [](PressWaitRig&, pennon_platform::ManualClock&) {}, true},
        {"before the second frame", [](PressWaitRig& r, pennon_platform::ManualClock&) { r.input->generation = 1; },
         false},
        {"nothing under the press",
         [](PressWaitRig& r, pennon_platform::ManualClock&) {
             r.input->pick = [](TwipsPoint) { return std::nullopt; };
         },
         false},
        {"paused",
         [](PressWaitRig& r, pennon_platform::ManualClock&) { r.p.frame_loop().run_state = RunState::Paused; }, false},
        {"on screen 100 ms",
         [](PressWaitRig& r, pennon_platform::ManualClock& c) {
             r.p.frame_run_state().shown_at = pennon_platform::now();
             c.advance(100ms);
         },
         false},
        {"on screen 99 ms",
         [](PressWaitRig& r, pennon_platform::ManualClock& c) {
             r.p.frame_run_state().shown_at = pennon_platform::now();
             c.advance(99ms);
         },
         true},
    };
    for (const Case& c : cases) {
        pennon_platform::ManualClock clock;
        PressWaitRig rig;
        c.setup(rig, clock);
        rig.p.handle_event(left_down(1, 1));
        EXPECT_EQ(rig.take().empty(), c.held) << c.what;
    }
}

TEST(PressWait, OverdueRelease) {
    struct Case {
        std::chrono::milliseconds waited;
        bool frame_due;
        double work;
        bool released;
        std::uint64_t slow_frame_count;
    };
    const Case cases[] = {
        {30ms, true, 100, true, 1},
        {30ms, false, 100, false, 0},
        {130ms, true, 0, true, 0},
        {100ms, true, 10, false, 0},
    };
    for (const Case& c : cases) {
        pennon_platform::ManualClock clock;
        PressWaitRig rig;
        rig.p.handle_event(left_down(1, 1));
        clock.advance(c.waited);
        rig.p.release_overdue_input(c.frame_due, c.work);
        EXPECT_EQ(!rig.take().empty(), c.released) << c.waited.count();
        EXPECT_EQ(rig.p.input_intake().wait.overdue_releases, c.slow_frame_count) << c.waited.count();
    }
}

pe::Touch touch(double x, double y, std::uint32_t id, std::uint8_t phase) { return {x, y, id, phase}; }

// Gestures at 72 DPI: slop 7.2 px, double-tap distance 28.8 px; identity view.
TEST(TouchInput, Gestures) {
    struct Step {
        pe::Touch touch;
        std::chrono::milliseconds after;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<std::string> sent;
        bool scrolls = false;
    };
    const Case cases[] = {
        {"tap",
         {{touch(100, 100, 1, 0), 0ms}, {touch(100, 100, 1, 2), 100ms}},
         {"move 100 100", "down 100 100 b1 #0", "move 100 100", "up 100 100 b1 o0"}},
        {"double tap",
         {{touch(100, 100, 1, 0), 0ms},
          {touch(100, 100, 1, 2), 50ms},
          {touch(104, 100, 1, 0), 250ms},
          {touch(104, 100, 1, 2), 50ms}},
         {"move 100 100", "down 100 100 b1 #0", "move 100 100", "up 100 100 b1 o0", "move 104 100",
          "down 104 100 b1 #1", "move 104 100", "up 104 100 b1 o0"}},
        {"long press",
         {{touch(50, 50, 1, 0), 0ms}, {touch(52, 50, 1, 1), 100ms}, {touch(52, 50, 1, 2), 500ms}},
         {"move 50 50", "down 50 50 b1 #0", "move 50 50", "up 50 50 b1 o2"}},
        {"finger outside the slop",
         {{touch(50, 50, 1, 0), 0ms}, {touch(70, 52, 1, 1), 50ms}, {touch(72, 52, 1, 2), 50ms}},
         // Decided at the first move out of the slop; the press point follows the
         // finger's moves, and the release goes there.
         {"move 50 50", "down 50 50 b1 #0", "move 70 52", "move 70 52", "up 70 52 b1 o0"}},
        {"cancelled",
         {{touch(50, 50, 1, 0), 0ms}, {touch(50, 50, 1, 3), 50ms}},
         {"move 50 50", "down 50 50 b1 #0", "move 50 50", "up 50 50 b1 o1"}},
        {"vertical drag without wheel listeners",
         {{touch(50, 50, 1, 0), 0ms}, {touch(50, 80, 1, 1), 50ms}},
         {"move 50 50", "down 50 50 b1 #0", "move 50 80"}},
        {"vertical drag scrolls",
         {{touch(50, 50, 1, 0), 0ms}, {touch(50, 70, 1, 1), 50ms}, {touch(50, 115, 1, 1), 50ms}},
         {"move 50 50", "down 50 50 b1 #0", "up 50 50 b1 o1", "wheel 1", "wheel 1", "wheel 1"},
         true},
        {"second finger taps without moving the mouse",
         {{touch(10, 10, 1, 0), 0ms}, {touch(200, 200, 2, 0), 50ms}, {touch(201, 200, 2, 2), 100ms}},
         {"move 10 10", "down 10 10 b1 #0", "finger2 Press t-1 @4000,4000", "finger2 UpOver t-1 @4000,4000",
          "finger2 Release t-1 @4000,4000"}},
    };
    for (const Case& c : cases) {
        pennon_platform::ManualClock clock;
        Rig rig;
        rig.input->scrolls = c.scrolls;
        for (const Step& s : c.steps) {
            clock.advance(s.after);
            EXPECT_TRUE(rig.p.handle_event(s.touch));
        }
        EXPECT_EQ(rig.take(), c.sent) << c.name;
    }
}

TEST(TouchInput, FlingGlidesAndAMousePressStopsIt) {
    pennon_platform::ManualClock clock;
    Rig rig;
    rig.input->scrolls = true;
    rig.p.handle_event(touch(50, 50, 1, 0));
    clock.advance(20ms);
    rig.p.handle_event(touch(50, 60, 1, 1));  // leaves the slop downwards: scrolls
    clock.advance(20ms);
    rig.p.handle_event(touch(50, 115, 1, 1));  // 65 px from the press: 3 lines, 5 px left over
    const auto& drag = rig.p.input_intake().touch.touch_drag;
    ASSERT_TRUE(drag);
    EXPECT_DOUBLE_EQ(drag->anchor_y, 110.0);
    clock.advance(20ms);
    rig.p.handle_event(touch(50, 400, 1, 2));
    auto& glide = rig.p.frame_loop().touch_glide;
    ASSERT_TRUE(glide.last_step);
    EXPECT_DOUBLE_EQ(glide.velocity, 5000.0);  // (400 - 60) / 0.04 s, clamped
    EXPECT_DOUBLE_EQ(glide.remainder, 290.0);
    auto sent = rig.take();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "wheel 1"), 3);
    EXPECT_EQ(std::count_if(sent.begin(), sent.end(), [](auto& l) { return l.starts_with("up"); }), 1);

    // The tick's glide step sends lines; a mouse press stops the glide.
    clock.advance(16ms);
    rig.p.tick(16);
    sent = rig.take();
    EXPECT_GE(std::count(sent.begin(), sent.end(), "wheel 1"), 1);
    rig.p.handle_event(left_down(1, 1));
    EXPECT_FALSE(glide.last_step);
}

TEST(TouchInput, TapBesideATargetMovesOntoIt) {
    pennon::testing::LogLines log("pennon_core::player");
    pennon_platform::ManualClock clock;
    Rig rig;
    // A press target from x >= 102: the first ring (2.4 px at 0 degrees) reaches it.
    rig.input->tap = [](double x, double) { return x >= 102 ? 2 : 0; };
    rig.p.handle_event(touch(100, 100, 1, 0));
    auto sent = rig.take();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1], "down 102.4 100 b1 #0");
    EXPECT_EQ(log.starting("touch: a tap"),
              std::vector<std::string>{"touch: a tap beside a target moved 2 px onto it"});
    // Nothing in reach: the press stays.
    rig.input->tap = [](double, double) { return 0; };
    rig.p.handle_event(touch(100, 100, 1, 2));
    rig.take();
    clock.advance(1s);
    rig.p.handle_event(touch(300, 300, 1, 0));
    EXPECT_EQ(rig.take()[1], "down 300 300 b1 #0");
}

TEST(TouchInput, TouchEventsOnlyInTouchPointMode) {
    pennon_platform::ManualClock clock;
    for (bool points : {false, true}) {
        Rig rig;
        rig.input->touch_points = points;
        rig.input->pick = [](TwipsPoint) { return InputTarget{3}; };
        rig.p.handle_event(touch(10, 10, 1, 0));
        rig.p.handle_event(touch(10, 10, 1, 2));
        std::vector<std::string> touches;
        for (auto& l : rig.take())
            if (l.starts_with("touch")) touches.push_back(l);
        if (points)
            EXPECT_EQ(touches, (std::vector<std::string>{"touchBegin f1p t3", "touchEnd f1p t3", "touchTap f1p t3"}));
        else EXPECT_TRUE(touches.empty());
    }
}

TEST(TouchInput, SecondFingerHeldLongReleasesOutsideAndTapEndsWhereItBegan) {
    pennon_platform::ManualClock clock;
    Rig rig;
    rig.input->pick = [](TwipsPoint at) { return at.x < 2000 ? std::optional<InputTarget>{5} : std::nullopt; };
    rig.p.handle_event(touch(300, 300, 1, 0));  // the mouse
    rig.take();
    // Drifts 3 px (slop 7.2): the end is put back at the start.
    rig.p.handle_event(touch(50, 50, 2, 0));
    rig.p.handle_event(touch(53, 50, 2, 1));
    rig.p.handle_event(touch(53, 50, 2, 2));
    EXPECT_EQ(rig.take(), (std::vector<std::string>{"finger2 Press t5 @1000,1000", "finger2 UpOver t5 @1000,1000",
                                                    "finger2 Release t5 @1000,1000"}));
    rig.p.handle_event(touch(50, 50, 3, 0));
    clock.advance(600ms);
    rig.p.handle_event(touch(50, 50, 3, 2));
    EXPECT_EQ(rig.take(), (std::vector<std::string>{"finger3 Press t5 @1000,1000", "finger3 UpOver t5 @1000,1000",
                                                    "finger3 ReleaseOutside t5 @1000,1000"}));
}

}  // namespace
}  // namespace pennon_core::host_input_test
