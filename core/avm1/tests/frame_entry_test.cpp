// Entering a constructor's, a super constructor's and a method's frame:
// `new Body(...)` whose constructor calls super(...) into Point's, Point's
// method called on the instance and `new Point(...)`, in a loop, for each
// shape compilers give those functions (DefineFunction with `this` and
// `super` by name, DefineFunction2 with each preload and suppress flag) and
// each parameter list (registers in a run, out of order, repeated, past
// the count, over a preload; too few and too many arguments), with the
// prototype's method or super constructor replaced by another shape in the
// middle: each program must trace what it traces when every call is the
// general one (general_calls.hpp), in SWF 6, 7, 8 and 10. Then recursion
// through each of those calls up to the function levels' limit, and on a
// low native stack.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/avm1/tests/general_calls.hpp"
#include "core/scripting/stack_guard.hpp"

namespace frame_entry_test {

namespace {

using avm1_general_calls::run;
using avm1_machine_test::Outcome;

constexpr uint8_t kVersions[] = {6, 7, 8, 10};

// Traces typeof and the value of registers 1 to `last`.
std::string registers(int last) {
    std::string s;
    for (int r = 1; r <= last; ++r) {
        const std::string reg = "r:" + std::to_string(r);
        s += "Push " + reg + "\nTypeOf\nTrace\nPush " + reg + "\nTrace\n";
    }
    return s;
}

// this.<member> = value of register `reg`, `this` read from `self` (a
// register, or "name" for the variable).
std::string store(const std::string& self, const char* member, const std::string& value) {
    const std::string push_this = self == "name" ? "Push \"this\"\nGetVariable\n" : "Push " + self + "\n";
    return push_this + "Push \"" + member + "\"\n" + value + "SetMember\n";
}

std::string var(const char* name) { return "Push \"" + std::string(name) + "\"\nGetVariable\n"; }
std::string reg(int r) { return "Push r:" + std::to_string(r) + "\n"; }

// A class's three functions as a case writes them: Point's constructor,
// Body's (calling super(x, y)) and Point.prototype.len.
struct Case {
    const char* name;
    std::string point;
    std::string body;
    std::string len;
};

// The DefineFunction2 shapes: the flags, the parameter lists and what
// each body reads.
std::vector<Case> cases() {
    std::vector<Case> out;
    // What compilers give AS2 classes.
    const std::string point2 =
        "DefineFunction2 \"\" regs=4 flags=PreloadThis|SuppressArguments|SuppressSuper "
        "(r:2 x, r:3 y) {\n" +
        store("r:1", "x", reg(2)) + store("r:1", "y", reg(3)) + registers(3) + "}\n";
    const std::string len2 =
        "DefineFunction2 \"\" regs=2 flags=PreloadThis|SuppressArguments|SuppressSuper () {\n"
        "Push r:1, \"x\"\nGetMember\nPush r:1, \"y\"\nGetMember\nAdd2\nReturn\n}\n";
    const std::string super_call = "Push r:4, r:3, 2, r:2, undefined\nCallMethod\nTrace\n";
    out.push_back({"compilers' DefineFunction2", point2,
                   "DefineFunction2 \"\" regs=6 flags=PreloadThis|SuppressArguments|PreloadSuper "
                   "(r:3 x, r:4 y, r:5 m) {\n" +
                       super_call + store("r:1", "m", reg(5)) + registers(5) + "}\n",
                   len2});
    out.push_back({"compilers' DefineFunction",
                   R"(DefineFunction "" (x, y) {
)" + store("name", "x", var("x")) +
                       store("name", "y", var("y")) + "}\n",
                   R"(DefineFunction "" (x, y, m) {
)" + var("y") + var("x") +
                       "Push 2\n" + var("super") + "Push undefined\nCallMethod\nTrace\n" +
                       store("name", "m", var("m")) + "}\n",
                   "DefineFunction \"\" () {\n" + var("this") + "Push \"x\"\nGetMember\n" + var("this") +
                       "Push \"y\"\nGetMember\nAdd2\nReturn\n}\n"});
    // Body's flags and parameters, Point's and len's as compilers give them.
    struct BodyShape {
        const char* name;
        const char* head;
        std::string super_call;
        int regs;
    };
    const BodyShape shapes[] = {
        {"super preloaded, arguments too",
         "regs=7 flags=PreloadThis|PreloadArguments|PreloadSuper (r:4 x, r:5 y, r:6 m)",
         "Push r:5, r:4, 2, r:3, undefined\nCallMethod\nTrace\nPush r:2, \"length\"\nGetMember\nTrace\n", 6},
        {"super preloaded, this suppressed",
         "regs=5 flags=SuppressThis|SuppressArguments|PreloadSuper (r:2 x, r:3 y, r:4 m)",
         "Push r:3, r:2, 2, r:1, undefined\nCallMethod\nTrace\n", 4},
        {"super preloaded and suppressed",
         "regs=6 flags=PreloadThis|SuppressArguments|PreloadSuper|SuppressSuper (r:3 x, r:4 y, r:5 m)",
         "Push r:2\nTypeOf\nTrace\n", 5},
        {"super preloaded, the global too",
         "regs=7 flags=PreloadThis|SuppressArguments|PreloadSuper|PreloadGlobal (r:4 x, r:5 y, r:6 m)",
         "Push r:5, r:4, 2, r:2, undefined\nCallMethod\nTrace\nPush r:3, \"Point\"\nGetMember\nTypeOf\nTrace\n", 6},
        {"super by name", "regs=5 flags=PreloadThis|SuppressArguments (r:2 x, r:3 y, r:4 m)",
         "Push r:3, r:2, 2, \"super\"\nGetVariable\nPush undefined\nCallMethod\nTrace\n", 4},
        {"arguments by name", "regs=5 flags=PreloadThis|SuppressSuper (r:2 x, r:3 y, r:4 m)",
         "Push \"arguments\"\nGetVariable\nPush \"length\"\nGetMember\nTrace\n", 4},
        {"parameters out of order", "regs=6 flags=PreloadThis|SuppressArguments|PreloadSuper (r:5 x, r:3 y, r:4 m)",
         "Push r:3, r:5, 2, r:2, undefined\nCallMethod\nTrace\n", 5},
        {"a parameter repeated", "regs=6 flags=PreloadThis|SuppressArguments|PreloadSuper (r:3 x, r:3 y, r:4 m)",
         "Push r:3, r:3, 2, r:2, undefined\nCallMethod\nTrace\n", 5},
        {"parameters past the count", "regs=5 flags=PreloadThis|SuppressArguments|PreloadSuper (r:3 x, r:4 y, r:5 m)",
         "Push r:4, r:3, 2, r:2, undefined\nCallMethod\nTrace\n", 4},
        {"a parameter over a preload", "regs=5 flags=PreloadThis|SuppressArguments|PreloadSuper (r:2 x, r:3 y, r:4 m)",
         "Push r:3, 5, 2, r:1, undefined\nCallMethod\nTrace\n", 4},
        {"this preloaded and suppressed",
         "regs=6 flags=PreloadThis|SuppressThis|SuppressArguments|PreloadSuper (r:3 x, r:4 y, r:5 m)",
         "Push r:4, r:3, 2, r:2, undefined\nCallMethod\nTrace\n", 5},
        {"super past the count", "regs=2 flags=PreloadThis|SuppressArguments|PreloadSuper (r:3 x, r:4 y, r:5 m)",
         "Push \"super\"\nGetVariable\nTypeOf\nTrace\n", 1},
        {"a parameter by name", "regs=5 flags=PreloadThis|SuppressArguments|PreloadSuper (r:3 x, r:4 y, r:0 m)",
         "Push r:4, r:3, 2, r:2, undefined\nCallMethod\nTrace\nPush \"m\"\nGetVariable\nTrace\n", 4},
    };
    for (const BodyShape& b : shapes)
        out.push_back(
            {b.name, point2,
             std::string("DefineFunction2 \"\" ") + b.head + " {\n" + b.super_call + registers(b.regs) + "}\n", len2});
    // Point's and len's shapes under the compilers' Body.
    const std::string body2 = out[0].body;
    out.push_back({"super constructor with arguments",
                   "DefineFunction2 \"\" regs=4 flags=PreloadThis|SuppressSuper (r:2 x, r:3 y) {\n" +
                       store("r:1", "x", reg(2)) + store("r:1", "y", reg(3)) +
                       "Push \"arguments\"\nGetVariable\nPush \"length\"\nGetMember\nTrace\n}\n",
                   body2, len2});
    out.push_back({"super constructor preloading super",
                   "DefineFunction2 \"\" regs=5 flags=PreloadThis|SuppressArguments|PreloadSuper (r:3 x, r:4 y) {\n" +
                       store("r:1", "x", reg(3)) + store("r:1", "y", reg(4)) + "Push r:2\nTypeOf\nTrace\n}\n",
                   body2, len2});
    out.push_back({"super constructor plain",
                   "DefineFunction2 \"\" regs=3 flags=SuppressThis|SuppressArguments|SuppressSuper (r:1 x, r:2 y) {\n" +
                       store("name", "x", reg(1)) + store("name", "y", reg(2)) + "}\n",
                   body2, len2});
    out.push_back(
        {"method reading arguments", point2, body2,
         "DefineFunction2 \"\" regs=2 flags=PreloadThis|SuppressSuper () {\n"
         "Push \"arguments\"\nGetVariable\nPush \"length\"\nGetMember\nPush r:1, \"x\"\nGetMember\nAdd2\nReturn\n}\n"});
    out.push_back({"method preloading super", point2, body2,
                   "DefineFunction2 \"\" regs=3 flags=PreloadThis|SuppressArguments|PreloadSuper () {\n"
                   "Push r:2\nTypeOf\nPush r:1, \"x\"\nGetMember\nAdd2\nReturn\n}\n"});
    out.push_back({"method with parameters by name", point2, body2,
                   "DefineFunction \"\" (a, b) {\n" + var("a") + var("b") + "Add2\n" + var("this") +
                       "Push \"y\"\nGetMember\nAdd2\nReturn\n}\n"});
    return out;
}

