// The stage's settings as scripts set them: the frame rate's clamps (NaN
// leaves the rate unchanged), a forced rate, alignment letters, scale mode
// and display-state names, quality names, and the background colour.
#include <cmath>

#include "core/avm2/flash/display/logic/stage_rules.hpp"
#include "core/avm2/flash/display/logic/tests/common.hpp"
#include "core/player/gc_root.hpp"
#include "core/timeline/timeline_seams.hpp"

namespace pennon_core::avm2::flash::display::testing::stage_rules_test {
namespace {

TEST(StageRules, FrameRateIsClampedAndNaNLeavesItUnchanged) {
    struct Case {
        double set, stored;
    };
    // Finite and infinite values alike are held between 0.01 and 1000, so zero and negative rates
    // end at 0.01. NaN is the exception: its expected 24 is the rate set before the call.
    const Case cases[] = {{5000, 1000}, {0, 0.01},         {-3, 0.01},      {24, 24},
                          {NAN, 24},    {-INFINITY, 0.01}, {INFINITY, 1000}};
    pennon_display::testing::Harness h;  // the host does not fix the rate
    for (const auto& c : cases) {
        h.run([&](UpdateContext& ctx) {
            ASSERT_FALSE(ctx.forced_frame_rate);
            // Every case starts from the same rate, since otherwise the NaN case would inherit
            // whatever the case before it stored.
            ctx.frame_rate = 24;
            set_frame_rate_from_script(ctx, c.set);
            EXPECT_EQ(ctx.frame_rate, c.stored) << c.set;
            EXPECT_FALSE(std::isnan(frame_rate_for_script(ctx)));
        });
    }
    // The player keeps the rate across updates.
    h.run([&](UpdateContext& ctx) {
        set_frame_rate_from_script(ctx, 24);
        set_frame_rate_from_script(ctx, NAN);
    });
    // The rate is read in a separate update, so it must have been carried out of the earlier
    // context and not just held there.
    h.run([&](UpdateContext& ctx) { EXPECT_EQ(ctx.frame_rate, 24); });
    // A negative reading is moved up by 256: −128 + 256 = 128.
    EXPECT_DOUBLE_EQ(frame_rate_reading(-128.0), 128.0) << "a header rate taken as signed reads back unsigned";
}

// The player is built by hand because the harness used above leaves the rate free. Giving the
// builder a rate is what sets forced_frame_rate, and the script's 12 must then change nothing.
TEST(StageRules, AForcedFrameRateIgnoresScripts) {
    pennon_core::PlayerBuilder builder;
    pennon_timeline::install_timelines(builder);
    builder.with_frame_rate(30);
    auto shared = builder.build();
    shared->player->set_display_list(pennon_display::make_display_list_service());
    shared->player->mutate_with_update_context([&](UpdateContext& ctx) {
        ASSERT_TRUE(ctx.forced_frame_rate);
        double before = ctx.frame_rate;
        set_frame_rate_from_script(ctx, 12);
        EXPECT_EQ(ctx.frame_rate, before);
    });
}

TEST(StageRules, NamesOfTheStageSettings) {
    TimelinePlayer p(scened_movie(10));
    p.run([&](UpdateContext& ctx) {
        struct Align {
            const char* set;
            const char* read;
        };
        // Letters are picked out in either case and read back in a fixed order, so "lt" gives "TL"
        // and "BT" gives "TB". Other characters are skipped, which is why "null" leaves "L" and
        // "xRy" leaves "R". Each write replaces the whole alignment, so an empty string clears it.
        for (auto c : {Align{"lt", "TL"}, Align{"BT", "TB"}, Align{"null", "L"}, Align{"", ""}, Align{"xRy", "R"}}) {
            set_align_from_script(ctx, w(c.set).as_wstr());
            EXPECT_EQ(align_for_script(ctx), c.read) << c.set;
        }
        // Case is ignored when matching, and the name reads back in its own spelling. An unknown
        // name fails with error 2008 and keeps the previous mode.
        ASSERT_TRUE(set_scale_mode_from_script(ctx, w("NOSCALE").as_wstr()));
        EXPECT_EQ(scale_mode_name(ctx.root.stage_settings.scale_mode), "noScale");
        EXPECT_EQ(set_scale_mode_from_script(ctx, w("no scale").as_wstr()).error().code, 2008u);
        EXPECT_EQ(scale_mode_name(ctx.root.stage_settings.scale_mode), "noScale");

        // The quality name does not tell the whole setting: "8x8linear" reads back as "8X8".
        // Unlike the scale mode, an unknown quality gives no error and is dropped, so both the
        // name and best_or_finer are checked.
        set_quality_from_script(ctx, w("8x8linear").as_wstr());
        EXPECT_EQ(quality_name(ctx.root.stage_settings.quality), "8X8");
        EXPECT_TRUE(ctx.root.stage_settings.best_or_finer);
        set_quality_from_script(ctx, w("ultra").as_wstr());
        EXPECT_EQ(quality_name(ctx.root.stage_settings.quality), "8X8") << "not a quality: ignored";
        set_quality_from_script(ctx, w("Low").as_wstr());
        EXPECT_EQ(quality_name(ctx.root.stage_settings.quality), "LOW");
        EXPECT_FALSE(ctx.root.stage_settings.best_or_finer);

        EXPECT_EQ(display_state_name(ctx.root.stage_settings.display_state), "normal");
        // A full-screen request reads back as "fullScreenInteractive", not as the name that was
        // set.
        ASSERT_TRUE(set_display_state_from_script(ctx, w("FULLSCREEN").as_wstr()));
        EXPECT_EQ(display_state_name(ctx.root.stage_settings.display_state), "fullScreenInteractive");
        ASSERT_TRUE(set_display_state_from_script(ctx, w("normal").as_wstr()));
        EXPECT_EQ(display_state_name(ctx.root.stage_settings.display_state), "normal");
        // The state is back to normal before permission is withdrawn. The request then still
        // succeeds as a call, but the state does not move.
        ctx.root.stage_settings.allow_fullscreen = false;
        ASSERT_TRUE(set_display_state_from_script(ctx, w("fullScreen").as_wstr()));
        EXPECT_EQ(display_state_name(ctx.root.stage_settings.display_state), "normal") << "without permission";
    });
}

TEST(StageRules, BackgroundColourKeepsRgbWithFullAlpha) {
    TimelinePlayer p(scened_movie(10));
    p.run([&](UpdateContext& ctx) {
        // Removing the stored colour makes the test independent of the movie; a stage without one
        // reads as opaque white. In the write below, the top byte 0x12 is lost and reads back as
        // 0xFF.
        pennon_display::stage_record(ctx).write(ctx.mc).background_color.reset();
        EXPECT_EQ(stage_color(ctx), 0xFFFFFFFFu);
        set_stage_color(ctx, 0x12345678u);
        EXPECT_EQ(stage_color(ctx), 0xFF345678u);
    });
}

}  // namespace
}  // namespace pennon_core::avm2::flash::display::testing::stage_rules_test
