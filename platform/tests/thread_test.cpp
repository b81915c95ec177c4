/*
 * Checks thread names, priorities and stack bounds against what the system itself reports. Name
 * shortening is tested first on plain strings, then on a live thread. Tests that change a name or
 * a priority do it in a thread of their own, so the change ends with that thread, and they read
 * its results only after the join.
 */
#include "platform/thread.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <set>
#include <string>
#include <thread>

namespace pennon_platform::thread_test {
namespace {

struct NameCase {
    std::string name;
    std::string expected;
};

TEST(ThreadName, ShortensToWhatLinuxKeeps) {
    // In raster-band-worker-12 the suffix -12 takes 3 of the 15 bytes and leaves 12 for the head:
    // "raster-band-" loses its last separator and the result is raster-band-12. With nine two-byte
    // characters and -5, 13 bytes are left, which would split a character, so the head stops at
    // 12.
    const NameCase cases[] = {
        {"raster-band-12", "raster-band-12"},
        {"abcdefghijklmno", "abcdefghijklmno"},
        {"abcdefghijklmnop", "abcdefghijklmno"},
        {"", ""},
        // The index survives; the head gives way, without doubling separators.
        {"raster-band-worker-12", "raster-band-12"},
        {"filter-worker-pool-123", "filter-work-123"},
        {"gpu-upload-staging-7", "gpu-upload-st-7"},
        {"bandworkerthread42", "bandworkerthr42"},
        {"decoder_thread_#1024", "decoder_th#1024"},
        // No index: the head is kept.
        {"shared-object-writer", "shared-object-w"},
        {"http-cache-writer", "http-cache-writ"},
        // A run of digits too long to be an index is cut like any text.
        {"worker-1234567890", "worker-12345678"},
        {"12345678901234567", "123456789012345"},
        // Never cut inside a UTF-8 character.
        {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9-5",
         "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9-5"},
        {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9",
         "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"},
        {std::string("ab\0cd", 5), "abcd"},
    };
    for (const auto& c : cases) {
        std::string got = shorten_thread_name(c.name);
        EXPECT_EQ(got, c.expected) << c.name;
        // The limit counts bytes, not characters; Linux refuses a longer name instead of cutting
        // it.
        EXPECT_LE(got.size(), max_thread_name_length) << c.name;
    }
}

TEST(ThreadName, IndexedNamesStayDistinct) {
    std::set<std::string> names;
    // Cut from the end alone, all 200 would become strip-raster-wo.
    for (int i = 0; i < 200; ++i) names.insert(shorten_thread_name(fmt::format("strip-raster-worker-{}", i)));
    EXPECT_EQ(names.size(), 200u);
}

TEST(ThreadName, SetsTheShortenedName) {
    std::string seen;
    bool ok = false;
    std::thread([&] {
        ok = set_current_thread_name("filter-worker-pool-123").has_value();
        seen = current_thread_name();
    }).join();
    EXPECT_TRUE(ok);
    EXPECT_EQ(seen, "filter-work-123");
}

TEST(ThreadPriority, LoweringSetsThePolicyAndNiceValue) {
    struct Case {
        ThreadPriority priority;
        int policy;
        int nice;
    };
    const Case cases[] = {
        {ThreadPriority::Background, SCHED_BATCH, 15},
        {ThreadPriority::Utility, SCHED_BATCH, 5},
        {ThreadPriority::Helper, SCHED_BATCH, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.priority));
        std::expected<void, ThreadError> set;
        int policy = -1, nice = 0;
        // Each case needs a fresh thread: one that has gone to nice 15 may not be allowed back to
        // 5 or 0.
        std::thread([&] {
            set = set_current_thread_priority(c.priority);
            policy = sched_getscheduler(0);
            // Given a kernel thread id, getpriority answers for that one thread. It is asked from
            // inside, while the thread still exists.
            nice = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
        }).join();
        ASSERT_TRUE(set.has_value()) << fmt::format("{}", set.error());
        EXPECT_EQ(policy, c.policy);
        EXPECT_EQ(nice, c.nice);
    }
}

TEST(ThreadPriority, LoweringWorksAndRaisingReportsRefusal) {
    int background_nice = 0;
    std::expected<void, ThreadError> lowered, raised;
    int raised_nice = 0;
    std::thread([&] {
        lowered = set_current_thread_priority(ThreadPriority::Background);
        errno = 0;
        background_nice = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
        // Goes from nice 15 to -10, which an ordinary process may not do, so both outcomes are
        // accepted below.
        raised = set_current_thread_priority(ThreadPriority::UserInteractive);
        raised_nice = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
    }).join();
    ASSERT_TRUE(lowered.has_value()) << fmt::format("{}", lowered.error());
    EXPECT_EQ(background_nice, 15);
    // Without CAP_SYS_NICE the raise is refused; then it must say so, and the
    // thread keeps its priority.
    if (raised) {
        EXPECT_EQ(raised_nice, -10);
    } else {
        // Going back from the batch policy to the normal one needs no privilege, so the refusal
        // comes from the nice value, which is set after it.
        EXPECT_EQ(raised.error().kind, ThreadError::Kind::Priority);
        EXPECT_TRUE(raised.error().os_error == EACCES || raised.error().os_error == EPERM);
        EXPECT_EQ(raised_nice, 15);
        EXPECT_NE(fmt::format("{}", raised.error()).find("The thread priority could not be set: "), std::string::npos);
    }
}

// Thread entry point in the form pthread_create wants. The pair behind `out` belongs to the test,
// which joins the thread before reading it. The address of a local gives a point known to lie in
// this thread's stack.
void* probe_stack(void* out) {
    int local = 0;
    auto* result = static_cast<std::pair<std::optional<StackBounds>, std::uintptr_t>*>(out);
    result->first = current_thread_stack();
    result->second = reinterpret_cast<std::uintptr_t>(&local);
    return nullptr;
}

TEST(ThreadStack, BoundsHoldTheStackOfAThreadWithKnownSize) {
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    // A whole number of pages, so the size isn't rounded and can be compared exactly.
    constexpr std::size_t size = 512 * 1024;
    ASSERT_EQ(pthread_attr_setstacksize(&attr, size), 0);
    std::pair<std::optional<StackBounds>, std::uintptr_t> result;
    pthread_t t;
    ASSERT_EQ(pthread_create(&t, &attr, probe_stack, &result), 0);
    // The thread fills in result, so nothing may read it before this.
    pthread_join(t, nullptr);
    pthread_attr_destroy(&attr);
    ASSERT_TRUE(result.first.has_value());
#if defined(__SANITIZE_THREAD__)
    EXPECT_GE(result.first->size(), size);  // the sanitizer adds room of its own
#else
    EXPECT_EQ(result.first->size(), size);
#endif
    EXPECT_GT(result.second, result.first->low);
    EXPECT_LT(result.second, result.first->high);
}

TEST(ThreadStack, MainThreadBoundsHoldALocal) {
    // The main thread's stack comes from the kernel and not from pthread_create, so its bounds are
    // found another way and need a test of their own.
    int local = 0;
    auto bounds = current_thread_stack();
    ASSERT_TRUE(bounds.has_value());
    auto addr = reinterpret_cast<std::uintptr_t>(&local);
    EXPECT_GT(addr, bounds->low);
    EXPECT_LT(addr, bounds->high);
}

}  // namespace
}  // namespace pennon_platform::thread_test