// The classes, then a loop of six passes: new Body(i, 1, 2), its members
// and len(); new Point(1, i) and its len(); Body with one argument and with
// nine; len() with nine; Body called on a number; a method called by name
// in `with`. On pass 3 `change` runs.
std::string program(const Case& c, const std::string& change) {
    std::string s = "Push \"_global\"\nGetVariable\nPush \"Point\"\n" + c.point + "SetMember\n" +
                    "Push \"Point\"\nGetVariable\nPush \"prototype\"\nGetMember\nPush \"len\"\n" + c.len +
                    "SetMember\n" + "Push \"_global\"\nGetVariable\nPush \"Body\"\n" + c.body + "SetMember\n" +
                    "Push \"Body\"\nGetVariable\nPush \"Point\"\nGetVariable\nExtends\n";
    // A method preloading `super` called by name inside `with` (its `this`
    // the object it is found on), each prototype's `n` its own.
    const std::string body_proto = "Push \"Body\"\nGetVariable\nPush \"prototype\"\nGetMember\n";
    s += body_proto + "Push \"n\", \"from Body\"\nSetMember\n";
    s += "Push \"Point\"\nGetVariable\nPush \"prototype\"\nGetMember\nPush \"n\", \"from Point\"\nSetMember\n";
    s += body_proto +
         "Push \"g\"\nDefineFunction2 \"\" regs=4 flags=PreloadThis|SuppressArguments|PreloadSuper (r:3 a) {\n"
         "Push r:2, \"n\"\nGetMember\nTrace\nPush r:3\nReturn\n}\nSetMember\n";
    s += "Push \"i\", 0\nSetVariable\ntop:\nPush \"i\"\nGetVariable\nPush 6\nLess2\nNot\nIf end\n";
    s += "Push \"i\"\nGetVariable\nPush 3\nEquals2\nNot\nIf same\n" + change + "same:\n";
    const std::string members =
        "Push \"p\"\nGetVariable\nPush \"x\"\nGetMember\nTrace\n"
        "Push \"p\"\nGetVariable\nPush \"y\"\nGetMember\nTrace\n"
        "Push \"p\"\nGetVariable\nPush \"m\"\nGetMember\nTrace\n"
        "Push 0, \"p\"\nGetVariable\nPush \"len\"\nCallMethod\nTrace\n";
    s += "Push \"p\", 2, 1, \"i\"\nGetVariable\nPush 3, \"Body\"\nNewObject\nSetVariable\n" + members;
    s += "Push \"p\", 1, \"i\"\nGetVariable\nPush 2, \"Point\"\nNewObject\nSetVariable\n" + members;
    s += "Push \"p\", \"i\"\nGetVariable\nPush 1, \"Body\"\nNewObject\nSetVariable\n" + members;
    s += "Push \"p\", 9, 8, 7, 6, 5, 4, 3, 2, \"i\"\nGetVariable\nPush 9, \"Body\"\nNewObject\nSetVariable\n" + members;
    s += "Push 9, 8, 7, 6, 5, 4, 3, 2, 1, 9, \"p\"\nGetVariable\nPush \"len\"\nCallMethod\nTrace\n";
    s += "Push 2, 1, \"i\"\nGetVariable\nPush 5, 4, \"Body\"\nGetVariable\nPush \"call\"\nCallMethod\nTrace\n";
    s += "Push \"p\"\nGetVariable\nWith {\nPush 2, 1, \"i\"\nGetVariable\nPush 3, \"g\"\nCallFunction\nTrace\n}\n";
    s += "Push \"i\", \"i\"\nGetVariable\nIncrement\nSetVariable\nJump top\nend:\n";
    return s;
}

