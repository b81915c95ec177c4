// A loop whose condition compares a register with a member of a register's
// object (`i < o.n`, one op that reads the member through its entry) called
// long enough for the entry to hold, then with the member changed in each
// way that makes the direct read give way: the counts the same loop traces
// when it reads the object by name (its ops one by one).
#include <gtest/gtest.h>

#include <string>

#include "core/avm1/tests/harness_traces.hpp"
#include "core/avm1/tests/library_twin.hpp"

namespace member_condition_test {

namespace {

// s = 0 + 1 + ... while i < o.n, all in registers.
constexpr const char* kRegisters = R"(
DefineFunction2 "count" regs=4 flags=SuppressThis|SuppressArguments|SuppressSuper (r:1 o) {
 Push 0
 StoreRegister 2
 Pop
 Push 0
 StoreRegister 3
 Pop
top:
 Push r:3, r:1, "n"
 GetMember
 Less2
 Not
 If done
 Push r:2, r:3
 Add2
 StoreRegister 2
 Pop
 Push r:3
 Increment
 StoreRegister 3
 Pop
 Jump top
done:
 Push r:2
 Return
}
)";

constexpr const char* kNames = R"(
function count(o) {
    var s = 0;
    for (var i = 0; i < o.n; i++) { s = s + i; }
    return s;
}
)";

struct Change {
    const char* what;
    const char* script;  // run before the fourth call
};

const Change kChanges[] = {
    {"nothing", ""},
    {"a fraction", "o.n = 2.5;"},
    {"negative", "o.n = -1;"},
    {"a text", R"(o.n = "4";)"},
    {"a boolean", "o.n = true;"},
    {"deleted", "delete o.n;"},
    {"deleted, on the prototype", "delete o.n; Object.prototype.n = 3;"},
    {"a getter", R"(o.addProperty("n", function () { return 4; }, null);)"},
    {"a getter on the prototype", R"(delete o.n; Object.prototype.addProperty("n", function () { return 2; }, null);)"},
    {"hidden from the version", R"(ASSetPropFlags(o, "n", 0x1000 | 0x2000, 0);)"},
    {"watched", R"(o.watch("n", function (p, a, b) { return b; }); o.n = 6;)"},
    {"the object replaced", "o = {n: 3};"},
    {"an array's length", "o = [1, 2, 3, 4]; o.n = o.length;"},
    {"a text instead", R"(o = "text";)"},
    {"an object of another case", "o = {N: 4};"},
};

std::string program(const Change& change, bool registers) {
    return (registers ? std::string(kRegisters) : avm1_twin::compile(kNames)) + avm1_twin::compile(R"(
var log = "";
var o = {n: 5};
for (var k = 0; k < 40; k++) {
    if (k == 20) { )" + std::string(change.script) + R"( }
    log = log + ":" + count(o);
}
trace(log);
)");
}

TEST(Avm1MemberCondition, AMemberReadInTheConditionIsTheGeneralRead) {
    for (const Change& change : kChanges) {
        SCOPED_TRACE(change.what);
        avm1_harness::expect_same_traces(program(change, true), program(change, false), {":10:10:10"});
    }
}

}  // namespace

}  // namespace member_condition_test
