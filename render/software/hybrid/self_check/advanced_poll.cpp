/*
 * Maps the state of a read-back, looked at again on later calls, to a pass, a failure, no answer
 * or nothing yet, and hands a finished answer to the renderer's record.
 */
#include "render/software/hybrid/self_check/advanced_poll.hpp"

#include <chrono>

namespace pennon_render_software::hybrid::self_check {

std::optional<advanced_note::Answer> advanced_answer(std::uint8_t state, pennon_platform::Instant started,
                                                     pennon_platform::Instant now,
                                                     const std::function<std::vector<std::string>()>& misses) {
    using Kind = advanced_note::Answer::Kind;
    // The state goes before the clock, so an image mapped after 3 s is still judged.
    if (state == 1) {
        const auto found = misses();
        if (found.empty()) return advanced_note::Answer{Kind::Pass, {}};
        return advanced_note::Answer{Kind::Failure, found.front()};
    }
    // A read-back that failed told nothing about the equations: like no answer.
    if (state != 0) return advanced_note::Answer{Kind::NoAnswer, {}};
    // A `now` earlier than `started` counts as still waiting; at exactly 2 s the check gives up.
    if (now >= started && now - started >= std::chrono::seconds(2)) return advanced_note::Answer{Kind::NoAnswer, {}};
    return std::nullopt;
}

bool apply_advanced_answer(Advanced& advanced, const advanced_note::Answer& answer, std::string_view adapter_name,
                           std::string_view driver_info) {
    return advanced.checked(answer, adapter_name, driver_info);
}

}  // namespace pennon_render_software::hybrid::self_check