void expect_general(const std::string& source, const std::string& what, size_t min_lines) {
    for (const uint8_t version : kVersions) {
        const Outcome direct = run(source, version, false);
        const Outcome general = run(source, version, true);
        EXPECT_FALSE(direct.halted) << what << " v" << int(version);
        EXPECT_GE(general.traces.size(), min_lines) << what << " v" << int(version) << "\n" << general.joined();
        EXPECT_EQ(direct.joined(), general.joined()) << what << " v" << int(version);
    }
}

TEST(Avm1FrameEntry, EachShapeAsTheGeneralCall) {
    for (const Case& c : cases()) expect_general(program(c, ""), c.name, 6 * 17);
}

// What happens on pass 3: the method or the super constructor replaced by
// a function of another shape, or by a native; the instance's prototype
// replaced.
TEST(Avm1FrameEntry, PrototypeChangedBetweenCallsAsTheGeneralCall) {
    const std::string len_of = "Push \"Point\"\nGetVariable\nPush \"prototype\"\nGetMember\nPush \"len\"\n";
    const std::string ctor_of = "Push \"Body\"\nGetVariable\nPush \"prototype\"\nGetMember\nPush \"__constructor__\"\n";
    const struct {
        const char* name;
        std::string change;
    } changes[] = {
        {"method by another with arguments", len_of + "DefineFunction \"\" (a) {\n" + var("arguments") +
                                                 "Push \"length\"\nGetMember\nReturn\n}\nSetMember\n"},
        {"method by one preloading super",
         len_of + "DefineFunction2 \"\" regs=3 flags=PreloadThis|SuppressArguments|PreloadSuper () {\n"
                  "Push r:2\nTypeOf\nReturn\n}\nSetMember\n"},
        {"method by a native", len_of + "Push \"Math\"\nGetVariable\nPush \"max\"\nGetMember\nSetMember\n"},
        {"super constructor by another", ctor_of +
                                             "DefineFunction2 \"\" regs=3 flags=PreloadThis|SuppressSuper (r:2 x) {\n"
                                             "Push r:1, \"x\", \"other\"\nSetMember\nPush \"arguments\"\nGetVariable\n"
                                             "Push \"length\"\nGetMember\nTrace\n}\nSetMember\n"},
        {"super constructor by a native", ctor_of + "Push \"Object\"\nGetVariable\nSetMember\n"},
        {"class's prototype replaced",
         "Push \"Body\"\nGetVariable\nPush \"prototype\", \"m\", \"proto\", 1\nInitObject\nSetMember\n"},
    };
    const std::vector<Case> all = cases();
    for (const Case& c : {all[0], all[1]})
        for (const auto& ch : changes)
            expect_general(program(c, ch.change), std::string(c.name) + ", " + ch.name, 6 * 17);
}

