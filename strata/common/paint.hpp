#pragma once
// Paints as the fine kernels see them: solid colours carried inline, and
// encoded gradients and images referred to by index.
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "strata/common/simd/level.hpp"

namespace strata_common {

enum class Extend : std::uint8_t { Pad = 0, Repeat = 1, Reflect = 2 };
enum class ImageQuality : std::uint8_t { Low = 0, Medium = 1, High = 2 };

// Mix modes and compose operators, numbered as stored in a BlendMode.
enum class Mix : std::uint8_t {
    Normal,
    Multiply,
    Screen,
    Overlay,
    Darken,
    Lighten,
    ColorDodge,
    ColorBurn,
    HardLight,
    SoftLight,
    Difference,
    Exclusion,
    Hue,
    Saturation,
    Color,
    Luminosity
};
enum class Compose : std::uint8_t {
    Clear,
    Copy,
    Dest,
    SrcOver,
    DestOver,
    SrcIn,
    DestIn,
    SrcOut,
    DestOut,
    SrcAtop,
    DestAtop,
    Xor,
    Plus,
    PlusLighter
};

struct BlendMode {
    Mix mix = Mix::Normal;
    Compose compose = Compose::SrcOver;
    bool is_default() const { return mix == Mix::Normal && compose == Compose::SrcOver; }
    friend bool operator==(BlendMode, BlendMode) = default;
};

// Six coefficients: (x, y) -> (a*x + c*y + e, b*x + d*y + f).
struct Affine {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
    std::array<double, 2> apply(double x, double y) const { return {(x * a + y * c) + e, (x * b + y * d) + f}; }
    Affine then(const Affine& o) const;  // o after this
    Affine inverse() const;              // no check for a zero determinant
};

struct PremulColor {
    std::array<std::uint8_t, 4> premul_u8{};
    std::array<float, 4> premul_f32{};
    // From a straight-alpha colour of four floats.
    static PremulColor from_straight(std::array<float, 4> rgba);
    // From premultiplied floats; bytes are trunc(clamp(v * 255 + 0.5, 0, 255)).
    static PremulColor from_premul(std::array<float, 4> rgba);
};

enum class AlphaSpace : std::uint8_t { Premultiplied = 0, Unpremultiplied = 1 };

struct GradientRange {
    float x1 = 0;
    std::array<float, 4> bias{};
    std::array<float, 4> scale{};
    AlphaSpace interpolation_alpha_space = AlphaSpace::Premultiplied;
};

// A colour table sampled from a ramp: `lut` holds 4 elements per entry.
template <class T>
struct GradientLut {
    std::vector<T> lut;
    float scale = 0;  // entries - 1
    std::size_t entries() const { return lut.size() / 4; }
    static GradientLut make(simd::Level level, std::span<const GradientRange> ranges);
};
extern template struct GradientLut<float>;
extern template struct GradientLut<std::uint8_t>;

// Number of table entries for the ranges (a power of two, 256 to 4096).
std::uint32_t gradient_lut_size(std::span<const GradientRange> ranges);

struct ColorStop {
    float offset = 0;
    std::array<float, 4> color{};  // sRGB, straight alpha
};

struct LinearGeometry {
    std::array<double, 2> p0{}, p1{};
};
struct RadialGeometry {
    std::array<double, 2> c0{}, c1{};
    float r0 = 0, r1 = 0;
};
struct SweepGeometry {
    std::array<double, 2> center{};
    float start_angle = 0, end_angle = 0;  // radians
};
using GradientGeometry = std::variant<LinearGeometry, RadialGeometry, SweepGeometry>;

struct Gradient {
    GradientGeometry geometry;
    Extend extend = Extend::Pad;
    AlphaSpace alpha_space = AlphaSpace::Premultiplied;
    std::vector<ColorStop> stops;
};

// The stops' validity: nothing when they make a gradient, else the solid
// colour to draw instead.
std::optional<PremulColor> validate_stops(const Gradient& g);

class GradientRamp {
public:
    std::vector<GradientRange> ranges;
    bool transparent = false;
    std::array<float, 4> first{};

    // Only for stops that passed validate_stops (sRGB interpolation).
    static GradientRamp of_valid(const Gradient& g);

    GradientRamp() = default;
    GradientRamp(const GradientRamp& o) : ranges(o.ranges), transparent(o.transparent), first(o.first) {}

