// Display properties of clips read and stored by GetMember and SetMember in
// loops (the decoded path, through the op's entry) against the same steps
// written out once each (read from the bytes by the general actions), with
// positions stored as numbers, text and NaN, and with what the entry must
// notice changed between passes: a child taking the
// name, a text field bound to it, a setter added on MovieClip's prototype, a watcher, a clip removed
// or renamed while an array holds it, and _y stored as numbers, text and NaN
// until a watcher or an own property of the clip's object takes it; and
// clips moved by a loop inside parents drawn from their bitmap caches, as
// the frames show them.
#include "core/avm1/tests/clip_player.hpp"

namespace display_members_test {

namespace {

using avm1_clips::ClipPlayer;
using avm1_clips::script;

constexpr int kPasses = 7;

// One pass of the work, on the pass number `i`.
const std::string kPass = R"(
    if (i == 2) c.createEmptyMovieClip("_y", 2);
    if (i == 3) MovieClip.prototype.addProperty("_x", function () { return -1; },
                                                function (v) { trace("setter " + v); });
    if (i == 4) c.watch("_xscale", function (p, o, n) { trace("watch " + p + " " + n); return n * 2; });
    if (i == 5) { c.removeMovieClip(); c = this.createEmptyMovieClip("k2", 3); }
    c._x = c._x + 10;
    c._xscale = 40 + i;
    c._rotation = c._rotation + 15;
    line = line + c._x + ":" + typeof c._y + ":" + c._xscale + ":" + c._rotation + ":" + c._name + " ";
    k._y = k._y + 1;
    line = line + k._y + " ";
    q._xscale = i % 3 == 0 ? "7" : i % 3 == 1 ? NaN : q._xscale + 0.5;
    line = line + q._xscale + " ";
    if (i == 6) c._name = "k3";
    line = line + all[i % 3]._name + "," + typeof all[i % 3]._x + " ";
    if (i == 1) { q.createTextField("tf", 4, 0, 0, 50, 20); q.tf.variable = "_x"; }
    q._x = i * 3;
    line = line + "[" + q.tf.text + "] ";
    if (i == 3) all[2].watch("_y", function (p, o, n) { trace("watch _y " + n); return n + 1; });
    if (i == 4) all[1].addProperty("_y", function () { return 99; }, function (v) { trace("own " + v); });
    all[1]._y = all[1]._y + i;
    all[2]._y = i == 5 ? NaN : i % 2 == 0 ? i * 2 : "2";
    line = line + all[1]._y + "/" + all[2]._y + " ";
)";

std::string traces(const std::string& frame_script) { return avm1_clips::one_frame_traces(script(frame_script)); }

TEST(Avm1DisplayMembers, LoopsReadAndStoreAsTheGeneralActionsDo) {
    const std::string head =
        "var c = this.createEmptyMovieClip(\"k\", 1);\nvar line = \"\";\n"
        "var all = [c, this.createEmptyMovieClip(\"z\", 9), this.createEmptyMovieClip(\"y\", 10)];\n"
        "var q = this.createEmptyMovieClip(\"q\", 11);\n";
    const std::string tail = "trace(line);\n";
    const std::string looped = head + "for (i = 0; i < " + std::to_string(kPasses) + "; i++) {" + kPass + "}\n" + tail;
    std::string once = head;
    for (int i = 0; i < kPasses; ++i) once += "i = " + std::to_string(i) + ";\n" + kPass;
    once += tail;
    const std::string expected = traces(once);
    // The general actions' answers: a child named "_y" comes before the
    // property, a setter on the prototype takes stores but not reads, a
    // watcher sees the store, a removed clip answers nothing.
    EXPECT_NE(expected.find("setter 40"), std::string::npos) << expected;
    EXPECT_NE(expected.find("watch _xscale 44"), std::string::npos) << expected;
    EXPECT_NE(expected.find("30:movieclip:88:75:k "), std::string::npos) << expected;
    EXPECT_NE(expected.find(" 0:number:45:15:k2 undefined "), std::string::npos) << expected;
    // Text converted, NaN leaving the position as it was.
    // The field bound to "_x" follows the stores from the pass that binds it
    // (until the prototype's setter takes them).
    EXPECT_NE(expected.find("[3] "), std::string::npos) << expected;
    EXPECT_NE(expected.find("[6] "), std::string::npos) << expected;
    // A watcher and an own property of the clip's object take stores of
    // _y from then on; NaN leaves it as it was.
    EXPECT_NE(expected.find("watch _y 8"), std::string::npos) << expected;
    EXPECT_NE(expected.find("own 103"), std::string::npos) << expected;
    EXPECT_NE(expected.find(" 99/9 "), std::string::npos) << expected;
    for (const char* part : {" 1 7 k,", " 2 7 z,", " 7.5 y,"})
        EXPECT_NE(expected.find(part), std::string::npos) << part << " in " << expected;
    EXPECT_EQ(traces(looped), expected);
}

// Members read off the value a member read left on the stack (`holder.c._x`,
// `inner._parent`): a clip there is a reference that finds the clip by its
// path, so that a parent replaced at its depth (pass 3) is the one read
// through a reference kept from before, as the general actions read it.
const std::string kNestedPass = R"(
    par = inner._parent;
    if (i == 3) { outer.removeMovieClip(); outer = this.createEmptyMovieClip("o", 2); outer._x = 77; }
    if (i == 5) holder.c = this.createEmptyMovieClip("m", 5);
    line = line + par._x + ":" + typeof par + ":" + holder.c._x + ":" + holder.c._name + ":" + holder.c._parent._name +
           ":" + holder.n.q + " ";
    holder.c._x = holder.c._x + 5;
    holder.n.q = holder.n.q + i;
)";

