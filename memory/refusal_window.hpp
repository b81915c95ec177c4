#pragma once
// The refusal window: the process-wide episode during which memory is short.
// Caches are refused and shed, the emergency reserve isn't taken back, and needed
// requests past the hard line get the last resort. Renderers and caches read the
// stage lock-free every frame.
#include <cstdint>
#include <string_view>

namespace pennon_memory::refusal {

enum class Stage : std::uint8_t { Off = 0, Refusing = 1, Lifting = 2 };
std::string_view stage_name(Stage stage) noexcept;

// The window's word, entries × 256 + stage, read lock-free every frame.
std::uint64_t state() noexcept;
inline Stage stage() noexcept { return static_cast<Stage>(state() & 0xff); }
inline std::uint32_t entry() noexcept { return static_cast<std::uint32_t>(state() >> 8); }
// Bytes the episode's sheds let go of: the renderer's shed adds them.
void add_yield(std::uint64_t bytes) noexcept;
// Past a moving ceiling while refusing: the collector's memory wall.
bool past_refusing() noexcept;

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

}  // namespace pennon_memory::refusal

namespace pennon_memory::alloc_admission {
// One evaluation of the window from a reading and the shed level: opens, holds,
// lifts or closes it, publishes the stage and writes the episode's lines.
void look_window(const refusal::Reading& reading, std::uint8_t level);
}  // namespace pennon_memory::alloc_admission

namespace pennon_memory::refusal::testing {
void reset();
// Puts the window's word where a test needs it (entries × 256 + stage).
void set_state(std::uint64_t state) noexcept;
void set_past_refusing(bool past) noexcept;
}  // namespace pennon_memory::refusal::testing
