#pragma once
// Matrix3D and Vector3D objects to and from their values, for the geometry
// natives (Matrix3D, Transform, PerspectiveProjection).
#include "core/avm2/flash/display/glue.hpp"
#include "core/avm2/flash/geom/matrix3d_math.hpp"

namespace pennon_avm2_flash {

const m3d::Elements& matrix3d_elements(avm2::Object matrix3d);
void set_matrix3d_elements(Context& cx, avm2::Object matrix3d, const m3d::Elements& e);
// A new Matrix3D with these elements.
Result<Value> new_matrix3d(Context& cx, const m3d::Elements& e);
// x, y, z, w of a Vector3D (its slots w, x, y, z); a new one.
m3d::Vec4 read_vector3d(avm2::Object vector3d);
Result<Value> vector3d_to_object(Context& cx, m3d::Vec4 v);

}  // namespace pennon_avm2_flash
