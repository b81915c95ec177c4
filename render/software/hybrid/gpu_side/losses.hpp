#pragma once
// GPU losses counted against the limit (PENNON_GPU_LOSS_LIMIT, 2 unless set):
// each loss is forgiven after 5 minutes, and past the limit frames stay on the
// CPU. A loss after running out of memory counts only with
// PENNON_GPU_OOM_LOSS=count.
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/clock.hpp"

namespace pennon_render_software::hybrid {

// A decimal u32 with an optional leading "+"; unset or invalid gives 2.
std::uint32_t parse_loss_limit(std::optional<std::string_view> value);
// Exactly "count".
bool oom_loss_counts(std::optional<std::string_view> value);

class LossCount {
public:
    explicit LossCount(std::uint32_t limit) : limit_(limit) {}
    // Counts one loss; true when it passes the limit (N - 1 losses are borne,
    // so a limit of 0 bears every loss).
    bool count(pennon_platform::Instant now);
    std::uint32_t losses() const { return losses_; }

private:
    std::uint32_t limit_;
    std::uint32_t losses_ = 0;
    std::optional<pennon_platform::Instant> last_loss_;
};

}  // namespace pennon_render_software::hybrid
