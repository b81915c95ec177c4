// Calls inside calls, of each shape of function the action loop calls
// itself: a throw through several of them, natives that call back into
// script from inside one, and a body decoded while calls of it are open (the
// recursion limit reached in them is in limits_test). After each run no
// block is left running.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/avm1/tests/machine.hpp"

namespace {

using namespace avm1_machine_test;

constexpr const char* kTrace = "Push 1, \"trace\"\nCallFunction\nPop\n";

// Nothing of the calls' frames is left once the script ends.
void expect_closed(Avm1& rt, Context&) { EXPECT_EQ(rt.running, nullptr); }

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

TEST(Avm1NestedCalls, ABodyDecodedInItsFirstRunServesTheCallsInsideAndAfterIt) {
    // f(n): s = 0; for (i = 0; i < n; i++) s = s + f(i) + 1; return s, that
    // is 2^n - 1. The first call reads the body from its bytes until its
    // loop jumps back, then decodes it with calls of it still open below and
    // still to come inside the loop; the calls after use that block.
    const std::string loop_v2 =
        " Push 0\n StoreRegister 2\n Pop\n Push 0\n StoreRegister 3\n Pop\n"
        " top:\n Push r:3, r:1\n Less2\n Not\n If done\n"
        " Push r:2, r:3, 1, \"f\"\n CallFunction\n Add2\n Push 1\n Add2\n StoreRegister 2\n Pop\n"
        " Push r:3\n Increment\n StoreRegister 3\n Pop\n Jump top\n done:\n Push r:2\n Return\n}\n";
    // (Its locals made by DefineLocal: the general call.)
    const std::string loop_v1 =
        "DefineFunction \"f\" (n) {\n Push \"s\", 0\n DefineLocal\n Push \"i\", 0\n DefineLocal\n"
        " top:\n Push \"i\"\n GetVariable\n Push \"n\"\n GetVariable\n Less2\n Not\n If done\n"
        " Push \"s\", \"s\"\n GetVariable\n Push \"i\"\n GetVariable\n Push 1, \"f\"\n CallFunction\n Add2\n"
        " Push 1\n Add2\n SetVariable\n Push \"i\", \"i\"\n GetVariable\n Increment\n SetVariable\n Jump top\n"
        " done:\n Push \"s\"\n GetVariable\n Return\n}\n";
    const std::vector<Shape> loops = {
        {"registers, all suppressed",
         "DefineFunction2 \"f\" regs=4 flags=SuppressThis|SuppressArguments|SuppressSuper (r:1 n) {\n" + loop_v2},
        {"registers, arguments waiting", "DefineFunction2 \"f\" regs=4 (r:1 n) {\n" + loop_v2},
        {"locals by name", loop_v1},
    };
    const std::string main = "Push 5, 1, \"f\"\nCallFunction\n" + std::string(kTrace) +
                             "Push 3, 1, \"f\"\nCallFunction\n" + kTrace + "Push 6, 1, \"f\"\nCallFunction\n" + kTrace;
    for (const Shape& shape : loops) {
        SCOPED_TRACE(shape.name);
        for (const int version : {7, 8}) {
            SCOPED_TRACE(version);
            const auto r = run_program(shape.down + main, version, {}, Library::Run, expect_closed);
            EXPECT_EQ(r.joined(), "31\n7\n63\n");
            EXPECT_EQ(r.stack_len, 0u);
        }
    }
}

}  // namespace
