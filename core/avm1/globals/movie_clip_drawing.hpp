#pragma once
// The drawing methods of the MovieClip prototype (beginFill to
// beginBitmapFill): script arguments made into fill styles, line styles and
// path commands of the clip's Drawing. Tessellation is the display list's.
#include <cstdint>
#include <optional>
#include <span>

#include "core/avm1/object.hpp"
#include "core/avm1/result.hpp"
#include "core/avm1/value.hpp"
#include "swf/types/shape.hpp"

namespace pennon_core::avm1::globals::movie_clip_drawing {

enum class GradientType : uint8_t { Linear, Radial };
std::optional<GradientType> parse_gradient_type(pennon_wstr::WStr text);
swf::types::GradientSpread parse_spread_method(std::optional<pennon_wstr::WStr> text);
// The records of the three arrays; none (with a warning) when their lengths
// differ or a ratio is out of range. At most 256 are read.
Result<std::optional<std::vector<swf::types::GradientRecord>>> build_gradient_records(Activation& activation,
                                                                                      const char* method, Object colors,
                                                                                      Object alphas, Object ratios);
// The gradient matrix of an object: the "box" form or a, b, c, d, tx, ty.
Result<swf::types::Matrix> gradient_object_to_matrix(Object object, Activation& activation);

}  // namespace pennon_core::avm1::globals::movie_clip_drawing
