/*
 * Sets how long a frame may prepare and carries overruns forward: a frame calls take, prepares,
 * then gives account that same budget and the time spent.
 */
#include "render/software/hybrid/gpu_side/prepare_budget.hpp"

#include <algorithm>
#include <chrono>

namespace pennon_render_software::hybrid {

namespace {
using std::chrono::milliseconds;
using Ms = std::chrono::duration<double, std::milli>;
}  // namespace

pennon_platform::Duration PrepareBudget::take(bool urgent, std::optional<float> last_cpu_ms) {
    pennon_platform::Duration budget;
    if (urgent) {
        budget = milliseconds(100);
    } else {
        const double cpu = std::max(0.0, static_cast<double>(last_cpu_ms.value_or(0.0f)));
        const double ms = std::clamp(0.1 * cpu, 20.0, 100.0);
        budget = std::chrono::duration_cast<pennon_platform::Duration>(Ms(ms));
    }
    if (debt_ != pennon_platform::Duration{0}) {
        // A debt of 70 ms against a budget of 45 leaves 25 for the next frame, and this one gets
        // 0.
        debt_ = debt_ > budget ? debt_ - budget : pennon_platform::Duration{0};
        budget = pennon_platform::Duration{0};
    }
    return budget;
}

bool PrepareBudget::account(pennon_platform::Duration budget, pennon_platform::Duration spent) {
    // A budget of 45 ms allows 90, so 130 spent adds 40 of debt; a budget of 0 still allows 20.
    const pennon_platform::Duration allowance = std::max<pennon_platform::Duration>(2 * budget, milliseconds(20));
    const pennon_platform::Duration excess = spent > allowance ? spent - allowance : pennon_platform::Duration{0};
    debt_ = std::min<pennon_platform::Duration>(debt_ + excess, milliseconds(100));
    return excess > milliseconds(20);
}

}  // namespace pennon_render_software::hybrid
