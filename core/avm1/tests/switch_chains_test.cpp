// A switch's compare chain (the value in a register, a StrictEquals or
// Equals2 and an If per case, with Not and without) on values of every kind,
// in a loop on the timeline, in a DefineFunction (its register its own once
// the body is rewritten) and in a DefineFunction2, against the same chain
// written out once per value on the timeline (the generic actions), in
// every version whose rules differ: an object's valueOf must still run for
// Equals2, an object compares by identity for StrictEquals.
#include <gtest/gtest.h>

#include <span>
#include <string>

#include "core/avm1/named_registers.hpp"
#include "core/avm1/tests/library_twin.hpp"
#include "core/avm1/tests/machine.hpp"

namespace switch_chains_test {

namespace {

// The cases: the value a Push gives and the comparison; `negated` takes
// the If when they differ (Not before it).
struct Case {
    const char* value;
    const char* compare;
    bool negated;
};

// A switch's (StrictEquals alone: its register stays the body's own in a
// rewritten DefineFunction), then with Equals2 among them.
constexpr Case kStrict[] = {
    {"0", "StrictEquals", false},    {"1.5", "StrictEquals", false},  {"\"walk\"", "StrictEquals", false},
    {"c:0", "StrictEquals", false},  {"null", "StrictEquals", false}, {"undefined", "StrictEquals", false},
    {"true", "StrictEquals", false}, {"4", "StrictEquals", true},
};
constexpr Case kLoose[] = {
    {"0", "StrictEquals", false},   {"\"2\"", "Equals2", false},     {"3", "Equals2", false},
    {"c:0", "StrictEquals", false}, {"undefined", "Equals2", false}, {"null", "Equals2", true},
    {"\"\"", "Equals2", false},     {"\"x\"", "Equals2", true},      {"1.5", "StrictEquals", false},
};

// What the values are: one per pass. `o` traces when its valueOf runs.
constexpr const char* kSetup =
    "var o = {}; o.valueOf = function () { trace(\"valueOf\"); return 3; }; var same = {}; "
    "var vals = [0, 1.5, \"walk\", \"wa\" + \"lk\", \"jump\", null, undefined, true, false, 2, \"2\", 3, \"3\", "
    "o, same, \"\", 0 * -1, NaN, \"x\", 4, \"4\", \"1.5\", 1 / 0];";

// The chain on register `reg`, its value on the stack first; each case
// traces its number, the default "none".
std::string chain(std::span<const Case> cases, const std::string& reg, const std::string& tag) {
    std::string s = "StoreRegister " + reg + "\n";
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        s += std::string("Push ") + (i ? "r:" + reg + ", " : "") + c.value + "\n" + c.compare + "\n" +
             (c.negated ? "Not\n" : "") + "If " + tag + "c" + std::to_string(i) + "\n";
    }
    s += "Jump " + tag + "none\n";
    for (std::size_t i = 0; i < cases.size(); ++i)
        s += tag + "c" + std::to_string(i) + ":\nPush \"" + std::to_string(i) +
             "\", 1, \"trace\"\nCallFunction\nPop\n" + "Jump " + tag + "end\n";
    return s + tag + "none:\nPush \"none\", 1, \"trace\"\nCallFunction\nPop\n" + tag + "end:\n";
}

constexpr int kValues = 23;

std::string pool() { return "ConstantPool \"walk\"\n"; }

// Each value through the chain on the timeline, one after another (no
// jump back: the generic actions).
std::string written_out(std::span<const Case> cases) {
    std::string s = pool() + avm1_twin::compile(kSetup) + pool();
    for (int i = 0; i < kValues; ++i)
        s += "Push \"vals\"\nGetVariable\nPush " + std::to_string(i) + "\nGetMember\n" +
             chain(cases, "0", "w" + std::to_string(i));
    return s;
}

// A loop over the values; `call` takes the value on the stack.
std::string looped(const std::string& before, const std::string& call) {
    std::string s = pool() + avm1_twin::compile(kSetup) + pool() + before;
    s += "Push \"i\", 0\nSetVariable\ntop:\nPush \"i\"\nGetVariable\nPush " + std::to_string(kValues) +
         "\nLess2\nNot\nIf done\nPush \"vals\"\nGetVariable\nPush \"i\"\nGetVariable\nGetMember\n" + call +
         "Push \"i\", \"i\"\nGetVariable\nIncrement\nSetVariable\nJump top\ndone:\n";
    return s;
}

std::string on_the_timeline(std::span<const Case> cases) { return looped("", chain(cases, "0", "t")); }

// The function's body: a local first, so that the rewrite takes it.
std::string function_body(std::span<const Case> cases) {
    return "Push \"k\", 1\nDefineLocal\nPush \"v\"\nGetVariable\n" + chain(cases, "0", "f");
}

std::string in_a_function(std::span<const Case> cases) {
    return looped("DefineFunction \"f\" (v) {\n" + function_body(cases) + "}\n", "Push 1, \"f\"\nCallFunction\nPop\n");
}

std::string in_a_function2(std::span<const Case> cases) {
    return looped(
        "DefineFunction2 \"g\" regs=3 flags=SuppressThis|SuppressArguments|SuppressSuper (r:1 v) {\nPush r:1\n" +
            chain(cases, "2", "g") + "}\n",
        "Push 1, \"g\"\nCallFunction\nPop\n");
}

bool takes_registers(const std::string& body) {
    auto bytes = avm1asm::assemble_block(body);
    EXPECT_TRUE(bytes);
    if (!bytes) return false;
    const std::u16string params[] = {u"v"};
    return pennon_core::avm1::names_to_registers(*bytes, params, nullptr).bytes != nullptr;
}

void expect_as_written_out(std::span<const Case> cases) {
    const std::string once = written_out(cases);
    for (const uint8_t version : {5, 6, 7, 8, 10}) {
        SCOPED_TRACE("SWF " + std::to_string(version));
        const auto expected = avm1_machine_test::run_program(once, version);
        // One line a value, and valueOf's own for each Equals2 it meets.
        ASSERT_GE(expected.traces.size(), size_t(kValues));
        for (const std::string& program : {on_the_timeline(cases), in_a_function(cases), in_a_function2(cases)}) {
            const auto got = avm1_machine_test::run_program(program, version);
            EXPECT_EQ(got.joined(), expected.joined());
        }
    }
}

TEST(Avm1SwitchChains, StrictChainsTraceWhatTheGenericActionsGive) {
    EXPECT_TRUE(takes_registers(function_body(kStrict)));
    expect_as_written_out(kStrict);
}

TEST(Avm1SwitchChains, LooseChainsRunValueOfAsTheGenericActionsDo) {
    // Equals2 may run code: the register stays the global one.
    EXPECT_FALSE(takes_registers(function_body(kLoose)));
    expect_as_written_out(kLoose);
}

}  // namespace

}  // namespace switch_chains_test
