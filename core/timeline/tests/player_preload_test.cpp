// The player's preload step over a root clip on the stage: slices within the
// frame's limit on a manual clock, the frame-changed marks, and the tags that
// reach the script machine while preloading (init actions, script limits).
#include <gtest/gtest.h>

#include <chrono>

#include "core/frame/frame_run.hpp"
#include "core/seams/null_script_seams.hpp"
#include "core/timeline/clip_preload.hpp"
#include "core/timeline/tests/harness.hpp"
#include "platform/clock.hpp"
#include "testlib/logs/log_lines.hpp"

namespace pennon_timeline::player_preload_test {
namespace {

using namespace std::chrono_literals;
using testing::TimelinePlayer;

constexpr std::uint16_t kMetadata = 77;
constexpr std::uint16_t kScriptLimits = 65;

struct InitRecorder final : pennon_core::NullAvm1Side {
    struct Run {
        bool with_clip;
        std::size_t bytes;
    };
    std::shared_ptr<std::vector<Run>> runs = std::make_shared<std::vector<Run>>();
    std::shared_ptr<std::uint16_t> depth = std::make_shared<std::uint16_t>(0);
    bool stopped = false;
    void run_init_actions(pennon_core::UpdateContext&, std::optional<pennon_gc::GcErased> clip,
                          const pennon_common::tag_utils::SwfSlice& actions) override {
        runs->push_back({clip.has_value(), actions.len()});
    }
    bool halted() const override { return stopped; }
    void set_max_recursion_depth(std::uint16_t d) override { *depth = d; }
};

// Five frames of 3,000 bytes of tag data each.
swfbuild::MovieBuilder five_frames() {
    swfbuild::MovieBuilder mb(10);
    for (int f = 0; f < 5; ++f) mb.raw(kMetadata, std::vector<std::uint8_t>(2994, 0x20), true).show_frame();
    return mb;
}

TEST(PlayerPreload, RootClipPreloadsInSlicesOfTheFramesLimit) {
    pennon_platform::ManualClock clock;
    TimelinePlayer p(five_frames(), 0);
    EXPECT_EQ(frames_loaded(p.root()), 0);

    // 10,000 bytes between clock reads and no time left: the first read, after
    // the fourth 3,000-byte tag, ends the slice with three frames read.
    auto limit = pennon_core::ExecutionLimit::bounded(10'000, 0ns);
    clock.advance(1ms);
    EXPECT_FALSE(p.player->preload(limit));
    EXPECT_EQ(frames_loaded(p.root()), 3);
    // The frames read mark the clip and the stage above it for frame scripts.
    EXPECT_TRUE(p.root().base().has(pennon_display::flag::FRAME_WORK));
    p.run([&](pennon_core::UpdateContext& ctx) {
        EXPECT_TRUE(pennon_display::stage_of(ctx)->base().has(pennon_display::flag::FRAME_WORK));
    });
    pennon_core::RootBytes bytes;
    p.run([&](pennon_core::UpdateContext& ctx) { ctx.display_list->root_bytes(ctx, bytes); });
    EXPECT_LT(bytes.loaded, bytes.total);

    // Unlimited, as under the blocking behaviour: the rest at once.
    auto all = pennon_core::ExecutionLimit::none();
    EXPECT_TRUE(p.player->preload(all));
    EXPECT_EQ(frames_loaded(p.root()), 5);
    p.run([&](pennon_core::UpdateContext& ctx) { ctx.display_list->root_bytes(ctx, bytes); });
    EXPECT_EQ(bytes.loaded, bytes.total);
    // Complete stays complete and reads nothing.
    EXPECT_TRUE(p.player->preload(all));
}

TEST(PlayerPreload, FrameRunPreloadsTheRootClip) {
    TimelinePlayer p(five_frames(), 0);
    p.player->run_frame();
    EXPECT_GE(frames_loaded(p.root()), 1);
}

TEST(PlayerPreload, InitActionsRunAtOnceUnlessTheMachineHalted) {
    for (bool halted : {false, true}) {
        auto side = std::make_unique<InitRecorder>();
        side->stopped = halted;
        auto runs = side->runs;
        auto depth = side->depth;
        swfbuild::MovieBuilder mb(8);
        std::vector<std::uint8_t> limits{0x40, 0x01, 0x0A, 0x00};  // depth 320, timeout 10
        std::vector<std::uint8_t> empty_actions;
        mb.do_init_action(3, std::vector<std::uint8_t>{0x07, 0x00})
            .do_init_action(4, empty_actions)
            .raw(kScriptLimits, limits)
            .show_frame();
        TimelinePlayer p(mb, 0, std::move(side));
        auto all = pennon_core::ExecutionLimit::none();
        EXPECT_TRUE(p.player->preload(all));
        EXPECT_EQ(*depth, 320);
        if (halted) {
            EXPECT_TRUE(runs->empty());
        } else {
            ASSERT_EQ(runs->size(), 1u) << "empty actions run nothing";
            EXPECT_TRUE((*runs)[0].with_clip);
            EXPECT_EQ((*runs)[0].bytes, 2u);
        }
    }
}

TEST(PlayerPreload, InitActionsOfAnActionScript3MovieOnlyWarn) {
    pennon::testing::LogLines log("pennon_timeline::preload");
    auto side = std::make_unique<InitRecorder>();
    auto runs = side->runs;
    swfbuild::MovieBuilder mb(10);
    mb.file_attributes(swf::FileAttributes::IS_ACTION_SCRIPT_3);
    mb.do_init_action(3, std::vector<std::uint8_t>{0x07, 0x00}).show_frame();
    TimelinePlayer p(mb, 0, std::move(side));
    auto all = pennon_core::ExecutionLimit::none();
    p.player->preload(all);
    EXPECT_TRUE(runs->empty());
    EXPECT_EQ(log.starting("DoInitAction tag in AVM2 movie").size(), 1u);
}

}  // namespace
}  // namespace pennon_timeline::player_preload_test
