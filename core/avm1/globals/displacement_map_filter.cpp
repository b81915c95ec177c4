// DisplacementMapFilter (ASnative 1111): pixels moved by the channels of a
// map bitmap.
#include <cmath>

#include "core/avm1/globals/common.hpp"
#include "core/avm1/globals/filters.hpp"
#include "wstr/ops.hpp"

namespace pennon_core::avm1::globals::displacement_map_filter {

namespace {

using Data = DisplacementMapFilterData;
using Mode = pennon_render::DisplacementMapFilterMode;
namespace fv = filter_values;

// x and y of flash.geom.Point made as a script's new would make it.
Result<Value> new_point(Activation& a, int32_t x, int32_t y) {
    auto global = a.host().global_object(a.swf_version());
    if (!global) return Value();
    Object at = *global;
    for (const char* step : {"flash", "geom", "Point"}) {
        auto v = at.get_data(pennon_wstr::WStr::from_latin1(step), a.swf_version());
        if (!v || !v->is_object()) return Value();
        at = v->get_object();
    }
    const Value args[] = {Value::number(x), Value::number(y)};
    auto made = PENNON_TRY(at.construct(a, args));
    return made;
}

Result<Value> displacement_map_get(Activation& a, const Data& d, uint16_t index) {
    switch (index) {
        case 1: {
            if (!d.map_bitmap) return Value();
            std::optional<Value> proto;
            if (auto p = package_prototype(a, a.swf_version(), "display", "BitmapData")) proto = Value::object(*p);
            return Value::object(Object::new_impl(
                a.gc(), proto, NativeObject::with_handle(NativeObject::Kind::BitmapData, d.map_bitmap)));
        }
        case 3: return new_point(a, d.point_x, d.point_y);
        case 5: return Value::number(d.component_x);
        case 7: return Value::number(d.component_y);
        case 9: return num(d.scale_x);
        case 11: return num(d.scale_y);
        case 13: {
            const char* names[] = {"clamp", "color", "ignore", "wrap"};
            return Value::string(AvmString::new_ascii_static(a.gc(), names[static_cast<int>(d.mode)]));
        }
        case 15: return fv::color_out(d.color);
        case 17: return fv::alpha_out(d.color.a);
        default: return Value();
    }
}

// NaN gives 0; values past the 32-bit range give its lowest value.
int32_t point_coordinate(double x) {
    if (std::isnan(x)) return 0;
    if (x > 2147483647.0 || x < -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(x);
}

Result<void> set_point(Activation& a, pennon_gc::Gc<Data> record, Value v) {
    int32_t px = 0, py = 0;
    if (v.is_object()) {
        const Object o = v.get_object();
        auto x = o.get_local_stored(pennon_wstr::WStr::from_latin1("x"), a);
        auto y = o.get_local_stored(pennon_wstr::WStr::from_latin1("y"), a);
        if (x && y) {
            auto fx = PENNON_TRY(x->coerce_to_f64(a));
            auto fy = PENNON_TRY(y->coerce_to_f64(a));
            px = point_coordinate(fx);
            py = point_coordinate(fy);
        }
    }
    Data& d = record.write(a.gc());
    d.point_x = px;
    d.point_y = py;
    return {};
}

Result<float> scale(Activation& a, Value v) {
    auto x = PENNON_TRY(v.coerce_to_f64(a));
    return static_cast<float>(std::fmin(std::fmax(x, -65535.0), 65535.0));
}

Result<void> displacement_map_set(Activation& a, pennon_gc::Gc<Data> record, uint16_t index, Value v) {
    auto& mc = a.gc();
    switch (index) {
        case 2:
            if (v.is_object() && v.get_object().native().kind == NativeObject::Kind::BitmapData)
                record.write(mc).map_bitmap = v.get_object().native().handle;
            break;
        case 4: return set_point(a, record, v);
        case 6:
        case 8: {
            auto x = PENNON_TRY(v.coerce_to_u32(a));
            (index == 6 ? record.write(mc).component_x : record.write(mc).component_y) = static_cast<int32_t>(x);
            break;
        }
        case 10:
        case 12: {
            auto x = PENNON_TRY(scale(a, v));
            (index == 10 ? record.write(mc).scale_x : record.write(mc).scale_y) = x;
            break;
        }
        case 14: {
            auto s = PENNON_TRY(v.coerce_to_string(a));
            pennon_wstr::WStr w(s);
            Mode m = Mode::Wrap;
            if (w == pennon_wstr::WStr::from_latin1("clamp")) m = Mode::Clamp;
            else if (w == pennon_wstr::WStr::from_latin1("color")) m = Mode::Color;
            else if (w == pennon_wstr::WStr::from_latin1("ignore")) m = Mode::Ignore;
            record.write(mc).mode = m;
            break;
        }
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

constexpr uint16_t kDisplacementMapSetters[] = {2, 4, 6, 8, 10, 12, 14, 16, 18};

}  // namespace

Result<Value> method(Activation& a, Object this_obj, std::span<const Value> args, uint16_t index) {
    constexpr auto kind = NativeObject::Kind::DisplacementMapFilter;
    if (index == 0)
        return construct_filter<Data>(a, this_obj, args, kind, kDisplacementMapSetters, displacement_map_set);
    return access_filter<Data>(a, this_obj, args, index, filter_record<Data>(this_obj, kind), displacement_map_get,
                               displacement_map_set);
}

}  // namespace pennon_core::avm1::globals::displacement_map_filter
