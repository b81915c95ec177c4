/*
 * Folds integer percent transforms step by step into one, then turns the result into float gains.
 * transform_for_sound runs combine over the chain and the global transform, and combine builds
 * each matrix entry through mix_term. Integer results saturate at the 32-bit limits instead of
 * wrapping.
 */
#include "core/audio/transform.hpp"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace pennon_core::backend::audio {

namespace {

std::int32_t saturate(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

// Sums of two products of 32-bit values fit in 64 bits; /100 truncates toward zero.
std::int32_t mix_term(std::int32_t p, std::int32_t x, std::int32_t q, std::int32_t y) {
    // Four factors of -2^31 sum to 2^63, one past the signed 64-bit maximum, hence the 128-bit
    // sum.
    __int128 s = static_cast<__int128>(p) * x + static_cast<__int128>(q) * y;
    s /= 100;
    if (s > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (s < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(s);
}

}  // namespace

SoundTransform combine(const SoundTransform& t, const SoundTransform& p) {
    SoundTransform out;
    std::int64_t v = std::int64_t{t.volume} * p.volume / 100;
    // The volume loses its sign here, unlike the matrix entries: -50 with 50 gives 25.
    out.volume = saturate(v < 0 ? -v : v);
    out.left_to_left = mix_term(p.left_to_left, t.left_to_left, p.left_to_right, t.right_to_left);
    out.left_to_right = mix_term(p.left_to_left, t.left_to_right, p.left_to_right, t.right_to_right);
    out.right_to_left = mix_term(p.right_to_left, t.left_to_left, p.right_to_right, t.right_to_left);
    out.right_to_right = mix_term(p.right_to_left, t.left_to_right, p.right_to_right, t.right_to_right);
    return out;
}

MixTransform transform_for_sound(const SoundTransform& own, std::span<const SoundTransform> chain,
                                 const SoundTransform& global) {
    SoundTransform t = own;
    // Each step truncates, so order matters: volume 5 with 10 becomes 0, and no later volume
    // brings it back.
    for (const auto& p : chain) t = combine(t, p);
    t = combine(t, global);
    auto gain = [&](std::int32_t m) {
        // Both factors are percentages, so 100 * 50 / 10000 gives 0.5.
        double g = static_cast<double>(m) * t.volume / 10000.0;
        return static_cast<float>(std::clamp(g, -4.0, 4.0));
    };
    return MixTransform{gain(t.left_to_left), gain(t.left_to_right), gain(t.right_to_left), gain(t.right_to_right)};
}

}  // namespace pennon_core::backend::audio
