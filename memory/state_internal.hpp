#pragma once
// Internal to memory/: the process-wide figures of the memory system as atomics.
// Code outside memory/ reads and sets them through the functions of the public
// headers; the memory system's own files and its tests use them directly.
#include "memory/alloc_admission.hpp"

#include <atomic>
#include <cstdint>

namespace pennon_memory::alloc_admission {
// Set by other parts of the program, read here.
inline constinit std::atomic<std::uint64_t> HARD_BASIS{0};  // hard line = ceiling + half of it
inline constinit std::atomic<std::uint64_t> SHEDDABLE{0};   // what the refusable caches could give up
inline constinit std::atomic<std::uint64_t> PUBLISHES{0};   // ceiling publications; 0 before the first
inline constinit std::atomic<std::uint64_t> IN_FLIGHT{0};   // band scratch in flight

// Counters kept here.
inline constinit std::atomic<std::uint32_t> FAILURES{0};       // noted allocation failures
inline constinit std::atomic<std::uint64_t> FAILED_AT{NEVER};  // ms since start of the last one
inline constinit std::atomic<std::uint32_t> LAST_RESORTS{0};
inline constinit std::atomic<std::uint32_t> LAST_RESORT_SAID{0};  // window entry last reported
inline constinit std::atomic<std::uint64_t> GUESS_ADMITS{0};
inline constinit std::atomic<std::uint64_t> GUESS_MOST_PAST{0};
}  // namespace pennon_memory::alloc_admission

namespace pennon_memory::memory_ceiling {
// Published by the ceiling publisher, the memory polling and the hybrid renderer.
inline constinit std::atomic<std::uint64_t> LIMIT{0};          // bytes; 0 = no ceiling
inline constinit std::atomic<std::uint64_t> USED{0};           // bytes in use at the last publication
inline constinit std::atomic<std::uint64_t> UNSEEN{0};         // GPU bytes USED doesn't hold
inline constinit std::atomic<std::uint64_t> DRAWING_WORK{0};   // the CPU drawing's working bytes
inline constinit std::atomic<bool> DRAWING_MEASURED{false};    // a drawing has been measured
inline constinit std::atomic<std::uint64_t> DRAWING_BEGAN{0};  // the footprint as a picture's walk began
inline constinit std::atomic<bool> GPU_IN_USED{false};
inline constinit std::atomic<bool> MOVING_WALL{false};
inline constinit std::atomic<std::uint8_t> LEVEL{0};  // shed level, 0 = none
inline constinit std::atomic<bool> RISING{false};
inline constinit std::atomic<bool> PHYSICALLY_SHORT{false};
// default_limit() once worked out; 0 = not yet.
inline constinit std::atomic<std::uint64_t> DEFAULT_LIMIT{0};
// The process's file-backed memory, bytes; ~0 = not read since the last publication.
inline constinit std::atomic<std::uint64_t> FILE{~std::uint64_t{0}};
}  // namespace pennon_memory::memory_ceiling

namespace pennon_memory::memory_transient {
// Frame textures: kept by the render entry's transient-memory accounting.
inline constinit std::atomic<std::uint64_t> TRANSIENT{0};  // bytes
inline constinit std::atomic<std::uint64_t> STARTED{0};    // stretches started
inline constinit std::atomic<std::uint64_t> ENDED{0};      // stretches ended
inline constinit std::atomic<std::uint64_t> ENDED_AT{0};   // publication count at the last end
}  // namespace pennon_memory::memory_transient

namespace pennon_memory::memory_return {
// False once the relief call was found missing: every entry then returns at once.
inline constinit std::atomic<bool> AVAILABLE{true};
// Incremented when a release starts and again when it ends (odd while one runs).
inline constinit std::atomic<std::uint32_t> RELEASES{0};
inline constinit std::atomic<std::uint64_t> GIVEN{0};  // bytes reported given back
inline constinit std::atomic<std::uint32_t> LANE_RAN{0};
inline constinit std::atomic<std::uint32_t> JOIN_STARTED{0};
inline constinit std::atomic<std::uint32_t> JOIN_DONE{0};
// Longest render (µs) seen while a joined give-back ran.
inline constinit std::atomic<std::uint64_t> LONGEST_FRAME{0};
inline constinit std::atomic<bool> SPAWN_FAILED{false};
// entry × 2^32 + failure count the lane last served.
inline constinit std::atomic<std::uint64_t> LANE_SERVED{0};
inline constinit std::atomic<std::uint32_t> LANE_SAID{0};
}  // namespace pennon_memory::memory_return

namespace pennon_memory::memory_owners {
// Counted by the player's owner count.
inline constinit std::atomic<std::uint64_t> GC_OBJECTS{0};
inline constinit std::atomic<std::uint64_t> SWF_BYTES{0};
inline constinit std::atomic<std::uint64_t> MOVIES{0};
inline constinit std::atomic<std::uint64_t> SOUNDS{0};
inline constinit std::atomic<std::uint64_t> COUNTED{0};  // ms since start() when counted; 0 = never
inline constinit std::atomic<std::uint64_t> BITMAP_DATA_BYTES{0};
}  // namespace pennon_memory::memory_owners

namespace pennon_memory::refusal {
// entries × 256 + stage; written only when either changes.
inline constinit std::atomic<std::uint64_t> STATE{0};
// The figure is at or over a moving ceiling while refusing.
inline constinit std::atomic<bool> PAST_REFUSING{false};
// Bytes the episode's sheds let go of (added by the renderer's shed).
inline constinit std::atomic<std::uint64_t> YIELD{0};
// Episodes opened.
inline constinit std::atomic<std::uint32_t> EPISODE{0};
}  // namespace pennon_memory::refusal
