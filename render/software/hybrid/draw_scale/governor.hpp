#pragma once
// The draw-scale governor: while frames stay slow on the side that draws them
// and moving them is no option, the movie is drawn at 75 % or 50 % of the
// window and stretched to fit; it goes back up once frames would fit again.
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/clock.hpp"
#include "render/software/hybrid/draw_scale/renderer_change.hpp"
#include "render/software/hybrid/hybrid_switches.hpp"

namespace pennon_render_software::hybrid {

class Governor {
public:
    static constexpr std::array<float, 3> kTable = {1.0f, 0.75f, 0.5f};

    struct Switched {
        float old_ratio;
        float new_ratio;
        float ms_before;
        float expected_ms;
        float budget_ms;
    };

    // The expected time factor of drawing at `to` instead of `from`.
    float ratio(std::uint32_t from, std::uint32_t to) const;
    // The next lower level worth using, none at the bottom.
    std::optional<std::uint32_t> lower(std::uint32_t level, float floor) const;
    Switched switch_to(std::uint32_t level, pennon_platform::Instant now, float ms_before, float expected_ms);

    // A weighed frame of the side that draws took `ms`; `no_escape`: moving
    // the frames to the other side is no option now. A level change is
    // published on the board and logged.
    void govern(Side side, pennon_platform::Instant now, float ms, bool no_escape, ChangeBoard& board);

    // The ratio the drawn size follows: 1 from 0.95 up, else 0.5..1.
    float applied_ratio() const;

    // The movie's scale on the stage: nothing is drawn below its own pixels.
    void set_stage_scale(float stage_scale);
    // Drawing smaller while frames are slow; turning it off goes back to full size.
    void set_active(bool active);
    void set_forced(std::optional<float> forced) { forced_ = forced; }
    void set_budget_ms(float budget_ms) { budget_ms_ = budget_ms; }

    std::uint32_t level() const { return level_; }
    float floor() const { return floor_; }
    bool active() const { return active_; }
    float budget_ms() const { return budget_ms_; }
    std::uint32_t lowerings() const { return lowerings_; }
    // The effective ratio of a level.
    float effective(std::uint32_t level) const;

private:
    float in_force() const;
    void settle(float median);

    std::uint32_t level_ = 0;
    float floor_ = 1.0f;
    std::optional<float> forced_;
    bool active_ = false;
    float budget_ms_ = 1000.0f / 60.0f;
    std::vector<float> samples_;
    std::optional<pennon_platform::Instant> sample_start_;
    std::array<std::optional<float>, 3> measured_{};
    struct Pending {
        std::uint32_t from;
        std::uint32_t to;
        float ms_before;
    };
    std::optional<Pending> pending_;
    std::optional<pennon_platform::Instant> slow_since_, lowering_since_, fits_since_;
    std::optional<pennon_platform::Instant> changed_at_, raised_at_, no_raise_before_;
    std::uint32_t lowerings_ = 0;
};

}  // namespace pennon_render_software::hybrid
