// Variables of clips read by name through the scope chain in a headless
// player, in loops whose later passes take the cached lookups: a clip's own
// variables come before its children and display properties, and a cached
// read agrees with an uncached one when the variables change and when the
// clip leaves the display list.
#include <functional>
#include <string>

#include "core/avm1/tests/clip_player.hpp"
#include "core/avm1/tests/lookup_probes.hpp"

namespace timeline_variables_test {

namespace {

using avm1_clips::ClipPlayer;

std::string run(std::uint8_t version, const std::string& code) {
    ClipPlayer p(avm1_clips::clip_c_movie(version, code));
    EXPECT_TRUE(p.ok());
    if (!p.ok()) return {};
    p.step();
    return p.take();
}

// Five passes of one loop (decoded from the second, so later reads are
// cached) append typeof(c) and _x to seen; the second pass makes c a
// variable, the fourth deletes it.
constexpr const char* kShadow = R"(
ConstantPool "c", "seen", " ", "_x"
Push c:1, ""
SetVariable
Push 0
StoreRegister 1
Pop
loop:
 Push c:1, c:1
 GetVariable
 Push c:0
 GetVariable
 TypeOf
 Add2
 Push c:2
 Add2
 Push c:3
 GetVariable
 Add2
 Push c:2
 Add2
 SetVariable
 Push r:1, 1
 Equals2
 Not
 If keep
 Push c:0, 5
 SetVariable
keep:
 Push r:1, 3
 Equals2
 Not
 If stay
 Push c:0
 Delete2
 Pop
stay:
 Push r:1
 Increment
 StoreRegister 1
 Push 5
 Less2
 If loop
Push c:1
GetVariable
Trace
)";

TEST(TimelineVariables, AClipsVariableComesBeforeItsChildOfTheSameName) {
    for (std::uint8_t version : {6, 7, 8}) {
        EXPECT_EQ(run(version, kShadow), "movieclip 0 movieclip 0 number 0 number 0 movieclip 0 \n")
            << "SWF " << int(version);
    }
}

// A 70-character name: pooled names are interned (so their reads are
// cached), a pushed text that long is made afresh (so never cached).
const std::string kLong(70, 'v');

// The clip k (made by createEmptyMovieClip) gets the variable; four passes
// under SetTarget "k" trace the cached and the uncached read; the second
// pass removes k.
std::string removal_program() {
    return R"(
ConstantPool ")" +
           kLong +
           R"(", "k", "_root", "removeMovieClip", "|", "createEmptyMovieClip"
Push c:0, "root"
SetVariable
Push 5, c:1, 2, c:2
GetVariable
Push c:5
CallMethod
Push c:0, "clip"
SetMember
SetTarget "k"
Push 0
StoreRegister 1
Pop
loop:
 Push c:0
 GetVariable
 Push c:4
 Add2
 Push ")" + kLong +
           R"("
 GetVariable
 Add2
 Trace
 Push r:1, 1
 Equals2
 Not
 If keep
 Push 0, c:2
 GetVariable
 Push c:1
 GetMember
 Push c:3
 CallMethod
 Pop
keep:
 Push r:1
 Increment
 StoreRegister 1
 Push 4
 Less2
 If loop
SetTarget ""
)";
}

TEST(TimelineVariables, ACachedReadAgreesWithAnUncachedOneOnceTheClipIsRemoved) {
    const std::string out = run(8, removal_program());
    const std::vector<std::string> lines = avm1_lookup_probes::lines_of(out);
    ASSERT_EQ(lines.size(), 4u) << out;
    EXPECT_EQ(lines[0], "clip|clip");
    EXPECT_EQ(lines[1], "clip|clip");
    for (const auto& l : lines) {
        const auto bar = l.find('|');
        ASSERT_NE(bar, std::string::npos) << l;
        EXPECT_EQ(l.substr(0, bar), l.substr(bar + 1)) << out;
    }
    // Removed, k no longer answers its own variable.
    EXPECT_NE(lines[2], "clip|clip") << out;
}

