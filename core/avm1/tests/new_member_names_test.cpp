// A constructor's stores of new members (`this.x = 1`) warmed on one class
// while each new object first holds a name given to the constructor: the
// member's own name, its other spelling, names the map keeps places for
// (`length`, `__resolve`, `__proto__`), a decimal one, and, in a second
// class, enough members before it that the map outgrows its room and takes
// its index. Each object's entries, in their order, must be what the same
// constructor gives when run once (a body of its own, cold).
#include <gtest/gtest.h>

#include <string>
#include <vector>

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

// A constructor whose own ops store each of `names` by its constant name
// (`this.length = 0`, ...): a name the small append never takes keeps its
// op's entry all the same, each later store taking the other append; then
// it traces this[0].
std::string fixed_ctor(const std::string& c, const std::vector<std::string>& names) {
    std::string s = "DefineFunction \"" + c + "\" () {\n";
    int v = 0;
    for (const std::string& m : names)
        s += "Push \"this\"\nGetVariable\nPush \"" + m + "\", " + std::to_string(v++) + "\nSetMember\n";
    // this[0] by a number: found past the element run only in a map that
    // knows it holds a decimal name.
    return s + "Push \"this\"\nGetVariable\nPush 0\nGetMember\nTrace\n}\n";
}

std::string fixed_pass(const std::string& c) {
    return "Push 0, \"" + c + "\"\nNewObject\nPush 1, \"show\"\nCallFunction\nPop\n";
}

TEST(Avm1NewMemberNames, ConstantNamesTheSmallAppendRefusesStoreAsColdConstructorsDo) {
    struct Case {
        const char* what;
        std::vector<std::string> names;
        const char* marker;
    };
    const Case cases[] = {
        {"length first", {"length", "x", "y", "z"}, "length=0,"},
        {"resolve among others", {"x", "__resolve", "y", "z"}, "__resolve=1,"},
        {"decimal among others", {"x", "0", "y", "z"}, "0=1,"},
        {"past the map's room", {"a", "b", "c", "d", "e", "f", "g", "length", "x", "y", "z"}, "length=7,"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string fast = std::string(kShow) + fixed_ctor("C", c.names), general = kShow;
        for (int i = 0; i < 3; ++i) {
            fast += fixed_pass("C");
            const std::string cold = "C" + std::to_string(i);
            general += fixed_ctor(cold, c.names) + fixed_pass(cold);
        }
        avm1_harness::expect_same_traces(fast, general, {c.marker});
    }
}

// count.apply(null, this) before and after the constructor stores
// `this.length = 2` by its op: the map's kept place of `length` (none, from
// the first apply) must not answer the second.
std::string length_ctor(const std::string& c) {
    const std::string apply =
        "Push \"this\"\nGetVariable\nPush null, 2, \"count\"\nGetVariable\nPush "
        "\"apply\"\nCallMethod\nPop\n";
    return "DefineFunction \"" + c + "\" () {\n" + apply +
           "Push \"this\"\nGetVariable\nPush \"x\", 1\nSetMember\nPush \"this\"\nGetVariable\nPush "
           "\"length\", 2\nSetMember\n" +
           apply + "}\n";
}

const char* kCount = R"(DefineFunction "count" () {
Push "arguments"
GetVariable
Push "length"
GetMember
Trace
}
)";

TEST(Avm1NewMemberNames, LengthStoredByItsOwnOpIsWhatApplyThenReads) {
    std::string fast = std::string(kCount) + length_ctor("C"), general = kCount;
    for (int i = 0; i < 3; ++i) {
        fast += fixed_pass("C");
        const std::string cold = "C" + std::to_string(i);
        general += length_ctor(cold) + fixed_pass(cold);
    }
    avm1_harness::expect_same_traces(std::string(kShow) + fast, std::string(kShow) + general, {"0\n2\n"});
}

}  // namespace

}  // namespace new_member_names_test
