// BlurFilter (ASnative 1102).
#include "core/avm1/globals/common.hpp"
#include "core/avm1/globals/filters.hpp"

namespace pennon_core::avm1::globals::blur_filter {

namespace {

using Data = BlurFilterData;
namespace fv = filter_values;

Value blur_get(Activation&, const Data& d, uint16_t index) {
    switch (index) {
        case 1: return num(d.blur_x);
        case 3: return num(d.blur_y);
        case 5: return Value::number(d.quality);
        default: return Value();
    }
}

Result<void> blur_set(Activation& a, pennon_gc::Gc<Data> record, uint16_t index, Value v) {
    auto& mc = a.gc();
    switch (index) {
        case 2: {
            auto x = PENNON_TRY(fv::blur(a, v));
            record.write(mc).blur_x = x;
            break;
        }
        case 4: {
            auto x = PENNON_TRY(fv::blur(a, v));
            record.write(mc).blur_y = x;
            break;
        }
        case 6: {
            auto x = PENNON_TRY(fv::quality(a, v));
            record.write(mc).quality = x;
            break;
        }
        default: break;
    }
    return {};
}

constexpr uint16_t kBlurSetters[] = {2, 4, 6};

}  // namespace

Result<Value> method(Activation& a, Object this_obj, std::span<const Value> args, uint16_t index) {
    constexpr auto kind = NativeObject::Kind::BlurFilter;
    if (index == 0) return construct_filter<Data>(a, this_obj, args, kind, kBlurSetters, blur_set);
    return access_filter<Data>(a, this_obj, args, index, filter_record<Data>(this_obj, kind), blur_get, blur_set);
}

}  // namespace pennon_core::avm1::globals::blur_filter
