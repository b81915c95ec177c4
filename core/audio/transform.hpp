#pragma once
// Folding integer sound transforms (an instance's own, its display object and
// each ancestor, then the global one) into the gains the mixer receives.
#include <span>

#include "core/audio/types.hpp"

namespace pennon_core::backend::audio {

// Volume and pan matrix, 100 meaning 100 %.
struct SoundTransform {
    std::int32_t volume = 100;
    std::int32_t left_to_left = 100;
    std::int32_t left_to_right = 0;
    std::int32_t right_to_left = 0;
    std::int32_t right_to_right = 100;
    friend constexpr bool operator==(const SoundTransform&, const SoundTransform&) = default;
};

// `outer` applied to the signal before `inner`: the matrices multiply (outer
// on the left), the volumes multiply. Products keep their sign and saturate.
SoundTransform combine(const SoundTransform& inner, const SoundTransform& outer);

// own, then each of `chain` (the display object first, the root last), then
// global; gains limited to [-4, 4].
MixTransform transform_for_sound(const SoundTransform& own, std::span<const SoundTransform> chain,
                                 const SoundTransform& global);

}  // namespace pennon_core::backend::audio
