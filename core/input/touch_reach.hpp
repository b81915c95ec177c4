#pragma once
// Help for taps that land just beside a target.
#include <optional>
#include <utility>

namespace pennon_core {

struct UpdateContext;
class InputService;

// A point within `radius` host pixels of (x, y) where a tap reaches a press
// target, when (x, y) itself touches nothing usable; rings of 8, 12 and 16
// probes at a third, two thirds and all of the radius, nearest first.
std::optional<std::pair<double, double>> reach_target(UpdateContext& ctx, InputService& service, double x, double y,
                                                      double radius);

}  // namespace pennon_core
