/*
 * Draws the bevel and gradient filters into a bitmap in place. Both entry points copy the alpha of
 * the affected region into a float plane, blur it with blur_planes_at, then sample it at an offset
 * to either side of each pixel; the difference, or for a gradient glow the single sample, sets the
 * strength of the effect colour mixed into the pixel. The plane is complete before the first pixel
 * is written, so no result depends on pixels already changed. Colours are premultiplied before
 * mixing, and out-of-range results are clamped as they become bytes.
 */
#include "render/software/filters/bevel.hpp"

#include <algorithm>
#include <cmath>

#include "render/software/filters/blur.hpp"
#include "render/software/filters/glow.hpp"
#include "render/software/filters/scan.hpp"

namespace pennon_render_software::filters {

namespace {

inline float max0(float x) { return x > 0.0f ? x : 0.0f; }
inline float clamp01(float x) {
    const float y = max0(x);
    return y < 1.0f ? y : 1.0f;
}
inline std::uint8_t unit_byte(float x) {
    const float y = clamp01(x) * 255.0f + 0.5f;
    return static_cast<std::uint8_t>(trunc_u32(y < 255.0f ? y : 255.0f));
}

float blur_size(std::int32_t v) { return std::min(static_cast<float>(v) * (1.0f / 65536.0f), 255.0f); }
std::uint32_t half_reach(float b) { return b > 1.0f ? sat_u32(std::ceil((b - 1.0f) * 0.5f)) : 0u; }
std::uint32_t sat_add(std::uint64_t a, std::uint64_t b) {
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(a + b, UINT32_MAX));
}

struct Premul {
    float c[4];
};
Premul premul(const Rgba& c) {
    const float a = c[3] / 255.0f;
    return {{(c[0] / 255.0f) * a, (c[1] / 255.0f) * a, (c[2] / 255.0f) * a, a}};
}

}  // namespace

void bevel_at(const BitmapView& bitmap, const BevelParams& params, Level level) {
    const float bx = blur_size(params.blur_x), by = blur_size(params.blur_y);
    const std::uint8_t p = params.flags & 0x0f;
    const auto [dx, dy] = shadow_offset(params.angle, params.distance);
    // Room for every pass plus the offset: a box 5 wide reaches 2 pixels a pass, so 3 passes and
    // an offset of 2.5 give 2 * 3 + 3 = 9 pixels.
    const std::uint32_t pad_x =
        sat_add(static_cast<std::uint64_t>(half_reach(bx)) * p, sat_u32(std::ceil(std::fabs(dx))));
    const std::uint32_t pad_y =
        sat_add(static_cast<std::uint64_t>(half_reach(by)) * p, sat_u32(std::ceil(std::fabs(dy))));
    const FilterBounds fb = bounds_and_drawn(bitmap, pad_x, pad_y, false, std::nullopt);
    if (!fb.region) return;
    const std::size_t x0 = fb.region->x, y0 = fb.region->y, w = fb.region->width, h = fb.region->height;
    const std::size_t stride = bitmap.width;
    std::vector<float> plane(w * h, 0.0f);
    for (std::size_t j = 0; j < h; ++j) {
        for (std::size_t i = 0; i < w; ++i) plane[j * w + i] = bitmap.pixels[((y0 + j) * stride + x0 + i) * 4 + 3];
    }
    blur_planes_at(level, plane, static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h), p, bx, by);
    for (float& v : plane) v = v / 255.0f;
    const float k = static_cast<float>(params.strength) * (1.0f / 256.0f);
    if (w == 0 || h == 0) return;
    const Premul hi = premul(params.highlight_color), sh_c = premul(params.shadow_color);
    const bool on_top = params.flags & BEVEL_ON_TOP, inner = params.flags & BEVEL_INNER_SHADOW,
               knockout = params.flags & BEVEL_KNOCKOUT;
    const auto pw = static_cast<std::uint32_t>(w), ph = static_cast<std::uint32_t>(h);
    for (std::size_t j = 0; j < h; ++j) {
        for (std::size_t i = 0; i < w; ++i) {
            const float cx = static_cast<float>(i) + 0.5f, cy = static_cast<float>(j) + 0.5f;
            const float a = sample(plane.data(), pw, ph, cx + dx, cy + dy);
            const float b = sample(plane.data(), pw, ph, cx - dx, cy - dy);
            // hl and sh come from the same difference with opposite signs, so at most one is above
            // 0 and each pixel takes either the highlight or the shadow.
            const float hl = clamp01((a - b) * k);
            const float sh = clamp01((b - a) * k);
            float bev[4];
            for (int c = 0; c < 4; ++c) bev[c] = hi.c[c] * hl + sh_c.c[c] * sh;
            std::uint8_t* px = bitmap.pixels + ((y0 + j) * stride + x0 + i) * 4;
            // The source alpha is taken before the loop, which overwrites px[3] on its last turn.
            const float sa = px[3] / 255.0f;
            for (int c = 0; c < 4; ++c) {
                const float s = px[c] / 255.0f;
                float r;
                // On top wins over inner when both flags are set. Knockout leaves out the source's
                // own colour and keeps just the effect: uncut on top, cut to the shape for inner,
                // and cut to its outside otherwise.
                if (on_top) {
                    r = knockout ? bev[c] : bev[c] + (s - s * bev[3]);
                } else if (inner) {
                    r = knockout ? bev[c] * sa : s * (1.0f - bev[3]) + bev[c] * sa;
                } else {
                    r = knockout ? bev[c] - bev[c] * sa : (bev[c] + s) - bev[c] * sa;
                }
                px[c] = unit_byte(r);
            }
        }
    }
}

