/*
 * Computes on the CPU what an advanced blend equation should give for one premultiplied source
 * over one premultiplied destination. The result adds up the parts covered by the source only, by
 * the destination only and by both, and the per-mode term enters only the shared part. Zero alpha
 * is caught ahead of each division.
 */
#include "render/gpu/checks/advanced_blend.hpp"

#include "base/panic.hpp"

#include <algorithm>
#include <cmath>

namespace pennon_render_gpu::advanced_check {

namespace {

float advanced_term(ComplexBlend mode, float cs, float cd) {
    switch (mode) {
        case ComplexBlend::Multiply: return cs * cd;
        case ComplexBlend::Lighten: return std::max(cs, cd);
        case ComplexBlend::Darken: return std::min(cs, cd);
        case ComplexBlend::Difference: return std::fabs(cd - cs);
        case ComplexBlend::Overlay: return cd <= 0.5f ? 2 * cs * cd : 1 - 2 * (1 - cs) * (1 - cd);
        case ComplexBlend::HardLight: return cs <= 0.5f ? 2 * cs * cd : 1 - 2 * (1 - cs) * (1 - cd);
        default: pennon::panic("An advanced blend equation was asked for a mode without one");
    }
}

}  // namespace

Rgba blend(ComplexBlend mode, Rgba s, Rgba d) {
    if (mode == ComplexBlend::Invert || mode == ComplexBlend::Alpha || mode == ComplexBlend::Erase)
        pennon::panic("An advanced blend equation was asked for a mode without one");
    if (s.a <= 0) return d;
    if (mode == ComplexBlend::Multiply && d.a <= 0) return s;
    const float alpha = s.a + d.a * (1 - s.a);
    const float sp[3] = {s.r, s.g, s.b}, dp[3] = {d.r, d.g, d.b};
    float out[3];
    for (int c = 0; c < 3; ++c) {
        out[c] = sp[c] * (1 - d.a) + dp[c] * (1 - s.a);
        // The term takes straight colours, hence the divisions; the test keeps 0 / 0 out. Multiply
        // of red 0.6 at alpha 0.75 over opaque 0.25 gives 0.0625 + 0.75 * 0.8 * 0.25 = 0.2125.
        if (d.a > 0) out[c] += s.a * d.a * advanced_term(mode, sp[c] / s.a, dp[c] / d.a);
    }
    return {out[0], out[1], out[2], alpha};
}

}  // namespace pennon_render_gpu::advanced_check
