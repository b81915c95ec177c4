// A DefineFunction's parameters and `var` locals in registers: each body
// runs as it is and with a function defined first (which keeps every
// name in the local scope), and both must trace the same in every version;
// the bodies that may reach a local otherwise must keep their names.
#include <gtest/gtest.h>

#include <string>

#include "core/avm1/named_registers.hpp"
#include "core/avm1/tests/harness_traces.hpp"
#include "core/avm1/tests/library_twin.hpp"
#include "testlib/avm1asm/avm1asm.hpp"

namespace named_registers_test {

namespace {

// A row is used twice: expect_same_as_names hands body alone to takes_registers and checks the
// answer against the registers flag, then movie_of wraps setup and body into whole movies whose
// traces are compared. The body has to stand alone as an assembler block, so it carries its own
// labels and its own Return, and it may name n and m, the parameters both of those functions
// assume.
struct BodyCase {
    // Shown by SCOPED_TRACE, so a failed expectation names the row it came from.
    const char* what;
    // Timeline code run first.
    const char* setup;
    // DefineFunction "f" (n, m) { ... }, called as f("p" + i, i).
    const char* body;
    // Whether the body's names may be registers.
    bool registers;
};

// A row is true where every read of a local by its name is preceded on all paths by its
// declaration and the names are fixed in the code. In "a local read before its declaration" the
// first read of x must find the root's x and the second the local 1, giving "root's x1"; one
// register for both reads would lose the first value. Computed names, With, Delete2 and a path
// such as "x.x" reach a local in ways a register can't serve. As a sample of a true row, the loop
// called as f("p3", 3) appends 0, 1 and 2 and returns "p3012".
constexpr BodyCase kBodies[] = {
    {"locals stored in a loop", "", R"(Push "s", "n"
 GetVariable
 DefineLocal
 Push "k", 0
 DefineLocal
top:
 Push "k"
 GetVariable
 Push "m"
 GetVariable
 Less2
 Not
 If done
 Push "s", "s"
 GetVariable
 Push "k"
 GetVariable
 Add2
 SetVariable
 Push "k", "k"
 GetVariable
 Increment
 SetVariable
 Jump top
done:
 Push "s"
 GetVariable
 Return)",
     true},
    {"a parameter stored and a local of its name", "", R"(Push "n", "n"
 GetVariable
 Push "!"
 Add2
 DefineLocal
 Push "m", "m"
 GetVariable
 Push 1
 Add2
 SetVariable
 Push "n"
 GetVariable
 Push "m"
 GetVariable
 Add2
 Return)",
     true},
    {"arguments and arguments.callee beside stored parameters", "", R"(Push "n", "changed"
 SetVariable
 Push "arguments"
 GetVariable
 Push 0
 GetMember
 Push "n"
 GetVariable
 Add2
 Push "arguments"
 GetVariable
 Push "callee"
 GetMember
 Push "f"
 GetVariable
 StrictEquals
 Add2
 Return)",
     true},
    {"a local read before its declaration", R"(x = "root's x";)", R"(Push "t", "x"
 GetVariable
 DefineLocal
 Push "x", 1
 DefineLocal
 Push "t"
 GetVariable
 Push "x"
 GetVariable
 Add2
 Return)",
     false},
    {"a local stored before its declaration", R"(x = "root's x";)", R"(Push "x", "n"
 GetVariable
 SetVariable
 Push "x"
 DefineLocal2
 Push "x"
 GetVariable
 Push "_root"
 GetVariable
 Push "x"
 GetMember
 Add2
 Return)",
     false},
    {"a var in a branch not taken", R"(y = "root's y";)", R"(Push "m"
 GetVariable
 Push 100
 Greater
 Not
 If skip
 Push "y", 1
 DefineLocal
skip:
 Push "y"
 GetVariable
 Return)",
     false},
    {"a var declared on both branches", R"(y = "root's y";)", R"(Push "m"
 GetVariable
 Push 2
 Greater
 Not
 If low
 Push "y", "high"
 DefineLocal
 Jump read
low:
 Push "y"
 DefineLocal2
read:
 Push "y"
 GetVariable
 Return)",
     true},
    {"a local read by a computed name", "", R"(Push "x", "n"
 GetVariable
 DefineLocal
 Push "x", ""
 Add2
 GetVariable
 Return)",
     false},
    {"a local stored by a computed name", "", R"(Push "x", 1
 DefineLocal
 Push "x", ""
 Add2
 Push "n"
 GetVariable
 SetVariable
 Push "x"
 GetVariable
 Return)",
     false},
    {"a with body", R"(o = new Object(); o.x = "o's x";)", R"(Push "x", "n"
 GetVariable
 DefineLocal
 Push "o"
 GetVariable
 With {
  Push "x"
  GetVariable
  Return
 })",
     false},
    {"a delete of a local", R"(x = "root's x";)", R"(Push "x", "n"
 GetVariable
 DefineLocal
 Push "x"
 Delete2
 Pop
 Push "x"
 GetVariable
 Return)",
     false},
    {"names differing in case", R"(x = "root's x";)", R"(Push "X", "n"
 GetVariable
 DefineLocal
 Push "x"
 GetVariable
 Push "X"
 GetVariable
 Add2
 Return)",
     true},
    {"a local named with a path", R"(o = new Object(); o.x = "o's x";)", R"(Push "x", "o"
 GetVariable
 DefineLocal
 Push "x.x"
 GetVariable
 Return)",
     false},
    {"recursion", "", R"(Push "k", "m"
 GetVariable
 DefineLocal
 Push "k"
 GetVariable
 Push 0
 Greater
 Not
 If leaf
 Push "n"
 GetVariable
 Push "k"
 GetVariable
 Decrement
 Push 2, "f"
 CallFunction
 Push "k"
 GetVariable
 Add2
 Return
leaf:
 Push "n"
 GetVariable
 Return)",
     true},
};

