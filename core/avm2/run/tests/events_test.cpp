// Event dispatch compiled from AS3 (haxe) over a three-level chain of display
// objects (the harness's stand-in display list): the order of phases and
// priorities, stopping, listeners changed during dispatch, a throwing
// listener; the target-phase lines equal node's EventTarget.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "harness.hpp"

namespace events_test {

namespace {

std::string path(const std::string& name) { return std::string(AVM2_RUN_PROGRAMS) + "/" + name; }

std::vector<std::string> lines_with(const std::vector<std::string>& all, const std::string& prefix) {
    std::vector<std::string> out;
    for (const std::string& l : all)
        if (l.rfind(prefix, 0) == 0) out.push_back(l);
    return out;
}

class Events : public ::testing::TestWithParam<bool> {
protected:
    avm2_run::Outcome run() {
        avm2_run::Options options;
        options.optimize = GetParam();
        return avm2_run::run_swf(path("Events.swf"), options);
    }
};

TEST_P(Events, CaptureThenTargetThenBubbleByPriority) {
    const auto out = run();
    ASSERT_EQ(out.uncaught, "");
    const std::vector<std::string> expected = {
        "-- bubbling",
        "C root capture capture",
        "C mid capture capture",
        "C leaf p10 target",
        "C leaf p0 target",
        "C leaf p-5 target",
        "C mid p10 bubble",
        "C mid p0 bubble",
        "C mid p-5 bubble",
        "C root p10 bubble",
        "C root p0 bubble",
        "C root p-5 bubble",
        // No bubbling listener of an ancestor hears a non-bubbling event; the
        // target's own capture listener never runs.
        "-- not bubbling",
        "C root capture capture",
        "C mid capture capture",
        "C leaf p10 target",
        "C leaf p0 target",
        "C leaf p-5 target",
    };
    std::vector<std::string> got(out.lines.begin(), out.lines.begin() + std::min(out.lines.size(), expected.size()));
    EXPECT_EQ(got, expected);
    EXPECT_EQ(lines_with(out.lines, "W "),
              (std::vector<std::string>{"W leaf target=leaf current=leaf", "W mid target=leaf current=mid",
                                        "W root target=leaf current=root"}));
}

TEST_P(Events, StopPropagationAgainstStopImmediatePropagation) {
    const auto out = run();
    // stopPropagation lets the rest of mid's capture listeners run, then ends
    // the walk; stopImmediatePropagation ends it at once.
    EXPECT_EQ(lines_with(out.lines, "S "),
              (std::vector<std::string>{"S root capture a", "S root capture b", "S mid stops", "S mid capture a",
                                        "S mid capture b"}));
    EXPECT_EQ(lines_with(out.lines, "I "), (std::vector<std::string>{"I leaf stops at once"}));
}

TEST_P(Events, ListenersChangedDuringDispatchFollowEachObjectsSnapshot) {
    const auto out = run();
    // mid's list was taken before its listener ran: its new listener waits for
    // the next event; root's list is taken later: the new one hears it and
    // the removed one does not.
    EXPECT_EQ(lines_with(out.lines, "A "),
              (std::vector<std::string>{"A mid adds and removes", "A root late", "A mid adds and removes", "A mid late",
                                        "A root late", "A root late"}));
}

TEST_P(Events, TargetPhaseEqualsNodesEventTarget) {
    const auto out = run();
    std::ifstream in(path("Events.node"));
    std::vector<std::string> node;
    for (std::string l; std::getline(in, l);) node.push_back(l);
    ASSERT_FALSE(node.empty());
    EXPECT_EQ(lines_with(out.lines, "T "), node);
}

TEST_P(Events, ThrowingListenerLetsTheNextOneRun) {
    const auto out = run();
    EXPECT_EQ(lines_with(out.lines, "E "), (std::vector<std::string>{"E first throws", "E second runs", "E after"}));
    ASSERT_EQ(out.log.size(), 1u);
    EXPECT_EQ(out.log[0].rfind("Error dispatching event \"t\": ", 0), 0u) << out.log[0];
    EXPECT_NE(out.log[0].find("boom"), std::string::npos) << out.log[0];
}

INSTANTIATE_TEST_SUITE_P(Optimizer, Events, ::testing::Bool());

}  // namespace

}  // namespace events_test
