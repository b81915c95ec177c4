// Gotos made inside frame scripts of three nested clips (a root's Top holds
// Mid, Mid holds Leaf, three frames each): every goto runs the inner frame's
// passes before the script that made it goes on, and each clip's script runs
// once per frame it lands on. The order each case traces is the one the
// player gave before inner passes learnt to skip clips with nothing to run.
#include <gtest/gtest.h>

#include "built_movie.hpp"

namespace nested_gotos_test {

namespace {

// The root places Top, its symbol linked to the case's class; a Stray symbol
// is there for scripts to make.
std::string nested_movie(const testlib::TempFolder& dir, const std::string& kase) {
    // Writes one case's movie into dir and returns its path. The class linked to symbol 1 is
    // picked by the case name, so \"Up\" gives CaseUp in Up.swf, and the cases can share a folder
    // without overwriting each other.
    auto mb = flash_test::movie_around("NestedGotos");
    // Builds a timeline of three frames. The child is placed before the first show_frame and never
    // removed, so the same clip stays there through all three.
    auto three = [](std::optional<std::uint16_t> child) {
        swfbuild::TagStream t;
        if (child) {
            swfbuild::Place p;
            p.depth = 1;
            p.id = *child;
            t.place(p);
        }
        t.show_frame().show_frame().show_frame().end();
        return t;
    };
    // Innermost first: each sprite is defined before the one whose timeline places it, so 3 comes
    // before 2 and 2 before 1. Symbol 4 is placed by no timeline.
    mb.define_sprite(3, three(std::nullopt));
    mb.define_sprite(2, three(3));
    mb.define_sprite(1, three(2));
    mb.define_sprite(4, three(std::nullopt));
    mb.symbol_class({{1, "Case" + kase}, {2, "Mid"}, {3, "Leaf"}, {4, "Stray"}});
    swfbuild::Place top;
    top.depth = 1;
    top.id = 1;
    // Top goes on in the root's first frame and stays for the two empty frames after it.
    mb.place(top).show_frame();
    mb.show_frame().show_frame().end();
    const auto path = dir.path / (kase + ".swf");
    flash_test::write_movie(mb, path);
    return path.string();
}

// The name picks the class, the file and the label of a failure; want is the whole trace, in
// order.
struct Case {
    const char* name;
    std::vector<std::string> want;
};

// How to read a line: \"M3 at T2M3L1\" is Mid's script for frame 3, running while Top is on frame
// 2, Mid on 3 and Leaf on 1. An indented goto is a call the running script makes, and the next
// \"back in\" that belongs to it shows the state once the call has returned. Cases with more clips
// add their letters and frames at the end.
std::vector<Case> cases() {
    // Two rules can be followed in the traces. A goto on a clip whose own script is still running
    // waits for that script: in Down, T.gotoAndStop(3) comes back with T still on 1, and T3 runs
    // only after the last \"back in\" of T1's script. A goto to the frame a clip is already on
    // does not run its script again: in Same, M.gotoAndPlay(1) brings no second M1, and when the
    // clips loop to frame 1, L.gotoAndStop(3) brings no second L3.
    return {
        {"Up",
         {
             "document constructed", "T1 at T1M1L1",     "M1 at T1M1L1",       "L1 at T1M1L1",
             "  T.gotoAndStop(2)",   "T2 at T2M1L1",     "  M.gotoAndStop(3)", "M3 at T2M3L1",
             "  L.gotoAndPlay(2)",   "  back in T2M3L1", "exitFrame T2M3L2",   "exitFrame T2M3L2",
             "  back in T2M3L2",     "exitFrame T2M3L2", "  back in T2M3L2",   "exitFrame T2M3L2",
             "L3 at T2M3L3",         "exitFrame T2M3L3", "L1 at T2M3L1",       "  T.gotoAndStop(2)",
             "exitFrame T2M3L1",     "  back in T2M3L1", "exitFrame T2M3L1",   "L2 at T2M3L2",
             "exitFrame T2M3L2",
         }},
        {"Down",
         {
             "document constructed", "T1 at T1M1L1",     "  M.gotoAndPlay(2)", "M2 at T1M2L1",
             "  L.gotoAndStop(3)",   "L3 at T1M2L3",     "  T.gotoAndStop(3)", "  back in T1M2L3",
             "exitFrame T1M2L3",     "  back in T1M2L3", "exitFrame T1M2L3",   "  back in T1M2L3",
             "T3 at T3M2L3",         "exitFrame T3M2L3", "exitFrame T3M2L3",   "M3 at T3M3L3",
             "exitFrame T3M3L3",     "M1 at T3M1L3",     "exitFrame T3M1L3",   "M2 at T3M2L3",
             "  L.gotoAndStop(3)",   "exitFrame T3M2L3", "  back in T3M2L3",   "exitFrame T3M2L3",
         }},
        {"Self",
         {
             "document constructed", "T1 at T1M1L1",       "  T.gotoAndStop(2)", "  back in T1M1L1",
             "T2 at T2M1L1",         "M1 at T2M1L1",       "  M.gotoAndPlay(3)", "  back in T2M1L1",
             "M3 at T2M3L1",         "L1 at T2M3L1",       "  L.gotoAndStop(2)", "  back in T2M3L1",
             "L2 at T2M3L2",         "  M.gotoAndStop(1)", "M1 at T2M1L2",       "  M.gotoAndPlay(3)",
             "  back in T2M1L2",     "M3 at T2M3L2",       "exitFrame T2M3L2",   "exitFrame T2M3L2",
             "  back in T2M3L2",     "exitFrame T2M3L2",   "exitFrame T2M3L2",   "exitFrame T2M3L2",
             "exitFrame T2M3L2",     "M1 at T2M1L2",       "  M.gotoAndPlay(3)", "  back in T2M1L2",
             "M3 at T2M3L2",         "exitFrame T2M3L2",   "exitFrame T2M3L2",   "M1 at T2M1L2",
             "  M.gotoAndPlay(3)",   "  back in T2M1L2",   "M3 at T2M3L2",       "exitFrame T2M3L2",
             "exitFrame T2M3L2",     "M1 at T2M1L2",       "  M.gotoAndPlay(3)", "  back in T2M1L2",
             "M3 at T2M3L2",         "exitFrame T2M3L2",   "exitFrame T2M3L2",
         }},
        {"Same",
         {
             "document constructed", "T1 at T1M1L1",     "  L.gotoAndStop(3)", "M1 at T1M1L3",
             "  M.gotoAndPlay(1)",   "  back in T1M1L3", "L3 at T1M1L3",       "exitFrame T1M1L3",
             "exitFrame T1M1L3",     "  back in T1M1L3", "exitFrame T1M1L3",   "T2 at T2M2L3",
             "M2 at T2M2L3",         "exitFrame T2M2L3", "T3 at T3M3L3",       "M3 at T3M3L3",
             "exitFrame T3M3L3",     "T1 at T1M1L3",     "  L.gotoAndStop(3)", "M1 at T1M1L3",
             "  M.gotoAndPlay(1)",   "  back in T1M1L3", "exitFrame T1M1L3",   "exitFrame T1M1L3",
             "  back in T1M1L3",     "exitFrame T1M1L3",
         }},
        {"Stray",
         {
             "document constructed", "T1 at T1M1L1",       "  M.gotoAndStop(2)", "M2 at T1M2L1S1",
             "  L.gotoAndPlay(3)",   "L3 at T1M2L3S1",     "  S.gotoAndStop(1)", "S1 at T1M2L3S1",
             "  T.gotoAndStop(3)",   "  back in T1M2L3S1", "exitFrame T1M2L3S1", "  back in T1M2L3S1",
             "exitFrame T1M2L3S1",   "  back in T1M2L3S1", "exitFrame T1M2L3S1", "  back in T1M2L3S1",
             "T3 at T3M2L3S1",       "exitFrame T3M2L3S1", "exitFrame T3M2L3S1", "L1 at T3M2L1S1",
             "exitFrame T3M2L1S1",   "L2 at T3M2L2S1",     "exitFrame T3M2L2S1", "L3 at T3M2L3S1",
             "  S.gotoAndStop(1)",   "exitFrame T3M2L3S1", "  back in T3M2L3S1", "exitFrame T3M2L3S1",
         }},
        // B is walked again among the orphans, in its place, once it has
        // left the root.
        {"Orphan",
         {
             "document constructed",   "T1 at T1M1L1",           "  M.gotoAndStop(2)",     "M2 at T1M2L1A1B1C1",
             "  B.gotoAndStop(2)",     "L1 at T1M2L1A1B2C1",     "A1 at T1M2L1A1B2C1",     "B2 at T1M2L1A1B2C1",
             "  L.gotoAndStop(3)",     "L3 at T1M2L3A1B2C1",     "C1 at T1M2L3A1B2C1",     "exitFrame T1M2L3A1B2C1",
             "  back in T1M2L3A1B2C1", "exitFrame T1M2L3A1B2C1", "  back in T1M2L3A1B2C1", "exitFrame T1M2L3A1B2C1",
             "  back in T1M2L3A1B2C1", "exitFrame T1M2L3A1B2C1", "T2 at T2M2L3A1B2C1",     "exitFrame T2M2L3A1B2C1",
             "T3 at T3M2L3A1B2C1",     "exitFrame T3M2L3A1B2C1", "T1 at T1M2L3A1B2C1",     "  M.gotoAndStop(2)",
             "B1 at T1M2L3A1B1C1",     "A1 at T1M2L3A1B1C1",     "C1 at T1M2L3A1B1C1",     "exitFrame T1M2L3A1B1C1",
             "  back in T1M2L3A1B1C1", "exitFrame T1M2L3A1B1C1",
         }},
    };
}

TEST(FlashNestedGotos, ScriptsOfNestedClipsRunInTheOrderTheirGotosGive) {
    // Declared outside the loop because the harness opens each movie by its path, so the folder
    // has to last through the runs.
    testlib::TempFolder dir("flash-nested-gotos");
    for (const auto& c : cases()) {
        SCOPED_TRACE(c.name);
        // Four frames are one more than the timelines have, so a clip that keeps playing from
        // frame 1 wraps round and runs its first script a second time, as T1 does in Same.
        const auto run = flash_test::run_harness(nested_movie(dir, c.name), 4);
        // A failed run ends the whole test here, with the harness's errors, instead of comparing a
        // trace that may be cut short.
        ASSERT_EQ(run.status, 0) << run.errors;
        // Whole vectors are compared, so a script that runs twice, is left out or changes places
        // fails the case, and so does an exitFrame too many.
        EXPECT_EQ(run.traces, c.want) << run.errors;
    }
}

}  // namespace

}  // namespace nested_gotos_test
