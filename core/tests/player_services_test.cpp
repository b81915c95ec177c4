/*
 * Builds players with recording or null backends and checks what the player passes on to them and
 * what it keeps in its own root state. A shared record collects the calls of the UI, audio and
 * AVM1 sides as strings, in order. Changes are made through the player's setters or inside an
 * update context, and some take effect, such as telling audio a new frame rate, when that context
 * ends. Building a player already makes calls, so tests drain the record before the step they
 * examine.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "base/channel.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/player_builder.hpp"
#include "core/player/update_context.hpp"
#include "core/tests/recording_backends.hpp"
#include "render/backend.hpp"
#include "swfbuild/swf_builder.hpp"
#include "testlib/logs/log_lines.hpp"
#include "video/backend.hpp"

namespace pennon_core::player_services_test {
namespace {

using testing::Record;

// A minimal movie of one frame, 550 by 400 pixels at 24 frames a second. The tests that expect
// Stage notifications load it, so that there is a root movie to tell.
pennon_common::tag_utils::SwfMovieData avm1_movie() {
    swfbuild::MovieBuilder mb(8);
    mb.stage_rect({0, 11000, 0, 8000}).frame_rate(24);
    mb.show_frame();
    auto movie = pennon_common::tag_utils::SwfMovieData::from_data(mb.build(), "file:///m.swf", std::nullopt);
    EXPECT_TRUE(movie.has_value());
    return std::move(*movie);
}

// Holds the record next to the player, since the backends that write to it are moved into the
// builder and can't be reached from the test afterwards.
struct Built {
    std::shared_ptr<Record> record = std::make_shared<Record>();
    std::shared_ptr<SharedPlayer> shared;
    Player& player() { return *shared->player; }
    // Hands over the calls and leaves the record empty, so each check sees just what happened
    // since the last one.
    std::vector<std::string> take() { return std::exchange(record->calls, {}); }
};

// A player with recording UI, audio and AVM1 side; `adjust` fills in the rest.
template <class F>
Built build(F adjust, bool host_allows_fullscreen = true) {
    Built b;
    PlayerBuilder builder;
    builder.with_ui(std::make_unique<testing::RecordingUi>(b.record, host_allows_fullscreen))
        .with_audio(std::make_unique<testing::RecordingAudio>(b.record))
        .with_avm1(std::make_unique<testing::RecordingAvm1>(b.record));
    // Runs after the recording backends are installed, so a test can add to the builder or replace
    // what was set.
    adjust(builder);
    b.shared = builder.build();
    return b;
}
Built build() {
    return build([](PlayerBuilder&) {});
}

TEST(PlayerServices, HeadlessPlayerGetsNullBackendsOfTheBuildersViewport) {
    auto shared = PlayerBuilder{}.build();
    Player& p = *shared->player;
    // dynamic_cast gives null for any other renderer type, so this pins down the exact fallback.
    EXPECT_NE(dynamic_cast<pennon_render::NullRenderer*>(&p.renderer()), nullptr);
    EXPECT_EQ(p.renderer().viewport_dimensions(), (ViewportSize{550, 400, 1.0}));
    EXPECT_EQ(p.audio().volume(), 1.0f);
    EXPECT_NE(dynamic_cast<pennon_video::NullVideoBackend*>(&p.video()), nullptr);
    EXPECT_EQ(p.quality(), StageQuality::High);
    EXPECT_FALSE(p.is_fullscreen());
    EXPECT_FALSE(p.fresh_picture());  // the renderer already had the viewport
    p.mutate_with_update_context([](UpdateContext& ctx) {
        EXPECT_FALSE(ctx.root.external_interface.available());
        EXPECT_FALSE(ctx.root.external_interface.fs_commands->on_fs_command("quit", ""));
        EXPECT_FALSE(ctx.root.root_clip);
    });
}

TEST(PlayerServices, TheBuildRunsTheLibraryMovieThenTellsAudioTheRate) {
    Built b = build();
    // No movie is loaded, so audio hears the default rate of 12. The order matters as well: the
    // library movie runs before audio is told.
    EXPECT_EQ(b.take(), (std::vector<std::string>{"library movie", "frame_rate(12)"}));
}

TEST(PlayerServices, StageSettingsOfTheBuilderAreApplied) {
    Built b = build([](PlayerBuilder& builder) {
        auto& s = builder.settings();
        s.align.bits = StageAlign::TOP | StageAlign::LEFT;
        s.forced_align = true;
        s.scale_mode = StageScaleMode::NoBorder;
        s.forced_scale_mode = true;
        s.allow_fullscreen = false;
        // Fullscreen is set although it is not allowed. The builder's starting state is taken as
        // given; the permission is checked when set_fullscreen is called later.
        s.fullscreen = true;
        s.letterbox = Letterbox::On;
        s.quality = StageQuality::Low;
        s.viewport = {800, 600, 2.0};
    });
    Player& p = b.player();
    // Quality, fullscreen and viewport are visible on the player itself, while the other settings
    // have to be read from the root.
    EXPECT_EQ(p.quality(), StageQuality::Low);
    EXPECT_TRUE(p.is_fullscreen());
    EXPECT_EQ(p.renderer().viewport_dimensions(), (ViewportSize{800, 600, 2.0}));
    EXPECT_FALSE(p.fresh_picture());  // the null renderer was made at that size
    p.mutate_with_update_context([](UpdateContext& ctx) {
        const StageSettings& stage = ctx.root.stage_settings;
        EXPECT_EQ(stage.align.bits, StageAlign::TOP | StageAlign::LEFT);
        EXPECT_TRUE(stage.forced_align);
        EXPECT_EQ(stage.scale_mode, StageScaleMode::NoBorder);
        EXPECT_TRUE(stage.forced_scale_mode);
        EXPECT_FALSE(stage.allow_fullscreen);
        EXPECT_EQ(stage.letterbox, Letterbox::On);
    });
}

TEST(PlayerServices, TheOptimizerWarningOncePerPlayerBuilt) {
    pennon::testing::LogLines log("pennon_core::player");
    for (int i = 0; i < 2; ++i) {
        PlayerBuilder builder;
        builder.settings().avm2_optimizer_enabled = false;
        builder.build();
    }
    // A third player with the default settings adds no line, so the two expected lines come from
    // the two players with the optimizer off.
    PlayerBuilder{}.build();
    EXPECT_EQ(log.lines(), std::vector<std::string>(2,
                                                    "AVM2 optimizer disabled, some bytecode verification will be "
                                                    "missing"));
}

// Each switch is off for "0" and on for any other readable text, even an empty one. Left unset,
// sharing stays on and verifying stays undecided, which is why the second field is optional.
TEST(PlayerServices, CacheSharingSwitches) {
    struct Case {
        std::optional<std::string_view> share, verify;
        CacheSharing result;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt, {true, std::nullopt}},
        {"1", "0", {true, false}},
        {"yes", "", {true, true}},
        {"", "1", {true, true}},
        {"0", "yes", {false, true}},
        {"\xff", "\xff", {true, std::nullopt}},  // not UTF-8: as if unset
    };
    for (const Case& c : cases) EXPECT_EQ(CacheSharing::from_values(c.share, c.verify), c.result);
}

TEST(PlayerServices, AFrameRateChangeIsToldToAudioOnce) {
    Built b = build();
    Player& p = b.player();
    b.take();
    p.mutate_with_update_context([](UpdateContext& ctx) { ctx.frame_rate = 30; });
    // The rate is compared with the last one told to audio, so setting 30 again produces no second
    // call.
    p.mutate_with_update_context([](UpdateContext& ctx) { ctx.frame_rate = 30; });
    EXPECT_EQ(b.take(), std::vector<std::string>{"frame_rate(30)"});
    // A NaN rate never equals the one before.
    p.mutate_with_update_context([](UpdateContext& ctx) { ctx.frame_rate = std::nan(""); });
    // This context changes nothing, yet the NaN still compares unequal to itself, so audio is told
    // again: two calls for one assignment.
    p.mutate_with_update_context([](UpdateContext&) {});
    EXPECT_EQ(b.take().size(), 2u);
}

TEST(PlayerServices, TraceLinesTurnCarriageReturnsIntoLineFeeds) {
    auto record = std::make_shared<Record>();
    auto shared = PlayerBuilder{}.with_log(std::make_unique<testing::RecordingLog>(record)).build();
    shared->player->mutate_with_update_context([](UpdateContext& ctx) {
        // Each carriage return is replaced by itself, with no joining of "\r\n" into one line end,
        // so "b\r\n" becomes "b" and two line feeds.
        ctx.avm_trace("a\rb\r\n");
        // An empty trace still reaches the log as a line of its own.
        ctx.avm_trace("");
    });
    EXPECT_EQ(record->calls, (std::vector<std::string>{"trace:a\nb\n\n", "trace:"}));
}

TEST(PlayerServices, NotificationsGoToTheHostsChannelOrAreDropped) {
    const PlayerNotification ready =
        player_notification::ImeReady{player_notification::ImePurpose::Password, {1, 2, 3, 4}};
    auto none = PlayerBuilder{}.build();
    // With no sender installed the notification is dropped quietly, and the player carries on.
    none->player->mutate_with_update_context([&](UpdateContext& ctx) { ctx.send_notification(ready); });

    auto [tx, rx] = pennon::channel<PlayerNotification>();
    auto shared = PlayerBuilder{}.with_notification_sender(std::move(tx)).build();
    shared->player->mutate_with_update_context([&](UpdateContext& ctx) { ctx.send_notification(ready); });
    auto got = rx.try_recv();
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, ready);

    // Opened after the successful sends, so it holds nothing but what the failed one writes.
    pennon::testing::LogLines log("pennon_core::player");
    { auto gone = std::move(rx); }
    // The receiver was destroyed just above, so the send fails; the player logs that once and
    // doesn't panic.
    shared->player->mutate_with_update_context(
        [&](UpdateContext& ctx) { ctx.send_notification(player_notification::ImeNotReady{}); });
    EXPECT_EQ(log.lines(), std::vector<std::string>{"Failed to send player notification: the receiver is gone"});
}

TEST(PlayerServices, ViewportChangesMakeAFreshPictureAndResizeANoScaleStage) {
    Built b = build([](PlayerBuilder& builder) {
        builder.settings().scale_mode = StageScaleMode::NoScale;
        builder.with_movie(avm1_movie());
    });
    Player& p = b.player();
    b.take();
    // The null renderer was made at another size, so this is a real change: it marks the picture
    // as fresh and tells the movie.
    p.set_viewport_dimensions({1001, 700, 2.0});
    EXPECT_TRUE(p.fresh_picture());
    EXPECT_EQ(p.renderer().viewport_dimensions(), (ViewportSize{1001, 700, 2.0}));
    // The same dimensions again count as no change. Three calls therefore give two onResize
    // notifications.
    p.set_viewport_dimensions({1001, 700, 2.0});
    p.set_viewport_dimensions({1003, 700, 2.0});
    EXPECT_EQ(b.take(), (std::vector<std::string>{"Stage.onResize()", "Stage.onResize()"}));
    // With NoScale the stage takes the viewport's size divided by the scale factor: 1003 / 2 =
    // 501.5, which rounds up to 502.
    p.mutate_with_update_context([](UpdateContext& ctx) { EXPECT_EQ(ctx.root.stage_settings.stage_width, 502u); });
}

TEST(PlayerServices, QualitySetsTheBestOrFinerFlagAndAsksForAPicture) {
    Built b = build([](PlayerBuilder& builder) { builder.settings().quality = StageQuality::Low; });
    Player& p = b.player();
    EXPECT_EQ(p.quality(), StageQuality::Low);
    // The flag has to fall as well as rise: High comes after two settings that turn it on, so a
    // flag that was never cleared would fail on the last row.
    for (auto [q, best] : {std::pair{StageQuality::Medium, false}, std::pair{StageQuality::Best, true},
                           std::pair{StageQuality::High16x16Linear, true}, std::pair{StageQuality::High, false}}) {
        p.set_quality(q);
        EXPECT_EQ(p.quality(), q);
        EXPECT_TRUE(p.needs_render());
        // Movie code reads this flag from the stage settings, apart from the quality value itself,
        // so the two must be changed together.
        p.mutate_with_update_context(
            [&](UpdateContext& ctx) { EXPECT_EQ(ctx.root.stage_settings.best_or_finer, best); });
    }
}

TEST(PlayerServices, FullScreenAsksTheHostAndTellsTheRoot) {
    struct Case {
        bool allowed_by_settings;
        bool host_agrees;
        StageDisplayState start;
        bool want;
        std::vector<std::string> calls;
        bool fullscreen_after;
    };
    using S = StageDisplayState;
    // The request passes through steps that can each stop it. If the state is already the wanted
    // one, or the settings forbid the change, the host isn't asked. If the host refuses, it has
    // been asked, but the state stays and the movie hears nothing. When all agree, the host is
    // called before the movie is told.
    const std::vector<Case> cases = {
        {true, true, S::Normal, true, {"set_fullscreen(true)", "Stage.onFullScreen(true)"}, true},
        {true, false, S::Normal, true, {"set_fullscreen(true)"}, false},
        {false, true, S::Normal, true, {}, false},
        {true, true, S::Normal, false, {}, false},
        {true, true, S::FullScreenInteractive, true, {}, true},
        {true, true, S::FullScreenInteractive, false, {"set_fullscreen(false)", "Stage.onFullScreen(false)"}, false},
    };
    for (const Case& c : cases) {
        Built b = build(
            [&](PlayerBuilder& builder) {
                builder.settings().allow_fullscreen = c.allowed_by_settings;
                builder.with_movie(avm1_movie());
            },
            c.host_agrees);
        Player& p = b.player();
        // The starting state is written straight into the settings, so neither the host nor the
        // movie hears of it.
        p.mutate_with_update_context([&](UpdateContext& ctx) { ctx.root.stage_settings.display_state = c.start; });
        // Drops the calls made while building, or they would show up in the comparison below.
        b.take();
        p.set_fullscreen(c.want);
        EXPECT_EQ(b.take(), c.calls);
        EXPECT_EQ(p.is_fullscreen(), c.fullscreen_after);
    }
}

TEST(PlayerServices, LetterboxAndDefaultFontsAreStored) {
    auto shared = PlayerBuilder{}.build();
    Player& p = *shared->player;
    p.mutate_with_update_context([](UpdateContext& ctx) {
        // Puts in a stale lookup result, to prove that changing the names clears it.
        ctx.root.default_fonts.resolved[{DefaultFont::Sans, false, false}] = FontQuery{"Old Sans"};
    });
    p.set_letterbox(Letterbox::Off);
    p.set_default_font(DefaultFont::Sans, {"DejaVu Sans", "Liberation Sans"});
    p.mutate_with_update_context([](UpdateContext& ctx) {
        EXPECT_EQ(ctx.root.stage_settings.letterbox, Letterbox::Off);
        EXPECT_EQ(ctx.root.default_fonts.names.at(DefaultFont::Sans),
                  (std::vector<std::string>{"DejaVu Sans", "Liberation Sans"}));
        EXPECT_TRUE(ctx.root.default_fonts.resolved.empty());  // picked anew from the new names
    });
}

class Provider final : public ExternalInterfaceProvider {
public:
    external::Value call_method(UpdateContext&, const std::string& name,
                                const std::vector<external::Value>& args) override {
        // Returns the name and the argument count, so one comparison shows that both arrived. The
        // count is a double because it is wrapped as a number value.
        return external::Value{external::List{external::Value{name}, external::Value{double(args.size())}}};
    }
    void on_callback_available(const std::string&) override {}
    std::optional<std::string> get_id() override { return std::nullopt; }
};

class Commands final : public FsCommandProvider {
public:
    bool on_fs_command(const std::string& command, const std::string& args) override {
        // Returns true just for commands it handles: "fullscreen" with "true" or "false". Anything
        // else is reported as not handled.
        return command == "fullscreen" && (args == "true" || args == "false");
    }
};

TEST(PlayerServices, ProvidersMoveIntoTheRoot) {
    auto shared = PlayerBuilder{}
                      .with_external_interface_provider(std::make_unique<Provider>())
                      .with_fs_command_provider(std::make_unique<Commands>())
                      .build();
    // Both providers were moved into the builder, so the root's external interface is now the way
    // to reach them.
    shared->player->mutate_with_update_context([](UpdateContext& ctx) {
        ExternalInterface& ei = ctx.root.external_interface;
        ASSERT_TRUE(ei.available());
        auto v = ei.provider->call_method(ctx, "f", {external::Value{true}, external::Value{external::Null{}}});
        EXPECT_EQ(v, (external::Value{external::List{external::Value{std::string("f")}, external::Value{2.0}}}));
        EXPECT_TRUE(ei.fs_commands->on_fs_command("fullscreen", "true"));
        EXPECT_FALSE(ei.fs_commands->on_fs_command("quit", ""));
    });
}

backend::audio::SoundInstanceHandle instance(std::uint32_t index, std::uint32_t version) { return {index, version}; }

// Lists the handles in the manager's own order, which lets a test see how a removal rearranges
// them.
std::vector<std::string> playing(UpdateContext& ctx) {
    std::vector<std::string> out;
    for (const auto& s : ctx.root.audio_manager.sounds) out.push_back(s.instance.debug());
    return out;
}

TEST(PlayerServices, StoppingASoundMatchesIndexAndGeneration) {
    Built b = build();
    b.player().mutate_with_update_context([&](UpdateContext& ctx) {
        for (std::uint32_t i : {1u, 2u, 3u})
            ctx.root.audio_manager.sounds.push_back({.instance = instance(i, 1), .source_url = {}});
        b.take();
        // The index can be reused by a later sound, so the version must match as well; a stale
        // handle must not stop the sound that now has its slot.
        ctx.stop_sound(instance(2, 3));  // same index, another generation
        EXPECT_EQ(playing(ctx).size(), 3u);
        ctx.stop_sound(instance(1, 1));
        // Removal moves the last entry into the gap instead of shifting the rest: 1, 2, 3 without
        // the first becomes 3, 2. Code that walks the list while stopping sounds must allow for
        // that.
        EXPECT_EQ(playing(ctx), (std::vector<std::string>{"SoundInstanceHandle(3v1)", "SoundInstanceHandle(2v1)"}));
        ctx.stop_sound(instance(1, 1));  // already gone
    });
    // The handle that didn't match and the repeated stop never reached the audio backend.
    EXPECT_EQ(b.take(), std::vector<std::string>{"stop SoundInstanceHandle(1v1)"});
}

TEST(PlayerServices, TheGlobalSoundTransformReachesEveryPlayingSound) {
    Built b = build();
    b.take();
    const backend::audio::SoundTransform half{50, 100, 0, 0, 100};
    b.player().mutate_with_update_context([&](UpdateContext& ctx) {
        // No sound is playing, so the backend gets no call, but the transform is stored for sounds
        // that start later.
        ctx.set_global_sound_transform(half);  // nothing playing: only stored
        EXPECT_EQ(ctx.root.audio_manager.global_transform, half);
        ctx.root.audio_manager.sounds.push_back({.instance = instance(1, 1), .source_url = {}});
        ctx.root.audio_manager.sounds.push_back(
            {.instance = instance(2, 1), .transform = {50, 100, 0, 0, 100}, .source_url = {}});
        // The value is the same as before, yet it is sent again to every sound, since both were
        // added after the first call.
        ctx.set_global_sound_transform(half);
        EXPECT_FALSE(ctx.root.audio_manager.transforms_dirty);
    });
    // The global transform is combined with each sound's own: 0.5 for the sound at full volume,
    // and 0.5 * 0.5 = 0.25 for the one already at half.
    EXPECT_EQ(b.take(), (std::vector<std::string>{"transform SoundInstanceHandle(1v1) 0.5",
                                                  "transform SoundInstanceHandle(2v1) 0.25"}));
}

TEST(PlayerServices, TheSimulatedClockAdvancesWithTicks) {
    for (bool simulated : {true, false}) {
        PlayerBuilder builder;
        builder.settings().simulated_clock = simulated;
        auto shared = builder.build();
        Player& p = *shared->player;
        // 16.5 has an exact binary form, so two ticks add up to exactly 33.0 and the doubles can
        // be compared for equality. With the setting off, the value stays at 0.
        p.tick(16.5);
        p.tick(16.5);
        p.mutate_with_update_context(
            [&](UpdateContext& ctx) { EXPECT_EQ(ctx.simulated_clock_ms, simulated ? 33.0 : 0.0); });
    }
    PlayerBuilder paused;
    paused.settings().simulated_clock = true;
    auto shared = paused.with_autoplay(false).build();
    // A paused player leaves its simulated clock standing, however much time the tick brings.
    shared->player->tick(100);
    shared->player->mutate_with_update_context([](UpdateContext& ctx) { EXPECT_EQ(ctx.simulated_clock_ms, 0.0); });
}

}  // namespace
}  // namespace pennon_core::player_services_test
