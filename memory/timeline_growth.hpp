#pragma once
// The objects a movie's timeline makes (its placements, a symbol class that
// registers a copy of the running clip) against the memory ceiling. No
// script asks for them, so no script's growth question sees them, and a
// movie whose clips place copies of itself multiplies them every frame: over
// the ceiling the timeline makes none.
#include <cstdint>

namespace pennon_memory::timeline_growth {

struct Reading {
    std::uint64_t in_use = 0;  // the footprint (or the published use when larger) and the drawing's work
    std::uint64_t ceiling = 0;
};

// May the timeline make another object now? The footprint is read at the
// first question and again every kReadEvery questions (a reading costs a
// system call; a placement far less); false while the last reading, with the
// working memory the next drawing takes beside it, is over the ceiling.
bool admits();
inline constexpr std::uint32_t kReadEvery = 64;
// The reading behind the last answer.
Reading last_reading();

}  // namespace pennon_memory::timeline_growth

namespace pennon_memory::timeline_growth::testing {
// The next question reads the footprint again.
void reset();
}  // namespace pennon_memory::timeline_growth::testing
