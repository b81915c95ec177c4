// The machine's limits: nested calls, the native stack, the script clock,
// the operand stack and what bad counts pop.
#include <gtest/gtest.h>

#include <pthread.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "core/avm1/error.hpp"
#include "core/avm1/function.hpp"
#include "core/avm1/tests/machine.hpp"
#include "platform/clock.hpp"
#include "testlib/logs/log_lines.hpp"

namespace {

using namespace avm1_machine_test;
using pennon::testing::LogLines;

constexpr const char* kTrace = "Push 1, \"trace\"\nCallFunction\nPop\n";

// Runs `fn` on a thread with a stack of `bytes`.
void on_stack(size_t bytes, const std::function<void()>& fn) {
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, bytes);
    pthread_t thread;
    pthread_create(
        &thread, &attr,
        [](void* p) -> void* {
            (*static_cast<const std::function<void()>*>(p))();
            return nullptr;
        },
        const_cast<std::function<void()>*>(&fn));
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
}

// Nothing of the calls' frames is left once the script ends.
void expect_closed(Avm1& rt, Context&) { EXPECT_EQ(rt.running, nullptr); }

// r(n) = n > 0 ? r(n - 1) + 1 : 0, then trace(r(N)) and "after": as a
// function called by name (its arguments waiting, or all suppressed) and as
// a method of an object.
TEST(Avm1Limits, TwoHundredFiftyFourNestedCallsReturnAndTheNextHalts) {
    struct Case {
        const char* name;
        std::string definition, call_self, call_top;
    };
    const std::string by_name_self = " Push 1, \"r\"\n CallFunction\n", by_name_top = ", 1, \"r\"\nCallFunction\n";
    const std::vector<Case> cases = {
        {"function by name, arguments waiting", "DefineFunction2 \"r\" regs=2 (r:1 n) {\n", by_name_self, by_name_top},
        {"function by name, all suppressed",
         "DefineFunction2 \"r\" regs=2 flags=SuppressThis|SuppressArguments|SuppressSuper (r:1 n) {\n", by_name_self,
         by_name_top},
        {"method",
         "Push \"o\", 0\nInitObject\nSetVariable\nPush \"o\"\nGetVariable\nPush \"m\"\n"
         "DefineFunction2 \"\" regs=2 (r:1 n) {\n",
         " Push 1, \"o\"\n GetVariable\n Push \"m\"\n CallMethod\n",
         ", 1, \"o\"\nGetVariable\nPush \"m\"\nCallMethod\n"},
    };
    // The limit is the machine's count, not the native stack's: a build whose
    // frames are large (the sanitizers' unoptimised one) gets room for 255.
    for (const Case& c : cases)
        on_stack(size_t{64} << 20, [&] {
            SCOPED_TRACE(c.name);
            const std::string body = c.definition + " Push r:1, 0\n Greater\n Not\n If base\n Push r:1\n Decrement\n" +
                                     c.call_self + " Increment\n Return\n base:\n Push 0\n Return\n}\n" +
                                     (c.definition[0] == 'P' ? "SetMember\n" : "");
            auto program = [&](int n) {
                return body + "Push " + std::to_string(n) + c.call_top + kTrace + "Push \"after\"\n" + kTrace;
            };
            {
                LogLines log("pennon_core::avm1::runtime");
                const auto ok = run_program(program(253), 7, {}, Library::Run, expect_closed);
                EXPECT_EQ(ok.joined(), "253\nafter\n");
                EXPECT_FALSE(ok.halted);
                EXPECT_TRUE(log.lines().empty());
            }
            LogLines log("pennon_core::avm1::runtime");
            const auto over = run_program(program(254), 7, {}, Library::Run, expect_closed);
            EXPECT_TRUE(over.traces.empty());
            EXPECT_TRUE(over.halted);
            const std::vector<std::string> expected = {
                "255 levels of function recursion were exceeded in one action list. This is probably an infinite loop.",
                "No more actions will be executed in this movie."};
            EXPECT_EQ(log.lines(), expected);
        });
}

TEST(Avm1Limits, EndlessRecursionUnderAHighLimitEndsAtTheNativeStack) {
    const std::string program =
        "DefineFunction \"f\" () {\n Push 0, \"f\"\n CallFunction\n Return\n}\n"
        "Push 0, \"f\"\nCallFunction\nPop\nPush \"after\"\n" +
        std::string(kTrace);
    const auto r = run_program(program, 7, [](Avm1& rt, Context&) { rt.max_recursion_depth = 65535; });
    // The error ends the block but does not halt the run-time.
    EXPECT_TRUE(r.traces.empty());
    EXPECT_FALSE(r.halted);
}

pennon_platform::ManualClock* g_clock = nullptr;
int g_ticks = 0;

Result<Value> tick(Activation&, Object, std::span<const Value>) {
    ++g_ticks;
    g_clock->advance(std::chrono::milliseconds(10));
    return Value();
}

