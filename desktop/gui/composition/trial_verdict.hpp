#pragma once
// The running backend trial's verdict: once a movie has been drawn for five
// whole seconds, the trial is finished ("worked" remembered unless the API
// stood in for a held one) and the record is gone.
#include "platform/clock.hpp"

#include <optional>

namespace pennon_gui {

struct PendingTrial;

// After a presented frame; true when the trial was finished now.
bool give_trial_verdict(std::optional<PendingTrial>& pending, bool drew_movie, pennon_platform::Instant now);

}  // namespace pennon_gui
