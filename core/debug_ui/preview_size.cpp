/*
 * Turns bounds in twips into whole pixel sides and the factor that yields them. The object version
 * measures its content under an identity matrix and hands the rectangle to the bounds version,
 * which does the arithmetic.
 */
#include "core/debug_ui/preview_size.hpp"

#include <algorithm>
#include <cmath>

#include "core/debug_ui/number_text.hpp"
#include "core/display/ops.hpp"
#include "swf/value_types.hpp"

namespace pennon_debug_ui {

namespace {
std::uint32_t preview_side(double pixels, double scale, std::uint32_t max_size) {
    const double v = std::ceil(pixels * scale);
    std::uint32_t side = 0;
    // Capped before the cast, since converting a double beyond the 32-bit range is undefined. NaN
    // and negative values leave 0, which the clamp raises to 1.
    if (v >= 4294967295.0) side = 4294967295u;
    else if (v > 0) side = static_cast<std::uint32_t>(v);
    return std::clamp<std::uint32_t>(side, 1, max_size);
}
}  // namespace

std::optional<PreviewSize> size_and_scale_for_bounds(const swf::Rectangle<swf::Twips>& bounds, float scale,
                                                     std::uint32_t max_size) {
    if (rect_is_invalid(bounds)) return std::nullopt;
    const double width = (static_cast<double>(bounds.x_max.get()) - bounds.x_min.get()) / swf::Twips::kTwipsPerPixel;
    const double height = (static_cast<double>(bounds.y_max.get()) - bounds.y_min.get()) / swf::Twips::kTwipsPerPixel;
    // Empty or reversed sides stop here, so the division below has a positive divisor.
    if (!(width > 0) || !(height > 0)) return std::nullopt;
    const double fitting = static_cast<double>(max_size) / std::max(width, height);
    // Bounds of 4096 by 1000 pixels at scale 2 with a limit of 2048 fit at 0.5, giving 2048 by
    // 500.
    const double effective = std::min(static_cast<double>(scale), fitting);
    return PreviewSize{preview_side(width, effective, max_size), preview_side(height, effective, max_size), effective};
}

std::optional<PreviewSize> size_and_scale_for(const pennon_display::DisplayObject& object, float scale,
                                              std::uint32_t max_size) {
    return size_and_scale_for_bounds(pennon_display::bounds_with_transform(object, pennon_render::Matrix::identity(),
                                                                           pennon_display::BoundsMode::Content),
                                     scale, max_size);
}

}  // namespace pennon_debug_ui