// Walks the records once, so their ratios must not fall along the list. Between ratios 100 and
// 200, entry 150 has weight 0.5, and channels 0 and 255 mix to 127.5, cut to 127. Entries before
// the first ratio take the first colour, those after the last take the last, and no records give a
// ramp of zeros.
std::array<Rgba, 256> ramp_of(std::span<const GradientRecord> records) {
    std::array<Rgba, 256> ramp{};
    if (records.empty()) return ramp;
    std::size_t idx = 0;
    for (int j = 0; j < 256; ++j) {
        while (idx + 1 < records.size() && j > records[idx + 1].ratio) ++idx;
        const GradientRecord& pr = records[idx];
        const GradientRecord& q = idx + 1 < records.size() ? records[idx + 1] : pr;
        float weight;
        // Past the last record q is pr itself; the equal ratios are caught here, before they could
        // divide by zero.
        if (j <= pr.ratio || pr.ratio == q.ratio) {
            weight = 0.0f;
        } else if (j > q.ratio) {
            weight = 1.0f;
        } else {
            weight = static_cast<float>(j - pr.ratio) / static_cast<float>(q.ratio - pr.ratio);
        }
        for (int c = 0; c < 4; ++c) {
            const float v = static_cast<float>(pr.color[c]) +
                            (static_cast<float>(q.color[c]) - static_cast<float>(pr.color[c])) * weight;
            ramp[j][c] = static_cast<std::uint8_t>(trunc_u32(std::min(std::max(v, 0.0f), 255.0f)));
        }
    }
    return ramp;
}

