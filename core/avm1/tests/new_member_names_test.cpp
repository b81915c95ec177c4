// A constructor's stores of new members (`this.x = 1`) warmed on one class
// while each new object first holds a name given to the constructor: the
// member's own name, its other spelling, names the map keeps places for
// (`length`, `__resolve`, `__proto__`), a decimal one, and, in a second
// class, enough members before it that the map outgrows its room and takes
// its index. Each object's entries, in their order, must be what the same
// constructor gives when run once (a body of its own, cold).
#include <gtest/gtest.h>

#include <string>

#include "core/avm1/tests/harness_traces.hpp"

namespace new_member_names_test {

namespace {

const char* const kKeys[] = {"a", "x", "X", "length", "__resolve", "0", "z", "b", "__proto__", "y", "a"};

// this[k] = "K", after `before` members of their own; then this.x, this.y
// and this.z.
std::string ctor(const std::string& name, int before) {
    std::string s = "DefineFunction \"" + name + "\" (k) {\n";
    for (int i = 0; i < before; ++i)
        s += "Push \"this\"\nGetVariable\nPush \"m" + std::to_string(i) + "\", " + std::to_string(i) + "\nSetMember\n";
    s += "Push \"this\"\nGetVariable\nPush \"k\"\nGetVariable\nPush \"K\"\nSetMember\n";
    for (const char* m : {"x", "y", "z"})
        s += std::string("Push \"this\"\nGetVariable\nPush \"") + m + "\", \"v" + m + "\"\nSetMember\n";
    return s + "}\n";
}

// show(o): traces o's enumerable entries in order, then o.x, o.y and o.z.
const char* kShow = R"(DefineFunction2 "show" regs=4 flags=SuppressThis|SuppressArguments|SuppressSuper (r:3 o) {
Push ""
StoreRegister 2
Pop
Push r:3
Enumerate2
next:
StoreRegister 1
Push null
Equals2
If done
Push r:2, r:1, "=", r:3, r:1
GetMember
Add2
Add2
Push ","
Add2
Add2
StoreRegister 2
Pop
Jump next
done:
Push r:2, "|", r:3, "x"
GetMember
Add2
Add2
Push r:3, "y"
GetMember
Add2
Push r:3, "z"
GetMember
Add2
Trace
}
)";

// One pass: show(new c(key)).
std::string pass(const std::string& c, const std::string& key) {
    return "Push \"" + key + "\", 1, \"" + c + "\"\nNewObject\nPush 1, \"show\"\nCallFunction\nPop\n";
}

// Warm: C and D, each with one body, constructed for each key in turn.
std::string warm() {
    std::string s = std::string(kShow) + ctor("C", 0) + ctor("D", 9);
    for (const char* k : kKeys) s += pass("C", k) + pass("D", k);
    return s;
}

// Cold: each construction by a body of its own, run once.
std::string cold() {
    std::string s = kShow;
    int n = 0;
    for (const char* k : kKeys) {
        const std::string c = "C" + std::to_string(n), d = "D" + std::to_string(n);
        ++n;
        s += ctor(c, 0) + ctor(d, 9) + pass(c, k) + pass(d, k);
    }
    return s;
}

TEST(Avm1NewMemberNames, StoresAfterNamesOfEachKindMakeTheEntriesColdConstructorsMake) {
    const std::string fast = warm(), general = cold();
    // The same member stored over, the decimal key, and the tenth member on.
    avm1_harness::expect_same_traces(fast, general, {"x=vx,", "0=K,", "m8=8,"});
}

}  // namespace

}  // namespace new_member_names_test
