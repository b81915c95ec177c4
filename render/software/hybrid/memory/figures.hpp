#pragma once
// The process-wide memory figures the hybrid's memory rules weigh, read once
// into a plain record so that a rule sees one consistent set and tests give
// their own.
#include <cstdint>
#include <optional>

#include "memory/refusal_window.hpp"

namespace pennon_render_software::hybrid {

inline constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
inline constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;

struct MemoryFigures {
    std::uint64_t limit = 0;  // the ceiling; 0 = none
    std::uint64_t used = 0;
    std::uint64_t unseen = 0;
    std::uint64_t transient = 0;
    std::uint64_t pending = 0;  // admitted, not yet in a reading
    bool gpu_in_used = false;
    std::uint8_t level = 0;
    bool rising = false;
    bool physically_short = false;
    bool moving_wall = false;
    std::optional<std::uint64_t> file;  // file-backed figure, none when unread
    std::uint64_t hard_basis = 0;
    std::uint64_t publishes = 0;
    pennon_memory::refusal::Stage stage = pennon_memory::refusal::Stage::Off;
    std::uint32_t entry = 0;
    bool failed_lately = false;  // an admission failure less than 2 s ago
    // The CPU side's counts.
    std::uint64_t bitmap_bytes = 0;
    std::uint64_t tint_bytes = 0;
    std::uint64_t system_memory = 0;  // the RAM the scratch limits use
    std::uint32_t short_holds = 0;    // scratch short holds counted
    std::uint32_t joins = 0;          // scratch join holds counted

    bool refusing() const noexcept { return stage != pennon_memory::refusal::Stage::Off; }

    // The figures as they stand in the process.
    static MemoryFigures read();
};

// How the GPU's memory shows in the process's own figure for this GPU family.
struct MemoryFamily {
    enum Kind : std::uint8_t { Learned = 0, Added = 1, Apple = 2 };
    const char* name = "";
    std::uint64_t percent = 100;
    std::uint8_t kind = Learned;

    // The percent the price lines name: 130 for Apple.
    std::uint64_t said_percent() const noexcept { return kind == Apple ? 130 : percent; }
    // The family of a device set's GPU: Metal is Apple's; every other GPU
    // family's percent is a guess, its driver's own part learned.
    static MemoryFamily for_backend(bool metal);
};

}  // namespace pennon_render_software::hybrid