TEST(Avm1DisplayMembers, MembersOfAMemberReadAsTheGeneralActionsReadThem) {
    const std::string head =
        "var outer = this.createEmptyMovieClip(\"o\", 2);\nvar inner = outer.createEmptyMovieClip(\"i\", 1);\n"
        "outer._x = 12;\nvar par;\nvar holder = {c: this.createEmptyMovieClip(\"k\", 1), n: {q: 1}};\n"
        "var line = \"\";\n";
    std::string once = head;
    for (int i = 0; i < kPasses; ++i) once += "i = " + std::to_string(i) + ";\n" + kNestedPass;
    once += "trace(line);\n";
    const std::string expected = traces(once);
    EXPECT_NE(expected.find("77:movieclip:"), std::string::npos) << expected;
    EXPECT_EQ(traces(head + "for (i = 0; i < " + std::to_string(kPasses) + "; i++) {" + kNestedPass + "}\n" +
                     "trace(line);\n"),
              expected);
}

// What takes a clip's _y from the middle of a loop that stores and reads it
// on every pass (the op's entry warm from the passes before), with what the
// general actions answer from then on.
struct Change {
    const char* what;
    const char* script;  // run on pass 3
    const char* answer;  // in the general actions' trace
};

const Change kChanges[] = {
    {"watcher", R"(c.watch("_y", function (p, o, n) { trace("watch " + n); return n + 1; });)", "watch 8"},
    {"own property", R"(c.addProperty("_y", function () { return 99; }, function (v) { trace("own " + v); });)",
     "own 8"},
    {"child", R"(c.createEmptyMovieClip("_y", 5);)", "movieclip"},
    {"prototype setter", R"(MovieClip.prototype.addProperty("_y", function () { return -1; },
                                                function (v) { trace("proto " + v); });)",
     "proto 8"},
    {"bound field", R"(_root.createTextField("tf", 4, 0, 0, 50, 20); _root.tf.variable = "k._y";)", "[8]"},
    {"removed", R"(c.removeMovieClip();)", "undefined"},
};

TEST(Avm1DisplayMembers, ChangesInTheMiddleOfALoopAreSeenByItsNextPass) {
    for (const Change& change : kChanges) {
        const std::string head = "var c = this.createEmptyMovieClip(\"k\", 1);\nvar line = \"\";\n";
        const std::string pass =
            std::string("if (i == 3) { ") + change.script +
            " }\nc._y = i * 2;\nline = line + typeof c._y + \":\" + c._y + \"[\" + _root.tf.text + "
            "\"] \";\n";
        std::string once = head;
        for (int i = 0; i < 6; ++i) once += "i = " + std::to_string(i) + ";\n" + pass;
        const std::string expected = traces(once + "trace(line);\n");
        EXPECT_NE(expected.find(change.answer), std::string::npos) << change.what << ": " << expected;
        EXPECT_EQ(traces(head + "for (i = 0; i < 6; i++) {\n" + pass + "}\ntrace(line);\n"), expected) << change.what;
    }
}

