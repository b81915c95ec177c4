// GlowFilter (ASnative 1103): a blurred, coloured copy of the object's alpha.
#include "core/avm1/globals/common.hpp"
#include "core/avm1/globals/filters.hpp"

namespace pennon_core::avm1::globals::glow_filter {

namespace {

using Data = GlowFilterData;
namespace fv = filter_values;

Value glow_get(Activation&, const Data& d, uint16_t index) {
    switch (index) {
        case 1: return fv::color_out(d.color);
        case 3: return fv::alpha_out(d.color.a);
        case 5: return Value::number(d.quality);
        case 7: return Value::boolean(d.inner);
        case 9: return Value::boolean(d.knockout);
        case 11: return num(d.blur_x);
        case 13: return num(d.blur_y);
        case 15: return fv::strength_out(d.strength);
        default: return Value();
    }
}

Result<void> glow_set(Activation& a, pennon_gc::Gc<Data> record, uint16_t index, Value v) {
    auto& mc = a.gc();
    switch (index) {
        case 2: {
            swf::Color c = record->color;
            PENNON_TRY_VOID(fv::color(a, v, c));
            record.write(mc).color = c;
            break;
        }
        case 4: {
            auto x = PENNON_TRY(fv::alpha(a, v));
            record.write(mc).color.a = x;
            break;
        }
        case 6: {
            auto x = PENNON_TRY(fv::quality(a, v));
            record.write(mc).quality = x;
            break;
        }
        case 8: record.write(mc).inner = v.as_bool(a.swf_version()); break;
        case 10: record.write(mc).knockout = v.as_bool(a.swf_version()); break;
        case 12: {
            auto x = PENNON_TRY(fv::blur(a, v));
            record.write(mc).blur_x = x;
            break;
        }
        case 14: {
            auto x = PENNON_TRY(fv::blur(a, v));
            record.write(mc).blur_y = x;
            break;
        }
        case 16: {
            auto x = PENNON_TRY(fv::strength(a, v));
            record.write(mc).strength = x;
            break;
        }
        default: break;
    }
    return {};
}

constexpr uint16_t kGlowSetters[] = {2, 4, 12, 14, 16, 6, 8, 10};

}  // namespace

Result<Value> method(Activation& a, Object this_obj, std::span<const Value> args, uint16_t index) {
    constexpr auto kind = NativeObject::Kind::GlowFilter;
    if (index == 0) return construct_filter<Data>(a, this_obj, args, kind, kGlowSetters, glow_set);
    return access_filter<Data>(a, this_obj, args, index, filter_record<Data>(this_obj, kind), glow_get, glow_set);
}

}  // namespace pennon_core::avm1::globals::glow_filter
