// Push operands written onto the stack in place by the decoded op (up to
// four at once, more one by one) against the action reader's Push: every
// kind of value, pool indexes past the pool, registers past the frame's
// count (the global ones where the version reads them), a register waiting
// to be made, literals, and the fused ops that push their leading operands
// one by one. Each case's function runs once per pass, deeper in the stack
// each time, so that its operands meet the stack with room for all of them,
// exactly them, and too little; against the same body defined anew for every
// pass (each run once: the reader's actions).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/avm1/tests/machine.hpp"
#include "testlib/logs/log_lines.hpp"

namespace push_operands_test {

namespace {

// A function header with NAME for its name; its registers and what the
// body's prologue puts in them.
struct Frame {
    const char* what;
    const char* header;
    const char* prologue;
};

constexpr Frame kFrames[] = {
    // r:0 never written, r:1 and r:2 the arguments, r:3 an object.
    {"four registers",
     "DefineFunction2 \"NAME\" regs=4 flags=SuppressThis|SuppressArguments|SuppressSuper (r:1 x, r:2 y) {",
     "Push 0\nInitObject\nStoreRegister 3\nPop"},
    // Registers 2 and 3 past the frame's count.
    {"two registers", "DefineFunction2 \"NAME\" regs=2 flags=SuppressThis|SuppressArguments|SuppressSuper (r:1 x, y) {",
     ""},
    // None of its own: every register is a global one.
    {"no registers", "DefineFunction2 \"NAME\" regs=0 flags=SuppressThis|SuppressArguments|SuppressSuper (x, y) {", ""},
    // `this` in r:1, `arguments` waiting in r:2 until read.
    {"preloaded", "DefineFunction2 \"NAME\" regs=4 flags=PreloadThis|PreloadArguments|SuppressSuper (r:3 x) {", ""},
};

// A Push and the actions after it, which leave `left` values.
struct Case {
    const char* what;
    const char* actions;
    int left;
};

// Up to four operands are written at once; more, one by one.
constexpr Case kCases[] = {
    {"constants", "Push 1, true, false, null", 4},
    {"more constants", "Push undefined, -7", 2},
    {"numbers", "Push f:1.5, f:-0.0, -0.0, 2.5", 4},
    {"more numbers", "Push NaN, -Infinity, 0x7fffffff, -2147483648", 4},
    {"registers", "Push r:0, r:1, r:2, r:3", 4},
    {"registers past the count", "Push r:3, r:4, r:9, r:255", 4},
    {"registers and past them", "Push r:2, r:1, r:7", 3},
    {"pool", "Push c:0, c:3, c16:1, c:2", 4},
    {"pool past its end", "Push c:1, c:4, c:9", 3},
    {"more past the pool", "Push c16:300, c:0", 2},
    {"literals", "Push \"hi\", \"hi\", \"\"", 3},
    {"other texts",
     "Push \"\\xC3\\xA9t\\xC3\\xA9\", "
     "\"a literal longer than the sixty-four bytes that are interned by the loop ...\"",
     2},
    {"one", "Push r:1", 1},
    {"mixed", "Push r:1, 2, c:0, \"x\", null, r:7, f:0.5, c:12, true, r:2, undefined, 3.25, r:3", 13},
    {"twenty", "Push 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, r:1", 20},
    // The fused ops' leading operands.
    {"before a read", "Push r:2, c:3, 4, \"gv\"\nGetVariable", 4},
    {"before arithmetic", "Push c:0, r:3, null, r:1, 4\nAdd2", 4},
    {"before a call", "Push r:1, c:2, undefined, \"argument\", 1, \"trace\"\nCallFunction", 4},
};

constexpr int kPasses = 24;
// Values put under each pass's call: 0, 3, 6, ... (the stack's storage
// doubles from 16, so the cases' pushes meet each kind of room).
constexpr int kFill = 3;

std::string replaced(std::string s, const std::string& from, const std::string& to) {
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
    return s;
}

std::string trace_top() { return "Push 1, \"trace\"\nCallFunction\nPop\n"; }

// The function: the case's actions, then each value left traced (its type,
// itself and 1 / it, which tells -0) and dropped.
std::string function(const Frame& f, const Case& c, const std::string& name) {
    std::string s = replaced(f.header, "NAME", name) + "\n" + f.prologue + "\n" + c.actions + "\n";
    for (int k = 0; k < c.left; ++k)
        s += "PushDuplicate\nTypeOf\n" + trace_top() + "PushDuplicate\n" + trace_top() + "Push 1\nStackSwap\nDivide\n" +
             trace_top();
    return s + "}\n";
}

// Every case once a pass: `defined` names the function each pass calls
// (one per case, or one per case and pass).
std::string program(const Frame& f, bool anew) {
    std::string s =
        "ConstantPool \"alpha\" \"beta\" \"gamma\" \"walk\"\n"
        "Push \"gv\", \"global\"\nSetVariable\n"
        "Push 11\nStoreRegister 0\nPop\nPush \"g1\"\nStoreRegister 1\nPop\n"
        "Push 2.5\nStoreRegister 2\nPop\nPush true\nStoreRegister 3\nPop\n";
    auto name = [&](size_t c, int pass) {
        return "f" + std::to_string(c) + (anew ? "_" + std::to_string(pass) : std::string());
    };
    for (size_t c = 0; c < std::size(kCases); ++c)
        for (int pass = 0; pass < (anew ? kPasses : 1); ++pass) s += function(f, kCases[c], name(c, pass));
    for (int pass = 0; pass < kPasses; ++pass) {
        for (size_t c = 0; c < std::size(kCases); ++c) {
            s += "Push \"" + std::string(kCases[c].what) + " " + std::to_string(pass) + "\"\n" + trace_top();
            const int fill = kFill * pass;
            if (fill) {
                s += "Push 0";
                for (int k = 1; k < fill; ++k) s += ", 0";
                s += "\n";
            }
            s += "Push \"y\", " + std::to_string(pass) + ", 2, \"" + name(c, pass) + "\"\nCallFunction\nPop\n";
            for (int k = 0; k < fill; ++k) s += "Pop\n";
        }
    }
    return s;
}

TEST(Avm1PushOperands, DecodedPushesAsTheReaderPushes) {
    for (const Frame& f : kFrames) {
        const std::string looped = program(f, false);
        const std::string anew = program(f, true);
        for (const uint8_t version : {5, 6, 7, 8, 9, 10}) {
            // The warnings of pool indexes past the pool, one per push.
            std::vector<std::string> general_warnings, decoded_warnings;
            const auto general = [&] {
                pennon::testing::LogLines log("pennon_core::avm1::activation");
                auto out = avm1_machine_test::run_program(anew, version);
                general_warnings = log.lines();
                return out;
            }();
            const auto decoded = [&] {
                pennon::testing::LogLines log("pennon_core::avm1::activation");
                auto out = avm1_machine_test::run_program(looped, version);
                decoded_warnings = log.lines();
                return out;
            }();
            EXPECT_EQ(decoded_warnings, general_warnings) << f.what << " v" << int(version);
            EXPECT_FALSE(general_warnings.empty());
            ASSERT_GT(general.traces.size(), size_t(kPasses) * std::size(kCases)) << f.what << " v" << int(version);
            ASSERT_EQ(decoded.traces.size(), general.traces.size()) << f.what << " v" << int(version);
            for (size_t i = 0; i < general.traces.size(); ++i)
                ASSERT_EQ(decoded.traces[i], general.traces[i])
                    << f.what << " v" << int(version) << " line " << i << " after "
                    << (i ? general.traces[i - 1] : std::string());
            EXPECT_EQ(decoded.stack_len, general.stack_len);
        }
    }
}

}  // namespace

}  // namespace push_operands_test