void gradient_effect_at(const BitmapView& bitmap, const GradientParams& params, bool bevel, Level level) {
    if (params.colors.empty()) return;
    const auto ramp = ramp_of(params.colors);
    const float bx = blur_size(params.blur_x), by = blur_size(params.blur_y);
    const std::uint8_t p = params.flags & 0x0f;
    const double angle = static_cast<double>(params.angle) * (1.0 / 65536.0);
    const double dist = static_cast<double>(params.distance) * (1.0 / 65536.0);
    const float dx = static_cast<float>(std::cos(angle) * dist), dy = static_cast<float>(std::sin(angle) * dist);
    const std::uint32_t grow_x =
        sat_add(sat_u32(std::ceil(std::fabs(dx))), static_cast<std::uint64_t>(p) * half_reach(bx));
    const std::uint32_t grow_y =
        sat_add(static_cast<std::uint64_t>(p) * half_reach(by), sat_u32(std::ceil(std::fabs(dy))));
    std::size_t x0 = 0, y0 = 0, w = bitmap.width, h = bitmap.height;
    // Entry 128 for a bevel, or 0 for a glow, is what a pixel gets where the blurred alpha is flat
    // or empty. If it is clear, pixels beyond the reach of the drawing stay as they are and the
    // region can be cut down; if not, the whole bitmap has to be worked on.
    if (ramp[bevel ? 128 : 0][3] == 0) {
        const FilterBounds fb = bounds_and_drawn(bitmap, grow_x, grow_y, false, std::nullopt);
        if (!fb.region) return;
        x0 = fb.region->x, y0 = fb.region->y, w = fb.region->width, h = fb.region->height;
    }
    const std::size_t stride = bitmap.width;
    std::vector<float> plane(w * h, 0.0f);
    for (std::size_t j = 0; j < h; ++j) {
        for (std::size_t i = 0; i < w; ++i) plane[j * w + i] = bitmap.pixels[((y0 + j) * stride + x0 + i) * 4 + 3];
    }
    blur_planes_at(level, plane, static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h), p, bx, by);
    for (float& v : plane) v = std::round(v);
    const float k = static_cast<float>(params.strength) * (1.0f / 256.0f);
    const bool on_top = params.flags & 0x10, inner = params.flags & 0x80, knockout = params.flags & 0x40;
    const auto pw = static_cast<std::uint32_t>(w), ph = static_cast<std::uint32_t>(h);
    for (std::size_t j = 0; j < h; ++j) {
        for (std::size_t i = 0; i < w; ++i) {
            const float cx = static_cast<float>(i) + 0.5f, cy = static_cast<float>(j) + 0.5f;
            float t;
            if (bevel) {
                const float a = sample(plane.data(), pw, ph, cx + dx, cy + dy);
                const float b = sample(plane.data(), pw, ph, cx - dx, cy - dy);
                // The half maps the full range of differences onto the ramp around 128: with k =
                // 1, 255 gives floor(127.5) + 128 = 255 and -255 gives -128 + 128 = 0.
                t = std::floor((a - b) * k * 0.5f) + 128.0f;
            } else {
                t = std::floor(sample(plane.data(), pw, ph, cx - dx, cy - dy) * k);
            }
            // A strength above 1 can push t outside the ramp, so it is clamped before it becomes
            // an index.
            const float clamped = std::min(255.0f, std::max(0.0f, t));
            const Rgba& rc = ramp[static_cast<std::size_t>(clamped)];
            const float ca = rc[3] / 255.0f;
            const float c[4] = {(rc[0] / 255.0f) * ca, (rc[1] / 255.0f) * ca, (rc[2] / 255.0f) * ca, ca};
            std::uint8_t* px = bitmap.pixels + ((y0 + j) * stride + x0 + i) * 4;
            const float sa = px[3] / 255.0f;
            float r[4];
            for (int ch = 0; ch < 4; ++ch) {
                const float s = px[ch] / 255.0f;
                if (on_top) {
                    r[ch] = knockout ? c[ch] : c[ch] + (s - ca * s);
                } else if (inner) {
                    if (knockout) {
                        r[ch] = c[ch] * sa;
                    } else {
                        // Inner keeps the source's alpha: both terms add up to sa, and only the
                        // colours move.
                        r[ch] = ch == 3 ? (1.0f - ca) * sa + ca * sa : c[ch] * sa + (1.0f - ca) * s;
                    }
                } else {
                    r[ch] = knockout ? c[ch] - sa * c[ch] : (c[ch] + s) - sa * c[ch];
                }
            }
            for (int ch = 0; ch < 4; ++ch) {
                const float v = clamp01(r[ch]) * 255.0f + 0.5f;
                px[ch] = static_cast<std::uint8_t>(trunc_u32(std::min(std::max(v, 0.0f), 255.0f)));
            }
        }
    }
}

}  // namespace pennon_render_software::filters
