#pragma once
// Script values the Graphics natives read: Matrix objects by their slots,
// and Array elements as numbers with the script's own conversions.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/avm2/error.hpp"
#include "render/matrix.hpp"
#include "swf/types/shape.hpp"

namespace pennon_core::avm2 {
struct Context;
}

namespace pennon_avm2_flash {

// Slot `slot` of an object as a number; NaN for anything but a number, 0
// past the slots.
double slot_number(pennon_core::avm2::Object o, std::size_t slot);
// A flash.geom.Matrix: a, b, c, d, tx, ty are its first six slots.
pennon_render::Matrix matrix_of_object(pennon_core::avm2::Object m);

// An Array's length; 0 for any other object.
std::size_t array_length(pennon_core::avm2::Object a);
// Element i of an array as a Number: ToNumber, with valueOf for objects. The
// array is not held while script runs; a hole reads as undefined.
pennon_core::avm2::Result<double> element_number(pennon_core::avm2::Context& cx, pennon_core::avm2::Object a,
                                                 std::size_t i);
pennon_core::avm2::Result<std::uint32_t> element_u32(pennon_core::avm2::Context& cx, pennon_core::avm2::Object a,
                                                     std::size_t i);

// A gradient's records from its colours and, where given, its alphas and
// ratios arrays, by the rule of build_gradient_records.
pennon_core::avm2::Result<std::vector<swf::types::GradientRecord>> array_gradient_records(
    pennon_core::avm2::Context& cx, pennon_core::avm2::Object colors, std::optional<pennon_core::avm2::Object> alphas,
    std::optional<pennon_core::avm2::Object> ratios);

}  // namespace pennon_avm2_flash
