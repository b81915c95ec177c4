/*
 * Reads the two loss settings from text and keeps a count of losses that shrinks with quiet time
 * before each new one is added.
 */
#include "render/software/hybrid/gpu_side/losses.hpp"

#include <charconv>

namespace pennon_render_software::hybrid {

std::uint32_t parse_loss_limit(std::optional<std::string_view> value) {
    if (!value) return 2;
    std::string_view v = *value;
    if (v.starts_with('+')) v.remove_prefix(1);
    std::uint32_t n = 0;
    const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
    // Trailing text as in "12x", a lone "+", "-1" or a number past 32 bits gives 2.
    if (v.empty() || ec != std::errc() || end != v.data() + v.size()) return 2;
    return n;
}

bool oom_loss_counts(std::optional<std::string_view> value) { return value && *value == "count"; }

bool LossCount::count(pennon_platform::Instant now) {
    if (last_loss_ && now >= *last_loss_) {
        const auto secs = std::chrono::duration_cast<std::chrono::seconds>(now - *last_loss_).count();
        // With 3 losses and 700 s since the last, 700 / 300 forgives 2 and leaves 1; the new loss
        // makes it 2.
        const auto forgiven = static_cast<std::uint64_t>(secs) / 300;
        losses_ = forgiven >= losses_ ? 0 : losses_ - static_cast<std::uint32_t>(forgiven);
    }
    if (losses_ != UINT32_MAX) ++losses_;
    last_loss_ = now;
    const std::uint32_t borne = limit_ - 1;  // unsigned: a limit of 0 bears every loss
    return losses_ > borne;
}

}  // namespace pennon_render_software::hybrid
