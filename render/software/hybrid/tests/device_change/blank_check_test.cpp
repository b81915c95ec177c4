/*
 * Exercises the self-check that notices blank GPU frames, from the verdict on a grid of cells to
 * moving frames to the CPU. CheckFixture feeds one GPU frame per gpu_frame call into a single
 * Check, whose counters, pending probe and ask state build up, so the number and order of calls
 * decide what is expected. A probe answers with whatever the test last put in the shared answer,
 * and time moves when the test advances the manual clock. Stepping down is watched through
 * callbacks that record their order.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/clock.hpp"
#include "render/software/hybrid/device_change/blank_check.hpp"
#include "testlib/logs/log_lines.hpp"

namespace blank_check_test {

namespace {

namespace sc = pennon_render_software::self_check;
using std::chrono::milliseconds;
using std::chrono::seconds;

struct Lines : pennon::testing::LogLines {
    Lines() : pennon::testing::LogLines("pennon_render_software::hybrid") {}
};

std::vector<sc::Rgb> cells_of(sc::Rgb c) { return std::vector<sc::Rgb>(16 * 9, c); }

TEST(BlankCheck, WhatCountsAsBlank) {
    const sc::Rgb clear{200, 10, 10};
    // Off the clear color by 1, 2 and 2, so a close match is enough.
    EXPECT_TRUE(sc::blank(cells_of({201, 8, 12}), clear));
    EXPECT_TRUE(sc::blank(cells_of({2, 0, 1}), clear));         // dark
    EXPECT_FALSE(sc::blank(cells_of({128, 128, 128}), clear));  // a flat grey that is neither
    auto cells = cells_of({2, 0, 1});
    // One cell out of 144 is enough to lose the verdict, here the last one, so the whole grid has
    // to be read.
    cells.back() = {5, 0, 1};
    EXPECT_FALSE(sc::blank(cells, clear));
    // No cells means nothing was seen, which must not pass as a blank frame.
    EXPECT_FALSE(sc::blank({}, clear));
}

TEST(BlankCheck, WhereTheCheckStarts) {
    // A remembered step counts when its key matches and it lies in 1 to 3. Steps 0 and 4, another
    // key or no key all start at 1.
    struct Case {
        std::optional<std::string_view> key;
        std::optional<std::uint8_t> step;
        std::uint8_t start;
    } cases[] = {{"k", 3, 3}, {"k", 2, 2},     {"k", 1, 1},         {"k", 0, 1},
                 {"k", 4, 1}, {"other", 3, 1}, {std::nullopt, 3, 1}};
    for (const auto& c : cases) EXPECT_EQ(sc::start_step(c.key, c.step, "k"), c.start);
    // Step 3 draws on the CPU, so there are no GPU drawing flags to give.
    EXPECT_EQ(sc::caution(3).flags, std::nullopt);
    EXPECT_EQ(sc::caution(1).text, "1 of 3: 4x, fetch with no discard, masks writing color");
}

// A probe whose answer the test sets.
struct FakeProbe : sc::Probe {
    // Both pointers lead to fixture members, so a test can change the answer after the probe was
    // made and count starts across several probes.
    int* started;
    Taken* answer;
    FakeProbe(int* s, Taken* a) : started(s), answer(a) {}
    void start(const sc::KeptTexture&) override { ++*started; }
    Taken take() override { return *answer; }
    void give_up() override {}
};

struct CheckFixture : ::testing::Test {
    pennon_platform::ManualClock clock;
    sc::Check check;
    int started = 0;
    // Until a test replaces this, a started probe stays pending.
    sc::Probe::Taken answer = sc::Probe::NotReady{};
    sc::ProbeMaker maker = [this] { return std::make_unique<FakeProbe>(&started, &answer); };

    // With kept false no new texture is handed to the check before the frame is reported.
    sc::AfterFrame gpu_frame(bool kept = true) {
        if (kept) check.kept_texture = sc::KeptTexture{64, 32, true, nullptr};
        return check.after_frame({clock.now(), 0, true, {0, 0, 0}, 64, 32}, maker);
    }
};

TEST_F(CheckFixture, ProbesTheFirstFramesThenOnceASecond) {
    gpu_frame();
    EXPECT_EQ(started, 0);  // fewer than 2 frames seen
    gpu_frame();
    EXPECT_EQ(started, 1);
    answer = cells_of({90, 90, 90});  // a picture
    gpu_frame();                      // answered: the same frame starts another
    EXPECT_EQ(started, 2);
    // Frames 4 and 5 both take the ready answer and start another probe: 2 + 2 = 4.
    for (int i = 0; i < 2; ++i) gpu_frame();
    EXPECT_EQ(started, 4);
    gpu_frame();  // the sixth frame: a second until the next
    EXPECT_EQ(started, 4);
    // One millisecond short of the second. The next advance reaches exactly 1000 ms, which is
    // enough.
    clock.advance(milliseconds(999));
    gpu_frame();
    EXPECT_EQ(started, 4);
    clock.advance(milliseconds(1));
    gpu_frame();
    EXPECT_EQ(started, 5);
    // A texture of another size isn't probed.
    clock.advance(seconds(1));
    // The wait is over by now, so the width of 63 against the frame's 64 is what holds the probe
    // back.
    check.kept_texture = sc::KeptTexture{63, 32, true, nullptr};
    check.after_frame({clock.now(), 0, true, {0, 0, 0}, 64, 32}, maker);
    EXPECT_EQ(started, 5);
}

TEST_F(CheckFixture, ABlankPictureAsksForACpuFrameAndAStepDownLeadsToTheCpu) {
    Lines lines;
    gpu_frame();
    gpu_frame();
    answer = cells_of({0, 0, 0});
    const auto out = gpu_frame();
    EXPECT_TRUE(out.lose_caches);
    // The ask goes from 1, a CPU frame is wanted, to 2 once take_cpu_frame has handed it out, so a
    // second take gets false. It returns to 0 when the check goes on.
    EXPECT_EQ(check.ask, 1);
    EXPECT_EQ(
        lines.starting("Self-check: a frame on the GPU is all [0, 0, 0]: the CPU draws the next to compare").size(),
        1u);
    EXPECT_TRUE(check.take_cpu_frame());
    EXPECT_EQ(check.ask, 2);
    EXPECT_FALSE(check.take_cpu_frame());
    // The comparison doesn't come within 30 GPU frames: the check goes on.
    for (int i = 0; i < 31; ++i) gpu_frame(false);
    EXPECT_EQ(check.ask, 0);

    // Step 2's mismatches ask for step 3: frames go to the CPU for good.
    std::optional<sc::Check> held(std::move(check));
    // The check sits in an optional because stepping down to the CPU ends it: the call empties the
    // optional.
    held->caution_step = 2;
    held->next_caution_step = 3;
    std::optional<std::string> raster_off;
    std::vector<std::string> did;
    sc::StepDownReach reach;
    reach.write_note = [&](std::uint8_t n) -> std::expected<void, pennon_render_software::NoteError> {
        did.push_back("note " + std::to_string(n));
        // The note fails to save on purpose. The step down must still run through the callbacks
        // after it, and the failure is logged.
        return std::unexpected(pennon_render_software::NoteError{"read-only folder"});
    };
    reach.publish_change = [&](std::uint8_t n) { did.push_back("change " + std::to_string(n)); };
    reach.release_gpu_now = [&](std::string_view why) { did.push_back(std::string(why)); };
    reach.forget_gpu_figures = [&] { did.push_back("forget"); };
    reach.stop_warm_up = [&] { did.push_back("stop warm-up"); };
    EXPECT_TRUE(sc::step_self_check_down(held, raster_off, reach));
    EXPECT_FALSE(held);
    EXPECT_EQ(raster_off, sc::kBlankReason);
    EXPECT_EQ(did, (std::vector<std::string>{"note 3", "change 3", "the self-check found its frames blank", "forget",
                                             "stop warm-up"}));
    EXPECT_EQ(lines.starting("Self-check: couldn't keep the step: read-only folder").size(), 1u);
    EXPECT_EQ(lines
                  .starting("Self-check (KX-84): frames on the GPU came out blank where the CPU's don't: step 3 of 3: "
                            "frames on the CPU")
                  .size(),
              1u);
    // With no check left there is nothing to step down, so a repeated call changes nothing and
    // says so.
    EXPECT_FALSE(sc::step_self_check_down(held, raster_off, reach));
}

TEST_F(CheckFixture, AProbeWithoutAnAnswerIsGivenUpAndAMoveStartsOver) {
    Lines lines;
    gpu_frame();
    gpu_frame();
    ASSERT_TRUE(check.probe_pending);
    // The answer is still NotReady, so these 31 frames outlast the wait for the pending probe.
    for (int i = 0; i < 31; ++i) gpu_frame();
    EXPECT_FALSE(check.probe_pending);
    EXPECT_EQ(lines.starting("Self-check: no result from the GPU's picture in time, no verdict").size(), 1u);
    // The move count goes from 0 to 1, which makes the check start counting frames again.
    check.after_frame({clock.now(), 1, false, {0, 0, 0}, 64, 32}, maker);  // a move between sides
    EXPECT_EQ(check.frames_seen, 0u);
    EXPECT_EQ(check.moves_seen, 1u);
}

}  // namespace

namespace {

TEST(BlankCheck, RunsOnlyOnAPowerVrBxmUnderGl) {
    pennon::testing::LogLines lines("pennon_render_software::hybrid");
    // The note's key and the present key are equal, so the noted step 2 is taken up.
    sc::StartFacts f{true, true, "PowerVR B-Series BXM-8-256", "1.15", false, false, "key", 2, "key"};
    EXPECT_EQ(sc::start_self_check(f), 2);
    EXPECT_EQ(lines.lines(), (std::vector<std::string>{"Self-check (KX-84) on PowerVR B-Series BXM-8-256, 1.15: step 2 "
                                                       "of 3: 4x, fetch off, masks writing color"}));
    // From here a copy of the passing facts is changed in one field at a time, so a refusal can be
    // put down to that field.
    auto other = f;
    other.gl = false;
    EXPECT_EQ(sc::start_self_check(other), std::nullopt);
    other = f;
    other.adapter_name = "PowerVR Rogue GE8320";
    EXPECT_EQ(sc::start_self_check(other), std::nullopt);
    other = f;
    other.route_cpu = true;
    EXPECT_EQ(sc::start_self_check(other), std::nullopt);
    other = f;
    other.note_step = 3;
    EXPECT_EQ(sc::start_self_check(other), 3);
}

}  // namespace

}  // namespace blank_check_test
