// The router's decisions on scripted frames: each rule on the CPU side (C1-C7)
// and the GPU side (G1-G12) with its exact reason text, and the stays it logs.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "render/software/hybrid/tests/router/script.hpp"
#include "testlib/logs/log_lines.hpp"

namespace decisions_test {

namespace {

using namespace pennon_router_testing;

// Tables of scripted histories, each run against a new router, with the decision it must end in. A
// row's function feeds frames, moves and settings to the Script and returns the last decision; the
// runner compares its side and its exact reason, and looks for a log line where the row names one.
// The budget is 40 ms unless a row changes it, so "twice the budget" is 80 ms. Many rows differ
// from a neighbour in a single step, and that step is what the rule hangs on.
struct DecisionRow {
    const char* name;
    std::function<std::optional<hy::Decision>(Script&)> run;
    std::optional<hy::Side> side;  // none: no decision
    std::string reason;
    std::string logged = {};  // a line the run logs, when not empty
    hy::RouterSettings settings = {};
};

// Work adds up both figures: 2,000,000 + 2,000,000 is 16 times kFrame's 250,000, and the 1,000,000
// of the next line is 4 times.
constexpr Estimate kJumpFrame{2000000, 2000000, 0, 0, 0};   // 16 times the frames before
constexpr Estimate kHeavierFrame{400000, 600000, 0, 0, 0};  // 4 times kFrame's work

void run_decision_rows(const std::vector<DecisionRow>& rows) {
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Opened anew for each row, before the Script, so lines of an earlier row can't satisfy
        // this one.
        pennon::testing::LogLines lines(std::string(hy::kRouterLogTarget));
        Script s(row.settings);
        const auto d = row.run(s);
        // A mismatch ends the whole table here, which keeps the lines below from reading a side
        // that the row doesn't have.
        ASSERT_EQ(d.has_value(), row.side.has_value()) << (d ? d->reason : "(no decision)");
        if (d) {
            EXPECT_EQ(d->side, *row.side);
            EXPECT_EQ(d->reason, row.reason);
        }
        if (!row.logged.empty()) {
            // The line may stand anywhere among those logged. A row that names none checks nothing
            // about the log.
            const auto all = lines.lines();
            EXPECT_NE(std::find(all.begin(), all.end(), row.logged), all.end()) << row.logged;
        }
    }
}

TEST(RouterDecisions, CpuSideRules) {
    const std::vector<DecisionRow> rows = {
        {"C1: the CPU proved slower than the GPU that sent frames to it",
         [](Script& s) {
             // The frames themselves fit at 30 ms; the move comes from the verdict, whose 90 and
             // 60 ms appear in the reason.
             s.cpu_frames(4, 30);
             s.router.probe_verdict(true, 90, 60, 250000);
             return s.decide();
         },
         hy::Side::Gpu, "the CPU took 90 ms of a 40 ms frame, more than the GPU's 60 that sent frames to it (KX-129)",
         "The CPU took 90 ms a frame since frames came back, more than the GPU's 60 that sent them (KX-129): back to "
         "the GPU at once"},
        {"C1: a return asked while the GPU can't draw is dropped",
         [](Script& s) {
             s.cpu_frames(4, 30);
             s.router.probe_verdict(true, 90, 60, 250000);
             if (s.decide(kFrame, "no device")) return s.decide(kFrame, "no device");
             return s.decide();  // the request is gone: nothing moves frames now
         },
         std::nullopt, ""},
        {"C2, C7: two frames over twice the budget escape",
         [](Script& s) {
             // 100 ms is over the 80 ms limit, and two such frames are enough.
             s.cpu_frames(2, 100);
             return s.decide();
         },
         hy::Side::Gpu, "the CPU took 100 ms of a 40 ms frame (0.1 M pixels changed, 1.5x overdraw)"},
        {"C2: a jump in work escapes on the model's prediction",
         [](Script& s) {
             // 10 ms for 16 times the work predicts 160 ms, over the 80 ms limit. The reason still
             // tells the measured 10 ms.
             s.cpu_frames(5, 10);
             return s.decide(kJumpFrame);
         },
         hy::Side::Gpu, "the CPU took 10 ms of a 40 ms frame (2 M pixels changed, 1x overdraw)"},
        {"C3: frames in time stay",
         [](Script& s) {
             s.cpu_frames(8, 30);
             return s.decide();
         },
         std::nullopt, ""},
        {"C3: four frames over twice the budget but varying by more than 2x are not heavy",
         [](Script& s) {
             // Each frame is over 80 ms, but 200 / 90 is about 2.2, more than the spread allowed.
             for (float ms : {90.0f, 200.0f, 90.0f, 200.0f}) s.cpu(ms, kFrame, 10);
             s.router.set_pin(hy::Route::Auto);
             return s.decide(kFrame, "no device");  // C3.1: not slow, so no stay message
         },
         std::nullopt, ""},
        {"C3: a GPU clearly quicker for 5 windows",
         [](Script& s) {
             s.router.note_gpu(s.now(), 10);
             // 25 frames 520 ms apart span 13 s, which leaves room for the five windows the rule
             // wants.
             s.cpu_frames(25, 30, kFrame, 520, true);
             return s.decide();
         },
         hy::Side::Gpu, "the GPU took 10 ms a frame lately, the CPU 30 ms of a 40 ms frame"},
        {"C3: a verified try of the GPU is due",
         [](Script& s) {
             // 30 ms fits the 40 ms budget, so slowness can't be the cause of this move. The two
             // fields set below make the try due.
             s.cpu_frames(4, 30);
             s.router.around().refresh_ms = 16.7f;
             s.router.around().in_between_at = s.now();
             return s.decide();
         },
         hy::Side::Gpu,
         "verified try of the GPU (KX-147): not measured on these frames lately, the CPU takes 30 ms of a 40 ms frame"},
        {"C4: slow, but the GPU can't draw",
         [](Script& s) {
             s.cpu_frames(2, 100);
             return s.decide(kFrame, "a software adapter");
         },
         std::nullopt, "", "Frames stay on the CPU, though it's slow: a software adapter"},
        {"C5: slow, but the GPU took longer",
         [](Script& s) {
             // The GPU's 200 ms is longer than the CPU's 100, so slow frames stay. The C7 row
             // further down notes 80 ms instead, and there they move.
             s.router.note_gpu(s.now(), 200);
             s.cpu_frames(4, 100);
             return s.decide();
         },
         std::nullopt, "", "Frames stay on the CPU, though it's slow: the GPU took 200 ms a frame"},
        {"C5: the one try waits under a device rule",
         [](Script& s) {
             s.router.set_slower_rule("a test rule");
             s.router.set_try_pending();
             s.cpu_frames(4, 100);
             return s.decide();
         },
         std::nullopt, "",
         "Frames stay on the CPU, though it's slow: the GPU's one try waits for 20 s into the session and no loads (a "
         "test rule)"},
        {"C6: no credit left",
         [](Script& s) {
             // Twelve moves cost twelve credits, while 11 s between them gives back less than a
             // fifth of one each time, so less than one is left of the six. The count is even, so
             // the last move ends on the CPU, where the slow frames then come.
             for (int i = 0; i < 12; ++i) {
                 s.wait(11000);
                 (void)s.router.may_switch(s.now());  // tops the credits up, as a decision does
                 s.router.switch_to(i % 2 == 0 ? hy::Side::Gpu : hy::Side::Cpu, s.now(), "a test");
             }
             s.cpu_frames(2, 100);
             return s.decide();
         },
         std::nullopt, "", "Frames stay on the Cpu for now: 6 switches made lately"},
        {"C6: slow windows wait 10 s after a move",
         [](Script& s) {
             s.router.switch_to(hy::Side::Gpu, s.now(), "a test");
             s.wait(11000);
             s.router.switch_to(hy::Side::Cpu, s.now(), "a test");
             // 7 frames 700 ms apart make 4.9 s since the move, short of the 10 s.
             s.cpu_frames(7, 50, kFrame, 700);  // three left out, then one window, all late
             return s.decide();
         },
         std::nullopt, ""},
        {"C6, C7: slow windows move frames 10 s after a move",
         [](Script& s) {
             s.router.switch_to(hy::Side::Gpu, s.now(), "a test");
             s.wait(11000);
             s.router.switch_to(hy::Side::Cpu, s.now(), "a test");
             s.cpu_frames(7, 50, kFrame, 700);
             // 4.9 s of frames and 5.2 s more make 10.1 s, just past the wait; nothing else
             // differs from the row before.
             s.wait(5200);
             return s.decide();
         },
         hy::Side::Gpu, "the CPU took 50 ms of a 40 ms frame (0.1 M pixels changed, 1.5x overdraw)"},
        {"C7: to a GPU about as slow, said once",
         [](Script& s) {
             s.router.note_gpu(s.now(), 80);
             s.cpu_frames(2, 100);
             return s.decide();
         },
         hy::Side::Gpu, "the CPU took 100 ms of a 40 ms frame (0.1 M pixels changed, 1.5x overdraw)",
         "Frames go to the GPU again: it took 80 ms a frame 0 s ago, on other work or too long ago to count"},
        {"pinned: never a decision",
         [](Script& s) {
             // Four frames at 100 ms would move an unpinned router; the settings at the end of
             // this row pin it to the CPU.
             s.cpu_frames(4, 100);
             return s.decide();
         },
         std::nullopt, "", "", hy::RouterSettings{hy::Route::Cpu, {}, hy::ReturnMode::Default, std::nullopt}},
    };
    run_decision_rows(rows);
}

TEST(RouterDecisions, GpuSideRules) {
    const std::vector<DecisionRow> rows = {
        {"G1: the GPU can't draw",
         [](Script& s) {
             // The one GPU frame is quick at 20 ms, so only the reason handed to decide can move
             // frames.
             s.to_gpu();
             s.gpu(20);
             return s.decide(kFrame, "the device was lost");
         },
         hy::Side::Cpu, "the GPU can't draw: the device was lost"},
        {"G2: content only the GPU draws holds frames there",
         [](Script& s) {
             // The frames are those of the G7 row, which leaves the GPU on them; noting GPU-only
             // content is the one difference.
             s.to_gpu();
             s.router.note_gpu_only(s.now());
             return s.gpu_until(6, 150);
         },
         std::nullopt, ""},
        {"a load stretch: frames on the GPU are not weighed",
         [](Script& s) {
             // Again the frames of the G7 row, now inside an open load stretch, so they aren't
             // counted against the GPU.
             s.to_gpu();
             s.router.open_load_stretch(s.now(), 3);
             return s.gpu_until(6, 150);
         },
         std::nullopt, ""},
        {"G3: a freeze ends the try",
         [](Script& s) {
             // Marking the try before the move makes this stay on the GPU the try. One frame of
             // 3500 ms, over the 3000 ms limit, then decides at once.
             s.router.set_try_pending();
             s.to_gpu();
             return s.gpu(3500);
         },
         hy::Side::Cpu,
         "the GPU's try froze the game for 3500 ms on one frame, over the 3 s limit, getting ready or not (KX-199)"},
        {"G3: slow frames end the try",
         [](Script& s) {
             // Twice the CPU's 30 ms is 60, and two frames at 100 ms are over it, so the script
             // stops well before its nine frames.
             s.router.set_try_pending();
             s.to_gpu();
             return s.gpu_until(9, 100);
         },
         hy::Side::Cpu, "the GPU's try took 100 ms a frame or more for 2 frames, over 2x the CPU's 30 ms"},
        {"G4: a freeze before any try",
         [](Script& s) {
             // No try was marked, so the freeze must also be over 4 times the CPU's 30 ms: 3500 is
             // far past 120.
             s.to_gpu();
             return s.gpu(3500);
         },
         hy::Side::Cpu,
         "the GPU's try froze the game for 3500 ms on one frame, over the 3 s limit and 4 times the CPU's 30, not "
         "getting ready (KX-222): no new try for 60 s"},
        {"G5, G6: at a slower frame rate the CPU fits, and the GPU measured at it misses",
         [](Script& s) {
             // 50 ms misses the 40 ms budget but fits 66.7, while the GPU's 70 ms misses both. The
             // budget changes only after five GPU frames, and the GPU has to be measured again at
             // the new rate before frames go back.
             s.to_gpu(50, 5);
             for (int i = 0; i < 5; ++i) s.gpu(70, kFrame, 1000);
             s.router.set_budget(66.7f);
             return s.gpu_until(20, 70, kFrame, 1000);
         },
         hy::Side::Cpu,
         "the GPU took 70 ms of a 66.7 ms frame, no quicker than the CPU's 50 ms, which missed the 40 ms frame they "
         "left it at",
         "Frames left the CPU at 50 ms a frame, missing a 40 ms frame: they come back to it, as it fits 66.7, if the "
         "GPU, measured at this rate, is no quicker and misses it"},
        {"G6: a GPU tried again no quicker",
         [](Script& s) {
             s.router.note_gpu(s.now(), 28);  // about as slow as the CPU's 30
             s.to_gpu(30, 5);
             // The reason gives averages: 18 passes and 9 layers over 9 frames are 2 and 1 a
             // frame.
             s.router.around().render_passes = 18;
             s.router.around().layers = 9;
             return s.gpu_until(14, 35);
         },
         hy::Side::Cpu,
         "the GPU tried again took 35 ms a frame, no quicker than the CPU's 30 ms for them (KX-126); its frames drew 2 "
         "passes, 1 layers and 0 MSAA resolves each, over 9 frames",
         "Frames go to the Gpu: a test"},
        {"G7: far slower at once",
         [](Script& s) {
             // 4 times the CPU's 30 ms is 120, and 150 is over it.
             s.to_gpu();
             return s.gpu_until(6, 150);
         },
         hy::Side::Cpu,
         "the GPU took 150 ms a frame or more, over 4 times the CPU's 30 (any memory, KX-130): no new try "
         "for 60 s"},
        {"G8: measured slower than the CPU's own frames of like work",
         [](Script& s) {
             s.to_gpu();
             // 250,000 is kFrame's work, so the CPU's 30 ms counts as measured on like frames. 100
             // ms stays under the 120 of G7, which leaves the decision to this rule. Frames 2500
             // ms apart reach the 20 s in the reason after eight of them.
             s.router.cpu().warm = hy::CpuWarm{true, 1.5, s.now(), 250000, 30};
             return s.gpu_until(10, 100, kFrame, 2500);
         },
         hy::Side::Cpu,
         "the GPU took 100 ms a frame, the CPU's own frames 30 ms 20 s ago for like work (measured, "
         "KX-198): no new try for 60 s"},
        {"G9: coming back would draw the caches again",
         [](Script& s) {
             s.to_gpu(15, 5);
             // The G12 row has the same frames without these cached pixels, and there they go back
             // to the CPU.
             s.router.around().cache_pixels = 2000000;
             return s.gpu_until(30, 18, kFrame, 500);
         },
         std::nullopt, "", "Frames stay on the GPU: coming back would draw 2 M pixels of caches again"},
        {"G10: hopeless GPU frames",
         [](Script& s) {
             s.to_gpu(30, 5);
             s.wait(60000);  // the CPU's own figure is too old for G8 to measure by
             return s.gpu_until(14, 100, kFrame, 1250);
         },
         hy::Side::Cpu, "the GPU took 100 ms of a 40 ms frame, the CPU would take 30 ms"},
        {"G11: a verified try of the CPU on heavier frames",
         [](Script& s) {
             // The frames carry 4 times the work the CPU was measured on, so its 30 ms becomes a
             // predicted 120. That beats the GPU's 200 but is only a prediction, hence a try to be
             // verified.
             s.to_gpu(30, 5);
             return s.gpu_until(14, 200, kHeavierFrame, 1000);
         },
         hy::Side::Cpu,
         "verified try of the CPU (KX-147): the GPU took 200 ms of a 40 ms frame for 6 s, the CPU predicted at 120 ms, "
         "unmeasured for such frames"},
        {"G12: back to the CPU after 5 fitting windows",
         [](Script& s) {
             // The GPU's 18 ms fits the budget too, so nothing is urgent: the CPU's 15 ms has to
             // hold for five windows, and 30 frames 500 ms apart give up to 15 s for them.
             s.to_gpu(15, 5);
             return s.gpu_until(30, 18, kFrame, 500);
         },
         hy::Side::Cpu, "the CPU would take 15 ms of a 40 ms frame, the GPU 18 ms"},
    };
    run_decision_rows(rows);
}

}  // namespace

}  // namespace decisions_test
