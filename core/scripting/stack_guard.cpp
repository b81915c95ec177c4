/*
 * Finds how far a thread's native stack reaches and keeps two lines above its end, soft and hard,
 * in thread-local bounds that the checks compare a stack address with. The first check on a thread
 * calls look_up(), which asks the system for the extent, turns it into lines through bounds_for()
 * and logs the outcome. An unknown extent is replaced by an assumed one, while one too small for
 * the margins turns the guard off with zero lines. lower() moves the lines down for a while and
 * restore() puts them back.
 */
#include "core/scripting/stack_guard.hpp"

#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <limits>
#include <optional>

#include "base/log.hpp"
#include "platform/clock.hpp"

namespace pennon_core::stack_guard {

// The highest address stands for bounds not looked up yet; 0 turns a line off, as no address is
// below it.
constinit thread_local Bounds detail::t_bounds{std::numeric_limits<std::uintptr_t>::max(),
                                               std::numeric_limits<std::uintptr_t>::max(), 0};
using detail::t_bounds;

namespace {

constexpr std::uintptr_t kNotLookedUp = std::numeric_limits<std::uintptr_t>::max();
constexpr auto kLogWindow = std::chrono::seconds(10);
constexpr const char* kStackGuardTarget = "pennon_core::stack_guard";

struct RateLimit {
    std::optional<pennon_platform::Instant> last;
    std::uint32_t held_back = 0;
};

// One for each kind of message and thread, so a burst of one does not silence the other.
thread_local RateLimit t_last_as2;
thread_local RateLimit t_last_value_stack;

struct StackExtent {
    std::uintptr_t top = 0;
    std::size_t size = 0;
};

// The main thread's stack grows on demand up to RLIMIT_STACK below the top of
// its mapping; the mapping itself is only as large as it has grown so far.
std::optional<StackExtent> main_thread_extent(std::uintptr_t position) {
    rlimit limit{};
    if (getrlimit(RLIMIT_STACK, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return std::nullopt;
    std::FILE* maps = std::fopen("/proc/self/maps", "re");
    if (!maps) return std::nullopt;
    std::optional<StackExtent> found;
    char line[512];
    while (std::fgets(line, sizeof line, maps)) {
        unsigned long start = 0, end = 0;
        if (std::sscanf(line, "%lx-%lx", &start, &end) != 2) continue;
        // The mapping that holds the given address is the stack; its end is exclusive and serves
        // as the top, with the size taken from the limit.
        if (position >= start && position < end) {
            found = StackExtent{end, static_cast<std::size_t>(limit.rlim_cur)};
            break;
        }
    }
    std::fclose(maps);
    return found;
}

std::optional<StackExtent> thread_extent(std::uintptr_t position) {
    // On Linux a process's first thread has the process id as its thread id.
    if (getpid() == static_cast<pid_t>(syscall(SYS_gettid))) return main_thread_extent(position);
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) != 0) return std::nullopt;
    void* low = nullptr;
    std::size_t size = 0;
    int rc = pthread_attr_getstack(&attr, &low, &size);
    // The attributes are destroyed before the result is looked at, so both paths free them.
    pthread_attr_destroy(&attr);
    if (rc != 0 || !low) return std::nullopt;
    return StackExtent{reinterpret_cast<std::uintptr_t>(low) + size, size};
}

std::uintptr_t saturating_add(std::uintptr_t a, std::uintptr_t b) noexcept {
    std::uintptr_t r;
    return __builtin_add_overflow(a, b, &r) ? std::numeric_limits<std::uintptr_t>::max() : r;
}

void ensure(std::uintptr_t position) {
    if (t_bounds.soft == kNotLookedUp || t_bounds.hard == kNotLookedUp) look_up(position);
}

// True when a line may be written now; otherwise counts it as held back.
std::optional<std::uint32_t> take_turn(RateLimit& limit) {
    auto now = pennon_platform::now();
    // A clock that went backwards counts as still inside the window. The caller must test the
    // optional, not the number: 0 held back is a turn as well.
    if (limit.last && (now < *limit.last || now - *limit.last < kLogWindow)) {
        if (limit.held_back != std::numeric_limits<std::uint32_t>::max()) ++limit.held_back;
        return std::nullopt;
    }
    std::uint32_t held = limit.held_back;
    limit.last = now;
    limit.held_back = 0;
    return held;
}

}  // namespace

std::uintptr_t look_up(std::uintptr_t position) {
    auto extent = thread_extent(position);
    // A size of `top` or more would put the bottom at or below address 0, and one within
    // kSoftMargin would put the soft line at or above the top, so that every call looked too deep.
    if (extent && (extent->size >= extent->top || extent->size <= kSoftMargin)) {
        // Known, and too small for the lines.
        t_bounds = Bounds{0, 0, 0};
        PENNON_INFO(kStackGuardTarget, "Stack guard: this thread's stack size isn't known here, so it's off");
        return t_bounds.soft;
    }
    t_bounds = detail::bounds_for(
        extent ? std::optional<std::pair<std::uintptr_t, std::size_t>>(std::pair{extent->top, extent->size})
               : std::nullopt,
        position);
    std::uintptr_t left = position > t_bounds.bottom ? (position - t_bounds.bottom) / 1024 : 0;
    if (extent) {
        PENNON_INFO(kStackGuardTarget,
                    "Stack guard: ActionScript calls throw Error #1023 with less than {} KB of the "
                    "stack left ({} KB left now)",
                    kSoftMargin / 1024, left);
    } else {
        PENNON_INFO(kStackGuardTarget,
                    "Stack guard: this thread's stack size isn't known here, so it assumes {} KB below "
                    "this point ({} KB left now)",
                    kAssumedStackSize / 1024, left);
    }
    return t_bounds.soft;
}

Bounds bounds(std::uintptr_t position) {
    ensure(position);
    return t_bounds;
}

bool detail::below_soft_line_slow(std::uintptr_t position) {
    if (t_bounds.soft == kNotLookedUp) look_up(position);
    // After look_up() the line is real or 0, and 0 makes this false.
    return position < t_bounds.soft;
}

bool player_is_low_slow(std::uintptr_t position) {
    if (t_bounds.hard == kNotLookedUp) look_up(position);
    return position < t_bounds.hard;
}

void log_avm1_overflow() {
    if (auto held = take_turn(t_last_as2))
        PENNON_ERROR(kStackGuardTarget,
                     "Stack guard: an AS2 call was ended, the native stack is nearly used up ({} more "
                     "like it in the last few seconds)",
                     *held);
}

void log_value_stack_overflow(bool thrown) {
    // Both messages share one turn, so either can hold back the other.
    auto held = take_turn(t_last_value_stack);
    if (!held) return;
    if (thrown)
        PENNON_ERROR(kStackGuardTarget,
                     "Stack guard: an AS3 call was ended with Error #1023, the AVM2 value stack is "
                     "used up ({} more like it in the last few seconds)",
                     *held);
    else
        PENNON_ERROR(kStackGuardTarget,
                     "Stack guard: an AS3 call was ended with an internal error that ends its script: "
                     "the AVM2 value stack's last slots were used up while an error or event was being "
                     "made, too few were left to make Error #1023 ({} more like it in the last few "
                     "seconds)",
                     *held);
}

std::uint32_t amf_depth_limit(std::uintptr_t position) {
    Bounds b = bounds(position);
    // With the guard off there is no line to measure from, so a fixed depth is given.
    if (b.soft == 0) return 128;
    // Measured from the soft line: the budget is what the guard leaves to work with.
    std::uintptr_t free_above_soft = position > b.soft ? position - b.soft : 0;
    constexpr std::uintptr_t kReserve = 128 * 1024;
    std::uintptr_t budget = free_above_soft > kReserve ? free_above_soft - kReserve : 0;
    // One level for each KiB: 640 KiB above the soft line less the 128 KiB reserve gives 512
    // levels. From 1152 KiB on the answer stays 1024, and with 128 KiB or less it is 0.
    return static_cast<std::uint32_t>(std::min<std::uintptr_t>(budget / 1024, 1024));
}

namespace detail {

Bounds bounds_for(std::optional<std::pair<std::uintptr_t, std::size_t>> extent, std::uintptr_t position) {
    // Must end above 0, since lower() takes a bottom of 0 as nothing to lower: look_up() rules out
    // a size that reaches the top, and an address at or under kAssumedStackSize gives 1.
    std::uintptr_t bottom = 0;
    if (extent) {
        bottom = extent->first - extent->second;
    } else {
        // Unknown size: the usual 8 MiB below the first address seen, so
        // runaway recursion still stops before the end of the stack.
        bottom = position > kAssumedStackSize ? position - kAssumedStackSize : 1;
    }
    return Bounds{saturating_add(bottom, kSoftMargin), saturating_add(bottom, kHardMargin), bottom};
}

Bounds lower(std::uintptr_t soft_margin, std::uintptr_t hard_margin, std::uintptr_t position) {
    ensure(position);
    // Copied before any change, for restore() on the same thread, as the bounds are thread-local.
    Bounds saved = t_bounds;
    // Off (or a stack of unknown size): nothing to lower.
    if (t_bounds.soft == 0 || t_bounds.bottom == 0) return saved;
    auto above = [](std::uintptr_t bottom, std::uintptr_t margin) {
        std::uintptr_t line;
        return __builtin_add_overflow(bottom, margin, &line) ? UINTPTR_MAX : line;
    };
    // min() lets a line only move down, so a nested call with a larger margin changes nothing.
    t_bounds.soft = std::min(t_bounds.soft, above(t_bounds.bottom, soft_margin));
    if (t_bounds.hard != 0) t_bounds.hard = std::min(t_bounds.hard, above(t_bounds.bottom, hard_margin));
    return saved;
}

void restore(const Bounds& saved) noexcept { t_bounds = saved; }

}  // namespace detail
}  // namespace pennon_core::stack_guard