// Bodies that use the global registers themselves (a switch's value, a
// for-in's key, as compilers keep them in register 0), called where the
// caller keeps its own values there and reads them after each call.
constexpr BodyCase kRegisterBodies[] = {
    {"a switch's value", "", R"(Push "k", "case "
 DefineLocal
 Push "m"
 GetVariable
 StoreRegister 0
 Push 0
 StrictEquals
 If zero
 Push r:0
 Push 1
 StrictEquals
 If one
 Push "n"
 GetVariable
 Return
zero:
 Push "zero"
 Return
one:
 Push "k", "k"
 GetVariable
 Push r:0
 Add2
 SetVariable
 Push "k"
 GetVariable
 Return)",
     true},
    {"a for-in's keys", R"(o = new Object(); o.a = 1; o.b = "two"; o.c = 3;)", R"(Push "s", "n"
 GetVariable
 DefineLocal
 Push "o"
 GetVariable
 Enumerate2
next:
 StoreRegister 0
 Push null
 Equals2
 If done
 Push "k", r:0
 DefineLocal
 Push "s", "s"
 GetVariable
 Push "k"
 GetVariable
 Add2
 Push "o"
 GetVariable
 Push "k"
 GetVariable
 GetMember
 Add2
 SetVariable
 Jump next
done:
 Push "s"
 GetVariable
 Return)",
     true},
    {"a for-in left by a break", R"(o = new Object(); o.a = 1; o.b = 2;)", R"(Push "s", "n"
 GetVariable
 DefineLocal
 Push "o"
 GetVariable
 Enumerate2
next:
 StoreRegister 0
 Push null
 Equals2
 If done
 Push "s", "s"
 GetVariable
 Push r:0
 Add2
 SetVariable
drain:
 Push null
 Equals2
 Not
 If drain
 Push "s"
 GetVariable
 Return
done:
 Push "s"
 GetVariable
 Return)",
     true},
    {"the caller's register read before any store", "", R"(Push "k", "m"
 GetVariable
 DefineLocal
 Push r:0, "k"
 GetVariable
 Add2
 Return)",
     false},
    {"a register stored on one branch only", "", R"(Push "k", "n"
 GetVariable
 DefineLocal
 Push "m"
 GetVariable
 Push 1
 Greater
 If skip
 Push "k"
 GetVariable
 StoreRegister 0
 Pop
skip:
 Push r:0
 Return)",
     false},
    {"registers stored and read apart", "", R"(Push "k", "n"
 GetVariable
 DefineLocal
 Push "m"
 GetVariable
 StoreRegister 1
 Pop
 Push "k"
 GetVariable
 StoreRegister 3
 Push r:1, r:3
 Add2
 Add2
 Return)",
     true},
    {"a register read after an addition", "", R"(Push "k", "n"
 GetVariable
 DefineLocal
 Push "k"
 GetVariable
 StoreRegister 3
 Push "m"
 GetVariable
 Add2
 Push r:3
 Add2
 Return)",
     false},
    {"a for-in's key swapped under its name", R"(o = new Object(); o.a = 1; o.b = 2;)", R"(Push "s", "n"
 GetVariable
 DefineLocal
 Push "o"
 GetVariable
 Enumerate2
next:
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
 SetVariable
 Jump next
done:
 Pop
 Push "s"
 GetVariable
 Return)",
     false},
    {"a register read after a call", R"(function g() { _root.calls = _root.calls + 1; })", R"(Push "k", "m"
 GetVariable
 DefineLocal
 Push "k"
 GetVariable
 StoreRegister 0
 Pop
 Push 0, "g"
 CallFunction
 Pop
 Push r:0
 Return)",
     false},
    {"a register read after a lookup out of the body", R"(t = "root's t";)", R"(Push "k", "m"
 GetVariable
 DefineLocal
 Push "k"
 GetVariable
 StoreRegister 0
 Pop
 Push "t"
 GetVariable
 Push r:0
 Add2
 Return)",
     false},
    {"a register compared loosely with null", "", R"(Push "k", "n"
 GetVariable
 DefineLocal
 Push "k"
 GetVariable
 StoreRegister 0
 Push null
 Equals2
 Pop
 Push r:0
 Return)",
     false},
    {"a register past the global ones", "", R"(Push "k", "n"
 GetVariable
 DefineLocal
 Push "k"
 GetVariable
 StoreRegister 4
 Pop
 Push r:4
 Return)",
     false},
};

