#pragma once
// Per-thread totals of a few expensive phases. A phase measured inside itself
// counts once, by its outermost call.
#include <array>
#include <cstdint>
#include <utility>

#include "platform/clock.hpp"

namespace pennon_common::phase_timer {

enum class Phase : std::uint8_t {
    SwfDecompress = 0,  // reading and decompressing a SWF
    AbcParse = 1,       // parsing one ABC file
    AbcLoad = 2,        // loading one ABC unit, pre-parsed result included
    MethodPrepare = 3,  // preparing a method for its first call
    ScriptInit = 4,     // running a script initializer
    GlyphShape = 5,     // building a glyph's shape and hull
};
inline constexpr std::size_t kPhaseCount = 6;

struct Total {
    pennon_platform::Duration time{0};
    std::uint64_t count = 0;
};

// This thread's total of the phase.
Total total(Phase phase);
// Clears this thread's totals.
void reset();

namespace detail {
struct Scope {
    explicit Scope(Phase phase);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

private:
    std::uint8_t phase_;
    std::uint32_t previous_depth_;
    pennon_platform::Instant start_;
};
}  // namespace detail

// Runs `op` and adds its wall time to this thread's total of `phase`.
template <class Op>
decltype(auto) timed(Phase phase, Op&& op) {
    detail::Scope scope(phase);
    return std::forward<Op>(op)();
}

}  // namespace pennon_common::phase_timer
