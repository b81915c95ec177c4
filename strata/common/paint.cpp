/*
 * Prepares colours and gradients for painting. A gradient first goes through validate_stops, which
 * either names a plain colour to use instead or accepts it; an accepted one becomes a GradientRamp
 * of linear ranges covering 0 to 1. The ramp builds its float and byte lookup tables on first
 * request, each at most once, with the fill functions of the given SIMD level.
 */
#include "strata/common/paint.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <type_traits>

#include "strata/common/gradient_lut_level.hpp"

namespace strata_common {

// Here this map acts first and o second, the reverse of the operand order in
// curve::Affine::then_after.
Affine Affine::then(const Affine& o) const {
    // o ∘ this
    return Affine{o.a * a + o.c * b, o.b * a + o.d * b,       o.a * c + o.c * d,
                  o.b * c + o.d * d, o.a * e + o.c * f + o.e, o.b * e + o.d * f + o.f};
}

// Needs a non-zero determinant, otherwise the division yields infinities or NaN. The new
// translation is the old one sent through the inverted 2 x 2 part and negated.
Affine Affine::inverse() const {
    const double inv_det = 1.0 / (a * d - b * c);
    const double na = d * inv_det, nb = -b * inv_det, nc = -c * inv_det, nd = a * inv_det;
    return Affine{na, nb, nc, nd, -(na * e + nc * f), -(nb * e + nd * f)};
}

namespace {
// Rounds to the nearest byte, so 0.5 gives 128. NaN fails the test below and becomes 0, which
// avoids an undefined cast.
std::uint8_t to_byte(float v) {
    const float t = std::clamp(v * 255.0f + 0.5f, 0.0f, 255.0f);  // NaN: clamp keeps NaN
    if (!(t >= 0.0f)) return 0;
    return static_cast<std::uint8_t>(t);
}
}  // namespace

PremulColor PremulColor::from_premul(std::array<float, 4> c) {
    PremulColor p;
    p.premul_f32 = c;
    for (int i = 0; i < 4; ++i) p.premul_u8[i] = to_byte(c[i]);
    return p;
}

PremulColor PremulColor::from_straight(std::array<float, 4> c) {
    return from_premul({c[0] * c[3], c[1] * c[3], c[2] * c[3], c[3]});
}

// Sizes the table so that narrow ranges still get entries: a width of 0.001 asks for 1000, rounded
// up to 1024. A zero width gives infinity, which saturates and is then cut to 4096, the largest
// size returned.
std::uint32_t gradient_lut_size(std::span<const GradientRange> ranges) {
    std::uint32_t need = 0;
    float prev = 0.0f;
    for (const GradientRange& r : ranges) {
        const float w = r.x1 - prev;
        prev = r.x1;
        const float m = std::ceil(1.0f / w);
        std::uint32_t mu;
        if (std::isnan(m) || m <= 0.0f) mu = 0;
        else if (m >= 4294967296.0f) mu = 0xffffffffu;
        else mu = static_cast<std::uint32_t>(m);
        std::uint32_t n = 1;
        if (mu >= 2) n = std::bit_ceil(std::min(mu, 4096u));
        need = std::max(need, n);
    }
    const std::uint32_t base = ranges.size() == 1 ? 256 : ranges.size() == 2 ? 512 : 1024;
    return std::max(base, need);
}

template <class T>
GradientLut<T> GradientLut<T>::make(simd::Level level, std::span<const GradientRange> ranges) {
    const std::uint32_t n = gradient_lut_size(ranges);
    std::vector<LutRange> rs;
    rs.reserve(ranges.size());
    for (const GradientRange& r : ranges) {
        LutRange l{};
        l.x1 = r.x1;
        for (int c = 0; c < 4; ++c) {
            l.bias[c] = r.bias[c];
            l.scale[c] = r.scale[c];
        }
        l.unpremul = r.interpolation_alpha_space == AlphaSpace::Unpremultiplied;
        rs.push_back(l);
    }
    GradientLut<T> lut;
    // Each entry has four channels, and the fill functions expect zeros on entry.
    lut.lut.assign(std::size_t{n} * 4, T{});
    // Position 1 times this scale lands on the last entry, 255 in a table of 256.
    lut.scale = static_cast<float>(n - 1);
    auto run = [&](auto f) { f(rs.data(), rs.size(), lut.lut.data(), n); };
    if constexpr (std::is_same_v<T, float>) {
        switch (level) {
            case simd::Level::Fallback: run(fallback::fill_lut_f32); break;
            case simd::Level::Sse42: run(sse42::fill_lut_f32); break;
            case simd::Level::Avx2: run(avx2::fill_lut_f32); break;
        }
    } else {
        switch (level) {
            case simd::Level::Fallback: run(fallback::fill_lut_u8); break;
            case simd::Level::Sse42: run(sse42::fill_lut_u8); break;
            case simd::Level::Avx2: run(avx2::fill_lut_u8); break;
        }
    }
    return lut;
}

// The body of make is in this source file, so other files can link against these two element types
// only.
template struct GradientLut<float>;
template struct GradientLut<std::uint8_t>;

const GradientLut<float>& GradientRamp::f32_lut(simd::Level level) const {
    // Threads that arrive together wait for one build. The level of the first call decides how the
    // table is made; later levels are ignored.
    std::call_once(f32_.once, [&] {
        f32_.lut = GradientLut<float>::make(level, ranges);
        // The release store lets a thread that reads true with acquire order also see the finished
        // table.
        f32_.built.store(true, std::memory_order_release);
    });
    return f32_.lut;
}

const GradientLut<std::uint8_t>& GradientRamp::u8_lut(simd::Level level) const {
    std::call_once(u8_.once, [&] {
        u8_.lut = GradientLut<std::uint8_t>::make(level, ranges);
        u8_.built.store(true, std::memory_order_release);
    });
    return u8_.lut;
}

// An empty result means the stops are usable. No stops at all give opaque black, and a single stop
// or a bad offset gives the first stop's colour.
std::optional<PremulColor> validate_stops(const Gradient& g) {
    if (g.stops.empty()) return PremulColor::from_premul({0, 0, 0, 1});
    const PremulColor fallback = PremulColor::from_straight(g.stops.front().color);
    if (g.stops.size() == 1) return fallback;
    float prev = 0.0f;
    for (const ColorStop& s : g.stops) {
        // Written as a negation so that NaN offsets are rejected too. Equal neighbouring offsets
        // pass.
        if (!(s.offset >= 0.0f && s.offset <= 1.0f && s.offset >= prev)) return fallback;
        prev = s.offset;
    }
    return std::nullopt;
}

GradientRamp GradientRamp::of_valid(const Gradient& g) {
    std::vector<ColorStop> stops = g.stops;
    // Needs at least one stop. The end colours are extended to 0 and 1, so stops at 0.2 and 0.8
    // make three ranges.
    if (stops.front().offset != 0.0f) stops.insert(stops.begin(), ColorStop{0.0f, stops.front().color});
    if (stops.back().offset != 1.0f) stops.push_back(ColorStop{1.0f, stops.back().color});
    GradientRamp ramp;
    const bool premul = g.alpha_space == AlphaSpace::Premultiplied;
    auto prep = [&](std::array<float, 4> c) {
        if (premul)
            for (int k = 0; k < 3; ++k) c[k] *= c[3];
        for (float& v : c) v = std::clamp(v, 0.0f, 1.0f);
        return c;
    };
    for (std::size_t i = 0; i + 1 < stops.size(); ++i) {
        const float x0 = stops[i].offset, x1 = stops[i + 1].offset;
        const auto c0 = prep(stops[i].color), c1 = prep(stops[i + 1].color);
        GradientRange r;
        // The floor keeps two stops at the same offset from dividing by zero.
        const float dx = std::max(x1 - x0, 1e-7f);
        for (int k = 0; k < 4; ++k) {
            // A channel at x is bias + x * scale. Going from 0 at 0.25 to 1 at 0.75 gives scale 2
            // and bias -0.5, hence 0.5 at x = 0.5.
            r.scale[k] = (c1[k] - c0[k]) / dx;
            r.bias[k] = c0[k] - x0 * r.scale[k];
        }
        r.x1 = x1;
        r.interpolation_alpha_space = g.alpha_space;
        ramp.ranges.push_back(r);
    }
    // Any alpha other than exactly 1, NaN included, marks the ramp as transparent.
    ramp.transparent =
        std::any_of(g.stops.begin(), g.stops.end(), [](const ColorStop& s) { return !(s.color[3] == 1.0f); });
    ramp.first = g.stops.front().color;
    return ramp;
}

}  // namespace strata_common
