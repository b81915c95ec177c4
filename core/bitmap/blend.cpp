/*
 * Blends premultiplied pixel rows through the body for one SIMD level. blend_row uses a level
 * detected once and kept in a function static, which set_blend_level can replace.
 * blend_row_reference works out the formula in plain C++ without that dispatch.
 */
#include "core/bitmap/blend.hpp"

#include "core/bitmap/blend_level.hpp"

namespace pennon_bitmap {

void blend_row_at(strata_common::simd::Level level, Color* dst, const Color* src, std::size_t pixels, bool opaque) {
    auto* d = reinterpret_cast<std::uint8_t*>(dst);
    const auto* s = reinterpret_cast<const std::uint8_t*>(src);
    switch (level) {
        case strata_common::simd::Level::Avx2: return avx2::blend_row(d, s, pixels, opaque);
        case strata_common::simd::Level::Sse42: return sse42::blend_row(d, s, pixels, opaque);
        case strata_common::simd::Level::Fallback: return fallback::blend_row(d, s, pixels, opaque);
    }
}

namespace {
strata_common::simd::Level& current_level() {
    static strata_common::simd::Level level = strata_common::simd::detect();
    return level;
}
}  // namespace

strata_common::simd::Level blend_level() { return current_level(); }

void set_blend_level(strata_common::simd::Level level) {
    // A level the processor lacks is ignored and the current one stays, since its instructions
    // could not run.
    if (strata_common::simd::supported(level)) current_level() = level;
}

void blend_row(Color* dst, const Color* src, std::size_t pixels, bool opaque) {
    blend_row_at(current_level(), dst, src, pixels, opaque);
}

void blend_row_reference(Color* dst, const Color* src, std::size_t pixels, bool opaque) {
    for (std::size_t i = 0; i < pixels; ++i) {
        const Color s = src[i];
        Color& d = dst[i];
        // Alpha 255 gives 1, and (d * 1) >> 8 is 0, so the source replaces the destination; alpha
        // 0 gives 256 and keeps it whole. Source channels no greater than their alpha keep the
        // sums within 255: 100 at alpha 128 over 200 gives 100 + (200 * 128 >> 8) = 200.
        const std::uint32_t inv = 256u - s.a;
        d.r = static_cast<std::uint8_t>(s.r + ((d.r * inv) >> 8));
        d.g = static_cast<std::uint8_t>(s.g + ((d.g * inv) >> 8));
        d.b = static_cast<std::uint8_t>(s.b + ((d.b * inv) >> 8));
        d.a = opaque ? 255 : static_cast<std::uint8_t>(s.a + ((d.a * inv) >> 8));
    }
}

}  // namespace pennon_bitmap
