#pragma once
// The drawing surface of the strip rasterizer for one target: the current
// drawing state, paint encoding, and every fill, stroke, layer and replay
// handed to the dispatcher under the current root transform.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "strata/common/curve.hpp"
#include "strata/common/paint.hpp"
#include "strata/common/stroke.hpp"
#include "strata/cpu/dispatcher.hpp"
#include "strata/cpu/paint_encode.hpp"
#include "strata/cpu/rows.hpp"

namespace strata_cpu {

struct ImagePaint {
    strata_common::ImageSource source;
    strata_common::Extend x_extend = strata_common::Extend::Pad;
    strata_common::Extend y_extend = strata_common::Extend::Pad;
    strata_common::ImageQuality quality = strata_common::ImageQuality::Medium;
    float opacity = 1.0f;
};

// A solid colour (straight alpha, four floats), a gradient or an image.
using ContextPaint = std::variant<std::array<float, 4>, GradientPaint, ImagePaint>;

struct RenderSettings {
    std::uint16_t threads = 0;
    Level level = Level::Fallback;
};

class RenderContext {
public:
    // Reuses the lists of a context dropped earlier on this thread, if any.
    static RenderContext new_with(std::uint16_t width, std::uint16_t height, std::uint16_t threads, Level level);
    RenderContext(RenderContext&&) noexcept = default;
    RenderContext& operator=(RenderContext&&) noexcept = default;
    // Hands its emptied lists to the thread's next context.
    ~RenderContext();

    ContextPaint paint = std::array<float, 4>{0, 0, 0, 1};
    std::optional<strata_common::Tint> tint;
    strata_common::curve::Stroke stroke;
    strata_common::curve::Affine transform;
    strata_common::curve::Affine paint_transform;
    BlendMode blend_mode;
    FillRule fill_rule = FillRule::NonZero;
    std::vector<EncodedPaint> paints;
    std::unique_ptr<Dispatcher> dispatcher;
    std::vector<strata_common::curve::Affine> root_transforms;
    Mask mask;
    std::shared_ptr<const strata_common::GradientRamp> kept_ramp;
    RenderSettings settings;
    std::optional<std::uint8_t> aliasing_threshold;
    filter::Filter filter;  // wraps every fill in a filter layer when set
    std::uint16_t width = 0, height = 0;
    strata_common::curve::BezPath temp_path;

    void fill_path(std::span<const PathEl> path);
    void fill_rect(double x0, double y0, double x1, double y1);
    void stroke_path(std::span<const PathEl> path);
    // Opens a layer (absent blend: normal source-over); a mask of another size is dropped.
    void push_layer(std::optional<BlendMode> blend, Mask mask = nullptr, filter::Filter filter = nullptr);
    // Closes the innermost layer and its root transform.
    void pop_layer();
    Paint encode_current_paint();
    void replay_strips(std::span<const Strip> strips, std::span<const std::uint8_t> alphas);

    // Rasterises the recording into a target of the context's size.
    void rasterize(std::span<std::uint8_t> pixels, const ImageRegistry& images);
    // Ends the recording and cuts it into row bands.
    Rows into_rows(const ImageRegistry& images) &&;

    // The top root transform after `transform`.
    strata_common::curve::Affine effective_transform() const;

private:
    RenderContext() = default;
    const strata_common::curve::Affine& root() const;
    template <class Draw>
    void with_filter(Draw&& draw);
};

}  // namespace strata_cpu