// The calls for those: register 0 holds the caller's value before the
// first, and every register is traced after each call.
constexpr const char* kRegisterCalls = R"(Push "caller's"
StoreRegister 0
Pop
Push "r1"
StoreRegister 1
Pop
Push 0, "p0", 2, "f"
CallFunction
Trace
Push r:0, r:1, r:3
Add2
Add2
Trace
Push 1, "p1", 2, "f"
CallFunction
Trace
Push r:0
Trace
Push 2, "p2", 2, "f"
CallFunction
Trace
Push r:0, r:1, r:3
Add2
Add2
Trace
)";

// A nested function reading and storing the outer locals once the outer
// call returned.
constexpr BodyCase kClosure = {"a closure over the locals", "", R"(Push "x", "n"
 GetVariable
 DefineLocal
 DefineFunction "" () {
  Push "x", "x"
  GetVariable
  Push "+"
  Add2
  SetVariable
  Push "x"
  GetVariable
  Return
 }
 Return)",
                               false};

// Defined first, this keeps every name of a body in its local scope.
constexpr const char* kKeepNames = "DefineFunction \"\" () {\n }\n Pop\n ";

// The calls are script text, or assembly when `assembled`.
std::string movie_of(int version, const BodyCase& c, bool names, const char* calls, bool assembled = false) {
    // The order matters: the version line leads the source, setup runs before f is defined, and
    // the calls come last because they need both. An empty setup is skipped instead of compiled,
    // and the test reads its first character, so setup may be empty but not null. With names set,
    // kKeepNames becomes the first actions of the body, leaving the rest of the movie identical,
    // so a difference between the two traces comes from how the body's names are held.
    return ".version " + std::to_string(version) + "\n" + (*c.setup ? avm1_twin::compile(c.setup) : "") +
           "DefineFunction \"f\" (n, m) {\n " + (names ? kKeepNames : "") + c.body + "\n}\n" +
           (assembled ? std::string(calls) : avm1_twin::compile(calls));
}

