// The frame loop, the frame run, the action queue and collection pacing as a
// built player runs them.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/frame/frame_loop.hpp"
#include "core/frame/frame_run.hpp"
#include "core/frame/gc_pacer.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/player_builder.hpp"
#include "core/player/update_context.hpp"
#include "core/seams/null_script_seams.hpp"
#include "swfbuild/swf_builder.hpp"

namespace pennon_core::player_frame_test {
namespace {

using pennon_common::tag_utils::SwfMovieData;

// Builds a player on a one-frame movie of 11000 by 8000 twips, which is 550 by 400 pixels at 20
// twips each. Without an AVM1 side of its own, the caller gets the builder's default.
std::shared_ptr<SharedPlayer> player_at(double fps, std::unique_ptr<Avm1Side> avm1 = nullptr) {
    swfbuild::MovieBuilder mb(8);
    mb.stage_rect({0, 11000, 0, 8000}).frame_rate(fps);
    mb.show_frame();
    auto movie = SwfMovieData::from_data(mb.build(), "file:///frames.swf", std::nullopt);
    PlayerBuilder builder;
    builder.with_movie(std::move(*movie));
    if (avm1) builder.with_avm1(std::move(avm1));
    return builder.build();
}

TEST(PlayerFrames, TicksRunWholeFramesAtTheMovieRate) {
    pennon_platform::ManualClock clock;
    auto shared = player_at(30);
    Player& p = *shared->player;
    p.frame_loop().set_refresh_interval(16.7);
    // A frame lasts about 33.3 ms at 30 frames a second, so 100 ms would hold three, but a plain
    // late tick is not caught up.
    p.tick(100);  // one frame, the rest dropped
    EXPECT_EQ(p.frame_run_state().frames_run, 1u);
    // Reporting the stall beforehand is what lets the next tick catch up. 260 ms hold more than
    // seven frames; four run, taking the count from 1 to 5, and a single frame's time stays in the
    // accumulator.
    p.frame_loop().add_held_time(250);
    p.tick(260);  // a reported stall: up to four frames, one kept due
    EXPECT_EQ(p.frame_run_state().frames_run, 5u);
    EXPECT_NEAR(p.frame_loop().frame_accumulator, 1000.0 / 30, 1e-9);
    // A script that sets a rate that is not a number: one frame per tick.
    p.mutate_with_update_context([](UpdateContext& ctx) { ctx.frame_rate = std::numeric_limits<double>::quiet_NaN(); });
    // The rate gives no usable frame length, so the ticks of 0 ms run a frame just like those of
    // 500 ms: 5 + 100 = 105.
    for (int i = 0; i < 100; ++i) p.tick(i % 2 ? 0.0 : 500.0);
    EXPECT_EQ(p.frame_run_state().frames_run, 105u);
    // A NaN that got into the accumulator would stay there, since every later sum would be NaN as
    // well.
    EXPECT_TRUE(std::isfinite(p.frame_loop().frame_accumulator));
}

TEST(PlayerFrames, StepOnceRunsOneFrameThenPauses) {
    pennon_platform::ManualClock clock;
    auto shared = PlayerBuilder{}.with_autoplay(false).build();
    Player& p = *shared->player;
    EXPECT_TRUE(p.paused());
    p.tick(1000);
    EXPECT_EQ(p.frame_run_state().frames_run, 0u);
    // Requests one step on a paused player. The tick that serves it runs a single frame, although
    // 1000 ms have passed, and puts the state back to paused.
    p.frame_loop().run_state = RunState::StepOnce;
    p.tick(1000);
    EXPECT_EQ(p.frame_run_state().frames_run, 1u);
    EXPECT_TRUE(p.paused());
}

// The AVM1 seam records what the queued actions ask of it.
class RecordingAvm1 final : public Avm1Side {
public:
    // Keeps a reference to the test's vector, so the vector must be declared before the player and
    // outlive it.
    explicit RecordingAvm1(std::vector<std::string>& calls) : calls_(calls) {}
    pennon_gc::GcErased construct_script_object(UpdateContext& ctx, pennon_gc::GcErased o) override {
        // Object creation goes to the null side, because queued actions need a clip to refer to.
        return null_.construct_script_object(ctx, o);
    }
    std::optional<ScriptValue> get_property(UpdateContext&, pennon_gc::GcErased, std::string_view) override {
        return std::nullopt;
    }
    bool has_property(UpdateContext&, pennon_gc::GcErased, std::string_view) override { return false; }
    std::optional<ScriptValue> get_stored_property(UpdateContext&, pennon_gc::GcErased, std::string_view) override {
        return std::nullopt;
    }
    std::optional<std::expected<ScriptValue, ScriptError>> call_method(UpdateContext&, pennon_gc::GcErased,
                                                                       std::string_view name,
                                                                       std::span<const ScriptValue>) override {
        // Just the name is recorded. Returning nullopt means the call gives no value, so the test
        // sees which calls arrive and in what order, not their results.
        calls_.push_back("method " + std::string(name));
        return std::nullopt;
    }
    std::optional<std::expected<ScriptValue, ScriptError>> call_function(UpdateContext&, pennon_gc::GcErased,
                                                                         std::span<const ScriptValue>) override {
        return std::nullopt;
    }
    void notify_listeners(UpdateContext&, std::string_view b, std::string_view m,
                          std::span<const ScriptValue>) override {
        calls_.push_back("notify " + std::string(b) + "." + std::string(m));
    }
    void define_value(UpdateContext& ctx, pennon_gc::GcErased object, std::string_view name,
                      ScriptValue value) override {
        null_.define_value(ctx, object, name, std::move(value));
    }
    void queue_unload(UpdateContext& ctx, pennon_gc::GcErased o) override { null_.queue_unload(ctx, o); }
    bool is_set_up() const override { return true; }
    void run_library_movie(UpdateContext&) override {}

private:
    std::vector<std::string>& calls_;
    NullAvm1Side null_;
};

// The lower number runs first. The method call is queued first at priority 2 and the notification
// second at priority 0, so the expected order is the reverse of the queueing order.
TEST(PlayerFrames, QueuedActionsRunInPriorityOrderWithinTheFrame) {
    pennon_platform::ManualClock clock;
    std::vector<std::string> calls;
    auto shared = player_at(24, std::make_unique<RecordingAvm1>(calls));
    Player& p = *shared->player;
    p.mutate_with_update_context([](UpdateContext& ctx) {
        auto clip = ctx.avm1.construct_script_object(ctx, {});
        ctx.root.actions.queue(2, QueuedAction{MethodAction{clip, "onEnterFrame", {}}, clip});
        ctx.root.actions.queue(0, QueuedAction{NotifyListenersAction{"Stage", "onResize", {}}, clip});
    });
    // Running a frame directly avoids depending on tick timing; the queue must be drained by the
    // time it returns.
    p.run_frame();
    EXPECT_EQ(calls, (std::vector<std::string>{"notify Stage.onResize", "method onEnterFrame"}));
    p.mutate_with_update_context([](UpdateContext& ctx) { EXPECT_TRUE(ctx.root.actions.empty()); });
}

TEST(PlayerFrames, EveryFrameRunsAPacedCollectionStep) {
    pennon_platform::ManualClock clock;
    auto shared = player_at(24);
    Player& p = *shared->player;
    // Clears what building the player left behind, so the baseline holds just the objects that
    // stay reachable.
    p.collect_all();
    const std::size_t baseline = p.live_objects();
    for (int frame = 0; frame < 200; ++frame) {
        p.mutate_with_update_context([](UpdateContext& ctx) {
            // Nothing keeps these objects, so all of them are garbage as soon as they are made.
            for (int i = 0; i < 5000; ++i) ctx.avm1.construct_script_object(ctx, {});
        });
        p.run_frame();
        EXPECT_FALSE(p.gc_pacer().frame_ran);  // the frame's own step took it
    }
    EXPECT_EQ(p.gc_pacer().report_frames, 200u);
    // The loop makes 200 * 5000 = 1000000 objects. Fewer than 250000 above the baseline may
    // remain, which fails if the steps don't keep up with allocation.
    EXPECT_LT(p.live_objects(), baseline + 200u * 5000u / 4);
    // A low-memory notice: the next step collects everything it can.
    p.mutate_with_update_context([](UpdateContext& ctx) { ctx.root.full_collection_requested = true; });
    p.collect_garbage();
    p.collect_garbage();
    // Exact equality holds because everything the loop made is unreachable by now.
    EXPECT_EQ(p.live_objects(), baseline);
}

}  // namespace
}  // namespace pennon_core::player_frame_test
