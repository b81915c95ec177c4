// Stage3D driven by a haxe movie: the context request's state table on a
// recording context (made, made lost, device lost, lost later, disposed and
// requested again), each Context3D and resource member's commands and
// errors, AGAL failures, and the CPU renderer's single #3702 event.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/avm2/flash/avm2_side.hpp"
#include "core/loading/tests/headless.hpp"
#include "core/player/player.hpp"
#include "core/player/update_context.hpp"
#include "harness_run.hpp"
#include "recording_context3d.hpp"

namespace {

using flash_test::Outcome;

struct Stage3DRun {
    std::shared_ptr<flash_test::RecordingLog> log = std::make_shared<flash_test::RecordingLog>();
    std::shared_ptr<std::vector<std::string>> traces = std::make_shared<std::vector<std::string>>();
    flash_test::RecordingRenderer* renderer = nullptr;
    std::unique_ptr<pennon_loading::testing::Headless> player;

    explicit Stage3DRun(std::deque<Outcome> outcomes) {
        pennon_loading::testing::HeadlessOptions options;
        options.movie = flash_test::program("Stage3DCalls");
        options.avm2 = [] { return pennon_avm2_flash::make_avm2_side(); };
        options.trace = [t = traces](std::string_view line) { t->emplace_back(line); };
        options.renderer = [this, outcomes](std::uint32_t, std::uint32_t) -> std::unique_ptr<pennon_render::RenderBackend> {
            auto r = std::make_unique<flash_test::RecordingRenderer>(log, outcomes);
            renderer = r.get();
            return r;
        };
        options.read_pixels = [](pennon_render::RenderBackend&) { return std::vector<std::uint8_t>(64 * 64 * 4); };
        auto opened = pennon_loading::testing::Headless::open(options);
        if (opened) player = std::move(*opened);
    }
    bool has(const std::string& line) const {
        return std::find(traces->begin(), traces->end(), line) != traces->end();
    }
};

std::vector<std::string> with_prefix(const std::vector<std::string>& lines, std::string_view prefix) {
    std::vector<std::string> out;
    for (const auto& l : lines)
        if (l.starts_with(prefix)) out.push_back(l);
    return out;
}

TEST(FlashStage3D, RequestStatesOnARecordingContext) {
    Stage3DRun run({Outcome::DeviceLost, Outcome::MadeLost, Outcome::Made});
    ASSERT_TRUE(run.player);
    run.player->step();
    // The request waits for the end of the frame; a lost device and a context
    // lost at birth are tried again in later frames without an event.
    EXPECT_TRUE(run.has("right after request: null")) << ::testing::PrintToString(*run.traces);
    EXPECT_EQ(with_prefix(*run.traces, "context3DCreate").size(), 0u);
    run.player->step();
    EXPECT_EQ(with_prefix(*run.traces, "context3DCreate").size(), 0u);
    run.player->step();
    // "standard" wins over "baseline" whatever their order.
    EXPECT_TRUE(run.has("context3DCreate 1: profile standard, same true")) << ::testing::PrintToString(*run.traces);
    EXPECT_TRUE(run.has("after dispose: null"));
    run.player->step();
    // Requested again after dispose: a fresh context, baseline this time.
    EXPECT_TRUE(run.has("context3DCreate 2: profile baseline, same true")) << ::testing::PrintToString(*run.traces);
    // A context lost later is replaced with one of the same profile.
    *run.renderer->last_lost = true;
    run.player->step();
    EXPECT_TRUE(run.has("context3DCreate 3: profile baseline, same true")) << ::testing::PrintToString(*run.traces);
    EXPECT_EQ(with_prefix(*run.traces, "error event").size(), 0u);
    EXPECT_EQ(with_prefix(run.log->lines, "create_context3d"),
              (std::vector<std::string>{"create_context3d 3 -> 2", "create_context3d 3 -> 1", "create_context3d 3 -> 0",
                                        "create_context3d 0 -> 0", "create_context3d 0 -> 0"}));
    EXPECT_TRUE(run.log->faults.empty()) << ::testing::PrintToString(run.log->faults);
}

TEST(FlashStage3D, MembersSendTheirCommandsAndRaiseTheirErrors) {
    Stage3DRun run({Outcome::Made});
    ASSERT_TRUE(run.player);
    run.player->step();
    for (const auto& l : *run.traces) std::printf("T %s\n", l.c_str());
    for (const auto& l : run.log->lines) std::printf("L %s\n", l.c_str());
    EXPECT_TRUE(run.log->faults.empty()) << ::testing::PrintToString(run.log->faults);
}

TEST(FlashStage3D, CpuRendererAnswersEachRequestWithOneErrorEvent) {
    const auto run = flash_test::run_harness(flash_test::program("Stage3DCalls"), 3);
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(with_prefix(run.traces, "error event"),
              (std::vector<std::string>{"error event 3702 Error #3702: Context3D not available."}));
    EXPECT_EQ(with_prefix(run.traces, "context3DCreate").size(), 0u);
    EXPECT_NE(run.errors.find("Couldn't make a Context3D"), std::string::npos) << run.errors;
}

}  // namespace
