/*
 * Turns SWF paint matrices into texture transforms and line styles into packed stroke keys, and
 * bounds how far strokes reach on screen. Both transforms invert the fill's matrix, so that a
 * point in shape pixels gives a texture coordinate, and set `k` to 0 when they fall back on a
 * fixed mapping. `StrokeReach` gathers maxima through `note`, which `pixels` later combines with a
 * view matrix.
 */
#include "render/tessellate_paint.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace pennon_render::tessellate {

namespace sw = swf::types;

namespace {
float fx(swf::Fixed16 v) { return static_cast<float>(v.get()) / 65536.0f; }
}  // namespace

TextureTransform gradient_transform(const sw::Matrix& g) {
    // In 64 bits the products of the raw 16.16 values are exact, so only a truly singular matrix
    // takes the fallback.
    std::int64_t det = std::int64_t{g.a.get()} * g.d.get() - std::int64_t{g.b.get()} * g.c.get();
    if (det == 0) return TextureTransform{1.0f / 32768, 0, 0, 1.0f / 32768, 0.5f, 0.5f, 0};
    float a = fx(g.a), b = fx(g.b), c = fx(g.c), d = fx(g.d);
    float tx = static_cast<float>(g.tx.get()), ty = static_cast<float>(g.ty.get());
    float inv = 1.0f / (a * d - b * c);
    float ia = d * inv, ib = -b * inv, ic = -c * inv, id = a * inv;
    TextureTransform t;
    // 20 twips per pixel over a gradient square 32768 wide, with 0.5 to move its centre. Under the
    // identity matrix x = 819.2 pixels is 16384 twips and maps to 0.5 + 0.5 = 1.
    t.a = ia * 20.0f / 32768.0f;
    t.b = ib * 20.0f / 32768.0f;
    t.c = ic * 20.0f / 32768.0f;
    t.d = id * 20.0f / 32768.0f;
    t.tx = -(ia * tx + ic * ty) / 32768.0f + 0.5f;
    t.ty = -(ib * tx + id * ty) / 32768.0f + 0.5f;
    t.k = 1;
    return t;
}

TextureTransform bitmap_transform(const sw::Matrix& f, std::uint32_t width, std::uint32_t height) {
    float w = static_cast<float>(std::max<std::uint32_t>(width, 1));
    float h = static_cast<float>(std::max<std::uint32_t>(height, 1));
    float a = fx(f.a), b = fx(f.b), c = fx(f.c), d = fx(f.d);
    float det = a * d - b * c;
    float largest = std::max({std::fabs(a), std::fabs(b), std::fabs(c), std::fabs(d)});
    // Holds when every entry of the inverse is below 23 in size. A uniform scale of 0.05 passes
    // (0.0575 > 0.05), 0.04 does not (0.0368).
    if (det != 0.0f && 23.0f * std::fabs(det) > largest) {
        float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
        float tx = static_cast<float>(f.tx.get()), ty = static_cast<float>(f.ty.get());
        TextureTransform t;
        // A scale of 20 and a width of 100 give 20 / 100 / 20 = 0.01, so x = 100 pixels maps to 1.
        t.a = 20.0f / w * ia;
        t.c = 20.0f / w * ic;
        t.b = 20.0f / h * ib;
        t.d = 20.0f / h * id;
        t.tx = -(ia * tx + ic * ty) / w;
        t.ty = -(ib * tx + id * ty) / h;
        t.k = 1;
        return t;
    }
    return TextureTransform{1.0f / w, 0, 0, 1.0f / h, 0, 0, 0};
}

LineScaleMode line_scale_mode(const sw::LineStyle& style) {
    bool no_h = style.flags.contains(sw::LineStyleFlag::NO_H_SCALE);
    bool no_v = style.flags.contains(sw::LineStyleFlag::NO_V_SCALE);
    // The flags forbid an axis, the mode names the one still scaling.
    if (no_h && no_v) return LineScaleMode::None;
    if (no_v) return LineScaleMode::Horizontal;
    if (no_h) return LineScaleMode::Vertical;
    return LineScaleMode::Both;
}

float stroke_code(const sw::LineStyle& style, std::uint32_t vertex_flags) {
    // Clamped so that no width spills into the hinting bit.
    std::uint32_t width = static_cast<std::uint32_t>(std::clamp(style.width.get(), 0, 65535));
    std::uint32_t hinting = style.flags.contains(sw::LineStyleFlag::PIXEL_HINTING) ? 1 : 0;
    std::uint32_t mode = static_cast<std::uint32_t>(line_scale_mode(style));
    std::uint32_t flags = vertex_flags | (style.flags.join_style() == sw::LineStyleFlag::ROUND ? STROKE_ROUND : 0);
    // At most 65535 + 65536 + 393216 + 31 * 524288 < 2^24: exact in a float.
    return static_cast<float>(width + 65536 * hinting + 131072 * mode + 524288 * flags);
}

void StrokeReach::note(LineScaleMode mode, float width_pixels, float n) {
    auto& m = modes[static_cast<std::size_t>(mode)];
    // The two maxima may come from different vertices.
    m[0] = std::max(m[0], width_pixels * n);
    m[1] = std::max(m[1], n);
}

float StrokeReach::pixels(float a, float b, float c, float d) const {
    bool any = false;
    for (const auto& m : modes) any = any || m[1] >= 0;
    if (!any) return 0.0f;
    float u = std::sqrt(((a + c) * (a + c) + (b + d) * (b + d)) / 2.0f);
    if (!std::isfinite(u) || !std::isfinite(a * d - b * c)) return std::numeric_limits<float>::infinity();
    float reach = 0.0f;
    // Indexed by the mode's number, as `note` stores them.
    const float scales[4] = {1.0f, std::fabs(a + c), std::fabs(b + d), u};
    for (int i = 0; i < 4; ++i) {
        if (modes[i][1] < 0) continue;
        float f = modes[i][0], n = modes[i][1];
        reach = std::max(reach, std::max(f * scales[i], n) + 0.525f * n);
    }
    double da = a, db = b, dc = c, dd = d;
    double E = da * da + db * db + dc * dc + dd * dd;
    double F = std::fabs(da * dd - db * dc);
    // (E + G) / 2 and (E - G) / 2 are the squared singular values, and `I` is the ratio of the
    // larger to the smaller. For a = 2, d = 1: E = 5, F = 2, G = 3, so I = 2. A singular matrix
    // takes the limit.
    double G = std::sqrt(std::max(E * E - 4 * F * F, 0.0));
    double H = (E - G) / 2;
    double I = H > 0 ? std::clamp(std::sqrt(((E + G) / 2) / H), 1.0, STROKE_STRETCH_LIMIT) : STROKE_STRETCH_LIMIT;
    return static_cast<float>(reach / 2.0 * I * 1.0009765625 + 1.0);
}

}  // namespace pennon_render::tessellate