// One pass over the clip in register 1 (the pass number in register 2, the
// line in register 3): a child named "_y" from pass 2, an own "_rotation"
// of the clip's object from pass 3, the clip removed on pass 4; the pushes
// before a read, a text property and typeof.
std::string register_pass(const std::string& s) {
    return "Push r:2, 2\nEquals2\nNot\nIf a" + s +
           "\nPush 2, \"_y\", 2, r:1, \"createEmptyMovieClip\"\nCallMethod\nPop\n"
           "a" +
           s + ":\nPush r:2, 3\nEquals2\nNot\nIf b" + s +
           "\nPush null\nDefineFunction \"\" () {\nPush 99\nReturn\n}\n"
           "Push \"_rotation\", 3, r:1, \"addProperty\"\nCallMethod\nPop\n"
           "b" +
           s + ":\nPush r:2, 4\nEquals2\nNot\nIf c" + s +
           "\nPush 0, r:1, \"removeMovieClip\"\nCallMethod\nPop\n"
           "c" +
           s +
           ":\nPush r:3, r:1, \"_x\"\nGetMember\nAdd2\nPush \":\", r:1, \"_y\"\nGetMember\nTypeOf\nAdd2\n"
           "Add2\nPush \":\", r:1, \"_name\"\nGetMember\nAdd2\nAdd2\nPush \":\", r:1, \"_rotation\"\nGetMember\n"
           "Add2\nAdd2\nPush \":\", r:1, \"_xscale\"\nGetMember\nAdd2\nAdd2\nPush \" \"\nAdd2\nStoreRegister 3\n"
           "Pop\nPush r:1, \"_x\", r:1, \"_x\"\nGetMember\nPush 5\nAdd2\nSetMember\n";
}

std::string register_traces(const std::string& source) {
    return avm1_clips::one_frame_traces(avm1_clips::assembled(source));
}

// A clip held in a register, as `this` or a local holds one in a function's
// loop, read there as the general actions read it once each on the
// timeline (its four registers are not a function's).
// (The clip as createEmptyMovieClip gives it, and as an array's element
// gives it back.)
TEST(Avm1DisplayMembers, AClipInARegisterIsReadAsTheGeneralActionsReadIt) {
    for (const char* from : {"", "Push 1\nInitArray\nPush 0\nGetMember\n"}) {
        const std::string make =
            std::string("Push 1, \"k\", 2, \"_root\"\nGetVariable\nPush \"createEmptyMovieClip\"\nCallMethod\n") + from;
        std::string once = make + "StoreRegister 1\nPop\nPush \"\"\nStoreRegister 3\nPop\n";
        for (int i = 0; i < 6; ++i)
            once += "Push " + std::to_string(i) + "\nStoreRegister 2\nPop\n" + register_pass(std::to_string(i));
        once += "Push r:3\nTrace\n";
        const std::string expected = register_traces(once);
        for (const char* part : {"0:number:k:0:100 5:number:k:0:100 10:movieclip:k:0:100 15:movieclip:k:99:100 ",
                                 "undefined:undefined:undefined:undefined:undefined "})
            EXPECT_NE(expected.find(part), std::string::npos) << part << " in " << expected;
        const std::string looped =
            "DefineFunction2 \"run\" regs=4 flags=SuppressThis|SuppressArguments|SuppressSuper (r:1 c) {\n"
            "Push \"\"\nStoreRegister 3\nPop\nPush 0\nStoreRegister 2\nPop\ntop:\nPush r:2, 6\nLess2\nNot\nIf done\n" +
            register_pass("") + "Push r:2\nIncrement\nStoreRegister 2\nPop\nJump top\ndone:\nPush r:3\nTrace\n}\n" +
            make + "Push 1, \"run\"\nCallFunction\nPop\n";
        EXPECT_EQ(register_traces(looped), expected) << from;
    }
}

// The numbers a loop reads straight from the clip's record (position,
// scales, alpha, rotation), each pass storing new ones: a matrix given
// through `transform` on passes 2 and 4 (the scales and rotation derived
// again by the first read after it), -360 (a turn: -0) stored into _rotation on pass 3,
// alpha past 100 and below 0, a negative scale. (`s` names the pass's
// labels.)
std::string numbers_pass(const std::string& s) {
    std::string pass =
        "Push r:1, \"_x\", r:2, 2.5\nMultiply\nSetMember\n"
        "Push r:1, \"_alpha\", r:2, 45\nMultiply\nPush 60\nSubtract\nSetMember\n"
        "Push r:1, \"_xscale\", 100, r:2, 70.5\nMultiply\nSubtract\nSetMember\n"
        "Push r:1, \"_rotation\", r:2, 95\nMultiply\nSetMember\n"
        "Push r:2, 3\nEquals2\nNot\nIf z" +
        s + "\nPush r:1, \"_rotation\", -360\nSetMember\nz" + s + ":\nPush r:2, 2\nEquals2\nIf m" + s +
        "\nPush r:2, 4\nEquals2\nNot\nIf n" + s + "\nm" + s +
        ":\nPush r:1, \"transform\"\nGetMember\nPush \"matrix\", 4, 3, 0.5, -0.5, 0.5, 0.5, 6, \"flash\"\n"
        "GetVariable\nPush \"geom\"\nGetMember\nPush \"Matrix\"\nNewMethod\nSetMember\nn" +
        s + ":\n";
    for (const char* prop : {"_x", "_y", "_xscale", "_yscale", "_alpha", "_rotation"})
        pass +=
            std::string("Push r:3, r:1, \"") + prop + "\"\nGetMember\nAdd2\nPush \":\"\nAdd2\nStoreRegister 3\nPop\n";
    // 1 / _rotation tells 0 from -0.
    return pass + "Push r:3, 1, r:1, \"_rotation\"\nGetMember\nDivide\nAdd2\nPush \" \"\nAdd2\nStoreRegister 3\nPop\n";
}

