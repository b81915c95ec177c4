/*
 * Sets the router up from its settings, settles which return rule is in force and logs it when it
 * changes. An explicit return mode outranks the device rule, which outranks tight memory;
 * fits_policy gives the bare answer and tell_return the same choice with its reason, so the two
 * must change together. Both read the current state, so a rule or memory flag set later counts at
 * the next call.
 */
#include "render/software/hybrid/router/router.hpp"

#include <fmt/format.h>

#include "base/log.hpp"

namespace pennon_render_software::hybrid {

// made_with_rule_ reads the member, as settings.fits_rule has been moved from by then; fits_rule_
// must stay declared before it.
Router::Router(Instant made, RouterSettings settings)
    : pin_(settings.pin),
      old_(settings.old),
      return_mode_(settings.return_mode),
      fits_rule_(std::move(settings.fits_rule)),
      made_with_rule_(fits_rule_.has_value()),
      credits_at_(made) {}

bool Router::fits_policy() const {
    if (return_mode_ == ReturnMode::Fits) return true;
    return return_mode_ == ReturnMode::Default && (fits_rule_.has_value() || memory_tight_);
}

void Router::say_once(const std::string& text) {
    if (said_) return;
    said_ = true;
    PENNON_INFO(kRouterLogTarget, "{}", text);
}

void Router::record_leave_note(float gpu_ms) { leave_note_ = LeaveNote{!memory_tight_ && !old_.escape, gpu_ms}; }

bool Router::shed_lately(std::optional<Instant> at, Instant now) {
    return at && (now < *at || now - *at < std::chrono::seconds(10));
}

std::pair<ReturnMode, std::string> Router::tell_return() {
    ReturnMode mode = ReturnMode::Faster;
    std::string why = "the owner's rule";
    if (return_mode_ != ReturnMode::Default) {
        mode = return_mode_;
        why = "as PENNON_ROUTER_RETURN asks";
    } else if (fits_rule_) {
        mode = ReturnMode::Fits;
        why = *fits_rule_;
    } else if (memory_tight_) {
        mode = ReturnMode::Fits;
        why = "memory is tight (the N50's out-of-memory device loss is open)";
    }
    if (told_return_ != mode) {
        told_return_ = mode;
        if (mode == ReturnMode::Faster) {
            PENNON_INFO(kRouterLogTarget,
                        "Router: the faster side draws, both ways ({}); PENNON_ROUTER_RETURN=fits brings frames back "
                        "to the CPU whenever it fits",
                        why);
        } else {
            // The strict wording needs a rule given at construction, memory not tight, and that
            // rule not since withdrawn while the mode is Default.
            const bool strict =
                made_with_rule_ && !memory_tight_ && !(return_mode_ == ReturnMode::Default && !fits_rule_);
            PENNON_INFO(kRouterLogTarget,
                        "Router: frames come back to the CPU whenever it fits, and stay while it does: {}; {}; "
                        "PENNON_ROUTER_RETURN=faster has the faster side draw",
                        why,
                        strict ? "it fits with 19 frames in 20 within 80% of their time"
                               : "it fits with half its frames in time");
        }
    }
    return {mode, why};
}

}  // namespace pennon_render_software::hybrid
