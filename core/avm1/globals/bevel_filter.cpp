// BevelFilter (ASnative 1107): a highlight on one side, a shadow on the other.
#include "core/avm1/globals/common.hpp"
#include "core/avm1/globals/filters.hpp"

namespace pennon_core::avm1::globals::bevel_filter {

namespace {

using Data = BevelFilterData;
namespace fv = filter_values;

Value bevel_get(Activation& a, const Data& d, uint16_t index) {
    switch (index) {
        case 1: return num(d.distance);
        case 3: return fv::angle_out(d.angle);
        case 5: return fv::color_out(d.highlight);
        case 7: return fv::alpha_out(d.highlight.a);
        case 9: return fv::color_out(d.shadow);
        case 11: return fv::alpha_out(d.shadow.a);
        case 13: return Value::number(d.quality);
        case 15: return fv::strength_out(d.strength);
        case 17: return Value::boolean(d.knockout);
        case 19: return num(d.blur_x);
        case 21: return num(d.blur_y);
        case 23: return fv::type_out(a, d.type);
        default: return Value();
    }
}

Result<void> bevel_set(Activation& a, pennon_gc::Gc<Data> record, uint16_t index, Value v) {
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
            swf::Color c = record->highlight;
            PENNON_TRY_VOID(fv::color(a, v, c));
            record.write(mc).highlight = c;
            break;
        }
        case 8: {
            auto x = PENNON_TRY(fv::alpha(a, v));
            record.write(mc).highlight.a = x;
            break;
        }
        case 10: {
            swf::Color c = record->shadow;
            PENNON_TRY_VOID(fv::color(a, v, c));
            record.write(mc).shadow = c;
            break;
        }
        case 12: {
            auto x = PENNON_TRY(fv::alpha(a, v));
            record.write(mc).shadow.a = x;
            break;
        }
        case 14: {
            auto x = PENNON_TRY(fv::quality(a, v));
            record.write(mc).quality = x;
            break;
        }
        case 16: {
            auto x = PENNON_TRY(fv::strength(a, v));
            record.write(mc).strength = x;
            break;
        }
        case 18: record.write(mc).knockout = v.as_bool(a.swf_version()); break;
        case 20: {
            auto x = PENNON_TRY(fv::blur(a, v));
            record.write(mc).blur_x = x;
            break;
        }
        case 22: {
            auto x = PENNON_TRY(fv::blur(a, v));
            record.write(mc).blur_y = x;
            break;
        }
        case 24: {
            auto x = PENNON_TRY(fv::type(a, v));
            record.write(mc).type = x;
            break;
        }
        default: break;
    }
    return {};
}

constexpr uint16_t kBevelSetters[] = {2, 4, 6, 8, 10, 12, 20, 22, 16, 14, 24, 18};

}  // namespace

Result<Value> method(Activation& a, Object this_obj, std::span<const Value> args, uint16_t index) {
    constexpr auto kind = NativeObject::Kind::BevelFilter;
    if (index == 0) return construct_filter<Data>(a, this_obj, args, kind, kBevelSetters, bevel_set);
    return access_filter<Data>(a, this_obj, args, index, filter_record<Data>(this_obj, kind), bevel_get, bevel_set);
}

}  // namespace pennon_core::avm1::globals::bevel_filter
