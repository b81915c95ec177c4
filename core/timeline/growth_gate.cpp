/*
 * Asks the memory accounting whether a timeline may make one more object, and logs a warning the
 * first time a movie is refused. The list of movies already told of is kept per thread and only
 * grows, so later refusals for the same movie return false in silence.
 */
#include "core/timeline/growth_gate.hpp"

#include <algorithm>
#include <vector>

#include "base/log.hpp"
#include "memory/timeline_growth.hpp"

namespace pennon_timeline {

namespace {
constexpr const char* kGrowthGateTarget = "pennon_timeline::growth_gate";
// The movies told of (by their data's address, as the placement nesting keys them).
thread_local std::vector<const void*> told_movies;
}  // namespace

bool timeline_may_make(const pennon_display::DisplayObject& clip, std::string_view what) {
    if (pennon_memory::timeline_growth::admits()) return true;
    // Clips of one movie share this address, and so one warning.
    const void* movie = clip.base().movie.operator->();
    if (std::find(told_movies.begin(), told_movies.end(), movie) == told_movies.end()) {
        told_movies.push_back(movie);
        const auto r = pennon_memory::timeline_growth::last_reading();
        // The shift by 20 turns bytes into whole MB, rounding down.
        PENNON_WARN(kGrowthGateTarget,
                    "Memory ceiling: {} MB in use, over the ceiling of {} MB; the timeline's {} are not made while "
                    "it is over (said once for this movie)",
                    r.in_use >> 20, r.ceiling >> 20, what);
    }
    return false;
}

}  // namespace pennon_timeline