TEST(Avm1DisplayMembers, NumbersReadFromTheRecordAreTheGettersNumbers) {
    const std::string make = "Push 1, \"k\", 2, \"_root\"\nGetVariable\nPush \"createEmptyMovieClip\"\nCallMethod\n";
    std::string once = make + "StoreRegister 1\nPop\nPush \"\"\nStoreRegister 3\nPop\n";
    for (int i = 0; i < 6; ++i)
        once += "Push " + std::to_string(i) + "\nStoreRegister 2\nPop\n" + numbers_pass(std::to_string(i));
    once += "Push r:3\nTrace\n";
    const std::string expected = register_traces(once);
    // Alpha kept as the 8.8 multiplier, -0 read as 0, the matrix's scales
    // and rotation derived from it.
    for (const char* part : {"0:0:100:100:-59.765625:0:Infinity ", "2.5:0:29.5:100:-14.84375:95:0.0105263157894737 ",
                             "3:4:70.7106781186548:70.7106781186548:29.6875:45:0.0222222222222222 ",
                             "7.5:4:-111.5:70.7106781186548:75:0:Infinity "})
        EXPECT_NE(expected.find(part), std::string::npos) << part << " in " << expected;
    const std::string looped =
        "DefineFunction2 \"run\" regs=4 flags=SuppressThis|SuppressArguments|SuppressSuper (r:1 c) {\n"
        "Push \"\"\nStoreRegister 3\nPop\nPush 0\nStoreRegister 2\nPop\ntop:\nPush r:2, 6\nLess2\nNot\nIf done\n" +
        numbers_pass("") + "Push r:2\nIncrement\nStoreRegister 2\nPop\nJump top\ndone:\nPush r:3\nTrace\n}\n" + make +
        "Push 1, \"run\"\nCallFunction\nPop\n";
    EXPECT_EQ(register_traces(looped), expected);
}

// Statements on the members of the clip in register 1 (the pass number in
// register 2, the line in register 3), each one op on the decoded path:
// positions rounded to twips, NaN (pass 2) and Infinity (pass 4, through
// register 0) stored, alpha and scale (which the op's entry leaves to the
// general store), a sum of members into register 0, a watcher on _x from
// pass 3 and the clip removed on pass 5.
std::string statements_pass(const std::string& s) {
    return "Push r:2, 3\nEquals2\nNot\nIf w" + s +
           "\nDefineFunction \"\" (p, o, n) {\nPush \"watch \", \"n\"\nGetVariable\nAdd2\nTrace\n"
           "Push \"n\"\nGetVariable\nPush 100\nAdd2\nReturn\n}\nPush \"_x\", 2, r:1, \"watch\"\nCallMethod\nPop\n"
           "w" +
           s + ":\nPush r:2, 5\nEquals2\nNot\nIf r" + s +
           "\nPush 0, r:1, \"removeMovieClip\"\nCallMethod\nPop\n"
           "r" +
           s +
           ":\nPush 1, r:2, 4\nSubtract\nDivide\nStoreRegister 0\nPop\n"
           "Push r:1, \"_x\", r:1, \"_x\"\nGetMember\nPush 0.37\nAdd2\nSetMember\n"
           "Push r:1, \"_y\", r:1, \"_y\"\nGetMember\nPush r:2, 1.3\nMultiply\nSubtract\nSetMember\n"
           "Push r:1, \"_x\", r:1, \"_x\"\nGetMember\nPush r:2, 2\nSubtract\nPush r:2, 2\nSubtract\nModulo\nAdd2\n"
           "SetMember\n"
           "Push r:1, \"_y\", r:1, \"_y\"\nGetMember\nPush r:0\nAdd2\nSetMember\n"
           "Push r:1, \"_alpha\", r:1, \"_alpha\"\nGetMember\nPush 7\nSubtract\nSetMember\n"
           "Push r:1, \"_xscale\", r:1, \"_xscale\"\nGetMember\nPush 1.5\nMultiply\nSetMember\n"
           "Push 0\nPush r:1, \"_x\"\nGetMember\nAdd2\nPush r:1, \"_y\"\nGetMember\nAdd2\nPush r:1, \"_alpha\"\n"
           "GetMember\nAdd2\nPush r:1, \"_xscale\"\nGetMember\nAdd2\nStoreRegister 0\nPop\n"
           "Push r:3, r:0\nAdd2\nPush \":\", r:1, \"_x\"\nGetMember\nAdd2\nAdd2\nPush \":\", r:1, \"_y\"\nGetMember\n"
           "Add2\nAdd2\nPush \" \"\nAdd2\nStoreRegister 3\nPop\n";
}

