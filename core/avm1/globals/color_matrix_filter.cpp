// ColorMatrixFilter (ASnative 1110): a 4 x 5 matrix over each pixel's channels.
#include <cmath>
#include <limits>

#include "core/avm1/array_builder.hpp"
#include "core/avm1/globals/class_bindings.hpp"
#include "core/avm1/globals/filter_binding.hpp"

namespace pennon_core::avm1::globals::color_matrix_filter {

namespace {

using namespace filter_binding;
using Data = ColorMatrixFilterData;

Result<Value> get_matrix(Activation& a, const Data& d) {
    std::vector<Value> values;
    for (float f : d.matrix) values.push_back(num(f));
    return Value::object(ArrayBuilder::make(a).with(a, values));
}

// All 20 entries are made before any is stored: an exception keeps the old
// matrix. The length is read again for every entry.
Result<void> set_matrix(Activation& a, pennon_gc::Gc<Data> record, Value v) {
    if (v.is_nullish()) return {};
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

constexpr Property<Data> kProperties[] = {property<Data, get_matrix, set_matrix>("matrix")};
constexpr Set<Data> kArguments[] = {set_matrix};
constexpr NativeFunction kConstruct = construct<Data, NativeObject::Kind::ColorMatrixFilter, kArguments>;
constexpr auto kMembers = prototype(kConstruct, kProperties);

}  // namespace

constexpr ClassBinding binding{.name = "ColorMatrixFilter",
                               .native_class = 1110,
                               .call = empty_native,
                               .construct = kConstruct,
                               .prototype = kMembers};

}  // namespace pennon_core::avm1::globals::color_matrix_filter