// Asks the rewriting step directly, without running a movie: the body is assembled by itself and
// counts as taking registers when names_to_registers returns non-null bytes.
bool takes_registers(const std::string& body) {
    auto bytes = avm1asm::assemble_block(body);
    // EXPECT_TRUE records the failure but goes on, so the return after it is what keeps an empty
    // result from being dereferenced below.
    EXPECT_TRUE(bytes);
    if (!bytes) return false;
    // These must stay the same names in the same order as the (n, m) in movie_of's DefineFunction;
    // otherwise the decision checked here would be for a different function than the one the
    // movies run.
    const std::u16string params[] = {u"n", u"m"};
    return pennon_core::avm1::names_to_registers(*bytes, params, nullptr).bytes != nullptr;
}

// The lines argument is how many traces the calls make in one movie. Its default of 4 fits the
// script calls of kBodies and kClosure; the assembled kRegisterCalls need 6.
void expect_same_as_names(const BodyCase& c, const char* calls, bool assembled = false, int lines = 4) {
    SCOPED_TRACE(c.what);
    // Equal traces alone can't show this: a body that kept its names when it could have had
    // registers would still trace the same. The decision is taken once per row, outside the
    // version loop.
    EXPECT_EQ(takes_registers(c.body), c.registers);
    // The reference movie is only a reference if its body really keeps its names, so the same body
    // with the nested function in front has to be refused, even in rows marked true.
    EXPECT_FALSE(takes_registers(std::string(kKeepNames) + c.body));
    // Versions on both sides of SWF 7 matter because variable names ignore case up to SWF 6 and
    // respect it from 7 on: in "names differing in case", x and X are one variable in the former
    // and two in the latter.
    for (const int version : {5, 6, 7, 8, 10}) {
        SCOPED_TRACE("SWF " + std::to_string(version));
        const std::string by_names = avm1_harness::traces_of_source(movie_of(version, c, true, calls, assembled), 1);
        // Guards the comparison that follows: two movies that both stopped early or traced nothing
        // would compare equal. It counts newlines, so no traced value may itself contain one.
        EXPECT_EQ(std::count(by_names.begin(), by_names.end(), '\n'), lines);
        EXPECT_EQ(avm1_harness::traces_of_source(movie_of(version, c, false, calls, assembled), 1), by_names);
    }
}

// Calls f with m from 0 to 3, one trace each, which gives the default four lines. The range
// crosses the tests inside the bodies: m > 2 holds only for the last call, so "a var declared on
// both branches" yields "high" there, while m > 100 never holds and its var stays undeclared.
TEST(Avm1NamedRegisters, EveryBodyTracesWhatItsNamesGive) {
    for (const BodyCase& c : kBodies) expect_same_as_names(c, R"(for (var i = 0; i < 4; i++) trace(f("p" + i, i));)");
}

// Three calls with m of 0, 1 and 2, each tracing the result and then the registers, make the six
// lines. For "a switch's value" the second call returns "case 1" and the caller then reads 1 from
// register 0, the value the body stored there. A rewrite that moved the body's own registers
// elsewhere, or put a local in one of the caller's, would change those register lines.
TEST(Avm1NamedRegisters, ABodysOwnRegistersAreTheGlobalOnesAsSeenByItsCallers) {
    // The true says kRegisterCalls is already assembly and must not go through the script
    // compiler.
    for (const BodyCase& c : kRegisterBodies) expect_same_as_names(c, kRegisterCalls, true, 6);
}

// The body defines a function itself, so it is refused with or without kKeepNames, and both movies
// run by name.
TEST(Avm1NamedRegisters, AClosureKeepsTheLocalsItReadsAndStores) {
    // Where functions close over their scope, g gives "p+" and then "p++", h gives "q+", and the
    // last g gives "p+++". The call to h in between shows that each call of f has its own x, and
    // that g's x lives on after f returned.
    expect_same_as_names(kClosure, R"(var g = f("p", 1); trace(g()); trace(g()); var h = f("q", 2); trace(h());
trace(g());)");
}

}  // namespace

}  // namespace named_registers_test
