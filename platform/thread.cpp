/*
 * Names, ranks and measures the calling thread through pthread and Linux calls. A name is
 * shortened before it is set, because the system refuses a long one. Failures come back as a
 * ThreadError with the step that failed and the system's error number, which the formatter at the
 * end turns into a message. The setters act on the thread that calls them, so a new thread has to
 * call them itself.
 */
#include "platform/thread.hpp"

#include <fmt/format.h>

#include <pthread.h>
#include <sched.h>
#include <string.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>

namespace pennon_platform {

namespace {

bool is_separator(char c) { return c == '-' || c == '_' || c == '.' || c == ' ' || c == '#' || c == ':'; }

// The first `max` bytes of `s`, backed off so no UTF-8 character is cut.
std::string_view cut_utf8(std::string_view s, std::size_t max) {
    if (s.size() <= max) return s;
    // s[n] is the first byte left out. While it is a continuation byte the cut lies inside a
    // character, so with two-byte characters a max of 15 goes back to 14.
    std::size_t n = max;
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
    return s.substr(0, n);
}

// Stops at one character, so a name made only of separators doesn't become empty.
std::string_view trim_trailing_separators(std::string_view s) {
    while (s.size() > 1 && is_separator(s.back())) s.remove_suffix(1);
    return s;
}

// Longest index suffix kept whole; longer digit runs aren't an index worth keeping.
constexpr std::size_t max_suffix = 7;

}  // namespace

std::string shorten_thread_name(std::string_view raw) {
    std::string name;
    name.reserve(raw.size());
    // A NUL would end the name early once it is passed on as a C string.
    for (char c : raw)
        if (c != '\0') name.push_back(c);
    if (name.size() <= max_thread_name_length) return name;

    std::string_view whole = name;
    // Ends up where the trailing run of digits starts, or at size() when there is none.
    std::size_t digits = whole.size();
    while (digits > 0 && whole[digits - 1] >= '0' && whole[digits - 1] <= '9') --digits;
    std::size_t suffix_start = digits;
    if (suffix_start < whole.size() && suffix_start > 0 && is_separator(whole[suffix_start - 1])) --suffix_start;
    std::string_view suffix = whole.substr(suffix_start);
    // With no digits, too many of them, or nothing in front of them, there is no index to save and
    // the name is cut at its end.
    if (suffix.empty() || suffix.size() > max_suffix || suffix_start == 0)
        return std::string(trim_trailing_separators(cut_utf8(whole, max_thread_name_length)));

    std::string_view head = whole.substr(0, suffix_start);
    // The suffix has at most 7 bytes, so the head has room for at least 8: filter-worker-pool-123
    // becomes filter-work and -123.
    head = cut_utf8(head, max_thread_name_length - suffix.size());
    // The suffix brings its own separator.
    if (is_separator(suffix.front())) head = trim_trailing_separators(head);
    std::string out(head);
    out.append(suffix);
    return out;
}

std::expected<void, ThreadError> set_current_thread_name(std::string_view name) {
    std::string shortened = shorten_thread_name(name);
    // pthread calls return the error number instead of setting errno, so rc is what goes into the
    // error.
    int rc = ::pthread_setname_np(::pthread_self(), shortened.c_str());
    if (rc != 0) return std::unexpected(ThreadError{ThreadError::Kind::Name, rc});
    return {};
}

std::string current_thread_name() {
    // Larger than the 16 bytes, NUL included, that a Linux thread name can take.
    char buf[64] = {};
    if (::pthread_getname_np(::pthread_self(), buf, sizeof buf) != 0) return {};
    return buf;
}

std::expected<void, ThreadError> set_current_thread_priority(ThreadPriority priority) {
    int policy = SCHED_OTHER;
    int nice_value = 0;
    switch (priority) {
        case ThreadPriority::Background:
            policy = SCHED_BATCH;
            nice_value = 15;
            break;
        case ThreadPriority::Utility:
            policy = SCHED_BATCH;
            nice_value = 5;
            break;
        case ThreadPriority::Helper:
            // A batch thread never preempts on waking; starved lower, it would
            // hold the locks it takes for as long as it waits to run.
            policy = SCHED_BATCH;
            nice_value = 0;
            break;
        case ThreadPriority::Normal: nice_value = 0; break;
        case ThreadPriority::UserInitiated: nice_value = -5; break;
        case ThreadPriority::UserInteractive: nice_value = -10; break;
    }
    sched_param param{};
    // The normal and batch policies accept no other static priority; the nice value does the
    // ranking.
    param.sched_priority = 0;
    // Set before the nice value, so when that one is refused the new policy is already in force.
    int rc = ::pthread_setschedparam(::pthread_self(), policy, &param);
    if (rc != 0) return std::unexpected(ThreadError{ThreadError::Kind::Scheduling, rc});
    // On Linux the nice value belongs to the thread (its kernel task id).
    if (::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), nice_value) != 0)
        return std::unexpected(ThreadError{ThreadError::Kind::Priority, errno});
    return {};
}

std::optional<StackBounds> current_thread_stack() {
    pthread_attr_t attr;
    if (::pthread_getattr_np(::pthread_self(), &attr) != 0) return std::nullopt;
    void* addr = nullptr;
    std::size_t size = 0;
    // The result is kept and checked later, so attr is destroyed whether or not this worked.
    int rc = ::pthread_attr_getstack(&attr, &addr, &size);
    ::pthread_attr_destroy(&attr);
    if (rc != 0 || addr == nullptr || size == 0) return std::nullopt;
    // addr is the lowest address even though the stack grows down, so high is one past its top.
    auto low = reinterpret_cast<std::uintptr_t>(addr);
    return StackBounds{low, low + size};
}

}  // namespace pennon_platform

fmt::format_context::iterator fmt::formatter<pennon_platform::ThreadError>::format(
    const pennon_platform::ThreadError& e, format_context& ctx) const {
    char buf[256];
    // The GNU form returns the text and may leave buf unused, so only the returned pointer is
    // read.
    const char* reason = ::strerror_r(e.os_error, buf, sizeof buf);
    std::string_view what;
    switch (e.kind) {
        case pennon_platform::ThreadError::Kind::Name: what = "The thread name could not be set"; break;
        case pennon_platform::ThreadError::Kind::Scheduling:
            what = "The thread's scheduling policy could not be set";
            break;
        case pennon_platform::ThreadError::Kind::Priority: what = "The thread priority could not be set"; break;
    }
    return fmt::format_to(ctx.out(), "{}: {}", what, reason);
}