    // Built once, at the level of the first caller, then shared.
    const GradientLut<float>& f32_lut(simd::Level level) const;
    const GradientLut<std::uint8_t>& u8_lut(simd::Level level) const;
    bool has_f32_lut() const { return f32_.built.load(std::memory_order_acquire); }
    bool has_u8_lut() const { return u8_.built.load(std::memory_order_acquire); }

private:
    template <class T>
    struct Cell {
        mutable std::once_flag once;
        mutable GradientLut<T> lut;
        mutable std::atomic<bool> built{false};
    };
    Cell<float> f32_;
    Cell<std::uint8_t> u8_;
};

struct LinearKind {};
struct FocalData {
    float fr1 = 0;
    float f_focal_x = 0;
    bool f_is_swapped = false;
};
struct RadialRadial {
    float bias = 0, scale = 1;
};
struct RadialStrip {
    float scaled_r0_squared = 0;
};
struct RadialFocal {
    FocalData focal_data;
    float fp0 = 0, fp1 = 0;
};
using RadialKind = std::variant<RadialRadial, RadialStrip, RadialFocal>;
struct SweepKind {
    float start_angle = 0;
    float inv_angle_delta = 0;
};
using EncodedKind = std::variant<LinearKind, RadialKind, SweepKind>;

struct EncodedGradient {
    EncodedKind kind;
    bool has_undefined = false;
    Affine transform;
    std::array<double, 2> x_advance{1, 0};
    std::array<double, 2> y_advance{0, 1};
    std::shared_ptr<const GradientRamp> ramp;  // own or kept across frames
    Extend extend = Extend::Pad;
    bool may_have_transparency = true;
    const GradientRamp& get_ramp() const { return *ramp; }
};

struct Pixmap {
    std::uint16_t width = 0, height = 0;
    std::vector<std::uint32_t> buf;  // premultiplied RGBA8, R in the low byte
    bool may_have_transparency = true;
};

struct MaskRepr {
    std::vector<std::uint8_t> data;  // row-major, one byte per pixel
    std::uint16_t width = 0, height = 0;
};
using Mask = std::shared_ptr<const MaskRepr>;

struct TexelTint {
    std::array<float, 4> mult{};
    std::array<float, 4> add{};
    void (*apply)(std::span<const std::uint8_t> src, std::span<std::uint8_t> dst, const std::array<float, 4>& mult,
                  const std::array<float, 4>& add) = nullptr;
};
enum class TintMode : std::uint8_t { AlphaMask = 0, Multiply = 1 };
struct Tint {
    std::array<float, 4> color{};  // straight alpha
    TintMode mode = TintMode::Multiply;
    std::optional<TexelTint> texel;
};

struct ImageSampler {
    Extend x_extend = Extend::Pad, y_extend = Extend::Pad;
    ImageQuality quality = ImageQuality::Low;
    float alpha = 1;
};
struct ImageId {
    std::uint32_t id = 0;
};
struct OpaqueImage {
    ImageId id;
    bool may_have_transparency = true;
};
using ImageSource = std::variant<std::shared_ptr<const Pixmap>, OpaqueImage>;

struct EncodedImage {
    ImageSource source;
    ImageSampler sampler;
    bool may_have_transparency = true;
    Affine transform;
    std::array<double, 2> x_advance{1, 0};
    std::array<double, 2> y_advance{0, 1};
    std::optional<Tint> tint;
};

struct EncodedBlurredRoundedRectangle {
    float exponent = 2, recip_exponent = 0.5f, scale = 0.5f, std_dev_inv = 1, min_edge = 0;
    float w = 0, h = 0, width = 0, height = 0, r1 = 0;
    bool invert = false;
    PremulColor color;
    Affine transform;
    std::array<double, 2> x_advance{1, 0};
    std::array<double, 2> y_advance{0, 1};
};

struct EncodedExternalTexture {
    std::uint64_t texture_id = 0;
};

using EncodedPaint =
    std::variant<EncodedGradient, EncodedImage, EncodedExternalTexture, EncodedBlurredRoundedRectangle>;

struct IndexedPaint {
    std::uint32_t index = 0;
};
using Paint = std::variant<PremulColor, IndexedPaint>;

// root ∘ transform ∘ paint transform: paint space to device pixels.
Affine effective_paint_transform(const Affine& root, const Affine& transform, const Affine& paint_transform);

// Maps the gradient's geometry to its kind's canonical space, appends the
// entry (taking the ramp) and returns its index. Panics with "exceeded the
// maximum number of paints" when the index would not fit 32 bits.
Paint encode_geometry(const Gradient& g, std::shared_ptr<const GradientRamp> ramp, std::vector<EncodedPaint>& paints,
                      const Affine& paint_transform);

}  // namespace strata_common