// R calling itself through `call` (each level counted in `reached`, those
// past `quiet` traced), first called by `start` (a marker below its
// operands), then what was reached and the marker: the function levels'
// limit ends the script where the general call ends it.
std::string recursion(const std::string& head, const std::string& start, const std::string& call, int quiet) {
    return "Push \"_global\"\nGetVariable\nPush \"R\"\n" + head + " {\n" +
           "Push \"reached\", \"reached\"\nGetVariable\nIncrement\nSetVariable\n"
           "Push \"reached\"\nGetVariable\nPush " +
           std::to_string(quiet) +
           "\nGreater\nNot\nIf deep\nPush \"reached\"\nGetVariable\nTrace\n"
           "deep:\n" +
           call +
           "}\nSetMember\nPush \"reached\", 0\nSetVariable\nPush \"R\"\nGetVariable\nPush "
           "\"prototype\"\nGetMember\nPush \"r\", \"R\"\nGetVariable\nSetMember\n"
           "Push \"o\", 0, \"R\"\nNewObject\nSetVariable\nPush \"reached\", 0\nSetVariable\nPush \"marker\"\n" +
           start + "Push \"reached\"\nGetVariable\nTrace\nTrace\n";
}

struct Recursion {
    const char* name;
    std::string program;
};

std::vector<Recursion> recursions(int quiet) {
    const char* f2 = "DefineFunction2 \"\" regs=2 flags=PreloadThis|SuppressArguments|SuppressSuper ()";
    const char* f2_super = "DefineFunction2 \"\" regs=3 flags=PreloadThis|SuppressArguments|PreloadSuper ()";
    const char* f1 = "DefineFunction \"\" ()";
    const std::string by_new = "Push 0, \"R\"\nNewObject\nPop\n";
    const std::string by_method = "Push 0, r:1, \"r\"\nCallMethod\nPop\n";
    const std::string by_this_method = "Push 0, \"this\"\nGetVariable\nPush \"r\"\nCallMethod\nPop\n";
    const std::string start = "Push 0, \"o\"\nGetVariable\nPush \"r\"\nCallMethod\nPop\n";
    return {
        {"new, preloaded this", recursion(f2, start, by_new, quiet)},
        {"new, preloaded super", recursion(f2_super, start, by_new, quiet)},
        {"new, by name", recursion(f1, start, by_new, quiet)},
        {"method, preloaded this", recursion(f2, start, by_method, quiet)},
        {"method, preloaded super", recursion(f2_super, start, "Push 0, r:1, \"r\"\nCallMethod\nPop\n", quiet)},
        {"method, by name", recursion(f1, start, by_this_method, quiet)},
    };
}

