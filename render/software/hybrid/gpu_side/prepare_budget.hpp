#pragma once
// The time a frame may spend getting the GPU side ready: a tenth of the last
// CPU frame, 20 to 100 ms (100 ms when urgent). Overruns past twice the budget
// (at least 20 ms) become a debt, at most 100 ms, that later frames pay back
// by preparing nothing.
#include <optional>

#include "platform/clock.hpp"

namespace pennon_render_software::hybrid {

class PrepareBudget {
public:
    // This frame's budget: with a debt the frame pays instead and gets none.
    pennon_platform::Duration take(bool urgent, std::optional<float> last_cpu_ms);
    // After preparing with `budget` for `spent`: the excess becomes debt.
    // True when it was worth a line (an excess over 20 ms).
    bool account(pennon_platform::Duration budget, pennon_platform::Duration spent);
    pennon_platform::Duration debt() const { return debt_; }

private:
    pennon_platform::Duration debt_{0};
};

}  // namespace pennon_render_software::hybrid
