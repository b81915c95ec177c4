/*
 * Drives pennon::panic through its hook and checks what reaches the caller. A panic runs the
 * installed hook on the panicking thread, then leaves as a Panic exception, so the tests observe
 * it from both sides: counters and strings filled by the hook, and the message of the caught
 * exception. The hook and the log filter are shared by the whole process, so a test that changes
 * them puts them back for the next one.
 */
#include "base/panic.hpp"
#include "base/backtrace.hpp"
#include "base/log_filter.hpp"
#include "base/tests/capture.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

// Outside any anonymous namespace so the symbol is exported and can be named.
// The call goes through a pointer that hides [[noreturn]] and is followed by more
// code, so the compiler can't turn it into a jump that leaves no frame.
[[gnu::noinline]] void pennon_test_function_that_panics(const char* message) {
    void (*volatile call)(std::string_view, std::source_location) = &pennon::panic;
    call(message, std::source_location::current());
    asm volatile("" ::: "memory");
}

namespace pennon {
namespace {

using pennon::testing::ScopedCapture;

// Restores the hook that was there before the test.
struct HookGuard {
    // set_panic_hook hands back the hook it replaces, so one call both installs the new hook and
    // saves the old one.
    explicit HookGuard(PanicHook hook) : previous(set_panic_hook(std::move(hook))) {}
    ~HookGuard() { set_panic_hook(std::move(previous)); }
    PanicHook previous;
};

TEST(Panic, HookSeesMessageAndCallerThenPanicIsThrown) {
    std::string seen;
    std::string trace;
    int calls = 0;
    // The lambda holds references to the locals above. They are declared before the guard, so the
    // guard is destroyed first and no installed hook outlives them.
    HookGuard guard([&](const PanicInfo& info) {
        ++calls;
        seen = info.message;
        trace = format_backtrace(info.backtrace);
    });
    try {
        pennon_test_function_that_panics("string indices out of bounds");
        FAIL() << "panic returned";
    } catch (const Panic& p) {
        EXPECT_EQ(p.message(), "string indices out of bounds");
        EXPECT_STREQ(p.what(), "string indices out of bounds");
    }
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seen, "string indices out of bounds");
    // Searching for the bare name works whether the trace prints it mangled or demangled, as both
    // spellings contain it.
    EXPECT_NE(trace.find("pennon_test_function_that_panics"), std::string::npos) << trace;
}

TEST(Panic, DefaultHookLogsBeforeThrowing) {
    ScopedCapture capture;
    log::set_filter(log::Filter::default_filter());
    // A null hook selects the built-in one, whose log line is checked below.
    HookGuard guard(nullptr);
    EXPECT_THROW(pennon_test_function_that_panics("length overflow"), Panic);
    auto lines = capture->lines();
    // A fatal check, because the lines after it index the first entry.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, log::Level::Error);
    EXPECT_EQ(lines[0].target, "pennon::panic");
    EXPECT_TRUE(lines[0].message.starts_with("panic occurred: length overflow\n")) << lines[0].message;
    EXPECT_NE(lines[0].message.find("pennon_test_function_that_panics"), std::string::npos) << lines[0].message;

    // Logged even when the filter shows nothing.
    log::set_filter(log::parse_filter("off").filter);
    EXPECT_THROW(panic("with logging off"), Panic);
    EXPECT_EQ(capture->count_containing("panic occurred: with logging off"), 1u);
    // The guard restores just the hook, so the filter is put back by hand.
    log::set_filter(log::Filter::default_filter());
}

TEST(Panic, PanicInsideTheHookDoesNotRecurse) {
    int calls = 0;
    HookGuard guard([&](const PanicInfo&) {
        ++calls;
        // This second panic starts while the hook is still running. It must not enter the hook
        // again, which the count of 1 below shows.
        panic("the hook failed too");
    });
    try {
        panic("first");
        FAIL();
    } catch (const Panic& p) {
        EXPECT_EQ(p.message(), "first") << "the original panic is the one that surfaces";
    }
    EXPECT_EQ(calls, 1);
    // The hook runs again for the next, unrelated panic.
    EXPECT_THROW(panic("second"), Panic);
    EXPECT_EQ(calls, 2);
}

TEST(Panic, ThrowingHookStillPanics) {
    // The runtime_error must not replace the panic: callers still catch a Panic.
    HookGuard guard([](const PanicInfo&) { throw std::runtime_error("hook broke"); });
    EXPECT_THROW(panic("x"), Panic);
}

TEST(Panic, HooksChainAndPanicsOnManyThreads) {
    std::atomic<int> inner{0}, outer{0};
    HookGuard first([&](const PanicInfo&) { ++inner; });
    PanicHook previous;
    // The hook reads previous by reference, and previous is filled when this call returns. No
    // panic may happen in between, which holds because the workers start later.
    previous = set_panic_hook([&](const PanicInfo& info) {
        ++outer;
        previous(info);
    });
    std::atomic<int> caught{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 50; ++i) {
                try {
                    // Each panic is caught inside its own thread, since an exception that leaves a
                    // thread's function ends the process.
                    panic("worker");
                } catch (const Panic&) {
                    ++caught;
                }
            }
        });
    for (auto& t : threads) t.join();
    // 4 threads with 50 panics each make 200, and both hooks must have run for every one.
    EXPECT_EQ(caught.load(), 200);
    EXPECT_EQ(outer.load(), 200);
    EXPECT_EQ(inner.load(), 200);
    // Takes the chained hook out while previous and the counters it refers to still exist; the
    // guard then restores the hook from before the test.
    set_panic_hook(previous);
}

}  // namespace
}  // namespace pennon