// A text field bound to a timeline variable in the middle of a loop that
// stores it (the later stores cached) shows each value stored after.
TEST(TimelineVariables, ATextFieldBoundMeanwhileFollowsTheStores) {
    swfbuild::MovieBuilder m(8);
    m.stage(100, 100).frame_rate(24);
    m.do_action(avm1_clips::script(R"(
        var t = this.createTextField("t", 3, 0, 0, 100, 20);
        var out = "";
        for (var i = 0; i < 6; i++) {
            score = "s" + i;
            if (i == 2) t.variable = "score";
            out = out + t.text + ",";
        }
        trace(out);
    )"));
    m.show_frame().end();
    ClipPlayer p(m.build());
    ASSERT_TRUE(p.ok());
    p.step();
    EXPECT_EQ(p.take(), ",,s2,s3,s4,s5,\n");
}

// The steps compilers emit for n++ on a timeline variable and on a local
// register, run fused once their caches hold: a text in the variable or the
// register is converted as Increment converts it, and a watcher installed
// meanwhile sees each later store.
constexpr const char* kSteps = R"(
ConstantPool "n", "k", "log", "watch", "w", ">", " ", "f"
DefineFunction "w" (p, o, v) {
 Push c:2, c:2
 GetVariable
 Push "o"
 GetVariable
 Add2
 Push c:5
 Add2
 Push "v"
 GetVariable
 Add2
 Push c:6
 Add2
 SetVariable
 Push "v"
 GetVariable
 Return
}
DefineFunction2 "f" regs=3 flags=SuppressThis|SuppressArguments|SuppressSuper () {
 Push "1"
 StoreRegister 1
 Pop
 Push 0
 StoreRegister 2
 Pop
top:
 Push r:2, 3
 Less2
 Not
 If end
 Push r:1
 Increment
 StoreRegister 1
 Pop
 Push r:2
 Increment
 StoreRegister 2
 Pop
 Jump top
end:
 Push r:1
 Return
}
Push c:2, ""
SetVariable
Push c:0, "3"
SetVariable
Push c:1, 0
SetVariable
loop:
 Push c:1
 GetVariable
 Push 5
 Less2
 Not
 If done
 Push c:0, c:0
 GetVariable
 Increment
 SetVariable
 Push c:1
 GetVariable
 Push 2
 Equals2
 Not
 If skip
 Push c:4
 GetVariable
 Push c:0, 2, "this"
 GetVariable
 Push c:3
 CallMethod
 Pop
skip:
 Push c:1, c:1
 GetVariable
 Increment
 SetVariable
 Jump loop
done:
Push c:0
GetVariable
Push c:6
Add2
Push c:2
GetVariable
Add2
Trace
Push 0, c:7
CallFunction
Trace
)";

TEST(TimelineVariables, FusedStepsConvertTextAndMeetWatchers) {
    for (std::uint8_t version : {6, 8}) EXPECT_EQ(run(version, kSteps), "8 6>7 7>8 \n4\n") << "SWF " << int(version);
}

// The statements compilers emit on timeline variables, run as one op each
// once decoded: a = b + c (and * , -), x = <top> - a with and without the
// store, the loop's condition i < 8, and r = r + s in local registers. The
// variables turn into texts, a watcher comes to one of them, and a setter to
// another, while the loop runs. `name` gives how a variable's name is pushed:
// pooled (so the statements are fused and their lookups cached) or as a
// literal too long to be interned (so they run action by action, uncached).
std::string statements(const std::function<std::string(int)>& name) {
    const std::string a = name(0), b = name(1), c = name(2), i = name(3), d = name(4), e = name(5);
    return R"(
DefineFunction "w" (p, o, v) {
 Push "log", "log"
 GetVariable
 Push "o"
 GetVariable
 Add2
 Push ">"
 Add2
 Push "v"
 GetVariable
 Add2
 Push " "
 Add2
 SetVariable
 Push "v"
 GetVariable
 Return
}
DefineFunction "g" () {
 Push "got"
 Return
}
DefineFunction "s" (v) {
 Push "log", "log"
 GetVariable
 Push "set "
 Add2
 Push "v"
 GetVariable
 Add2
 Push " "
 Add2
 SetVariable
}
DefineFunction2 "f" regs=4 flags=SuppressThis|SuppressArguments|SuppressSuper () {
 Push 1
 StoreRegister 1
 Pop
 Push 0
 StoreRegister 2
 Pop
 Push 0
 StoreRegister 3
 Pop
top:
 Push r:2, r:1
 Add2
 StoreRegister 2
 Pop
 Push r:3, 1
 Equals2
 Not
 If next
 Push "s"
 StoreRegister 1
 Pop
next:
 Push r:3
 Increment
 StoreRegister 3
 Pop
 Push r:3, 4
 Less2
 If top
 Push r:2
 Return
}
Push "log", ""
SetVariable
Push )" + a +
           R"(, 0