TEST(Avm1DisplayMembers, StatementsOnAClipsMembersStoreAsTheGeneralActionsDo) {
    const std::string make = "Push 1, \"k\", 2, \"_root\"\nGetVariable\nPush \"createEmptyMovieClip\"\nCallMethod\n";
    std::string once = make + "StoreRegister 1\nPop\nPush \"\"\nStoreRegister 3\nPop\n";
    for (int i = 0; i < 7; ++i)
        once += "Push " + std::to_string(i) + "\nStoreRegister 2\nPop\n" + statements_pass(std::to_string(i));
    once += "Push r:3\nTrace\n";
    const std::string expected = register_traces(once);
    // 0.37 is 7 twips (and -1.883 is -37), alpha is kept as 238/256; NaN
    // leaves _x as it was; the watcher sees each store, Infinity is the
    // lowest twips; a removed clip stores nothing and reads as undefined
    // (NaN in the sum).
    for (const char* part : {"243.06875:0.35:-0.25 ", ":0.7:-1.85 ", ":1.05:-4.95 ", "watch 1.42\nwatch 101.4\n",
                             ":401.75:-107374182.4 ", "NaN:undefined:undefined "})
        EXPECT_NE(expected.find(part), std::string::npos) << part << " in " << expected;
    const std::string looped =
        "DefineFunction2 \"run\" regs=4 flags=SuppressThis|SuppressArguments|SuppressSuper (r:1 c) {\n"
        "Push \"\"\nStoreRegister 3\nPop\nPush 0\nStoreRegister 2\nPop\ntop:\nPush r:2, 7\nLess2\nNot\nIf done\n" +
        statements_pass("") + "Push r:2\nIncrement\nStoreRegister 2\nPop\nJump top\ndone:\nPush r:3\nTrace\n}\n" +
        make + "Push 1, \"run\"\nCallFunction\nPop\n";
    EXPECT_EQ(register_traces(looped), expected);
}

// What takes `r.name = <expr>` (one op on the decoded path) from the
// middle of a loop, on the clip in register 1 and a plain object
// in register 0 (the pass number in register 2, the line in register 3,
// which shows the passes from 68, then the clip's _x): each change is made
// on pass 70, long after the statements run as one op each, and the loop
// must answer as the general actions do from then on.
constexpr int kStatementPasses = 74;
struct StatementChange {
    const char* what;
    const char* source;  // run on pass 70
    const char* answer;  // in the general actions' trace
};

