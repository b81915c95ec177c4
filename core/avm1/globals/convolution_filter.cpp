// ConvolutionFilter (ASnative 1109): up to 15 x 15 weights over each pixel's
// neighbours.
#include "core/avm1/array_builder.hpp"
#include "core/avm1/context.hpp"
#include "core/avm1/globals/common.hpp"
#include "core/avm1/globals/filters.hpp"

namespace pennon_core::avm1::globals::convolution_filter {

namespace {

using Data = ConvolutionFilterData;
namespace fv = filter_values;

Value convolution_get(Activation& a, const Data& d, uint16_t index) {
    switch (index) {
        case 1: return Value::number(d.matrix_x);
        case 3: return Value::number(d.matrix_y);
        case 5: {
            std::vector<Value> values;
            values.reserve(d.matrix.size());
            for (float f : d.matrix) values.push_back(num(f));
            return Value::object(ArrayBuilder::make(a).with(a, values));
        }
        case 7: return num(d.divisor);
        case 9: return num(d.bias);
        case 11: return Value::boolean(d.preserve_alpha);
        case 13: return Value::boolean(d.clamp);
        case 15: return fv::color_out(d.color);
        case 17: return fv::alpha_out(d.color.a);
        default: return Value();
    }
}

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

Result<void> convolution_set(Activation& a, pennon_gc::Gc<Data> record, uint16_t index, Value v) {
    auto& mc = a.gc();
    switch (index) {
        case 2:
        case 4: {
            auto x = PENNON_TRY(v.coerce_to_i32(a));
            Data& d = record.write(mc);
            (index == 2 ? d.matrix_x : d.matrix_y) = static_cast<uint8_t>(std::clamp<int32_t>(x, 0, 15));
            grow_matrix(d);
            break;
        }
        case 6: return set_matrix(a, record, v);
        case 8: {
            auto x = PENNON_TRY(v.coerce_to_f64(a));
            record.write(mc).divisor = static_cast<float>(x);
            break;
        }
        case 10: {
            auto x = PENNON_TRY(v.coerce_to_f64(a));
            record.write(mc).bias = static_cast<float>(x);
            break;
        }
        case 12: record.write(mc).preserve_alpha = v.as_bool(a.swf_version()); break;
        case 14: record.write(mc).clamp = v.as_bool(a.swf_version()); break;
        case 16: {
            swf::Color c = record->color;
            PENNON_TRY_VOID(fv::color(a, v, c));
            record.write(mc).color = c;
            break;
        }
        case 18: {
            auto x = PENNON_TRY(fv::alpha(a, v));
            record.write(mc).color.a = x;
            break;
        }
        default: break;
    }
    return {};
}

// Without a divisor argument the divisor is the sum of the entries (from
// negative zero, in floats); a colour argument makes the alpha opaque first.
Result<Value> construct(Activation& a, Object this_obj, std::span<const Value> args) {
    auto record = a.gc().alloc<Data>();
    for (size_t i = 0; i < args.size() && i < 9; ++i) {
        PENNON_TRY_VOID(convolution_set(a, record, static_cast<uint16_t>(2 * (i + 1)), args[i]));
        if (i == 7) record.write(a.gc()).color.a = 255;
    }
    if (!args.empty() && args.size() <= 3) {
        float sum = -0.0f;
        for (float f : record->matrix) sum += f;
        record.write(a.gc()).divisor = sum;
    }
    this_obj.set_native(a.gc(), NativeObject::with_handle(NativeObject::Kind::ConvolutionFilter, record.erase()));
    return Value::object(this_obj);
}

}  // namespace

Result<Value> method(Activation& a, Object this_obj, std::span<const Value> args, uint16_t index) {
    if (index == 0) return construct(a, this_obj, args);
    return access_filter<Data>(a, this_obj, args, index,
                               filter_record<Data>(this_obj, NativeObject::Kind::ConvolutionFilter), convolution_get,
                               convolution_set);
}

}  // namespace pennon_core::avm1::globals::convolution_filter
