#pragma once
// Whether a room join is under way: a scene change no render has handled
// yet, a scene whose collection boost started less than 4 s ago, or loads in
// progress without a break for less than a minute.
#include <cstdint>
#include <optional>

#include "platform/clock.hpp"

namespace pennon_core {

struct JoinSignals {
    std::uint32_t loads = 0;
    std::uint32_t scene_changes = 0;
    std::uint32_t seen_scene_changes = 0;
    std::optional<pennon_platform::Instant> scene_at;
    std::optional<pennon_platform::Instant> settled_at;
};

// `join_since` tracks loads in progress without a break.
bool joining(const JoinSignals& s, pennon_platform::Instant now, std::optional<pennon_platform::Instant>& join_since);

// The loads the renderer is told of: one more while a scene's collection
// boost started less than 4 s ago.
std::uint32_t loads_told(std::uint32_t loads, const std::optional<pennon_platform::Instant>& scene_at,
                         const std::optional<pennon_platform::Instant>& settled_at, pennon_platform::Instant now);

}  // namespace pennon_core