const StatementChange kStatementChanges[] = {
    {"clip watcher",
     "Push null\nDefineFunction \"\" (p, o, n) {\nPush \"watch \", \"n\"\nGetVariable\nAdd2\nTrace\n"
     "Push \"n\"\nGetVariable\nPush 100\nAdd2\nReturn\n}\nPush \"_y\", 2, r:1, \"watch\"\nCallMethod\nPop\n",
     "watch 2485\nwatch 2656\n"},
    {"clip watcher of _x",
     "Push null\nDefineFunction \"\" (p, o, n) {\nPush \"watch \", \"n\"\nGetVariable\nAdd2\nTrace\n"
     "Push \"n\"\nGetVariable\nPush 100\nAdd2\nReturn\n}\nPush \"_x\", 2, r:1, \"watch\"\nCallMethod\nPop\n",
     "watch -24.87\nwatch 74.73\n"},
    {"prototype setter",
     "DefineFunction \"\" (v) {\nPush \"proto \", \"v\"\nGetVariable\nAdd2\nTrace\n}\n"
     "DefineFunction \"\" () {\nPush -1\nReturn\n}\nPush \"_y\", 3, \"MovieClip\"\nGetVariable\n"
     "Push \"prototype\"\nGetMember\nPush \"addProperty\"\nCallMethod\nPop\n",
     "proto 2485\nproto 2486\n"},
    {"child", "Push 5, \"_y\", 2, r:1, \"createEmptyMovieClip\"\nCallMethod\nPop\n", " 70:_level0.k._y:143["},
    {"bound field",
     "Push 20, 50, 0, 0, 4, \"tf\", 6, \"_root\"\nGetVariable\nPush \"createTextField\"\nCallMethod\nPop\n"
     "Push \"_root\"\nGetVariable\nPush \"tf\"\nGetMember\nPush \"variable\", \"k._y\"\nSetMember\n",
     " 70:2485:143[2485] "},
    {"object watcher",
     "Push null\nDefineFunction \"\" (p, o, n) {\nPush \"watch \", \"n\"\nGetVariable\nAdd2\nTrace\n"
     "Push \"n\"\nGetVariable\nPush 1\nAdd2\nReturn\n}\nPush \"v\", 2, r:0, \"watch\"\nCallMethod\nPop\n",
     "watch 143\nwatch 146\n"},
    {"read-only", "Push 4, \"v\", r:0, 3, \"ASSetPropFlags\"\nCallFunction\nPop\n",
     " 70:2485:141[undefined] 71:2556:141["},
    {"own accessor",
     "DefineFunction \"\" (v) {\nPush \"own \", \"v\"\nGetVariable\nAdd2\nTrace\n}\n"
     "DefineFunction \"\" () {\nPush 5\nReturn\n}\nPush \"v\", 3, r:0, \"addProperty\"\nCallMethod\nPop\n",
     "own 7\nown 7\n"},
    {"deleted", "Push r:0, \"v\"\nDelete\nPop\n", " 70:2485:NaN["},
    {"text", "Push r:0, \"v\", \"3\"\nSetMember\n", " 71:2556:322["},
};

std::string statement_change_pass(const std::string& s, const char* change) {
    return "Push r:2, 70\nEquals2\nNot\nIf c" + s + "\n" + change + "c" + s +
           ":\nPush r:1, \"_y\", r:1, \"_y\"\nGetMember\nPush r:2\nAdd2\nSetMember\n"
           "Push r:1, \"_x\", r:1, \"_x\"\nGetMember\nPush 0.37\nSubtract\nSetMember\n"
           "Push r:0, \"v\", r:0, \"v\"\nGetMember\nPush 2\nAdd2\nSetMember\n"
           "Push r:2, 68\nLess2\nIf s" +
           s +
           "\nPush r:3, r:2, \":\", r:1, \"_y\"\nGetMember\nAdd2\nPush \":\", r:0, \"v\"\nGetMember\nAdd2\nAdd2\n"
           "Add2\nPush \"[\", \"_root\"\nGetVariable\nPush \"tf\"\nGetMember\nPush \"text\"\nGetMember\nAdd2\n"
           "Push \"] \"\nAdd2\nAdd2\nAdd2\nStoreRegister 3\nPop\ns" +
           s + ":\n";
}

TEST(Avm1DisplayMembers, ChangesInTheMiddleOfALoopOfMemberStatementsAreSeen) {
    const std::string make =
        "Push 1, \"k\", 2, \"_root\"\nGetVariable\nPush \"createEmptyMovieClip\"\nCallMethod\n"
        "StoreRegister 1\nPop\nPush \"v\", 1, 1\nInitObject\nStoreRegister 0\nPop\n";
    for (const StatementChange& change : kStatementChanges) {
        std::string once = make + "Push \"\"\nStoreRegister 3\nPop\n";
        for (int i = 0; i < kStatementPasses; ++i)
            once += "Push " + std::to_string(i) + "\nStoreRegister 2\nPop\n" +
                    statement_change_pass(std::to_string(i), change.source);
        const std::string expected = register_traces(once + "Push r:3, r:1, \"_x\"\nGetMember\nAdd2\nTrace\n");
        EXPECT_NE(expected.find(change.answer), std::string::npos) << change.what << ": " << expected;
        // The function's register 0 holds what the timeline's does.
        const std::string looped =
            "DefineFunction2 \"run\" regs=4 flags=SuppressThis|SuppressArguments|SuppressSuper (r:1 c, o) {\n"
            "Push \"o\"\nGetVariable\nStoreRegister 0\nPop\nPush \"\"\nStoreRegister 3\nPop\nPush 0\nStoreRegister "
            "2\nPop\ntop:\nPush r:2, " +
            std::to_string(kStatementPasses) + "\nLess2\nNot\nIf done\n" + statement_change_pass("", change.source) +
            "Push r:2\nIncrement\nStoreRegister 2\nPop\nJump top\ndone:\nPush r:3, r:1, \"_x\"\nGetMember\nAdd2\n"
            "Trace\n}\n" +
            make + "Push r:0, r:1, 2, \"run\"\nCallFunction\nPop\n";
        EXPECT_EQ(register_traces(looped), expected) << change.what;
    }
}

