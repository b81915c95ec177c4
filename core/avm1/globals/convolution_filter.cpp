// ConvolutionFilter (ASnative 1109): up to 15 x 15 weights over each pixel's
// neighbours.
#include "core/avm1/array_builder.hpp"
#include "core/avm1/context.hpp"
#include "core/avm1/globals/class_bindings.hpp"
#include "core/avm1/globals/filter_binding.hpp"

namespace pennon_core::avm1::globals::convolution_filter {

namespace {

using Data = ConvolutionFilterData;
using namespace filter_binding;

// The matrix never holds fewer than matrixX x matrixY entries.
void grow_matrix(Data& d) {
    const size_t need = size_t{d.matrix_x} * d.matrix_y;
    if (d.matrix.size() < need) d.matrix.resize(need, 0.0f);
}

// The list is replaced at once by `length` zeros (at most kMaxMatrix of
// them; no further element is read), then filled element by element: an
// exception leaves the rest at 0.
Result<void> set_matrix(Activation& a, pennon_gc::Gc<Data> record, Value v) {
    auto o = PENNON_TRY(v.coerce_to_object_or_bare(a));
    auto len = PENNON_TRY(o.length(a));
    const int32_t n = std::clamp<int32_t>(len, 0, Data::kMaxMatrix);
    record.write(a.gc()).matrix.assign(static_cast<size_t>(n), 0.0f);
    Result<void> outcome;
    for (int32_t i = 0; i < n; ++i) {
        if (auto step = a.context().count_steps(1); !step) {
            outcome = std::unexpected(std::move(step).error());
            break;
        }
        auto x = o.get_element(a, i).coerce_to_f64(a);
        if (!x) {
            outcome = std::unexpected(std::move(x).error());
            break;
        }
        auto& m = record.write(a.gc()).matrix;
        if (static_cast<size_t>(i) < m.size()) m[static_cast<size_t>(i)] = static_cast<float>(*x);
    }
    grow_matrix(record.write(a.gc()));
    return outcome;
}

template <uint8_t Data::*Side>
Result<Value> get_side(Activation&, const Data& d) {
    return Value::number(d.*Side);
}
template <uint8_t Data::*Side>
Result<void> set_side(Activation& a, pennon_gc::Gc<Data> record, Value v) {
    auto x = PENNON_TRY(v.coerce_to_i32(a));
    Data& d = record.write(a.gc());
    d.*Side = static_cast<uint8_t>(std::clamp<int32_t>(x, 0, 15));
    grow_matrix(d);
    return {};
}

Result<Value> get_matrix(Activation& a, const Data& d) {
    std::vector<Value> values;
    values.reserve(d.matrix.size());
    for (float f : d.matrix) values.push_back(num(f));
    return Value::object(ArrayBuilder::make(a).with(a, values));
}

constexpr Property<Data> kProperties[] = {
    property<Data, get_side<&Data::matrix_x>, set_side<&Data::matrix_x>>("matrixX"),
    property<Data, get_side<&Data::matrix_y>, set_side<&Data::matrix_y>>("matrixY"),
    property<Data, get_matrix, set_matrix>("matrix"),
    field<Data, &Data::divisor, in::single, out::number>("divisor"),
    field<Data, &Data::bias, in::single, out::number>("bias"),
    boolean_field<Data, &Data::preserve_alpha>("preserveAlpha"),
    boolean_field<Data, &Data::clamp>("clamp"),
    color_field<Data, &Data::color>("color"),
    alpha_field<Data, &Data::color>("alpha"),
};
constexpr size_t kColorArgument = 7;

// Without a divisor argument the divisor is the sum of the entries (from
// negative zero, in floats); a colour argument makes the alpha opaque first.
Result<Value> construct(Activation& a, Object this_obj, std::span<const Value> args) {
    auto record = a.gc().alloc<Data>();
    for (size_t i = 0; i < args.size() && i < std::size(kProperties); ++i) {
        PENNON_TRY_VOID(kProperties[i].apply(a, record, args[i]));
        if (i == kColorArgument) record.write(a.gc()).color.a = 255;
    }
    if (!args.empty() && args.size() <= 3) {
        float sum = -0.0f;
        for (float f : record->matrix) sum += f;
        record.write(a.gc()).divisor = sum;
    }
    this_obj.set_native(a.gc(), NativeObject::with_handle(NativeObject::Kind::ConvolutionFilter, record.erase()));
    return Value::object(this_obj);
}

constexpr auto kMembers = prototype(construct, kProperties);

}  // namespace

constexpr ClassBinding binding{.name = "ConvolutionFilter",
                               .native_class = 1109,
                               .call = empty_native,
                               .construct = construct,
                               .prototype = kMembers};

}  // namespace pennon_core::avm1::globals::convolution_filter
