/*
 * Searches around a tap that does nothing and returns the first probe where tap_use gives 2, so
 * that a near miss can land on a target.
 */
#include "core/input/touch_reach.hpp"

#include <cmath>
#include <numbers>

#include "core/input/input_service.hpp"

namespace pennon_core {

std::optional<std::pair<double, double>> reach_target(UpdateContext& ctx, InputService& service, double x, double y,
                                                      double radius) {
    // A non-zero use at the tap itself, even one other than 2, leaves the tap where it is.
    if (service.tap_use(ctx, x, y) != 0) return std::nullopt;
    struct Ring {
        double distance;
        int probes;
    };
    // A radius of 15 gives circles at 5, 10 and 15.
    const Ring rings[] = {{radius / 3.0, 8}, {radius * 2.0 / 3.0, 12}, {radius, 16}};
    for (const Ring& ring : rings) {
        for (int i = 0; i < ring.probes; ++i) {
            // From the positive x axis towards positive y.
            const double angle = 2.0 * std::numbers::pi * i / ring.probes;
            const double px = x + ring.distance * std::cos(angle);
            const double py = y + ring.distance * std::sin(angle);
            if (service.tap_use(ctx, px, py) == 2) return std::pair{px, py};
        }
    }
    return std::nullopt;
}

}  // namespace pennon_core
