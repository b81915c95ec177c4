// GradientGlowFilter and GradientBevelFilter (ASnative 1108; index 0 makes a
// glow, 1000 a bevel): colours from up to 16 gradient entries, fitted from
// the three arrays colors, alphas and ratios.
#include <cmath>

#include "core/avm1/array_builder.hpp"
#include "core/avm1/context.hpp"
#include "core/avm1/globals/common.hpp"
#include "core/avm1/globals/filters.hpp"

namespace pennon_core::avm1::globals::gradient_filter {

namespace {

using Data = GradientFilterData;
using K = NativeObject::Kind;
namespace fv = filter_values;

Value entries_array(Activation& a, const Data& d, uint16_t index) {
    std::vector<Value> values;
    for (uint8_t i = 0; i < d.count; ++i) {
        const GradientFilterEntry& e = d.entries[i];
        if (index == 5) values.push_back(fv::color_out(e.color));
        else if (index == 7) values.push_back(fv::alpha_out(e.color.a));
        else values.push_back(Value::number(e.ratio));
    }
    return Value::object(ArrayBuilder::make(a).with(a, values));
}

Value gradient_get(Activation& a, const Data& d, uint16_t index) {
    switch (index) {
        case 1: return num(d.distance);
        case 3: return fv::angle_out(d.angle);
        case 5:
        case 7:
        case 9: return entries_array(a, d, index);
        case 11: return num(d.blur_x);
        case 13: return num(d.blur_y);
        case 15: return Value::number(d.quality);
        case 17: return fv::strength_out(d.strength);
        case 19: return Value::boolean(d.knockout);
        case 21: return fv::type_out(a, d.type);
        default: return Value();
    }
}

// Elements are read one by one (each may run script); the record is
// changed after each read, as the entries are.
Result<void> set_colors(Activation& a, pennon_gc::Gc<Data> record, Value v) {
    auto o = PENNON_TRY(v.coerce_to_object_or_bare(a));
    auto len = PENNON_TRY(o.length(a));
    const auto n = static_cast<uint8_t>(std::clamp<int32_t>(len, 0, Data::kMaxEntries));
    record.write(a.gc()).count = n;
    for (uint8_t i = 0; i < n; ++i) {
        auto rgb = PENNON_TRY(o.get_element(a, i).coerce_to_u32(a));
        swf::Color& c = record.write(a.gc()).entries[i].color;
        c.r = static_cast<uint8_t>(rgb >> 16);
        c.g = static_cast<uint8_t>(rgb >> 8);
        c.b = static_cast<uint8_t>(rgb);
    }
    return {};
}

Result<void> set_alphas(Activation& a, pennon_gc::Gc<Data> record, Value v) {
    if (!v.is_object()) return {};
    const Object o = v.get_object();
    auto len = PENNON_TRY(o.length(a));
    const int32_t m = std::max(len, 0);
    for (uint8_t i = 0; i < record->count; ++i) {
        uint8_t alpha = 255;
        if (i < m) {
            auto x = PENNON_TRY(o.get_element(a, i).coerce_to_f64(a));
            if (std::isfinite(x)) alpha = static_cast<uint8_t>(std::clamp(x * 255.0 + 0.5, 0.0, 255.0));
        }
        record.write(a.gc()).entries[i].color.a = alpha;
    }
    return {};
}

Result<void> set_ratios(Activation& a, pennon_gc::Gc<Data> record, Value v) {
    if (!v.is_object()) return {};
    const Object o = v.get_object();
    auto len = PENNON_TRY(o.length(a));
    const int32_t m = std::max(len, 0);
    record.write(a.gc()).count = static_cast<uint8_t>(std::min<int32_t>(record->count, m));
    for (uint8_t i = 0; i < record->count; ++i) {
        auto r = PENNON_TRY(o.get_element(a, i).coerce_to_i32(a));
        record.write(a.gc()).entries[i].ratio = static_cast<uint8_t>(std::clamp<int32_t>(r, 0, 255));
    }
    return {};
}

Result<void> gradient_set(Activation& a, pennon_gc::Gc<Data> record, uint16_t index, Value v) {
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
        case 6: return set_colors(a, record, v);
        case 8: return set_alphas(a, record, v);
        case 10: return set_ratios(a, record, v);
        case 12: {
            auto x = PENNON_TRY(fv::gradient_blur(a, v));
            record.write(mc).blur_x = x;
            break;
        }
        case 14: {
            auto x = PENNON_TRY(fv::gradient_blur(a, v));
            record.write(mc).blur_y = x;
            break;
        }
        case 16: {
            auto x = PENNON_TRY(fv::quality(a, v));
            record.write(mc).quality = x;
            break;
        }
        case 18: {
            auto x = PENNON_TRY(fv::strength(a, v));
            record.write(mc).strength = x;
            break;
        }
        case 20: record.write(mc).knockout = v.as_bool(a.swf_version()); break;
        case 22: {
            auto x = PENNON_TRY(fv::type(a, v));
            record.write(mc).type = x;
            break;
        }
        default: break;
    }
    return {};
}

constexpr uint16_t kGradientSetters[] = {2, 4, 6, 8, 10, 12, 14, 18, 16, 22, 20};

std::optional<pennon_gc::Gc<Data>> either_record(Object o) {
    if (auto r = filter_record<Data>(o, K::GradientGlowFilter)) return r;
    return filter_record<Data>(o, K::GradientBevelFilter);
}

}  // namespace

Result<Value> method(Activation& a, Object this_obj, std::span<const Value> args, uint16_t index) {
    if (index == 0)
        return construct_filter<Data>(a, this_obj, args, K::GradientGlowFilter, kGradientSetters, gradient_set);
    if (index == 1000)
        return construct_filter<Data>(a, this_obj, args, K::GradientBevelFilter, kGradientSetters, gradient_set);
    return access_filter<Data>(a, this_obj, args, index, either_record(this_obj), gradient_get, gradient_set);
}

}  // namespace pennon_core::avm1::globals::gradient_filter
