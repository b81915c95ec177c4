#pragma once
// The refusal window: the process-wide episode during which memory is short.
// Caches are refused and shed, the emergency reserve isn't taken back, and needed
// requests past the hard line get the last resort. Renderers and caches read the
// stage lock-free every frame.
#include <atomic>
#include <cstdint>
#include <string_view>

namespace pennon_render::refusal {

enum class Stage : std::uint8_t { Off = 0, Refusing = 1, Lifting = 2 };
std::string_view stage_name(Stage stage) noexcept;

// entries × 256 + stage; written only when either changes.
inline constinit std::atomic<std::uint64_t> STATE{0};
// The figure is at or over a moving ceiling while refusing.
inline constinit std::atomic<bool> PAST_REFUSING{false};
// Bytes the episode's sheds let go of (added by the renderer's shed).
inline constinit std::atomic<std::uint64_t> YIELD{0};
// Episodes opened.
inline constinit std::atomic<std::uint32_t> EPISODE{0};

inline Stage stage() noexcept { return static_cast<Stage>(STATE.load() & 0xff); }
inline std::uint32_t entry() noexcept { return static_cast<std::uint32_t>(STATE.load() >> 8); }

// A memory reading as the window takes it.
struct Reading {
    bool has_ceiling = false;
    std::uint64_t limit = 0;
    std::uint64_t used = 0;
    bool gpu_in_used = false;

    static Reading no_ceiling() noexcept { return {}; }
    // From the published ceiling figures.
    static Reading current() noexcept;
};

}  // namespace pennon_render::refusal

namespace pennon_render::alloc_admission {
// One evaluation of the window from a reading and the shed level: opens, holds,
// lifts or closes it, publishes the stage and writes the episode's lines.
void look_window(const refusal::Reading& reading, std::uint8_t level);
}  // namespace pennon_render::alloc_admission

namespace pennon_render::refusal::testing {
void reset();
}  // namespace pennon_render::refusal::testing
