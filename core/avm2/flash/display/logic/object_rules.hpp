#pragma once
// What scripts read and set of any display object: units and clamps of the
// properties, which setters refuse what, the script root, hit tests,
// coordinate conversions and bounds. Setters write in place and invalidate
// the ancestors' bitmap caches only when the stored value changed.
#include <cstdint>
#include <optional>

#include "core/avm2/flash/display/logic/api_error.hpp"
#include "core/avm2/flash/display/logic/units.hpp"
#include "core/display/ops.hpp"

namespace pennon_core::avm2::flash::display {

using pennon_core::UpdateContext;
using pennon_display::DisplayObject;

double alpha(const DisplayObject& o);
void set_alpha(const DisplayObject& o, double value);
double x_pixels(const DisplayObject& o);
double y_pixels(const DisplayObject& o);
void set_x_pixels(const DisplayObject& o, double value);
void set_y_pixels(const DisplayObject& o, double value);
double rotation(const DisplayObject& o);
void set_rotation(const DisplayObject& o, double value);
double scale_x(const DisplayObject& o);
double scale_y(const DisplayObject& o);
void set_scale_x(const DisplayObject& o, double value);
void set_scale_y(const DisplayObject& o, double value);
// Negative and NaN sizes are ignored.
void set_width(const DisplayObject& o, double value);
void set_height(const DisplayObject& o, double value);
void set_z(UpdateContext& ctx, const DisplayObject& o, double value);

std::string_view blend_mode(const DisplayObject& o);
// None is a null name (#2007); a name not in the table fails with #2008.
ApiResult<void> set_blend_mode(const DisplayObject& o, const std::optional<pennon_wstr::WString>& name);
// The object blends through the shader's kernel (blend mode "shader"); none
// is refused as a null "shader".
ApiResult<void> set_blend_shader(const DisplayObject& o, pennon_render::PixelBenderShaderHandle shader);
// A timeline-placed object keeps its name (#2078).
ApiResult<void> set_name(UpdateContext& ctx, const DisplayObject& o, pennon_wstr::WStr name);
void set_cache_as_bitmap(const DisplayObject& o, bool on);
bool cache_as_bitmap(const DisplayObject& o);
// The colour as 0xRRGGBB; none when unset.
std::optional<std::uint32_t> opaque_background(const DisplayObject& o);
void set_opaque_background(const DisplayObject& o, std::optional<std::uint32_t> rgb);
// None when the scroll-rect mark is clear.
std::optional<Rect> scroll_rect(const DisplayObject& o);
void set_scroll_rect(const DisplayObject& o, const std::optional<PixelRect>& r);
std::optional<Rect> scale9_grid(const DisplayObject& o);
// Refused (#2004) unless the grid lies strictly inside the object's bounds
// without strokes and has a positive size; none clears the grid.
ApiResult<void> set_scale9_grid(const DisplayObject& o, const std::optional<PixelRect>& r);
void set_mask(UpdateContext& ctx, const DisplayObject& o, std::optional<DisplayObject> mask);

// The parent as scripts see it: only a stage, movie clip or loader display.
std::optional<DisplayObject> parent_for_script(const DisplayObject& o);
// The stage above the object (the stage for itself).
std::optional<DisplayObject> stage_for_script(const DisplayObject& o);
// The first object with the root mark walking up, stopping below a parent
// whose movie does not run ActionScript 3.
std::optional<DisplayObject> script_root(const DisplayObject& o);

// hitTestPoint: stage pixels; `stage_unmapped` is true when the script root
// is loaded content whose points are used as they are.
bool hit_test_point(UpdateContext& ctx, const DisplayObject& o, double x, double y, bool shape_flag,
                    bool root_is_loaded_content = false);
// Null other object: #2007.
ApiResult<bool> hit_test_object(const DisplayObject& o, const std::optional<DisplayObject>& other);
// Points in pixels; a null point fails with #2007. A space that cannot be
// inverted gives the point back as it was, on whole twips.
ApiResult<PixelPoint> local_to_global(const DisplayObject& o, const std::optional<PixelPoint>& p);
ApiResult<PixelPoint> global_to_local(const DisplayObject& o, const std::optional<PixelPoint>& p);
// Any object is kept; null fails with #2007.
ApiResult<void> set_meta_data(UpdateContext& ctx, const DisplayObject& o, std::optional<pennon_gc::GcErased> value);
// getBounds (with strokes) and getRect (without), in the target's space;
// the empty rectangle becomes (0, 0, 0, 0).
Rect bounds_for_script(const DisplayObject& o, std::optional<DisplayObject> target, bool with_strokes);

}  // namespace pennon_core::avm2::flash::display
