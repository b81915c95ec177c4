/*
 * Reads the numbers of a matrix and the elements of gradient arrays out of script objects. Matrix
 * slots are read as they stand, while array elements may be coerced, which can fail. For a
 * gradient the lengths are compared first, then build_gradient_records calls the element readers
 * index by index and stops at the first error.
 */
#include "core/avm2/flash/display/graphics_values.hpp"

#include <cmath>

#include "core/avm2/array_object.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/flash/display/graphics_styles.hpp"
#include "core/avm2/run/object_calls.hpp"
#include "core/avm2/run/parameters_ext.hpp"

namespace pennon_avm2_flash {

namespace avm2 = pennon_core::avm2;

// Does no coercion: a slot past the end is 0, and one holding neither an Integer nor a Number is
// NaN.
double slot_number(avm2::Object o, std::size_t slot) {
    const auto& slots = o.ptr->slots;
    if (slot >= slots.size()) return 0.0;
    const avm2::Value v = slots[slot];
    if (v.kind() == avm2::Value::Kind::Integer) return v.as_integer();
    if (v.kind() == avm2::Value::Kind::Number) return v.as_number();
    return std::nan("");
}

// Relies on the object's first six slots being a, b, c, d, tx and ty in that order.
pennon_render::Matrix matrix_of_object(avm2::Object m) {
    return matrix_from_numbers(slot_number(m, 0), slot_number(m, 1), slot_number(m, 2), slot_number(m, 3),
                               slot_number(m, 4), slot_number(m, 5));
}

// Anything but an array counts as empty, so colours of another kind give no records.
std::size_t array_length(avm2::Object a) {
    if (a.kind != avm2::ObjectKind::ArrayObject) return 0;
    return static_cast<std::size_t>(avm2::array_data(a).array.borrow()->length());
}

avm2::Result<double> element_number(avm2::Context& cx, avm2::Object a, std::size_t i) {
    // A hole, or an index that is no longer there, reads as undefined and goes on to the coercion
    // below.
    const avm2::Value v =
        avm2::array_get_index_property(a, static_cast<std::uint32_t>(i)).value_or(avm2::Value::undefined());
    if (v.kind() == avm2::Value::Kind::Integer) return static_cast<double>(v.as_integer());
    if (v.kind() == avm2::Value::Kind::Number) return v.as_number();
    return avm2::to_number_full(*cx.machine, v);
}

avm2::Result<std::uint32_t> element_u32(avm2::Context& cx, avm2::Object a, std::size_t i) {
    auto n = PENNON_TRY(element_number(cx, a, i));
    return avm2::number_to_u32(n);
}

avm2::Result<std::vector<swf::types::GradientRecord>> array_gradient_records(avm2::Context& cx, avm2::Object colors,
                                                                             std::optional<avm2::Object> alphas,
                                                                             std::optional<avm2::Object> ratios) {
    // The lengths are taken once, before any element is coerced, so a script that changes an array
    // on the way does not change the count.
    const std::size_t n =
        gradient_record_count(array_length(colors), alphas ? std::optional(array_length(*alphas)) : std::nullopt,
                              ratios ? std::optional(array_length(*ratios)) : std::nullopt);
    return build_gradient_records<avm2::Error>(
        n, alphas.has_value(), ratios.has_value(), [&](std::size_t i) { return element_u32(cx, colors, i); },
        [&](std::size_t i) { return element_number(cx, *alphas, i); },
        [&](std::size_t i) { return element_u32(cx, *ratios, i); });
}

}  // namespace pennon_avm2_flash
