#pragma once
// Per thread, two lines above the bottom of the native stack: below the soft
// line script calls end and serialisers stop going deeper; the hard line is
// the last one, for code that must still run past the soft line. A line of 0
// is off. Each thread asks the system once, on its first test; a thread whose
// stack size cannot be read is taken to have 8 MiB below that first test.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <type_traits>
#include <utility>

namespace pennon_core::stack_guard {

inline constexpr std::uintptr_t kSoftMargin = 256 * 1024;
inline constexpr std::uintptr_t kHardMargin = 224 * 1024;
inline constexpr std::uintptr_t kLoweredMargin = 96 * 1024;
// Where the hard line sits while lowered or while an overflow error is being
// built: low enough to leave that work room, but still a line (switching it
// off would let a runaway initialiser run off the end of the stack).
inline constexpr std::uintptr_t kErrorHardMargin = 64 * 1024;

inline constexpr std::uintptr_t kAssumedStackSize = 8 * 1024 * 1024;

struct Bounds {
    std::uintptr_t soft = 0;
    std::uintptr_t hard = 0;
    std::uintptr_t bottom = 0;
};

// An address in the caller's frame.
inline std::uintptr_t position() noexcept { return reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0)); }

// Looks the thread's stack up, stores its lines and logs them once; the soft line.
std::uintptr_t look_up(std::uintptr_t position);
// The thread's lines, looked up on first use.
Bounds bounds(std::uintptr_t position);
namespace detail {
// The calling thread's lines (all ones until looked up).
extern constinit thread_local Bounds t_bounds;
bool below_soft_line_slow(std::uintptr_t position);
}  // namespace detail

// True when `position` is below the soft line. Inline: every script call
// asks, and a position above an unset line (all ones) is never above it.
[[gnu::always_inline]] inline bool below_soft_line(std::uintptr_t position) {
    return position < detail::t_bounds.soft && detail::below_soft_line_slow(position);
}
// True when `position` is below the hard line.
bool player_is_low_slow(std::uintptr_t position);

void log_avm1_overflow();
void log_value_stack_overflow(bool thrown);

// The free stack above the soft line made into a depth for the AMF pre-scan.
std::uint32_t amf_depth_limit(std::uintptr_t position);

namespace detail {
// The lines for a stack of (top, size), or of unknown size seen first at `position`.
Bounds bounds_for(std::optional<std::pair<std::uintptr_t, std::size_t>> extent, std::uintptr_t position);
// Sets the lines for a piece of work and gives back the ones to restore.
Bounds lower(std::uintptr_t soft_margin, std::uintptr_t hard_margin, std::uintptr_t position);
void restore(const Bounds& saved) noexcept;
}  // namespace detail

// Runs `fn`, work the player starts on its own behalf (script initialisers,
// event construction), with the soft line lowered to at most 96 KiB and the
// hard line to at most 64 KiB above the bottom; both are put back afterwards.
// Nested calls lower from the lowered lines.
template <class F>
decltype(auto) lowered(F&& fn) {
    struct Restore {
        Bounds saved;
        ~Restore() { detail::restore(saved); }
    } r{detail::lower(kLoweredMargin, kErrorHardMargin, position())};
    return fn();
}

// Runs `fn`, the building of a stack-overflow error: the lines as in lowered().
template <class F>
decltype(auto) building_error(F&& fn) {
    struct Restore {
        Bounds saved;
        ~Restore() { detail::restore(saved); }
    } r{detail::lower(kLoweredMargin, kErrorHardMargin, position())};
    return fn();
}

}  // namespace pennon_core::stack_guard
