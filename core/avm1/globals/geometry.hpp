#pragma once
// What Color, ColorTransform, Transform and the drawing methods share: the
// ColorTransform record, display objects named by script values, matrices
// read from script objects, and flash.geom objects made as `new` makes them.
#include <optional>
#include <span>

#include "core/avm1/function.hpp"
#include "core/avm1/object.hpp"
#include "core/avm1/result.hpp"
#include "core/avm1/value.hpp"
#include "core/display/display_object.hpp"
#include "render/matrix.hpp"

namespace pennon_core::avm1::globals {

struct ColorTransformData {
    static constexpr bool gc_leaf = true;
    // Red, green, blue, alpha multipliers (1.0 = unchanged), then the offsets.
    double v[8] = {1, 1, 1, 1, 0, 0, 0, 0};
};

struct TransformData {
    // The clip by path, so that a clip replaced under the same path is
    // followed; empty when the argument named no clip.
    MovieClipReference clip;
    void trace(pennon_gc::Tracer& t) const { clip.trace(t); }
};

// The display object behind an object's payload.
std::optional<pennon_display::DisplayObject> display_object_of(Object o);
// A target value (a clip, a display object's object or a path from the
// activation's clip) as a display object.
Result<std::optional<pennon_display::DisplayObject>> resolve_display_target(Activation& activation, Value target);

// a, b, c read with get_opt, d, tx, ty with get, in that order; a missing one is NaN.
Result<pennon_render::Matrix> object_to_matrix(Object object, Activation& activation);
// Pixels to twips: times 20, truncated, saturated, NaN 0.
int32_t pixels_to_twips(double pixels);

// new flash.geom.<name>(args...) of the activation's environment; undefined
// when the class is missing.
Result<Value> new_geom_object(Activation& activation, const char* name, std::span<const Value> args);

namespace color {
Result<Value> constructor(Activation& activation, Object this_obj, std::span<const Value> args);
}  // namespace color
namespace color_transform {
Result<Value> constructor(Activation& activation, Object this_obj, std::span<const Value> args);
}  // namespace color_transform
namespace transform {
// The `transform` property of clips (this is the clip): a new Transform of
// the clip, and the matrix and colour transform of an assigned one's clip copied.
Result<Value> clip_getter(Activation& activation, Object this_obj, std::span<const Value> args);
Result<Value> clip_setter(Activation& activation, Object this_obj, std::span<const Value> args);
}  // namespace transform

}  // namespace pennon_core::avm1::globals
