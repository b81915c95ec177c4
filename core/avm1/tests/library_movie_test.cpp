// The built-in library movie: its bytes are the assembled source, and what
// it defines behaves as written in both global environments: broadcasters
// (Key, Mouse), context menus, errors, Rectangle, Point, Matrix and the
// script half of ExternalInterface.
#include <gtest/gtest.h>

#include <cmath>

#include "base/switches.hpp"
#include "core/avm1/library_movie.hpp"
#include "core/avm1/tests/machine.hpp"
#include "testlib/files/temp_folder.hpp"
#include "testlib/logs/log_lines.hpp"

namespace library_movie_test {

namespace {

using namespace avm1_machine_test;

// Checks the built-in library movie in two ways: its stored bytes must equal a fresh assembly of
// the source text, and the classes it defines must give fixed traces when scripts use them. The
// scripts are assembly text joined from small helpers: operand, args_of, make and call leave
// values on the stack, and let, show and discard use one up. run then executes the text at a given
// SWF version with the Math functions the library needs installed first. Since the helpers share
// nothing but the machine's stack, each piece has to leave exactly what the next one takes.
std::filesystem::path source_dir() {
    const char* root = pennon::read_switch("PENNON_SOURCE_DIR");
    return std::filesystem::path(root ? root : ".") / "core/avm1/library";
}

// Expects one value on the stack and uses it as the single argument: the count 1 and then the name
// go on top of it. The Pop removes what trace returned, so the stack ends one value lower than it
// began.
constexpr const char* kTrace = "Push 1, \"trace\"\nCallFunction\nPop\n";

// An operand: "@name" reads a variable (dotted paths too), anything else is
// pushed as written.
std::string operand(const std::string& a) {
    // A literal is copied into the assembly unquoted, so a text argument must bring its own
    // quotes: "\"onEvent\"" pushes a string, while "NaN" and "undefined" push those values.
    if (!a.empty() && a[0] == '@') return "Push \"" + a.substr(1) + "\"\nGetVariable\n";
    return "Push " + a + "\n";
}
// Arguments are pushed last to first, so the first one lies just under the count, where the call
// instructions look for it. For {"3", "4"} this gives Push 4, Push 3, Push 2. With no arguments
// only the count 0 is pushed, and it is still needed.
std::string args_of(const std::vector<std::string>& args) {
    std::string out;
    for (auto it = args.rbegin(); it != args.rend(); ++it) out += operand(*it);
    return out + "Push " + std::to_string(args.size()) + "\n";
}
// Leaves `new flash.geom.cls(args)` on the stack.
std::string make(const std::string& cls, const std::vector<std::string>& args) {
    // The arguments and their count go first because NewMethod takes the class name from the top,
    // then the object holding the class, then the count. In SWF 6 and 7 the text works only after
    // kUnhideFlash has run.
    return args_of(args) + "Push \"flash\"\nGetVariable\nPush \"geom\"\nGetMember\nPush \"" + cls + "\"\nNewMethod\n";
}
// The name is pushed before the value because SetVariable takes the value from the top and the
// name from beneath it. The value code must leave exactly one value; one too many would make the
// wrong item serve as the name. The name may be a path such as "r.left", which is how the tests
// reach property setters.
std::string let(const std::string& var, const std::string& value_code) {
    return "Push \"" + var + "\"\n" + value_code + "SetVariable\n";
}
// Leaves obj.method(args) on the stack (obj is a variable path).
std::string call(const std::string& obj, const std::string& method, const std::vector<std::string>& args) {
    // The object is read after the arguments are pushed, and the method name ends on top. The
    // result stays on the stack even when the method returns nothing, so each use is wrapped in
    // show, let or discard.
    return args_of(args) + operand("@" + obj) + "Push \"" + method + "\"\nCallMethod\n";
}
std::string show(const std::string& value_code) { return value_code + kTrace; }
std::string show_var(const std::string& path) { return show(operand("@" + path)); }
// For calls made for their effect: without the Pop, the unused result would stay beneath
// everything the rest of the program pushes.
std::string discard(const std::string& value_code) { return value_code + "Pop\n"; }
// SWF 6 and 7 movies do not see `flash`; they may unhide it.
const std::string kUnhideFlash =
    "Push 4096, 0, \"flash\", \"_global\"\nGetVariable\nPush 4, \"ASSetPropFlags\"\nCallFunction\nPop\n";

// Math comes with a later issue: stand-ins giving its results for the values
// used here, with the caller's conversions.
Result<Value> unary(Activation& act, std::span<const Value> args, double (*f)(double)) {
    // A missing argument becomes undefined and is then converted under the running movie's
    // version, so it is NaN from SWF 7 and 0 below. MatrixResults relies on this for createBox.
    // The conversion can fail, so the error has to be passed on before the number is read.
    auto n = (args.empty() ? Value() : args[0]).coerce_to_f64(act);
    PENNON_TRY_VOID(n);
    return Value::number(f(*n));
}
// The lambda picks the double form of std::cos, which is overloaded, and turns into the plain
// function pointer that unary takes. The sine and square root below do the same.
Result<Value> cos_(Activation& a, Object, std::span<const Value> v) {
    return unary(a, v, [](double x) { return std::cos(x); });
}
Result<Value> sin_(Activation& a, Object, std::span<const Value> v) {
    return unary(a, v, [](double x) { return std::sin(x); });
}
Result<Value> sqrt_(Activation& a, Object, std::span<const Value> v) {
    return unary(a, v, [](double x) { return std::sqrt(x); });
}
// Starts from the value that loses to every number, which is also the answer for no arguments:
// -Infinity for max and Infinity for min. Arguments are converted from left to right, and a failed
// conversion ends the call.
Result<Value> pick(Activation& act, std::span<const Value> args, bool max) {
    double out = max ? -INFINITY : INFINITY;
    for (const Value& v : args) {
        auto n = v.coerce_to_f64(act);
        PENNON_TRY_VOID(n);
        // NaN needs its own test because std::max and std::min return their first argument when
        // the comparison with NaN is false, so the NaN would be dropped. Arguments after it are
        // not converted.
        if (std::isnan(*n)) return Value::number(NAN);
        out = max ? std::max(out, *n) : std::min(out, *n);
    }
    return Value::number(out);
}
Result<Value> max_(Activation& a, Object, std::span<const Value> v) { return pick(a, v, true); }
Result<Value> min_(Activation& a, Object, std::span<const Value> v) { return pick(a, v, false); }

// Handed to run_program as its setup step, so the functions are in place when the test's program
// calls library code that uses them.
void with_math(Avm1& rt, Context& context) {
    auto& mc = context.gc();
    const std::pair<const char*, NativeFunction> fns[] = {
        {"cos", cos_}, {"sin", sin_}, {"sqrt", sqrt_}, {"max", max_}, {"min", min_}};
    // The two environments have separate global objects, and the version passed to run decides
    // which one a program sees, so both need the functions.
    for (GlobalEnv* env : {&rt.env6, &rt.env7}) {
        auto math = env->global.get_data(pennon_wstr::WStr::from_latin1("Math"), 8);
        // Checked before get_object is used. A failure leaves this function only, so the program
        // still runs and may add further failures of its own.
        ASSERT_TRUE(math && math->is_object());
        for (const auto& [name, f] : fns)
            math->get_object().define_value(
                mc, AvmString::new_ascii_static(mc, name),
                Value::object(FunctionObject::build(mc, FunctionData::of_native(f), std::nullopt, std::nullopt)), 0);
    }
}

// Every behaviour test comes through here. A halted machine is reported as a failure of its own,
// since a cut-off trace alone would not say why lines are missing; the lines traced so far are
// still returned and compared.
std::string run(const std::string& program, uint8_t version) {
    const auto r = run_program(program, version, with_math);
    EXPECT_FALSE(r.halted);
    return r.joined();
}

// Ties the stored bytes to the source text: an edit to playerglobal.asm without regenerating the
// data fails here, even if the behaviour tests still pass.
TEST(LibraryMovie, TheBytesAreTheAssembledSource) {
    const std::string source = testlib::read_file(source_dir() / "playerglobal.asm");
    const auto bytes = avm1asm::assemble_movie(source);
    // Stops with the assembler's message, because the next comparison reads the result.
    ASSERT_TRUE(bytes) << bytes.error().to_string();
    const auto kept = library_movie_bytes();
    EXPECT_EQ(*bytes, std::vector<uint8_t>(kept.begin(), kept.end()))
        << "run core/avm1/library/make_data.sh after changing playerglobal.asm";
    // The library must be one block of actions, so its definitions run in a single pass and in
    // source order.
    const auto blocks = do_action_blocks(kept);
    ASSERT_EQ(blocks.size(), 1u);
    // In the SWF format the version is the fourth byte, after the three letters of the signature.
    EXPECT_EQ(kept[3], 8) << "an SWF 8 movie";
}

TEST(LibraryMovie, StartUpLeavesTheGlobalsAsDescribed) {
    // Has to exist before the first run, since it gathers what the runtime logs from then on; the
    // check for no lines below covers all three runs above it.
    pennon::testing::LogLines log("pennon_core::avm1::runtime");
    // Both runs end without errors; o is null, global register 0 holds
    // "Error", and flash is seen from SWF 8 only.
    const std::string program = show_var("o") + show("Push r:0\n") + show(operand("@flash") + "TypeOf\n") +
                                show(operand("@flash.geom.Rectangle") + "TypeOf\n");
    // The three versions run the same text, so differing lines come from visibility alone. Below
    // SWF 8, reading flash gives undefined, and so does the longer path through it.
    EXPECT_EQ(run(program, 8), "null\nError\nobject\nfunction\n");
    EXPECT_EQ(run(program, 7), "null\nError\nundefined\nundefined\n");
    EXPECT_EQ(run(program, 6), "null\nError\nundefined\nundefined\n");
    EXPECT_EQ(log.lines(), std::vector<std::string>{});
    // The global o stays hidden from enumeration.
    const std::string listed = "Push \"_global\"\nGetVariable\nEnumerate2\nPush null\nEquals2\n" + std::string(kTrace);
    // Enumerate2 pushes null and then the visible names above it, so null is on top only when
    // nothing is visible. One visible name in _global would make the comparison false, which means
    // this covers the other globals as well as o.
    EXPECT_EQ(run(listed, 8), "true\n");
}

// Reads the type of each member, so a hidden one shows as undefined instead of ending the program.
// In SWF 5 AsBroadcaster.initialize is hidden while Key.addListener is a function, so a hidden
// initialize does not mean that Key lacks its broadcaster methods.
TEST(LibraryMovie, MembersAreHiddenByVersion) {
    const std::string program = show(operand("@ContextMenu.prototype.copy") + "TypeOf\n") +
                                show(operand("@ContextMenuItem.prototype.copy") + "TypeOf\n") +
                                show(operand("@AsBroadcaster.initialize") + "TypeOf\n") +
                                show(operand("@Key.addListener") + "TypeOf\n");
    EXPECT_EQ(run(program, 5), "undefined\nundefined\nundefined\nfunction\n");
    EXPECT_EQ(run(program, 6), "undefined\nundefined\nfunction\nfunction\n");
    EXPECT_EQ(run(program, 7), "function\nfunction\nfunction\nfunction\n");
}

// A listener object whose `method` traces `tag` and its first argument.
std::string listener(const std::string& var, const std::string& method, const std::string& tag) {
    // The object and the method name are pushed first, then DefineFunction without a name leaves
    // the function on top, which is the order SetMember needs. The body adds the tag and the
    // argument, so tag "a" called with 1 traces "a1", showing who was called and with what.
    return let(var, "Push 0, \"Object\"\nNewObject\n") + operand("@" + var) + "Push \"" + method +
           "\"\nDefineFunction (v) {\n Push \"" + tag +
           "\", \"v\"\n GetVariable\n Add2\n Push 1, \"trace\"\n "
           "CallFunction\n Pop\n}\nSetMember\n";
}

// Key and Mouse run the same program and must trace the same, under both environments. Listeners
// trace while broadcastMessage is still running, so their lines come before the line with its
// result.
TEST(LibraryMovie, KeyAndMouseBroadcastToTheirListeners) {
    for (const char* b : {"Key", "Mouse"}) {
        const std::string B = b;
        const std::string program = listener("a", "onEvent", "a") + listener("b", "onEvent", "b") +
                                    show(call(B, "addListener", {"@a"})) + discard(call(B, "addListener", {"@b"})) +
                                    // adding a present listener moves it to the end
                                    discard(call(B, "addListener", {"@a"})) + show_var(B + "._listeners.length") +
                                    show(call(B, "broadcastMessage", {"\"onEvent\"", "1"})) +
                                    show(call(B, "removeListener", {"@b"})) + show(call(B, "removeListener", {"@b"})) +
                                    show(call(B, "broadcastMessage", {"\"onEvent\"", "2"})) +
                                    show(call(B, "broadcastMessage", {"\"onNothing\""})) +
                                    // the broadcaster's members are not enumerated
                                    show("Push \"" + B + "\"\nGetVariable\nEnumerate2\nPush null\nEquals2\n");
        // After adding a, b and a again, the length is 2 and the call order is b then a, hence b1
        // before a1. Removing b answers true the first time and false the second, and the next
        // broadcast reaches a alone.
        const char* expected = "true\n2\nb1\na1\ntrue\ntrue\nfalse\na2\ntrue\ntrue\ntrue\n";
        EXPECT_EQ(run(program, 8), expected) << b;
        EXPECT_EQ(run(program, 6), expected) << b;
    }
    // A listener without the method is skipped: broadcastMessage answers
    // undefined when it called nobody.
    const std::string lonely = let("x", "Push 0, \"Object\"\nNewObject\n") +
                               discard(call("Key", "addListener", {"@x"})) +
                               show(call("Key", "broadcastMessage", {"\"onKeyDown\""}));
    EXPECT_EQ(run(lonely, 8), "true\n");
    // Any object becomes a broadcaster.
    const std::string own = let("z", "Push 0, \"Object\"\nNewObject\n") +
                            discard(call("AsBroadcaster", "initialize", {"@z"})) + listener("l", "hi", "l") +
                            discard(call("z", "addListener", {"@l"})) +
                            discard(call("z", "broadcastMessage", {"\"hi\"", "3"}));
    // The plain object z gets its broadcaster methods from AsBroadcaster.initialize, so that call
    // has to come before addListener. What follows the event name is passed on, so 3 arrives as v
    // and gives l3.
    EXPECT_EQ(run(own, 8), "l3\n");
}

// Values for ContextMenuItem are pushed in reverse, so the text reads from the last argument,
// true, back to the caption. The two null arguments take different defaults: separatorBefore
// becomes false and enabled becomes true.
TEST(LibraryMovie, ContextMenusAndErrors) {
    const std::string program =
        let("cm", "Push 0, \"ContextMenu\"\nNewObject\n") + show_var("cm.builtInItems.print") +
        show_var("cm.builtInItems.forward_back") + discard(call("cm", "hideBuiltInItems", {})) +
        show_var("cm.builtInItems.print") +
        let("item", "Push true, null, null, \"f\", \"caption\", 5, \"ContextMenuItem\"\nNewObject\n") +
        show_var("item.separatorBefore") + show_var("item.enabled") + show_var("item.visible") +
        discard(call("cm.customItems", "push", {"@item"})) + let("c2", call("cm", "copy", {})) +
        show_var("c2.customItems.0.caption") + show_var("c2.customItems.0.visible") +
        show(operand("@c2.customItems.0") + operand("@item") + "StrictEquals\n") +
        show(operand("@c2.builtInItems") + operand("@cm.builtInItems") + "StrictEquals\n") +
        let("e", "Push \"boom\", 1, \"Error\"\nNewObject\n") + show(call("e", "toString", {})) + show_var("e.name") +
        let("e2", "Push 0, \"Error\"\nNewObject\n") + show_var("e2.message") +
        let("e3", "Push undefined, 1, \"Error\"\nNewObject\n") + show(call("e3", "hasOwnProperty", {"\"message\""}));
    // A copied menu gets new item objects but shares builtInItems with the original, so the two
    // strict comparisons give false and then true. An Error made without a message reads "Error",
    // and one given undefined has no message of its own.
    const char* expected =
        "true\ntrue\nfalse\nfalse\ntrue\ntrue\ncaption\ntrue\nfalse\ntrue\nboom\nError\nError\nfalse\n";
    EXPECT_EQ(run(program, 8), expected);
    EXPECT_EQ(run(program, 7), expected);
}

// Calls run in order on shared variables, so later lines depend on earlier setters. Setting left
// to 2 keeps the right edge at 10, so the width becomes 8; setting bottomRight to (4, 6) keeps x =
// 2, so the width becomes 2; the offset then moves the corner to (3, 1). The point (10, 0) is not
// contained, because the right edge is outside.
TEST(LibraryMovie, RectangleResults) {
    const std::string program =
        let("r0", make("Rectangle", {})) + show_var("r0") + show(call("r0", "isEmpty", {})) +
        let("r1", make("Rectangle", {"5"})) + show_var("r1") + let("r", make("Rectangle", {"0", "0", "10", "10"})) +
        show(call("r", "contains", {"5", "5"})) + show(call("r", "contains", {"20", "5"})) +
        show(call("r", "contains", {"NaN", "5"})) + show(call("r", "contains", {"undefined", "5"})) +
        show(call("r", "isEmpty", {})) + show(call("r", "equals", {"@r"})) + let("p", make("Point", {"10", "0"})) +
        show(call("r", "containsPoint", {"@p"})) + let("inner", make("Rectangle", {"2", "2", "3", "3"})) +
        show(call("r", "containsRectangle", {"@inner"})) + let("other", make("Rectangle", {"5", "5", "10", "10"})) +
        show(call("r", "union", {"@other"})) + show(call("r", "intersection", {"@other"})) +
        let("far", make("Rectangle", {"20", "20", "1", "1"})) + show(call("r", "intersects", {"@far"})) +
        show(call("r", "intersection", {"@far"})) + show(call("r", "equals", {"@other"})) + show_var("r.right") +
        show_var("r.bottomRight") + show_var("r.size") + let("c", call("r", "clone", {})) +
        discard(call("c", "inflate", {"1", "2"})) + show_var("c") + let("r.left", "Push 2\n") + show_var("r") +
        let("r.bottomRight", make("Point", {"4", "6"})) + show_var("r") + discard(call("r", "offset", {"1", "1"})) +
        show_var("r.topLeft");
    const std::string expected =
        "(x=0, y=0, w=0, h=0)\ntrue\n(x=5, y=undefined, w=undefined, h=undefined)\ntrue\nfalse\nundefined\n"
        "undefined\nfalse\ntrue\nfalse\ntrue\n(x=0, y=0, w=15, h=15)\n(x=5, y=5, w=5, h=5)\nfalse\n"
        "(x=0, y=0, w=0, h=0)\nfalse\n10\n(x=10, y=10)\n(x=10, y=10)\n(x=-1, y=-2, w=12, h=14)\n"
        "(x=2, y=0, w=8, h=10)\n(x=2, y=0, w=2, h=6)\n(x=3, y=1)\n";
    EXPECT_EQ(run(program, 8), expected);
    // The environment for SWF 6 and below counts undefined as 0, and its
    // strings write undefined as nothing.
    std::string six = expected;
    // Each replacement depends on the searched text still being in expected, and on the number
    // being that text's length (44, then 30). If expected changes so that a text is not found,
    // replace throws instead of failing a comparison.
    six.replace(six.find("(x=5, y=undefined, w=undefined, h=undefined)"), 44, "(x=5, y=, w=, h=)");
    // With undefined counted as 0, contains(undefined, 5) asks about the point (0, 5), which lies
    // inside, so its answer becomes true. NaN stays NaN in SWF 6, so the answer before it is
    // unchanged.
    six.replace(six.find("undefined\nundefined\nfalse\ntrue"), 30, "undefined\ntrue\nfalse\ntrue");
    // The unhiding code must come first, since the program reads flash in its first statement.
    EXPECT_EQ(run(kUnhideFlash + program, 6), six);
}

// The static methods are called with the class path as the object. Setting length to 99 is
// ignored, as the next read still gives 5. add and subtract leave p alone: after adding (10, 10),
// subtracting it gives (-7, -6), counted from the old (3, 4), while offset does change p.
// Normalizing (3, 4) to 10 doubles it to (6, 8), and a zero point stays at zero instead of
// becoming NaN.
TEST(LibraryMovie, PointResults) {
    const std::string program =
        let("p0", make("Point", {})) + show_var("p0") + let("p", make("Point", {"3", "4"})) + show_var("p.length") +
        let("p.length", "Push 99\n") + show_var("p.length") + let("o0", make("Point", {"0", "0"})) +
        show(call("flash.geom.Point", "distance", {"@p", "@o0"})) + let("a", make("Point", {"10", "10"})) +
        show(call("flash.geom.Point", "interpolate", {"@a", "@o0", "0.5"})) +
        show(call("flash.geom.Point", "polar", {"2", "0"})) + show(call("p", "add", {"@a"})) +
        show(call("p", "subtract", {"@a"})) + show(call("p", "equals", {"@p"})) + show(call("p", "equals", {"@a"})) +
        discard(call("p", "offset", {"1", "1"})) + show_var("p") + let("q", make("Point", {"3", "4"})) +
        discard(call("q", "normalize", {"10"})) + show_var("q") + discard(call("o0", "normalize", {"10"})) +
        show_var("o0");
    EXPECT_EQ(run(program, 8),
              "(x=0, y=0)\n5\n5\n5\n(x=5, y=5)\n(x=2, y=0)\n(x=13, y=14)\n(x=-7, y=-6)\ntrue\nfalse\n(x=4, y=5)\n"
              "(x=6, y=8)\n(x=0, y=0)\n");
}

// For m3 the determinant is 1 * 4 - 2 * 3 = -2, so a = 4 / -2 = -2, and tx = (3 * 6 - 4 * 5) / -2
// = 1. The matrix s has determinant 0, and inverting it gives the identity with no translation.
// Concatenating k with itself must give 7, 10, 15, 22, which fails if a field is overwritten while
// its old value is still needed.
TEST(LibraryMovie, MatrixResults) {
    const std::string program =
        let("m", make("Matrix", {})) + show_var("m") + let("m2", make("Matrix", {"2", "0", "0", "2", "10", "20"})) +
        discard(call("m2", "invert", {})) + show_var("m2") + let("m3", make("Matrix", {"1", "2", "3", "4", "5", "6"})) +
        discard(call("m3", "invert", {})) + show_var("m3") + let("s", make("Matrix", {"1", "2", "2", "4", "5", "6"})) +
        discard(call("s", "invert", {})) + show_var("s") + let("t", make("Matrix", {"1", "0", "0", "1", "5", "0"})) +
        let("u", make("Matrix", {"2", "0", "0", "3", "1", "1"})) + discard(call("t", "concat", {"@u"})) +
        show_var("t") + let("pt", make("Point", {"1", "1"})) + show(call("u", "transformPoint", {"@pt"})) +
        show(call("u", "deltaTransformPoint", {"@pt"})) + let("k", make("Matrix", {"1", "2", "3", "4", "0", "0"})) +
        discard(call("k", "concat", {"@k"})) + show_var("k") + let("g", make("Matrix", {})) +
        discard(call("g", "createGradientBox", {"100", "50"})) + show_var("g") + let("r", make("Matrix", {})) +
        discard(call("r", "rotate", {"0"})) + discard(call("r", "translate", {"3", "4"})) +
        discard(call("r", "scale", {"2", "2"})) + show_var("r") + let("b", make("Matrix", {})) +
        discard(call("b", "createBox", {"2", "3"})) + show_var("b");
    // Holds the lines on which the versions agree. Concatenating t and u gives tx = 5 * 2 + 1 =
    // 11, and deltaTransformPoint leaves the translation out, hence (2, 3) and not (3, 4). The
    // gradient box is 100 / 1638.4 = 0.06103515625 wide, and its translation is half of each side.
    const std::string common =
        "(a=1, b=0, c=0, d=1, tx=0, ty=0)\n(a=0.5, b=0, c=0, d=0.5, tx=-5, ty=-10)\n"
        "(a=-2, b=1, c=1.5, d=-0.5, tx=1, ty=-2)\n(a=1, b=0, c=0, d=1, tx=0, ty=0)\n"
        "(a=2, b=0, c=0, d=3, tx=11, ty=1)\n(x=3, y=4)\n(x=2, y=3)\n(a=7, b=10, c=15, d=22, tx=0, ty=0)\n"
        "(a=0.06103515625, b=0, c=0, d=0.030517578125, tx=50, ty=25)\n(a=2, b=0, c=0, d=2, tx=6, ty=8)\n";
    // createBox with two arguments rotates by undefined: NaN from SWF 7, 0 below.
    EXPECT_EQ(run(program, 8), common + "(a=NaN, b=NaN, c=NaN, d=NaN, tx=0, ty=0)\n");
    // In SWF 6 the undefined angle becomes 0, with cosine 1 and sine 0, so the box keeps its plain
    // scales of 2 and 3.
    EXPECT_EQ(run(kUnhideFlash + program, 6), common + "(a=2, b=0, c=0, d=3, tx=0, ty=0)\n");
}

// InitArray and InitObject take the count from the top and the elements below it, so "Push true,
// 1, 2" makes [1, true]. _argumentsToXML leaves out the first element, so the text "skipped" must
// not appear in its output. For reading, plain objects with nodeName and firstChild serve as XML
// nodes: a "string" node gives its firstChild, here 7, and a "class" node gives undefined.
TEST(LibraryMovie, ExternalInterfaceWritesAndReadsItsXml) {
    const std::string ei = "flash.external.ExternalInterface";
    const std::string program =
        show(call(ei, "_toXML", {"5"})) + show(call(ei, "_toXML", {"true"})) + show(call(ei, "_toXML", {"false"})) +
        show(call(ei, "_toXML", {"undefined"})) + show(call(ei, "_toXML", {"null"})) +
        let("arr", "Push true, 1, 2\nInitArray\n") + show(call(ei, "_toXML", {"@arr"})) +
        let("obj", "Push \"k\", 2, 1\nInitObject\n") + show(call(ei, "_toXML", {"@obj"})) +
        let("args", "Push false, 4, \"skipped\", 3\nInitArray\n") + show(call(ei, "_argumentsToXML", {"@args"})) +
        let("n", "Push \"nodeName\", \"true\", 1\nInitObject\n") + show(call(ei, "_toAS", {"@n"})) +
        let("n2", "Push \"nodeName\", \"string\", \"firstChild\", 7, 2\nInitObject\n") +
        show(call(ei, "_toAS", {"@n2"})) + let("n3", "Push \"nodeName\", \"class\", 1\nInitObject\n") +
        show(call(ei, "_toAS", {"@n3"})) + show(call(ei, "_arrayToAS", {}) + "Push \"length\"\nGetMember\n") +
        show(operand("@" + ei) + "Enumerate2\nPush null\nEquals2\n");
    EXPECT_EQ(run(program, 8),
              "<number>5</number>\n<true/>\n<false/>\n<undefined/>\n<null/>\n"
              "<array><property id=\"0\"><number>1</number></property><property id=\"1\"><true/></property>"
              "</array>\n<object><property id=\"k\"><number>2</number></property></object>\n"
              "<arguments><number>4</number><false/></arguments>\ntrue\n7\nundefined\n0\ntrue\n");
}

}  // namespace

}  // namespace library_movie_test
