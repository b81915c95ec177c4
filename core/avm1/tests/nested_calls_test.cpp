// Calls inside calls, of each shape of function the action loop calls
// itself: a throw through several of them, the recursion limit reached in
// them, and natives that call back into script from inside one. After each
// run no block is left running.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/avm1/tests/machine.hpp"
#include "testlib/logs/log_lines.hpp"

namespace {

using namespace avm1_machine_test;
using pennon::testing::LogLines;

constexpr const char* kTrace = "Push 1, \"trace\"\nCallFunction\nPop\n";

// Nothing of the calls' frames is left once the script ends.
void expect_closed(Avm1& rt, Context&) {
    EXPECT_EQ(rt.blocks_running, 0u);
    EXPECT_EQ(rt.running, nullptr);
}

// down(n): n == 0 ? throw "deep" : down(n - 1), in each shape.
struct Shape {
    const char* name;
    std::string down;
};

std::vector<Shape> shapes() {
    const std::string body_v1 =
        " Push \"n\"\n GetVariable\n Push 0\n Equals2\n Not\n If more\n Push \"deep\"\n Throw\n"
        " more:\n Push \"n\"\n GetVariable\n Decrement\n Push 1, \"down\"\n CallFunction\n Return\n";
    const std::string body_v2 =
        " Push r:1, 0\n Equals2\n Not\n If more\n Push \"deep\"\n Throw\n"
        " more:\n Push r:1\n Decrement\n Push 1, \"down\"\n CallFunction\n Return\n";
    return {
        {"waiting parameters", "DefineFunction \"down\" (n) {\n" + body_v1 + "}\n"},
        {"registers, all suppressed",
         "DefineFunction2 \"down\" regs=2 flags=SuppressThis|SuppressArguments|SuppressSuper (r:1 n) {\n" + body_v2 +
             "}\n"},
        {"registers, arguments waiting", "DefineFunction2 \"down\" regs=2 (r:1 n) {\n" + body_v2 + "}\n"},
    };
}

TEST(Avm1NestedCalls, AThrowFromDeepCallsRunsTheFinallyAndReachesTheCatch) {
    // mid(n) has a try (a loop of its own); down is five calls deep in that
    // try body when it throws.
    const std::string mid =
        "DefineFunction \"mid\" (n) {\n Try {\n  Push \"n\"\n  GetVariable\n  Push 1, \"down\"\n  CallFunction\n"
        "  Return\n } finally {\n  Push \"finally\"\n" +
        std::string(kTrace) + " }\n}\n";
    const std::string main = "Try {\n Push 5, 1, \"mid\"\n CallFunction\n" + std::string(kTrace) +
                             "} catch \"e\" {\n Push \"e\"\n GetVariable\n" + kTrace +
                             // The same calls run once more.
                             " Push \"again\"\n" + kTrace +
                             " Try {\n  Push 3, 1, \"down\"\n  CallFunction\n  Pop\n } catch \"f\" {\n" +
                             "  Push \"f\"\n  GetVariable\n" + kTrace + " }\n}\nPush \"after\"\n" + kTrace;
    for (const Shape& shape : shapes()) {
        SCOPED_TRACE(shape.name);
        for (const int version : {7, 8}) {
            SCOPED_TRACE(version);
            const auto r = run_program(shape.down + mid + main, version, {}, Library::Run, expect_closed);
            EXPECT_EQ(r.joined(), "finally\ndeep\nagain\ndeep\nafter\n");
            EXPECT_EQ(r.stack_len, 0u);
        }
    }
}

// r(n) = n > 0 ? r(n - 1) + 1 : 0, then trace(r(N)) and "after": as a
// function called by name and as a method of an object.
TEST(Avm1NestedCalls, TheRecursionLimitEndsTheCallsInsideTheLoop) {
    struct Case {
        const char* name;
        std::string definition, call_self, call_top;
    };
    const std::vector<Case> cases = {
        {"function by name",
         "DefineFunction2 \"r\" regs=2 flags=SuppressThis|SuppressArguments|SuppressSuper (r:1 n) {\n",
         " Push 1, \"r\"\n CallFunction\n", ", 1, \"r\"\nCallFunction\n"},
        {"method",
         "Push \"o\", 0\nInitObject\nSetVariable\nPush \"o\"\nGetVariable\nPush \"m\"\n"
         "DefineFunction2 \"\" regs=2 (r:1 n) {\n",
         " Push 1, \"o\"\n GetVariable\n Push \"m\"\n CallMethod\n",
         ", 1, \"o\"\nGetVariable\nPush \"m\"\nCallMethod\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string body = c.definition + " Push r:1, 0\n Greater\n Not\n If base\n Push r:1\n Decrement\n" +
                                 c.call_self + " Increment\n Return\n base:\n Push 0\n Return\n}\n" +
                                 (c.definition[0] == 'P' ? "SetMember\n" : "");
        auto program = [&](int n) {
            return body + "Push " + std::to_string(n) + c.call_top + kTrace + "Push \"after\"\n" + kTrace;
        };
        {
            LogLines log("pennon_core::avm1::runtime");
            const auto ok = run_program(program(253), 7, {}, Library::Run, expect_closed);
            EXPECT_EQ(ok.joined(), "253\nafter\n");
            EXPECT_FALSE(ok.halted);
            EXPECT_TRUE(log.lines().empty());
        }
        LogLines log("pennon_core::avm1::runtime");
        const auto over = run_program(program(254), 7, {}, Library::Run, expect_closed);
        EXPECT_TRUE(over.traces.empty());
        EXPECT_TRUE(over.halted);
        const std::vector<std::string> expected = {
            "255 levels of function recursion were exceeded in one action list. This is probably an infinite loop.",
            "No more actions will be executed in this movie."};
        EXPECT_EQ(log.lines(), expected);
    }
}

TEST(Avm1NestedCalls, ANativeInsideACallRunsScriptInALoopOfItsOwn) {
    // outer(a) -> sorted(a) -> a.sort(cmp) -> cmp(x, y) -> key(x), key(y):
    // the comparator runs in a loop the sort starts, inside two calls.
    const std::string program =
        "DefineFunction \"key\" (v) {\n Push \"v\"\n GetVariable\n Push 10\n Modulo\n Return\n}\n"
        "DefineFunction \"cmp\" (x, y) {\n Push \"x\"\n GetVariable\n Push 1, \"key\"\n CallFunction\n"
        " Push \"y\"\n GetVariable\n Push 1, \"key\"\n CallFunction\n Subtract\n Return\n}\n"
        "DefineFunction \"sorted\" (a) {\n Push \"cmp\"\n GetVariable\n Push 1, \"a\"\n GetVariable\n"
        " Push \"sort\"\n CallMethod\n Push \",\", 1\n Push \"a\"\n GetVariable\n Push \"join\"\n CallMethod\n"
        " Return\n}\n"
        "DefineFunction \"outer\" (a) {\n Push \"a\"\n GetVariable\n Push 1, \"sorted\"\n CallFunction\n"
        " Push \"!\"\n Add2\n Return\n}\n"
        "Push 13, 21, 39, 4, 4\nInitArray\nPush 1, \"outer\"\nCallFunction\n" +
        std::string(kTrace) + "Push 5, 16, 2, 3\nInitArray\nPush 1, \"outer\"\nCallFunction\n" + kTrace;
    for (const int version : {7, 8}) {
        SCOPED_TRACE(version);
        const auto r = run_program(program, version, {}, Library::Run, expect_closed);
        EXPECT_EQ(r.joined(), "21,13,4,39!\n2,5,16!\n");
    }
}

}  // namespace