// Sums of a clip's members into register 0, each statement one op whose
// reads go straight to the clip: a text member (_name) in the sum leaves
// the statement to the general actions (and the sum becomes a text), and
// on pass 2 the clip is replaced by a new one at its depth, which the
// register's reference then finds by its path.
std::string member_sums_pass(const std::string& s) {
    return "Push r:2, 2\nEquals2\nNot\nIf n" + s +
           "\nPush 1, \"k\", 2, \"_root\"\nGetVariable\nPush \"createEmptyMovieClip\"\nCallMethod\n"
           "Push \"_x\", 50\nSetMember\n"
           "n" +
           s +
           ":\nPush r:1, \"_y\", r:2\nSetMember\n"
           "Push 0\nPush r:1, \"_x\"\nGetMember\nAdd2\nPush r:1, \"_y\"\nGetMember\nAdd2\nStoreRegister 0\nPop\n"
           "Push r:3, r:0\nAdd2\nPush \":\"\nAdd2\nStoreRegister 3\nPop\n"
           "Push 0\nPush r:1, \"_name\"\nGetMember\nAdd2\nPush r:1, \"_y\"\nGetMember\nAdd2\nStoreRegister 0\nPop\n"
           "Push r:3, r:0\nAdd2\nPush \" \"\nAdd2\nStoreRegister 3\nPop\n";
}

TEST(Avm1DisplayMembers, SumsOfAClipsMembersReadAsTheGeneralActionsRead) {
    const std::string make = "Push 1, \"k\", 2, \"_root\"\nGetVariable\nPush \"createEmptyMovieClip\"\nCallMethod\n";
    std::string once = make + "StoreRegister 1\nPop\nPush \"\"\nStoreRegister 3\nPop\n";
    for (int i = 0; i < 4; ++i)
        once += "Push " + std::to_string(i) + "\nStoreRegister 2\nPop\n" + member_sums_pass(std::to_string(i));
    once += "Push r:3\nTrace\n";
    const std::string expected = register_traces(once);
    EXPECT_EQ(expected, "0:0k0 1:0k1 52:0k2 53:0k3 \n");
    const std::string looped =
        "DefineFunction2 \"run\" regs=4 flags=SuppressThis|SuppressArguments|SuppressSuper (r:1 c) {\n"
        "Push \"\"\nStoreRegister 3\nPop\nPush 0\nStoreRegister 2\nPop\ntop:\nPush r:2, 4\nLess2\nNot\nIf done\n" +
        member_sums_pass("") + "Push r:2\nIncrement\nStoreRegister 2\nPop\nJump top\ndone:\nPush r:3\nTrace\n}\n" +
        make + "Push 1, \"run\"\nCallFunction\nPop\n";
    EXPECT_EQ(register_traces(looped), expected);
}

// s = s + (c._x + c._alpha + c._xscale + c._rotation + c._y) as a loop over a
// clip in register 1 compiles it (the statement's reads go straight to the
// clip once the entries are warm, from pass 64), the clip moved each pass,
// with what the reads must notice done on pass 66. (The sum in register 3,
// started again each pass; the line in register 0.)
constexpr int kSumPasses = 70;
const StatementChange kSumChanges[] = {
    {"own getter",
     "Push null\nDefineFunction \"\" () {\nPush 99\nReturn\n}\n"
     "Push \"_rotation\", 3, r:1, \"addProperty\"\nCallMethod\nPop\n",
     " 497 "},
    {"alpha and scale", "Push r:1, \"_alpha\", 30\nSetMember\nPush r:1, \"_xscale\", 50\nSetMember\n", " 277.6875 "},
    {"child", "Push 2, \"_y\", 2, r:1, \"createEmptyMovieClip\"\nCallMethod\nPop\n", " 395 NaN "},
    {"removed", "Push 0, r:1, \"removeMovieClip\"\nCallMethod\nPop\n", " 395 NaN "},
};

