/*
 * Settles a started first try once, from the facts handed in. Too little room can be declared
 * after two seconds, a fit only after ten, and in between the try stays open with no answer. The
 * verdict is stored in the try itself, so further calls end at the first check until it is started
 * again.
 */
#include "render/software/hybrid/driver_part/first_try.hpp"

#include <fmt/format.h>

#include "base/log.hpp"
#include "memory/saturating.hpp"

namespace pennon_render_software::hybrid {

std::optional<FirstTry::State> judge_trial(FirstTry& first_try, const TrialFacts& f) {
    if (first_try.state != FirstTry::Started || !f.side_exists || f.gpu_sides != 1 || !f.ceiling || !f.file_read) {
        return std::nullopt;
    }
    if (f.now < first_try.started) return std::nullopt;
    const auto secs = std::chrono::duration_cast<std::chrono::seconds>(f.now - first_try.started).count();
    if (secs < 2) return std::nullopt;
    // Either ground will do; the log text below names the measured value first and falls back to
    // the open join.
    if (!f.join_open && !f.recent_measured) return std::nullopt;
    constexpr std::uint64_t kRoom = std::uint64_t{256} << 20;
    FirstTry::State verdict;
    // Under a 2048 MB ceiling, 1793 MB in use makes 2049 and is too little; 1792 MB makes exactly
    // 2048 and can still become a fit at ten seconds.
    if (pennon_memory::saturating::add(f.in_use, kRoom) > f.ceiling_bytes) {
        verdict = FirstTry::TooLittle;
    } else if (secs >= 10) {
        verdict = FirstTry::Fits;
    } else {
        return std::nullopt;
    }
    first_try.state = verdict;
    const bool too_little = verdict == FirstTry::TooLittle;
    const std::string with =
        f.recent_measured ? fmt::format("with the GPU driver's own memory learned ({} MB)", *f.recent_measured >> 20)
                          : std::string("with a room join open (the GPU driver's own memory is learned as it goes)");
    const std::string then =
        too_little ? fmt::format(
                         "frames go back to the CPU and the side is let go; its next starts are priced with "
                         "that memory for {} room joins",
                         3)
                   : std::string("it stays");
    PENNON_INFO(
        "pennon_render_software::hybrid",
        "The GPU side's first try (KX-183): {}, {} MB in use {} the next join's {} MB under the {} MB ceiling: {}",
        with, f.in_use >> 20, too_little ? "leave less than" : "leave", 256, f.ceiling_bytes >> 20, then);
    return verdict;
}

}  // namespace pennon_render_software::hybrid