TEST(Avm1FrameEntry, RecursionLimitAsTheGeneralCall) {
    for (const Recursion& r : recursions(250))
        for (const uint8_t version : kVersions) {
            const Outcome direct = run(r.program, version, false);
            const Outcome general = run(r.program, version, true);
            EXPECT_TRUE(direct.halted) << r.name << " v" << int(version);
            EXPECT_EQ(direct.halted, general.halted) << r.name << " v" << int(version);
            EXPECT_GE(general.traces.size(), 4u) << r.name << " v" << int(version);
            EXPECT_EQ(direct.joined(), general.joined()) << r.name << " v" << int(version);
        }
}

// With the soft line some way below the test's frame, the recursion is
// cut by it, whichever frame its calls take: each level traced in turn,
// fewer than the function levels' limit, and the script ended there as the
// general call ends it (nothing after the first call traced; the general
// frames being larger, its count of levels is not theirs).
// How far below the test's frame the soft line is put: a few levels' room
// (the sanitizer's frames are some thirty times the build's own).
#if defined(__SANITIZE_ADDRESS__)
constexpr std::uintptr_t kSoftLineBelow = 4 * 1024 * 1024;
#else
constexpr std::uintptr_t kSoftLineBelow = 192 * 1024;
#endif

TEST(Avm1FrameEntry, LowNativeStackAsTheGeneralCall) {
    namespace sg = pennon_core::stack_guard;
    for (const Recursion& r : recursions(0))
        for (const uint8_t version : kVersions) {
            const sg::Bounds saved = sg::bounds(sg::position());
            sg::detail::t_bounds.soft = sg::position() - kSoftLineBelow;
            const Outcome direct = run(r.program, version, false);
            const Outcome general = run(r.program, version, true);
            sg::detail::restore(saved);
            for (const Outcome* o : {&direct, &general}) {
                EXPECT_GE(o->traces.size(), 4u) << r.name << " v" << int(version);
                EXPECT_LT(o->traces.size(), 250u) << r.name << " v" << int(version);
                for (size_t i = 0; i < o->traces.size(); ++i)
                    EXPECT_EQ(o->traces[i], std::to_string(i + 1)) << r.name << " v" << int(version);
            }
            EXPECT_EQ(direct.halted, general.halted) << r.name << " v" << int(version);
        }
}

}  // namespace

}  // namespace frame_entry_test