SetVariable
Push )" + b +
           R"(, 1
SetVariable
Push )" + c +
           R"(, 2
SetVariable
Push )" + d +
           R"(, 0
SetVariable
Push )" + e +
           R"(, 0
SetVariable
Push )" + i +
           R"(, 0
SetVariable
loop:
 Push )" + i +
           R"(
 GetVariable
 Push 8
 Less2
 Not
 If done
 Push )" + a +
           ", " + b + R"(
 GetVariable
 Push )" + c +
           R"(
 GetVariable
 Add2
 SetVariable
 Push )" + b +
           ", " + b + R"(
 GetVariable
 Push )" + c +
           R"(
 GetVariable
 Multiply
 SetVariable
 Push )" + d +
           R"(, 100
 Push )" + a +
           R"(
 GetVariable
 Subtract
 Push 1
 Add2
 SetVariable
 Push )" + e +
           R"(, 1000
 Push )" + d +
           R"(
 GetVariable
 Subtract
 SetVariable
 Push "log", "log"
 GetVariable
 Push )" + a +
           R"(
 GetVariable
 Add2
 Push ","
 Add2
 Push )" + e +
           R"(
 GetVariable
 Add2
 Push ";"
 Add2
 SetVariable
 Push )" + i +
           R"(
 GetVariable
 Push 3
 Equals2
 Not
 If not1
 Push )" + c +
           R"(, "3"
 SetVariable
not1:
 Push )" + i +
           R"(
 GetVariable
 Push 4
 Equals2
 Not
 If not2
 Push "w"
 GetVariable
 Push )" + a +
           R"(, 2, "this"
 GetVariable
 Push "watch"
 CallMethod
 Pop
not2:
 Push )" + i +
           R"(
 GetVariable
 Push 5
 Equals2
 Not
 If not3
 Push "s"
 GetVariable
 Push "g"
 GetVariable
 Push )" + e +
           R"(, 3, "this"
 GetVariable
 Push "addProperty"
 CallMethod
 Pop
 Push )" + i +
           R"(, "6"
 SetVariable
 Jump loop
not3:
 Push )" + i +
           ", " + i + R"(
 GetVariable
 Increment
 SetVariable
 Jump loop
done:
Push "log"
GetVariable
Push " "
Add2
Push )" + e +
           R"(
GetVariable
Add2
Push " "
Add2
Push 0, "f"
CallFunction
Add2
Trace
)";
}

TEST(TimelineVariables, FusedStatementsAgreeWithTheActionsOneByOne) {
    const std::string suffix(66, 'v');
    const std::string names[] = {"a", "b", "c", "i", "d", "e"};
    std::string pool = "ConstantPool ";
    for (int n = 0; n < 6; ++n) pool += std::string(n ? ", " : "") + "\"" + names[n] + suffix + "\"";
    const std::string pooled = pool + statements([](int n) { return "c:" + std::to_string(n); });
    const std::string literal = pool + statements([&](int n) { return "\"" + names[n] + suffix + "\""; });
    for (std::uint8_t version : {7, 8}) {
        const std::string fused = run(version, pooled);
        EXPECT_EQ(fused, run(version, literal)) << "SWF " << int(version);
        // c is "3" from the fifth pass (a text, b * c a number), a is watched
        // from the sixth, e has a getter and a setter from the seventh, whose
        // condition reads i as "6".
        EXPECT_EQ(fused,
                  "3,902;4,903;6,905;10,909;163,1062;163>483 483,1382;483>1443 set 2342 1443,got;1443>4323 set 5222 "
                  "4323,got; got 2ss\n")
            << "SWF " << int(version);
    }
}

}  // namespace

}  // namespace timeline_variables_test
