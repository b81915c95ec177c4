#pragma once
// The drawing-stage statistics, as far as the CPU filters add to them: per stage
// and per kind of filter work, own nanoseconds and pixels, added atomically.
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace pennon_render_software::stages {

inline constexpr std::size_t STAGE_COUNT = 8;

// Kinds of filter work, in their column order.
enum class FilterKind : std::size_t { Blur, Glow, DropShadow, Bevel, ColorMatrix, Other, Count };
inline constexpr std::size_t KIND_COUNT = static_cast<std::size_t>(FilterKind::Count);

extern std::atomic<bool> ON;
extern std::atomic<std::size_t> STAGE;        // set by the caller of the drawing
extern std::atomic<std::uint64_t> NESTED_NS;  // running total of timed steps
extern std::array<std::array<std::atomic<std::uint64_t>, KIND_COUNT>, STAGE_COUNT> NS;
extern std::array<std::array<std::atomic<std::uint64_t>, KIND_COUNT>, STAGE_COUNT> PIXELS;

// The monotonic raw clock in nanoseconds, or nothing when it cannot be read.
bool now_ns(std::uint64_t& out);

}  // namespace pennon_render_software::stages
