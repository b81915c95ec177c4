/*
 * Times a pending backend trial from the first frame that drew a movie and finishes it after five
 * seconds.
 */
#include "desktop/gui/composition/trial_verdict.hpp"

#include "desktop/gui/controller/gui_controller.hpp"

#include <chrono>

namespace pennon_gui {

bool give_trial_verdict(std::optional<PendingTrial>& pending, bool drew_movie, pennon_platform::Instant now) {
    if (!drew_movie || !pending) return false;
    if (!pending->first_frame_at) pending->first_frame_at = now;
    if (now - *pending->first_frame_at < std::chrono::seconds(5)) return false;
    // Moved out and cleared before finishing, so a later call finds no trial and returns false.
    auto record = std::move(*pending);
    pending.reset();
    // "software" passes false for both flags; another API passes true, then true only if it didn't
    // stand in for a held one.
    const bool drew = record.api_name != "software";
    record.backend_trials.finish_as(std::move(record.trial), record.api_name, drew, drew && !record.in_place_of_held);
    return true;
}

}  // namespace pennon_gui