TEST(Avm1Limits, AnEndlessLoopTimesOutOnTheScriptClock) {
    pennon_platform::ManualClock clock;
    g_clock = &clock;
    g_ticks = 0;
    // while (true) { tick(); }: four actions and 10 ms a turn.
    const std::string program = "top:\nPush 0, \"tick\"\nCallFunction\nPop\nJump top\n";
    LogLines log("pennon_core::avm1::runtime");
    const auto r = run_program(program, 7, [](Avm1& rt, Context& context) {
        auto& mc = context.gc();
        rt.env7.global.define_value(
            mc, AvmString::new_utf8(mc, "tick"),
            Value::object(FunctionObject::build(mc, FunctionData::of_native(tick), std::nullopt, std::nullopt)), 0);
        context.script_clock = pennon_platform::now;
        context.run_start = pennon_platform::now();
        context.max_execution_duration = std::chrono::seconds(15);
    });
    EXPECT_TRUE(r.halted);
    const std::vector<std::string> expected = {
        "A script in this movie has taken too long to execute and has been terminated.",
        "No more actions will be executed in this movie."};
    EXPECT_EQ(log.lines(), expected);
    // The clock is read once per 2,000 actions (500 turns): the run ends at the
    // first reading past 15 s.
    EXPECT_GE(g_ticks, 1500);
    EXPECT_LE(g_ticks, 2000);
    EXPECT_EQ(g_ticks % 500, 0);
}

int g_readings = 0;

// Each reading of the script clock is 10 ms after the last.
pennon_platform::Instant stepping_clock() noexcept {
    ++g_readings;
    g_clock->advance(std::chrono::milliseconds(10));
    return g_clock->now();
}

// A loop of statements on numbers alone runs as one while its lookups hold:
// it still reads the clock once per 2,000 actions and ends at the limit, in
// each shape (timeline variables, a function's locals, registers).
TEST(Avm1Limits, AnEndlessLoopOfNumberStatementsTimesOutOnTheScriptClock) {
    const char* const programs[] = {
        // i = 0; while (true) { s = s + i % 7; i++; }
        "Push \"i\", 0\nSetVariable\nPush \"s\", 0\nSetVariable\ntop:\nPush \"s\", \"s\"\nGetVariable\n"
        "Push \"i\"\nGetVariable\nPush 7\nModulo\nAdd2\nSetVariable\nPush \"i\", \"i\"\nGetVariable\n"
        "Increment\nSetVariable\nJump top\n",
        "DefineFunction \"f\" () {\n Push \"i\", 0\n DefineLocal\n top:\n Push \"i\", \"i\"\n GetVariable\n"
        " Push 3\n BitAnd\n SetVariable\n Push \"i\", \"i\"\n GetVariable\n Increment\n SetVariable\n"
        " Jump top\n}\nPush 0, \"f\"\nCallFunction\nPop\n",
        "DefineFunction2 \"f\" regs=2 flags=SuppressThis|SuppressArguments|SuppressSuper () {\n Push 0\n"
        " StoreRegister 1\n Pop\n top:\n Push r:1, -1\n Less2\n If end\n Push r:1\n Increment\n"
        " StoreRegister 1\n Pop\n Jump top\n end:\n}\nPush 0, \"f\"\nCallFunction\nPop\n"};
    for (const char* program : programs) {
        pennon_platform::ManualClock clock;
        g_clock = &clock;
        g_readings = 0;
        LogLines log("pennon_core::avm1::runtime");
        const auto r = run_program(program + std::string("Push \"after\"\n") + kTrace, 7, [](Avm1&, Context& context) {
            context.script_clock = stepping_clock;
            context.run_start = stepping_clock();
            context.max_execution_duration = std::chrono::seconds(15);
        });
        EXPECT_TRUE(r.halted) << program;
        EXPECT_TRUE(r.traces.empty()) << program;
        const std::vector<std::string> expected = {
            "A script in this movie has taken too long to execute and has been terminated.",
            "No more actions will be executed in this movie."};
        EXPECT_EQ(log.lines(), expected) << program;
        // The run's start, then 15 s of readings 10 ms apart (the last one past
        // the limit).
        EXPECT_EQ(g_readings, 1501) << program;
    }
}

TEST(Avm1Limits, InitArrayAndInitObjectPopOnlyWhatIsThere) {
    LogLines log("pennon_core::avm1::activation");
    // A count of 2^31 - 1 with two values on the stack: an array of that
    // length whose first elements are the two values, the rest holes.
    const std::string program = std::string("Push \"b\", \"a\", 2147483647\nInitArray\nStoreRegister 1\n") +
                                "Push \"length\"\nGetMember\n" + kTrace + "Push r:1, 0\nGetMember\n" + kTrace +
                                "Push r:1, 5\nGetMember\nTypeOf\n" + kTrace +
                                "Push \"k\", 1, 1000000\nInitObject\nPush \"k\"\nGetMember\n" + kTrace +
                                "Push -1\nInitArray\nTypeOf\n" + kTrace;
    EXPECT_EQ(run_program(program, 7).joined(), "2147483647\na\nundefined\n1\nundefined\n");
    EXPECT_EQ(log.lines().size(), 2u);
}

