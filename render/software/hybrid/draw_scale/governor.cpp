/*
 * Collects frame times into batches of at least a second, takes each batch's median and moves the
 * draw level down or up by it. A lowering leaves a pending record that the next batch settles into
 * a measured cost, which later predicts what a raise would take. Batches above 1.25 times the
 * budget count as slow, and a raise needs a prediction of at most 0.8 times the budget; the gap
 * keeps the scale from swinging. All waits run on the caller's clock, and a level change restarts
 * the streaks.
 */
#include "render/software/hybrid/draw_scale/governor.hpp"

#include <algorithm>
#include <cmath>

#include "base/log.hpp"

namespace pennon_render_software::hybrid {

namespace {

using std::chrono::seconds;
constexpr std::string_view kScaleTarget = "pennon_render_software::hybrid";

// A frame as 53 % fixed work and 47 % work by drawn pixels.
float drawn_cost(float s) { return 1.0f - 0.47f * (1.0f - s * s); }

bool at_least_since(const std::optional<pennon_platform::Instant>& since, pennon_platform::Instant now,
                    pennon_platform::Duration wait) {
    // A missing start or one later than now answers false, so a clock that went back delays a
    // change and never hastens it.
    return since && now >= *since && now - *since >= wait;
}

// None, or old enough.
bool none_or_since(const std::optional<pennon_platform::Instant>& since, pennon_platform::Instant now,
                   pennon_platform::Duration wait) {
    return !since || at_least_since(since, now, wait);
}

std::uint16_t percent_of(float ratio) {
    const float p = std::round(ratio * 100.0f);
    // Written as a negated test so that NaN also ends here; converting it to an integer would be
    // undefined.
    if (!(p >= 0.0f)) return 0;
    return static_cast<std::uint16_t>(std::min(p, 65535.0f));
}

std::string_view side_caps(Side side) { return side == Side::Cpu ? "CPU" : "GPU"; }

}  // namespace

float Governor::effective(std::uint32_t level) const {
    // The floor wins over the table: with a floor of 0.6, level 2 draws at 0.6 instead of 0.5. At
    // the initial floor of 1, every level means full size.
    return std::min(std::max(kTable[std::min<std::uint32_t>(level, 2)], floor_), 1.0f);
}

float Governor::ratio(std::uint32_t from, std::uint32_t to) const {
    // The measured cost serves only a raise by one level: if level 1 took 0.6 of the time of level
    // 0, going back is expected to take 1 / 0.6 = 1.67 times as long. Other steps use the fixed
    // cost model.
    if (to + 1 == from && measured_[from]) return 1.0f / *measured_[from];
    return drawn_cost(effective(to)) / drawn_cost(effective(from));
}

std::optional<std::uint32_t> Governor::lower(std::uint32_t level, float floor) const {
    if (level >= 2) return std::nullopt;
    auto at = [&](std::uint32_t l) { return std::min(std::max(kTable[l], floor), 1.0f); };
    // A step must gain more than 0.05: from level 1 with a floor of 0.72, 0.70 isn't above 0.72
    // and there is no lower level.
    const float c = at(level) - 0.05f;
    if (c > at(level + 1)) return level + 1;
    if (level == 0 && c > at(2)) return 2;
    return std::nullopt;
}

float Governor::in_force() const {
    if (forced_) return *forced_;
    return active_ ? effective(level_) : 1.0f;
}

Governor::Switched Governor::switch_to(std::uint32_t level, pennon_platform::Instant now, float ms_before,
                                       float expected_ms) {
    auto reported = [](float r) { return r >= 0.95f ? 1.0f : r; };
    // Read before level_ changes, or the old ratio would be reported as the new one.
    const float old_ratio = in_force();
    level_ = level;
    changed_at_ = now;
    samples_.clear();
    sample_start_.reset();
    lowering_since_.reset();
    slow_since_.reset();
    fits_since_.reset();
    return Switched{reported(old_ratio), reported(in_force()), ms_before, expected_ms, budget_ms_};
}

void Governor::settle(float median) {
    if (!pending_) return;
    const Pending p = *pending_;
    pending_.reset();
    // The level can have gone back to 0 through set_active since the lowering; the median then
    // says nothing about p.to.
    if (!(p.ms_before > 0.0f) || p.to != level_) return;
    const float area = effective(p.to) / effective(p.from);
    // The gain is never taken as larger than the drop in pixels. From full size to 0.75 the bound
    // is 0.5625: 20 ms falling to 12 ms stores 0.6, while a fall to 8 ms stores 0.5625 and not
    // 0.4.
    measured_[p.to] = std::min(1.0f, std::max(area * area, median / p.ms_before));
}

void Governor::govern(Side side, pennon_platform::Instant now, float ms, bool no_escape, ChangeBoard& board) {
    // Sampling.
    if (!std::isfinite(ms) || forced_ || !active_ || !none_or_since(changed_at_, now, seconds(2))) return;
    if (!sample_start_) sample_start_ = now;
    samples_.push_back(ms);
    if (!at_least_since(sample_start_, now, seconds(1)) || samples_.size() < 4) return;
    std::sort(samples_.begin(), samples_.end());
    // With an even count this is the upper of the two middle values, such as the third of four.
    const float m = samples_[samples_.size() / 2];
    samples_.clear();
    sample_start_.reset();

    settle(m);

    if (m > 1.25f * budget_ms_) {
        fits_since_.reset();
        if (!slow_since_) slow_since_ = now;
        // After 9 s of slow batches on the GPU, a possible move to the CPU no longer holds the
        // lowering back. slow_since_ therefore keeps running while lowering_since_ is reset below.
        const bool g9 = side == Side::Gpu && at_least_since(slow_since_, now, seconds(9));
        if (!g9 && !no_escape) {
            lowering_since_.reset();
            return;
        }
        if (!lowering_since_) lowering_since_ = now;
        // The count is tested before it grows and is never reset, so a governor lowers at most six
        // times in its life.
        const bool due = lowerings_ <= 5 && none_or_since(changed_at_, now, seconds(10)) &&
                         (at_least_since(lowering_since_, now, seconds(3)) || g9);
        if (!due) return;
        const auto to = lower(level_, floor_);
        if (!to) return;
        // Slow again within 30 s of a raise means the raise came too early, so the next one is
        // barred for 60 s.
        if (raised_at_ && !at_least_since(raised_at_, now, seconds(30))) no_raise_before_ = now + seconds(60);
        const float expected = ratio(level_, *to) * m;
        // Must be recorded before switch_to, which overwrites level_.
        pending_ = Pending{level_, *to, m};
        ++lowerings_;
        const Switched s = switch_to(*to, now, m, expected);
        board.publish(RendererChange{RendererChange::Scale{percent_of(s.new_ratio)}});
        PENNON_INFO(kScaleTarget, "Drawing at {}% of the window: frames took {} ms on the {} against a {} ms frame",
                    percent_of(s.new_ratio), m, side_caps(side), budget_ms_);
        return;
    }

    lowering_since_.reset();
    slow_since_.reset();
    if (level_ == 0) return;
    std::uint32_t up = level_ - 1;
    // When the floor makes two levels nearly equal, raising by one would change nothing to see:
    // with a floor of 0.8, levels 2 and 1 both draw at 0.8, so the raise goes to level 0.
    if (std::fabs(effective(level_) - effective(up)) <= 0.05f && up > 0) --up;
    const float f = ratio(level_, up);
    // With a 16 ms budget the limit is 12.8 ms. From level 1 with no measurement the factor is
    // about 1.26, so 10 ms predicts 12.6 ms and passes, while 10.5 ms predicts 13.2 ms and
    // restarts the wait.
    if (f * m > 0.8f * budget_ms_) {
        fits_since_.reset();
        return;
    }
    if (!fits_since_) fits_since_ = now;
    const bool due = none_or_since(changed_at_, now, seconds(10)) && (!no_raise_before_ || now >= *no_raise_before_) &&
                     at_least_since(fits_since_, now, seconds(9));
    if (!due) return;
    raised_at_ = now;
    const Switched s = switch_to(up, now, m, f * m);
    board.publish(RendererChange{RendererChange::Scale{percent_of(s.new_ratio)}});
    if (up == 0 || s.new_ratio >= 1.0f) {
        PENNON_INFO(kScaleTarget,
                    "Drawing at full size again: frames at {}% took {} ms on the {}, about {} ms at full size against "
                    "a {} ms frame",
                    percent_of(s.old_ratio), m, side_caps(side), s.expected_ms, budget_ms_);
    } else {
        PENNON_INFO(kScaleTarget,
                    "Drawing at {}% of the window again: frames at {}% took {} ms on the {}, about {} ms at {}% "
                    "against a {} ms frame",
                    percent_of(s.new_ratio), percent_of(s.old_ratio), m, side_caps(side), s.expected_ms,
                    percent_of(s.new_ratio), budget_ms_);
    }
}

float Governor::applied_ratio() const {
    // Unlike in_force, this holds a forced ratio to the floor too.
    float r = forced_ ? std::max(*forced_, floor_) : active_ ? effective(level_) : 1.0f;
    if (!std::isfinite(r) || r >= 0.95f) return 1.0f;
    return std::clamp(r, 0.5f, 1.0f);
}

void Governor::set_stage_scale(float stage_scale) {
    // A stage scale of 1.6 gives a floor of 0.625. Scales up to 1, and zero, negative or
    // non-finite ones, give 1, which rules out any lowering.
    floor_ = std::isnormal(stage_scale) && stage_scale > 0.0f ? std::min(1.0f / stage_scale, 1.0f) : 1.0f;
}

void Governor::set_active(bool active) {
    if (active != active_) {
        PENNON_INFO(kScaleTarget, "Drawing smaller than the window while frames are slow: {}", active ? "on" : "off");
    }
    active_ = active;
    if (!active) {
        // The measured costs, the count of lowerings and the times of past changes are kept, so
        // switching off and on again doesn't renew the allowance of lowerings.
        level_ = 0;
        samples_.clear();
        sample_start_.reset();
        lowering_since_.reset();
        slow_since_.reset();
        fits_since_.reset();
    }
}

}  // namespace pennon_render_software::hybrid
