#pragma once
// The advanced-blend self-check's scene: a 24 x 32 image of 6 columns (one per
// checked mode) by 8 bands of 4 rows (one per case, the masked cases sharing
// the last), drawn at 4 samples with the advanced blend equations.
#include "render/gpu/pipelines/pipelines.hpp"

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace pennon_render_gpu::advanced_check {

// The situations checked; a case's number is its band, except MaskedOut's (band 7).
enum class Case : std::uint8_t {
    Opaque,
    HalfBackdrop,
    NoBackdrop,
    Textured,
    NormalAfter,
    NormalNextPass,
    WithStencil,
    Masked,
    MaskedOut
};
inline constexpr std::size_t kCases = 9;
// The variant's name, as the judge's messages show it.
std::string_view case_name(Case c);

// The modes checked, by image column.
inline constexpr std::array<ComplexBlend, 6> kModes = {ComplexBlend::Multiply, ComplexBlend::Lighten,
                                                       ComplexBlend::Darken,   ComplexBlend::Difference,
                                                       ComplexBlend::Overlay,  ComplexBlend::HardLight};

inline constexpr std::uint32_t kWidth = 24, kHeight = 32, kRowBytes = 256;
inline constexpr std::uint64_t kReadbackBytes = std::uint64_t{kRowBytes} * kHeight;
inline constexpr std::uint32_t kFloatsPerVertex = 8;  // x, y, r, g, b, a, u, v
inline constexpr std::uint32_t kVertexStride = kFloatsPerVertex * 4;

// Premultiplied RGBA.
struct Rgba {
    float r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Rgba&) const = default;
};
inline constexpr Rgba kOpaqueBackdrop{0.25f, 0.7f, 0.5f, 1.0f};
inline constexpr Rgba kHalfBackdrop{0.3f, 0.1f, 0.45f, 0.5f};
inline constexpr Rgba kEmptyBackdrop{0, 0, 0, 0};
inline constexpr Rgba kFirstSource{0.6f, 0.225f, 0.45f, 0.75f};
inline constexpr Rgba kSecondSource{0.21f, 0.54f, 0.06f, 0.6f};
// The two sources in 8 bits: the source texture's texels.
inline constexpr std::array<std::uint8_t, 8> kSourceTexels = {153, 57, 115, 191, 54, 138, 15, 153};

// Vertices [start, end).
struct Range {
    std::uint32_t start = 0, end = 0;
    std::uint32_t count() const { return end - start; }
};

struct CheckVertices {
    std::vector<float> vertices;
    Range backdrops;  // 8 quads, one per band
    // Per mode: its first quad, then its second.
    std::array<Range, 6> pairs_top;  // rows 0 to 12: bands 0 to 2
    std::array<Range, 6> pairs_textured;
    std::array<Range, 6> pairs_stencil;
    std::array<Range, 6> pairs_masked;
    Range normal_after, normal_next_pass;
    Range masks;  // 6 quads, the left half of each mode's column in band 7
    std::span<const std::uint8_t> bytes() const {
        return {reinterpret_cast<const std::uint8_t*>(vertices.data()), vertices.size() * sizeof(float)};
    }
};

// The same every time.
CheckVertices vertices();

// Where a case's pixel of a mode is judged: (column, row).
std::pair<std::uint32_t, std::uint32_t> judged_pixel(Case c, std::size_t mode_index);

}  // namespace pennon_render_gpu::advanced_check
