#pragma once
// Filter graphs of filter layers, their preparation against the layer's
// transform, and the CPU filter effects (flood, offset, Gaussian blur, drop
// shadow) on premultiplied RGBA8 pixmaps.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "strata/common/curve.hpp"
#include "strata/common/geometry.hpp"
#include "strata/common/paint.hpp"

namespace strata_cpu::filter {

using strata_common::Pixmap;

enum class EdgeMode : std::uint8_t { Duplicate = 0, Wrap = 1, Mirror = 2, None = 3 };

struct Flood {
    std::array<float, 4> color{};
};
struct GaussianBlur {
    float std_deviation = 0;
    EdgeMode edge_mode = EdgeMode::None;
};
struct DropShadow {
    float dx = 0, dy = 0, std_deviation = 0;
    std::array<float, 4> color{};
    EdgeMode edge_mode = EdgeMode::None;
};
struct DropShadowOnly : DropShadow {};
struct Offset {
    float dx = 0, dy = 0;
};
// A primitive without a prepared form on the CPU (colour matrix and the rest).
struct Unsupported {};

using FilterPrimitive = std::variant<Flood, GaussianBlur, DropShadow, DropShadowOnly, Offset, Unsupported>;

struct FilterGraph {
    std::vector<FilterPrimitive> primitives;
    std::uint16_t output = 0;
    std::uint16_t next_id = 0;
};
using Filter = std::shared_ptr<const FilterGraph>;

struct BlurParams {
    std::uint64_t n_decimations = 0;
    float std_dev = 0;
    std::array<float, 13> kernel{};
    std::uint8_t kernel_size = 1;
    EdgeMode edge_mode = EdgeMode::None;
};

struct PreparedShadow {
    std::array<float, 4> color{};
    std::array<float, 2> offset{};
    BlurParams blur;
    bool composite = true;  // source drawn over the shadow
};
struct PreparedFlood {
    std::array<float, 4> color{};
};
struct PreparedBlur {
    BlurParams blur;
};
struct PreparedOffset {
    std::array<float, 2> offset{};
};

struct PreparedFilter {
    std::variant<PreparedShadow, PreparedFlood, PreparedBlur, PreparedOffset> v;
    // Stops the program for graphs without exactly one supported primitive.
    static PreparedFilter make(const FilterGraph& graph, const strata_common::curve::Affine& transform);
};

// Blur parameters for a deviation already in device pixels.
BlurParams blur_params(float std_dev, EdgeMode edge_mode);

// Pixels a filter can reach beyond its source, per side.
strata_common::PaddingU16 padding(const PreparedFilter& f);

void offset_pixels(Pixmap& p, float dx, float dy);
void apply_blur(Pixmap& p, Pixmap& scratch, const BlurParams& b);
// Applies the prepared filter in place; scratch is created by the first blur.
void apply(const PreparedFilter& f, Pixmap& p, std::optional<Pixmap>& scratch);

}  // namespace strata_cpu::filter