std::string number_sums_pass(const std::string& s, const char* change) {
    std::string pass = "Push r:2, 66\nEquals2\nNot\nIf a" + s + "\n" + change + "a" + s +
                       ":\nPush r:1, \"_x\", r:2, 3\nMultiply\nSetMember\nPush 0\nStoreRegister 3\nPop\nPush r:3\n";
    bool first = true;
    for (const char* prop : {"_x", "_alpha", "_xscale", "_rotation", "_y"}) {
        pass += std::string("Push r:1, \"") + prop + "\"\nGetMember\n" + (first ? "" : "Add2\n");
        first = false;
    }
    return pass + "Add2\nStoreRegister 3\nPop\nPush r:0, r:3\nAdd2\nPush \" \"\nAdd2\nStoreRegister 0\nPop\n";
}

TEST(Avm1DisplayMembers, NumberStatementsOnAClipsMembersReadAsTheGeneralActionsRead) {
    const std::string make = "Push 1, \"k\", 2, \"_root\"\nGetVariable\nPush \"createEmptyMovieClip\"\nCallMethod\n";
    for (const StatementChange& change : kSumChanges) {
        std::string once = make + "StoreRegister 1\nPop\nPush \"\"\nStoreRegister 0\nPop\n";
        for (int i = 0; i < kSumPasses; ++i)
            once += "Push " + std::to_string(i) + "\nStoreRegister 2\nPop\n" +
                    number_sums_pass(std::to_string(i), change.source);
        once += "Push r:0\nTrace\n";
        const std::string expected = register_traces(once);
        // The sums before the change (the clip at 3i), and what it gives.
        EXPECT_NE(expected.find(" 392 395 "), std::string::npos) << change.what << ": " << expected;
        EXPECT_NE(expected.find(change.answer), std::string::npos) << change.what << ": " << expected;
        const std::string looped =
            "DefineFunction2 \"run\" regs=4 flags=SuppressThis|SuppressArguments|SuppressSuper (r:1 c) {\n"
            "Push \"\"\nStoreRegister 0\nPop\nPush 0\nStoreRegister 2\nPop\ntop:\nPush r:2, " +
            std::to_string(kSumPasses) + "\nLess2\nNot\nIf done\n" + number_sums_pass("", change.source) +
            "Push r:2\nIncrement\nStoreRegister 2\nPop\nJump top\ndone:\nPush r:0\nTrace\n}\n" + make +
            "Push 1, \"run\"\nCallFunction\nPop\n";
        EXPECT_EQ(register_traces(looped), expected) << change.what;
    }
}

// Drawn clips, each inside a parent drawn from its bitmap cache, moved
// each frame by one store in a loop over them: the first store of a frame
// takes the general path, the others the entry's, and every parent's cache
// is drawn again, so each square is seen where the loop left it and no
// longer where it was.
TEST(Avm1DisplayMembers, MovesInALoopRedrawTheParentsBitmapCaches) {
    swfbuild::MovieBuilder m(8);
    m.stage(100, 100).frame_rate(24).background({255, 255, 255, 255});
    m.do_action(script(R"(
        var all = [];
        for (var k = 0; k < 3; k++) {
            var p = this.createEmptyMovieClip("p" + k, k + 1);
            var s = p.createEmptyMovieClip("s", 1);
            s.beginFill(0xFF0000);
            s.moveTo(-5, -5); s.lineTo(5, -5); s.lineTo(5, 5); s.lineTo(-5, 5); s.lineTo(-5, -5);
            s.endFill();
            s._x = 10;
            s._y = 20 + k * 30;
            p.cacheAsBitmap = true;
            all.push(s);
        }
        function move() { for (var i = 0; i < all.length; i++) all[i]._x = all[i]._x + 20; }
        this.onEnterFrame = function () { move(); trace(all[2]._x); };
    )"));
    m.show_frame().end();
    ClipPlayer p(m.build());
    ASSERT_TRUE(p.ok());
    p.step();
    for (int y = 20; y <= 80; y += 30) EXPECT_EQ(p.rgb(p.render(), 10, y), 0xFF0000u) << y;
    for (int x = 30; x <= 70; x += 20) {
        p.step();
        EXPECT_EQ(p.take(), std::to_string(x) + "\n");
        const auto px = p.render();
        for (int y = 20; y <= 80; y += 30) {
            EXPECT_EQ(p.rgb(px, x, y), 0xFF0000u) << x << " " << y;
            EXPECT_EQ(p.rgb(px, x - 20, y), 0xFFFFFFu) << x << " " << y;
        }
    }
}

}  // namespace

}  // namespace display_members_test
