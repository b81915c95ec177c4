// Array.prototype.shift and unshift through the whole player: the edges that
// move elements one by one (holes, accessors, watchers, the prototype, plain
// objects, a length past the elements) and plain arrays, each object traced
// after as for..in sees it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/avm1/tests/headless_script.hpp"

namespace array_shift_player_test {

namespace {

// dump(o): "key=value " for each key for..in gives, then "len" and the length.
constexpr const char* kDump = R"(
DefineFunction "dump" (o) {
 Push "s", ""
 DefineLocal
 Push "o"
 GetVariable
 Enumerate2
loop:
 PushDuplicate
 Push null
 Equals2
 If done
 Push "k"
 StackSwap
 DefineLocal
 Push "s", "s"
 GetVariable
 Push "k"
 GetVariable
 Add2
 Push "="
 Add2
 Push "o"
 GetVariable
 Push "k"
 GetVariable
 GetMember
 Add2
 Push " "
 Add2
 SetVariable
 Jump loop
done:
 Pop
 Push "s"
 GetVariable
 Push "len "
 Add2
 Push "o"
 GetVariable
 Push "length"
 GetMember
 Add2
 Return
}
)";

// a = [x, y, z]
std::string make_xyz(const char* var) {
    return std::string("Push \"") + var + "\", \"z\", \"y\", \"x\", 3\nInitArray\nSetVariable\n";
}
// Traces what var.method(args...) gave, then dump(var).
std::string call_and_dump(const char* var, const char* method, const char* args = "0") {
    return std::string("Push ") + args + ", \"" + var + "\"\nGetVariable\nPush \"" + method +
           "\"\nCallMethod\nPush 1, \"trace\"\nCallFunction\nPop\n" + "Push \"" + var +
           "\"\nGetVariable\nPush 1, \"dump\"\nCallFunction\nPush 1, \"trace\"\nCallFunction\nPop\n";
}

std::string script() {
    std::string s = kDump;
    // a plain array, shifted twice; and one with a name after its elements
    s += make_xyz("a") + call_and_dump("a", "shift") + call_and_dump("a", "shift");
    s += make_xyz("n") + "Push \"n\"\nGetVariable\nPush \"foo\", \"f\"\nSetMember\n" + call_and_dump("n", "shift");
    // a hole
    s += make_xyz("h") + "Push \"h\"\nGetVariable\nPush 1\nDelete\nPop\n" + call_and_dump("h", "shift");
    // a getter on an index
    s += make_xyz("g") +
         "Push null\nDefineFunction () {\n Push \"got\"\n Return\n}\nPush \"1\", 3, \"g\"\nGetVariable\n"
         "Push \"addProperty\"\nCallMethod\nPop\n" +
         call_and_dump("g", "shift");
    // a watcher on an index
    s += make_xyz("w") +
         "DefineFunction (p, o, v) {\n Push \"watched \", \"p\"\n GetVariable\n Add2\n Push 1, \"trace\"\n"
         " CallFunction\n Pop\n Push \"v\"\n GetVariable\n Return\n}\nPush \"1\", 2, \"w\"\nGetVariable\n"
         "Push \"watch\"\nCallMethod\nPop\n" +
         call_and_dump("w", "shift");
    // an element of the prototype at a hole
    s += make_xyz("p") + "Push \"p\"\nGetVariable\nPush 1\nDelete\nPop\n" +
         "Push \"Array\"\nGetVariable\nPush \"prototype\"\nGetMember\nPush 1, \"q\"\nSetMember\n" +
         call_and_dump("p", "shift") +
         "Push \"Array\"\nGetVariable\nPush \"prototype\"\nGetMember\nPush 1\nDelete\nPop\n";
    // Array.prototype.shift.call on a plain object
    s += "Push \"o\", 0\nInitObject\nSetVariable\n"
         "Push \"o\"\nGetVariable\nPush 0, \"x\"\nSetMember\n"
         "Push \"o\"\nGetVariable\nPush 1, \"y\"\nSetMember\n"
         "Push \"o\"\nGetVariable\nPush \"length\", 2\nSetMember\n"
         "Push \"o\"\nGetVariable\nPush 1, \"Array\"\nGetVariable\nPush \"prototype\"\nGetMember\nPush "
         "\"shift\"\nGetMember\n"
         "Push \"call\"\nCallMethod\nPush 1, \"trace\"\nCallFunction\nPop\n"
         "Push \"o\"\nGetVariable\nPush 1, \"dump\"\nCallFunction\nPush 1, \"trace\"\nCallFunction\nPop\n";
    // a length set past the elements
    s += make_xyz("l") + "Push \"l\"\nGetVariable\nPush \"length\", 5\nSetMember\n" + call_and_dump("l", "shift");
    // an undeletable element
    s += make_xyz("d") + "Push 0, 2, \"1\", \"d\"\nGetVariable\nPush 4, \"ASSetPropFlags\"\nCallFunction\nPop\n" +
         call_and_dump("d", "shift");
    // unshift onto a plain array
    s += make_xyz("u") + call_and_dump("u", "unshift", "\"v\", \"u\", 2");
    return s;
}

TEST(ArrayShiftInThePlayer, EdgesAndPlainArrays) {
    const std::vector<std::string> want = {
        "x", "1=z 0=y len 2",  // plain, shifted twice
        "y", "0=z len 1",
        "x", "1=z 0=y foo=f len 2",                    // the elements go after the other names
        "x", "1=z 0=undefined len 2",                  // the hole becomes an element
        "x", "1=z 0=y len 2",                          // the getter's stored value moves
        "x", "1=z 0=y len 2",                          // no watcher called
        "x", "1=z 0=undefined len 2",                  // the prototype's element doesn't show through
        "x", "0=y length=2 1=y len 2",                 // a plain object keeps its length and last element
        "x", "3=undefined 2=undefined 1=z 0=y len 4",  // holes past the elements become elements
        "x", "0=y 1=z len 2",                          // the undeletable element keeps its place
        "5", "1=v 0=u 2=x 3=y 4=z len 5",              // unshift's order of definition
    };
    EXPECT_EQ(avm1_headless::traced_lines(script()), want);
}

}  // namespace

}  // namespace array_shift_player_test
