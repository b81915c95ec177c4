/*
 * Builds whole players through PlayerBuilder and checks their defaults, settings, language codes,
 * garbage collection and AVM1 timers. Player internals are reached in callbacks given to
 * mutate_with_update_context, whose UpdateContext leads to the script sides, the storage and the
 * root. No object handle is carried from one callback to the next: what has to last is hung on the
 * root's unload queue and read back from there.
 */
#include <gtest/gtest.h>

#include "core/player/gc_root.hpp"
#include "core/player/player_builder.hpp"
#include "core/player/update_context.hpp"
#include "core/seams/null_script_seams.hpp"
#include "gc/gc.hpp"
#include "swf/container.hpp"

namespace pennon_core::player_test {
namespace {

TEST(Player, BuiltFromNothingIsAHeadlessPlayer) {
    auto shared = PlayerBuilder{}.build();
    // Declared after `shared`, so the guard is destroyed first and unlocks a mutex that still
    // exists.
    std::lock_guard lock(shared->mutex);
    Player& p = *shared->player;
    EXPECT_EQ(p.frame_rate(), 12.0);
    EXPECT_FALSE(p.forced_frame_rate());
    EXPECT_EQ(p.player_version(), 32);
    EXPECT_EQ(p.system_properties().language_index, 3);  // en-US from the null UI
    EXPECT_EQ(p.system_properties().screen_dpi, 72.0);
    // The checks inside the callback would go unmissed if it were never called; this flag catches
    // that.
    bool saw_seams = false;
    p.mutate_with_update_context([&](UpdateContext& ctx) {
        EXPECT_TRUE(ctx.avm1.is_set_up());
        EXPECT_FALSE(ctx.avm2.is_set_up());
        EXPECT_EQ(ctx.player_handle(), shared);
        EXPECT_TRUE(ctx.storage.put("so", std::vector<std::uint8_t>{}));
        EXPECT_EQ(ctx.storage.get_size("so"), std::size_t{0});
        EXPECT_FALSE(ctx.storage.get_size("other"));
        saw_seams = true;
    });
    EXPECT_TRUE(saw_seams);
    // The first player installed the movie bodies' admission hook; it stays.
    EXPECT_FALSE(swf::read::set_admission([](std::uint64_t) { return true; }));
}

TEST(Player, GivenSettingsWin) {
    auto shared = PlayerBuilder{}.with_frame_rate(30).with_player_version(10).with_autoplay(false).build();
    Player& p = *shared->player;
    EXPECT_EQ(p.frame_rate(), 30.0);
    EXPECT_TRUE(p.forced_frame_rate());
    EXPECT_EQ(p.player_version(), 10);
    EXPECT_TRUE(p.paused());
}

TEST(Player, LanguagesToCodes) {
    struct Case {
        LanguageId id;
        std::uint8_t index;
        const char* code;
    };
    // Each row runs the chain from identifier to index to code. For zh, the region TW alone leads
    // to 19, but with Hant beside it the result is 16, the same as for plain zh. The languages cs,
    // eo and fil land on 3, "en", whereas "und" gets 12, "xu".
    const Case cases[] = {
        {{"zh", std::nullopt, "TW", {}}, 19, "zh-TW"},         {{"zh", "Hant", "TW", {}}, 16, "zh-CN"},
        {{"zh", std::nullopt, std::nullopt, {}}, 16, "zh-CN"}, {{"pt", std::nullopt, "BR", {}}, 14, "pt"},
        {{"und", std::nullopt, std::nullopt, {}}, 12, "xu"},   {{"", std::nullopt, std::nullopt, {}}, 12, "xu"},
        {{"cs", std::nullopt, std::nullopt, {}}, 3, "en"},     {{"eo", std::nullopt, std::nullopt, {}}, 3, "en"},
        {{"fil", std::nullopt, std::nullopt, {}}, 3, "en"},    {{"ja", std::nullopt, "JP", {}}, 9, "ja"},
        {{"tr", std::nullopt, std::nullopt, {}}, 20, "tr"},    {{"da", std::nullopt, std::nullopt, {}}, 1, "da"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(language_index(c.id), c.index) << c.id.language;
        EXPECT_STREQ(language_code(language_index(c.id)), c.code) << c.id.language;
    }
}

TEST(Player, NullAvm1GivesBarePropertyBags) {
    auto shared = PlayerBuilder{}.build();
    Player& p = *shared->player;
    p.mutate_with_update_context([](UpdateContext& ctx) {
        auto object = ctx.avm1.construct_script_object(ctx, {});
        EXPECT_FALSE(ctx.avm1.get_property(ctx, object, "_visible"));  // missing: caller's default
        ctx.avm1.define_value(ctx, object, "a", 2.0);
        auto a = ctx.avm1.get_property(ctx, object, "a");
        ASSERT_TRUE(a);
        EXPECT_EQ(std::get<double>(*a), 2.0);
        EXPECT_FALSE(ctx.avm1.call_method(ctx, object, "onUnload", {}));
        EXPECT_FALSE(ctx.avm2.dispatch_display_event(ctx, object, "added"));
    });
}

// A million arena objects made and dropped through update contexts while
// collections run; every queued one survives until the frame drains it.
TEST(Player, AMillionObjectsThroughTheUpdateContext) {
    auto shared = PlayerBuilder{}.build();
    Player& p = *shared->player;
    p.collect_all();
    // Taken right after a full collection, like the count it is compared with at the end, so
    // neither includes garbage still waiting to be collected.
    const std::size_t baseline = p.live_objects();  // what the root holds of its own
    constexpr int kRounds = 1000, kPerRound = 1000, kQueued = 10;
    for (int round = 0; round < kRounds; ++round) {
        p.mutate_with_update_context([&](UpdateContext& ctx) {
            for (int i = 0; i < kPerRound; ++i) {
                auto object = ctx.avm1.construct_script_object(ctx, {});
                // Ten objects a round become reachable from the root through the unload queue; the
                // other 990 are stored nowhere and are left for the collector.
                if (i < kQueued) {
                    // The round number marks the object, so one that was freed too early and
                    // replaced by another would show a wrong or missing value below.
                    ctx.avm1.define_value(ctx, object, "round", static_cast<double>(round));
                    ctx.avm1.queue_unload(ctx, object);
                }
            }
        });
        // Incremental steps mostly, so cycles span the updates that write the
        // queued objects; now and then a whole one.
        if (round % 97 == 0) p.collect_all();
        else p.collect_debt();
        p.mutate_with_update_context([&](UpdateContext& ctx) {
            // Exactly ten, as each earlier round left the queue empty. A failing ASSERT returns
            // from this lambda only; the loop over the rounds goes on.
            ASSERT_EQ(ctx.root.avm1_unload_queue.size(), std::size_t{kQueued});
            for (auto object : ctx.root.avm1_unload_queue) {
                auto value = ctx.avm1.get_property(ctx, object, "round");
                ASSERT_TRUE(value);
                ASSERT_EQ(std::get<double>(*value), static_cast<double>(round));
            }
        });
        // Even rounds empty the queue by running a frame, odd ones by clearing it directly. Were
        // it not empty before the next round, the size check would find 20.
        if (round % 2 == 0) p.run_frame();
        else p.mutate_with_update_context([](UpdateContext& ctx) { ctx.root.avm1_unload_queue.clear(); });
    }
    // The steps kept up: far fewer than the million made are still there.
    EXPECT_LT(p.live_objects(), std::size_t{kRounds * kPerRound / 10});
    p.collect_all();
    EXPECT_EQ(p.live_objects(), baseline);
}

// Without a level-0 clip every due AVM1 timer says so and stays scheduled.
// The null AVM1 side runs no callback; the timer keeps its schedule.
TEST(Player, AVM1TimersStayScheduledWithoutTheMachine) {
    auto shared = PlayerBuilder{}.build();
    Player& p = *shared->player;
    p.mutate_with_update_context(
        [](UpdateContext& ctx) { ctx.root.timers.add_timer(Avm1FunctionCallback{}, 100, false, TimerKind::Script); });
    for (int i = 0; i < 25; ++i) p.tick(10);  // due after 100 and 200 ms
    p.mutate_with_update_context([](UpdateContext& ctx) {
        EXPECT_EQ(ctx.root.timers.size(), 1u);
        // Twenty-five ticks of 10 ms make 250 ms, which the timers count in microseconds.
        EXPECT_EQ(ctx.root.timers.cur_time(), 250'000u);
    });

    auto paused = PlayerBuilder{}.with_autoplay(false).build();
    paused->player->mutate_with_update_context(
        [](UpdateContext& ctx) { ctx.root.timers.add_timer(Avm1FunctionCallback{}, 0, true, TimerKind::Script); });
    // Without autoplay the player starts paused, and a whole second of ticking then leaves the
    // timers' clock at 0.
    paused->player->tick(1000);
    paused->player->mutate_with_update_context([](UpdateContext& ctx) { EXPECT_EQ(ctx.root.timers.cur_time(), 0u); });
}

}  // namespace
}  // namespace pennon_core::player_test
