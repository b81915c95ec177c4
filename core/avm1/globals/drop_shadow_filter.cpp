// DropShadowFilter (ASnative 1101): a blurred, offset, coloured copy of the
// object's alpha.
#include "core/avm1/globals/common.hpp"
#include "core/avm1/globals/filters.hpp"

namespace pennon_core::avm1::globals::drop_shadow_filter {

namespace {

using Data = DropShadowFilterData;
namespace fv = filter_values;

Value drop_shadow_get(Activation&, const Data& d, uint16_t index) {
    switch (index) {
        case 1: return num(d.distance);
        case 3: return fv::angle_out(d.angle);
        case 5: return fv::color_out(d.color);
        case 7: return fv::alpha_out(d.color.a);
        case 9: return Value::number(d.quality);
        case 11: return Value::boolean(d.inner);
        case 13: return Value::boolean(d.knockout);
        case 15: return num(d.blur_x);
        case 17: return num(d.blur_y);
        case 19: return fv::strength_out(d.strength);
        case 21: return Value::boolean(d.hide_object);
        default: return Value();
    }
}

Result<void> drop_shadow_set(Activation& a, pennon_gc::Gc<Data> record, uint16_t index, Value v) {
    auto& mc = a.gc();
    switch (index) {
        case 2: {
            auto x = PENNON_TRY(v.coerce_to_f64(a));
            record.write(mc).distance = x;
            break;
        }
        case 4: {
            auto x = PENNON_TRY(fv::angle(a, v));
            record.write(mc).angle = x;
            break;
        }
        case 6: {
            swf::Color c = record->color;
            PENNON_TRY_VOID(fv::color(a, v, c));
            record.write(mc).color = c;
            break;
        }
        case 8: {
            auto x = PENNON_TRY(fv::alpha(a, v));
            record.write(mc).color.a = x;
            break;
        }
        case 10: {
            auto x = PENNON_TRY(fv::quality(a, v));
            record.write(mc).quality = x;
            break;
        }
        case 12: record.write(mc).inner = v.as_bool(a.swf_version()); break;
        case 14: record.write(mc).knockout = v.as_bool(a.swf_version()); break;
        case 16: {
            auto x = PENNON_TRY(fv::blur(a, v));
            record.write(mc).blur_x = x;
            break;
        }
        case 18: {
            auto x = PENNON_TRY(fv::blur(a, v));
            record.write(mc).blur_y = x;
            break;
        }
        case 20: {
            auto x = PENNON_TRY(fv::strength(a, v));
            record.write(mc).strength = x;
            break;
        }
        case 22: record.write(mc).hide_object = v.as_bool(a.swf_version()); break;
        default: break;
    }
    return {};
}

constexpr uint16_t kDropShadowSetters[] = {2, 4, 6, 8, 16, 18, 20, 10, 12, 14, 22};

}  // namespace

Result<Value> method(Activation& a, Object this_obj, std::span<const Value> args, uint16_t index) {
    constexpr auto kind = NativeObject::Kind::DropShadowFilter;
    if (index == 0) return construct_filter<Data>(a, this_obj, args, kind, kDropShadowSetters, drop_shadow_set);
    return access_filter<Data>(a, this_obj, args, index, filter_record<Data>(this_obj, kind), drop_shadow_get,
                               drop_shadow_set);
}

}  // namespace pennon_core::avm1::globals::drop_shadow_filter
