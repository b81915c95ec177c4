/*
 * Works out what each judged pixel should hold and compares it with the bytes read back from the
 * GPU. The judge walks every pair of case and mode, takes the pixel's place from the scene, and
 * asks for the expected colour, which the reference blend supplies for all but the normal and
 * masked-out cases. Both sides are compared as 8-bit values.
 */
#include "render/gpu/checks/advanced_judge.hpp"

#include "base/panic.hpp"
#include "render/gpu/checks/advanced_blend.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace pennon_render_gpu::advanced_check {

namespace {

Rgba judge_round(Rgba c) {
    auto q = [](float v) { return std::round(std::clamp(v, 0.0f, 1.0f) * 255) / 255; };
    return {q(c.r), q(c.g), q(c.b), q(c.a)};
}

std::array<std::uint8_t, 4> judge_bytes(Rgba c) {
    auto q = [](float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    return {q(c.r), q(c.g), q(c.b), q(c.a)};
}

Rgba judge_texel(std::size_t i) {
    return {kSourceTexels[4 * i] / 255.0f, kSourceTexels[4 * i + 1] / 255.0f, kSourceTexels[4 * i + 2] / 255.0f,
            kSourceTexels[4 * i + 3] / 255.0f};
}

std::string judge_text(std::span<const std::uint8_t, 4> c) {
    return fmt::format("({}, {}, {}, {})", c[0], c[1], c[2], c[3]);
}

}  // namespace

std::array<std::uint8_t, 4> expected(Case c, std::size_t mode_index) {
    // The target stores 8 bits, so the backdrop is rounded before anything blends over it: red
    // 0.25 becomes 64/255.
    const Rgba opaque = judge_round(kOpaqueBackdrop);
    switch (c) {
        case Case::NormalAfter:
        case Case::NormalNextPass: {
            // The first source over the opaque backdrop by source-over blending.
            const Rgba s = kFirstSource;
            const float k = 1 - s.a;
            // Red comes out as 153 + 64 * 0.25 = 169 in 8 bits; the mode plays no part in these
            // two cases.
            return judge_bytes({s.r + opaque.r * k, s.g + opaque.g * k, s.b + opaque.b * k, s.a + opaque.a * k});
        }
        case Case::MaskedOut: return judge_bytes(opaque);
        default: break;
    }
    const ComplexBlend mode = kModes[mode_index];
    const Rgba backdrop = c == Case::HalfBackdrop ? kHalfBackdrop
                          : c == Case::NoBackdrop ? kEmptyBackdrop
                                                  : kOpaqueBackdrop;
    const bool textured = c == Case::Textured;
    // The texture holds sources already rounded to 8 bits, so the first one's green is 57/255
    // here, not 0.225.
    const Rgba first = textured ? judge_texel(0) : kFirstSource;
    const Rgba second = textured ? judge_texel(1) : kSecondSource;
    return judge_bytes(blend(mode, second, judge_round(blend(mode, first, judge_round(backdrop)))));
}

std::vector<std::string> judge(std::span<const std::uint8_t> mapped) {
    // The offsets below are not checked one by one; this test keeps them in range. The furthest
    // pixel, column 23 of row 30, starts at byte 30 * 256 + 92 = 7772 of 8192.
    if (mapped.size() < kReadbackBytes) pennon::panic("The advanced blend check's image is smaller than its readback");
    std::vector<std::string> misses;
    for (std::size_t ci = 0; ci < kCases; ++ci) {
        const auto c = static_cast<Case>(ci);
        for (std::size_t m = 0; m < kModes.size(); ++m) {
            const auto [x, y] = judged_pixel(c, m);
            const std::span<const std::uint8_t, 4> got(mapped.data() + y * kRowBytes + x * 4, 4);
            const auto want = expected(c, m);
            bool near = true;
            for (int k = 0; k < 4; ++k) near &= std::abs(int(got[k]) - int(want[k])) <= 3;
            if (near) continue;
            misses.push_back(fmt::format("{} drew {} where {} was expected ({})", name_of(kModes[m]), judge_text(got),
                                         judge_text(want), case_name(c)));
        }
    }
    return misses;
}

}  // namespace pennon_render_gpu::advanced_check
