// The GPU's time as a fixed part plus a part proportional to the work.
#include <algorithm>

#include "render/software/hybrid/router/router.hpp"
#include "render/software/hybrid/router/work_figures.hpp"

namespace pennon_render_software::hybrid {

// Fits a least-squares line of time over work and returns its value at zero work, at least 0.
// Works of 1, 1, 2, 3, 3 M taking 10, 10, 15, 20, 20 ms give 5 ms.
std::optional<float> Router::gpu_fixed_ms() const {
    const auto& pairs = gpu_.pairs;
    if (pairs.size() < 5) return std::nullopt;
    double lo = pairs[0].first;
    double hi = pairs[0].first;
    double mw = 0;
    double mt = 0;
    for (const auto& [w, t] : pairs) {
        lo = std::min(lo, w);
        hi = std::max(hi, w);
        mw += w;
        mt += t;
    }
    // Works that are nearly equal, or zero, can't tell the fixed part from the rest.
    if (!(lo > 0) || hi < 1.25 * lo) return std::nullopt;
    mw /= static_cast<double>(pairs.size());
    mt /= static_cast<double>(pairs.size());
    double sww = 0;
    double swt = 0;
    for (const auto& [w, t] : pairs) {
        sww += (w - mw) * (w - mw);
        swt += (w - mw) * (static_cast<double>(t) - mt);
    }
    if (!(sww > 0) || !(swt > 0)) return std::nullopt;
    return static_cast<float>(std::max(mt - (swt / sww) * mw, 0.0));
}

// Scales only the part above the fixed time: a 20 ms figure with 5 fixed, at twice the mean work,
// gives 5 + 15 * 2 = 35.
std::optional<float> Router::gpu_ms_at(double at) const {
    if (!gpu_.figure) return std::nullopt;
    const float g = *gpu_.figure;
    const float f = std::clamp(gpu_fixed_ms().value_or(0.0f), 0.0f, g);
    float ratio = 1.0f;
    if (auto m = mean(doubles_of(gpu_.works)); m && *m > 0) ratio = static_cast<float>(at / *m);
    return f + (g - f) * ratio;
}

}  // namespace pennon_render_software::hybrid
