// A DefineFunction body that keeps a switch's value in a global register
// while code outside it runs (a getter, a setter, a watcher, a conversion,
// a called function, a native's callback): each body runs as it is and with
// a function defined first (which keeps its names and the global registers
// themselves), and both must trace the same, the registers read by the
// outside code and by the caller after each call included.
#include <gtest/gtest.h>

#include <string>

#include "core/avm1/named_registers.hpp"
#include "core/avm1/tests/harness_traces.hpp"
#include "testlib/avm1asm/avm1asm.hpp"

namespace own_registers_test {

namespace {

struct Case {
    const char* what;
    // Assembled first on the timeline.
    const char* setup;
    // DefineFunction "f" (n, m) { ... }, called as f("p" + i, i).
    const char* body;
    // Whether the body's names and registers may be its own registers.
    bool registers;
};

// Functions the bodies call or reach: they read and store register 0 as
// any function without registers of its own does (the global one).
constexpr const char* kOutside = R"(DefineFunction "read" () {
 Push "read ", r:0
 Add2
 Return
}
DefineFunction "write" () {
 Push "written"
 StoreRegister 0
 Pop
}
DefineFunction "swap" (v) {
 Push "v"
 GetVariable
 StoreRegister 0
 Push 1
 StrictEquals
 If one
 Push "swap's"
 Return
one:
 Push "swap's one"
 Return
}
Push "o", 0, "Object"
NewObject
SetVariable
Push null, "read"
GetVariable
Push "g", 3, "o"
GetVariable
Push "addProperty"
CallMethod
Pop
DefineFunction "setter" (v) {
 Push "set ", "v"
 GetVariable
 Add2
 StoreRegister 0
 Pop
}
Push "setter"
GetVariable
Push "read"
GetVariable
Push "s", 3, "o"
GetVariable
Push "addProperty"
CallMethod
Pop
DefineFunction "watcher" (prop, old, nv) {
 Push "watched ", r:0
 Add2
 Return
}
Push "watcher"
GetVariable
Push "p", 2, "o"
GetVariable
Push "watch"
CallMethod
Pop
Push "v", 0, "Object"
NewObject
SetVariable
Push "v"
GetVariable
Push "valueOf", "read"
GetVariable
SetMember
DefineFunction "order" (x, y) {
 Push "seen", r:0
 SetVariable
 Push 0
 Return
}
)";

// Each body keeps m in register 0 as a switch does, compares it, then
// lets outside code run.
#define AVM1_SWITCH_ON_M " Push \"k\", \"n\"\n GetVariable\n DefineLocal\n Push \"m\"\n GetVariable\n StoreRegister 0\n"

constexpr Case kCases[] = {
    {"a getter reading register 0", kOutside, AVM1_SWITCH_ON_M R"( Push 1
 StrictEquals
 If one
 Push "o"
 GetVariable
 Push "g"
 GetMember
 Return
one:
 Push "k"
 GetVariable
 Return)",
     true},
    {"a called function reading register 0", kOutside, AVM1_SWITCH_ON_M R"( Pop
 Push 0, "read"
 CallFunction
 Push "k"
 GetVariable
 Add2
 Return)",
     true},
    {"a called function writing register 0, read after the call", kOutside, AVM1_SWITCH_ON_M R"( Pop
 Push 0, "write"
 CallFunction
 Pop
 Push r:0
 Return)",
     false},
    {"a called function writing register 0, read by the caller", kOutside, AVM1_SWITCH_ON_M R"( Push 0
 StrictEquals
 If zero
 Push 0, "write"
 CallFunction
 Pop
zero:
 Push "k"
 GetVariable
 Return)",
     true},
    {"a called function switching on register 0 too", kOutside, AVM1_SWITCH_ON_M R"( Pop
 Push "k"
 GetVariable
 Push 1, "swap"
 CallFunction
 Return)",
     true},
    {"a setter writing register 0", kOutside, AVM1_SWITCH_ON_M R"( Pop
 Push "o"
 GetVariable
 Push "s", "k"
 GetVariable
 SetMember
 Push "k"
 GetVariable
 Return)",
     true},
    {"a watcher reading register 0", kOutside, AVM1_SWITCH_ON_M R"( Pop
 Push "o"
 GetVariable
 Push "p", "k"
 GetVariable
 SetMember
 Push "o"
 GetVariable
 Push "p"
 GetMember
 Return)",
     true},
    {"a conversion reading register 0", kOutside, AVM1_SWITCH_ON_M R"( Pop
 Push "k"
 GetVariable
 Push "v"
 GetVariable
 Add2
 Return)",
     true},
    {"a sort's comparator reading register 0", kOutside, AVM1_SWITCH_ON_M R"( Pop
 Push "order"
 GetVariable
 Push 1, 2, 1, 2
 InitArray
 Push "sort"
 CallMethod
 Pop
 Push "seen"
 GetVariable
 Return)",
     true},
};

#undef AVM1_SWITCH_ON_M

// Register 0 holds the caller's value before the first call; it is traced
// after each call.
constexpr const char* kCalls = R"(Push "caller's"
StoreRegister 0
Pop
Push 0, "p0", 2, "f"
CallFunction
Trace
Push r:0
Trace
Push 1, "p1", 2, "f"
CallFunction
Trace
Push r:0
Trace
Push "caller's again"
StoreRegister 0
Pop
Push 2, "p2", 2, "f"
CallFunction
Trace
Push r:0
Trace
)";

// Defined first, this keeps every name of a body in its local scope and
// its registers the global ones.
constexpr const char* kKeepNames = "DefineFunction \"\" () {\n }\n Pop\n";

std::string movie_of(int version, const Case& c, bool names) {
    return ".version " + std::to_string(version) + "\n" + c.setup + "DefineFunction \"f\" (n, m) {\n" +
           (names ? kKeepNames : "") + c.body + "\n}\n" + kCalls;
}

bool takes_registers(const std::string& body) {
    auto bytes = avm1asm::assemble_block(body);
    EXPECT_TRUE(bytes);
    if (!bytes) return false;
    const std::u16string params[] = {u"n", u"m"};
    return pennon_core::avm1::names_to_registers(*bytes, params, nullptr).bytes != nullptr;
}

TEST(Avm1OwnRegisters, OutsideCodeSeesTheBodysRegistersAsTheGeneralCallGivesThem) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(takes_registers(c.body), c.registers);
        EXPECT_FALSE(takes_registers(std::string(kKeepNames) + c.body));
        for (const int version : {6, 7, 8, 10}) {
            SCOPED_TRACE("SWF " + std::to_string(version));
            const std::string by_names = avm1_harness::traces_of_source(movie_of(version, c, true), 1);
            EXPECT_EQ(std::count(by_names.begin(), by_names.end(), '\n'), 6);
            EXPECT_EQ(avm1_harness::traces_of_source(movie_of(version, c, false), 1), by_names);
        }
    }
}

}  // namespace

}  // namespace own_registers_test
