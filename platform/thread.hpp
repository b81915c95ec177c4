#pragma once
// Thread names, priorities and stack bounds.
#include <fmt/core.h>

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace pennon_platform {

// Linux keeps at most 15 bytes of a thread name.
inline constexpr std::size_t max_thread_name_length = 15;

// The name as the system will keep it: at most 15 bytes, never cutting a UTF-8
// character. A longer name keeps its head and its trailing index ("-12"), so
// "filter-worker-pool-123" becomes "filter-work-123". NUL bytes are dropped.
std::string shorten_thread_name(std::string_view name);

struct ThreadError {
    enum class Kind : unsigned char { Name, Scheduling, Priority };
    Kind kind;
    int os_error;  // errno value
};

// Names the calling thread (shortened as above).
std::expected<void, ThreadError> set_current_thread_name(std::string_view name);

// The calling thread's name as the system holds it.
std::string current_thread_name();

// How urgent a thread's work is, after the QoS classes of the design's platform.
enum class ThreadPriority : unsigned char {
    Background,  // work nobody waits for (cache writers)
    Helper,      // work that helps another thread along (faulting pages in
                 // ahead of it): it never takes that thread's core on waking,
                 // yet keeps a fair share, as the other may wait on its locks
    Utility,     // long work with visible progress
    Normal,
    UserInitiated,    // work the user waits for (loading)
    UserInteractive,  // frame work
};

// Best effort: sets the calling thread's scheduling policy and nice value. Raising
// a thread above normal usually needs privileges; the refusal comes back as a
// value and the thread keeps running as before.
std::expected<void, ThreadError> set_current_thread_priority(ThreadPriority priority);

// The calling thread's stack: addresses [low, high); the stack grows down from high.
struct StackBounds {
    std::uintptr_t low = 0;
    std::uintptr_t high = 0;
    std::size_t size() const { return high - low; }
};

// None when the system doesn't tell.
std::optional<StackBounds> current_thread_stack();

}  // namespace pennon_platform

template <>
struct fmt::formatter<pennon_platform::ThreadError> : fmt::formatter<std::string_view> {
    format_context::iterator format(const pennon_platform::ThreadError& e, format_context& ctx) const;
};
