/*
 * Recolours a row of premultiplied pixels in place, by the plain formula or by a SIMD body.
 * transform_row passes on the current blend level, and transform_row_at picks that level's body
 * unless the parameters are too wide for it. The bodies must give the same bytes as the reference,
 * so its arithmetic cannot change alone.
 */
#include "core/bitmap/transform_row.hpp"

#include <algorithm>
#include <cstdlib>

#include "core/bitmap/blend.hpp"
#include "core/bitmap/transform_level.hpp"

namespace pennon_bitmap {
namespace {

std::uint8_t transform_channel(std::uint32_t c, std::int32_t mult, std::int32_t add) {
    // Floor matters below zero: 255 * -1 >> 8 is -1, not 0.
    const std::int64_t v = ((std::int64_t{c} * mult) >> 8) + add;  // floor division by 256
    return static_cast<std::uint8_t>(std::clamp<std::int64_t>(v, 0, 255));
}

// The lanes hold c * mult and the sums in 32 bits.
bool fits_lanes(const ChannelTransform& ct) {
    // 255 * 2^22 is 1069547520, which still fits a signed 32-bit lane.
    constexpr std::int64_t limit = std::int64_t{1} << 22;
    for (std::int64_t v : {ct.r_mult, ct.g_mult, ct.b_mult, ct.a_mult, ct.r_add, ct.g_add, ct.b_add, ct.a_add})
        if (v > limit || v < -limit) return false;
    return true;
}

}  // namespace

void transform_row_reference(Color* px, std::size_t pixels, const ChannelTransform& ct, bool transparent) {
    for (std::size_t i = 0; i < pixels; ++i) {
        // Without this, an alpha add of 255 would turn clear pixels opaque.
        if (px[i].a == 0) continue;
        const Color c = unpremultiply(px[i]);
        // The new alpha comes first because all three colour channels are premultiplied with it.
        const std::uint8_t a = transparent ? transform_channel(c.a, ct.a_mult, ct.a_add) : std::uint8_t{255};
        px[i] = Color{premultiply_channel(transform_channel(c.r, ct.r_mult, ct.r_add), a),
                      premultiply_channel(transform_channel(c.g, ct.g_mult, ct.g_add), a),
                      premultiply_channel(transform_channel(c.b, ct.b_mult, ct.b_add), a), a};
    }
}

void transform_row_at(strata_common::simd::Level level, Color* px, std::size_t pixels, const ChannelTransform& ct,
                      bool transparent) {
    if (!fits_lanes(ct)) return transform_row_reference(px, pixels, ct, transparent);
    const std::int32_t k[8] = {ct.r_mult, ct.g_mult, ct.b_mult, ct.a_mult, ct.r_add, ct.g_add, ct.b_add, ct.a_add};
    auto* p = reinterpret_cast<std::uint8_t*>(px);
    const std::uint32_t* table = reciprocal_table().data();
    switch (level) {
        case strata_common::simd::Level::Avx2: return avx2::transform_row(p, pixels, k, transparent, table);
        case strata_common::simd::Level::Sse42: return sse42::transform_row(p, pixels, k, transparent, table);
        case strata_common::simd::Level::Fallback: return fallback::transform_row(p, pixels, k, transparent, table);
    }
}

void transform_row(Color* px, std::size_t pixels, const ChannelTransform& ct, bool transparent) {
    transform_row_at(blend_level(), px, pixels, ct, transparent);
}

}  // namespace pennon_bitmap
