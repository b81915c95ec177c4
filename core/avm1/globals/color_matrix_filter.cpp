// ColorMatrixFilter (ASnative 1110): a 4 x 5 matrix over each pixel's channels.
#include <cmath>
#include <limits>

#include "core/avm1/array_builder.hpp"
#include "core/avm1/globals/common.hpp"
#include "core/avm1/globals/filters.hpp"

namespace pennon_core::avm1::globals::color_matrix_filter {

namespace {

using Data = ColorMatrixFilterData;

Value color_matrix_get(Activation& a, const Data& d, uint16_t index) {
    if (index != 1) return Value();
    std::vector<Value> values;
    for (float f : d.matrix) values.push_back(num(f));
    return Value::object(ArrayBuilder::make(a).with(a, values));
}

// All 20 entries are made before any is stored: an exception keeps the old
// matrix. The length is read again for every entry.
Result<void> color_matrix_set(Activation& a, pennon_gc::Gc<Data> record, uint16_t index, Value v) {
    if (index != 2 || v.is_nullish()) return {};
    std::array<float, 20> m;
    m.fill(std::numeric_limits<float>::quiet_NaN());
    if (v.is_object()) {
        const Object o = v.get_object();
        for (int32_t i = 0; i < 20; ++i) {
            auto len = PENNON_TRY(o.length(a));
            if (i >= len) continue;
            auto x = PENNON_TRY(o.get_element(a, i).coerce_to_f64(a));
            m[static_cast<size_t>(i)] = static_cast<float>(x);
        }
    }
    record.write(a.gc()).matrix = m;
    return {};
}

constexpr uint16_t kColorMatrixSetters[] = {2};

}  // namespace

Result<Value> method(Activation& a, Object this_obj, std::span<const Value> args, uint16_t index) {
    constexpr auto kind = NativeObject::Kind::ColorMatrixFilter;
    if (index == 0) return construct_filter<Data>(a, this_obj, args, kind, kColorMatrixSetters, color_matrix_set);
    return access_filter<Data>(a, this_obj, args, index, filter_record<Data>(this_obj, kind), color_matrix_get,
                               color_matrix_set);
}

}  // namespace pennon_core::avm1::globals::color_matrix_filter