TEST(Avm1Limits, TheOperandStackGrowsPastItsSoftLimitOnlyWhenAdmitted) {
    for (const bool admit : {false, true}) {
        LogLines log("pennon_core::avm1::runtime");
        pennon_gc::Arena<Root> arena(
            [](pennon_gc::Mutation& mc) { return Root{pennon_common::avm_string::AvmStringInterner::make(mc)}; });
        arena.mutate([&](pennon_gc::Mutation& mc, Root& root) {
            pennon_common::avm_string::StringContext strings(mc, root.interner);
            Avm1 rt(mc, strings);
            uint64_t asked = 0;
            rt.admit_stack_growth = [&](uint64_t bytes) {
                asked += bytes;
                return admit;
            };
            for (size_t i = 0; i < Avm1::kStackSoftLimit + 10; ++i) rt.push(Value::number(static_cast<double>(i)));
            EXPECT_EQ(rt.stack_len(), admit ? Avm1::kStackSoftLimit + 10 : Avm1::kStackSoftLimit);
            EXPECT_GT(asked, 0u);
            // What is there still pops in order.
            const size_t len = rt.stack_len();
            EXPECT_EQ(rt.pop().get_number(), static_cast<double>(len - 1));
        });
        int warnings = 0;
        for (const auto& l : log.lines()) warnings += l.starts_with("Avm1::push:");
        EXPECT_EQ(warnings, admit ? 0 : 1);
    }
}

// Runs a program on a thread with a 1 MiB stack. The test's assembler recurses
// once per nesting level, so it gets a stack large enough whatever a frame
// costs in this build (unoptimised sanitizer frames are several times larger).
avm1_machine_test::Outcome run_on_small_stack(const std::string& program) {
    std::vector<uint8_t> bytes;
    on_stack(size_t{256} << 20, [&] { bytes = *avm1asm::assemble_block(program); });
    avm1_machine_test::Outcome out;
    on_stack(1024 * 1024, [&] { out = run_bytes(std::move(bytes), 7); });
    return out;
}

TEST(Avm1Limits, NestedWithAndTryBodiesStopAtTheNativeStack) {
    for (const char* open : {"Push true\nWith {\n", "Try {\n"}) {
        std::string program;
        const int levels = 3000;
        for (int i = 0; i < levels; ++i) program += open;
        program += "Push \"innermost\"\n" + std::string(kTrace);
        for (int i = 0; i < levels; ++i) program += "}\n";
        program += "Push \"after\"\n" + std::string(kTrace);
        const auto r = run_on_small_stack(program);
        // The native-stack error ends the frame script without halting.
        EXPECT_TRUE(r.traces.empty()) << open << r.joined();
        EXPECT_FALSE(r.halted) << open;
    }
}

}  // namespace

namespace {

TEST(Avm1Limits, AMethodCallThatTimesOutIsReportedAndHaltsLaterCalls) {
    pennon_platform::ManualClock clock;
    g_clock = &clock;
    g_ticks = 0;
    // this.onEvent = function () { while (true) tick(); }; then the player calls it twice.
    const auto bytes = *avm1asm::assemble_block(
        "Push \"onEvent\"\nDefineFunction () {\n top:\n Push 0, \"tick\"\n CallFunction\n Pop\n Jump top\n}\n"
        "SetVariable\n");
    const auto data = std::make_shared<const std::vector<uint8_t>>(bytes);
    LogLines log("pennon_core::avm1::runtime");
    int ticks_after_first = -1;
    run_program("", 7, [&](Avm1& rt, Context& context) {
        auto& mc = context.gc();
        rt.env7.global.define_value(
            mc, AvmString::new_utf8(mc, "tick"),
            Value::object(FunctionObject::build(mc, FunctionData::of_native(tick), std::nullopt, std::nullopt)), 0);
        const Object clip = Object::new_plain(mc, Value::object(rt.env7.object_proto));
        rt.run_frame_script(context, 7, data, 0, data->size(), clip);
        context.script_clock = pennon_platform::now;
        context.run_start = pennon_platform::now();
        context.max_execution_duration = std::chrono::seconds(15);
        rt.run_method(context, 7, clip, AvmString::new_utf8(mc, "onEvent"), {});
        EXPECT_TRUE(rt.halted);
        ticks_after_first = g_ticks;
        context.script_clock = pennon_platform::now;
        context.run_start = pennon_platform::now();
        rt.run_method(context, 7, clip, AvmString::new_utf8(mc, "onEvent"), {});
    });
    EXPECT_GE(ticks_after_first, 1500);
    EXPECT_EQ(g_ticks, ticks_after_first);  // the halted run-time called nothing
    const std::vector<std::string> expected = {
        "A script in this movie has taken too long to execute and has been terminated.",
        "No more actions will be executed in this movie."};
    EXPECT_EQ(log.lines(), expected);
}

}  // namespace
