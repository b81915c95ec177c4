// DisplacementMapFilter (ASnative 1111): pixels moved by the channels of a
// map bitmap.
#include <cmath>

#include "core/avm1/globals/class_bindings.hpp"
#include "core/avm1/globals/filter_binding.hpp"
#include "wstr/ops.hpp"

namespace pennon_core::avm1::globals::displacement_map_filter {

namespace {

using Data = DisplacementMapFilterData;
using Mode = pennon_render::DisplacementMapFilterMode;
using namespace filter_binding;

// x and y of flash.geom.Point made as a script's new would make it.
Result<Value> new_point(Activation& a, int32_t x, int32_t y) {
    // Looks the class up by name at each call, through the objects a script can see. If a step is
    // absent or not an object the result is undefined, not an error.
    auto global = a.host().global_object(a.swf_version());
    if (!global) return Value();
    Object at = *global;
    for (const char* step : {"flash", "geom", "Point"}) {
        auto v = at.get_data(pennon_wstr::WStr::from_latin1(step), a.swf_version());
        if (!v || !v->is_object()) return Value();
        at = v->get_object();
    }
    const Value args[] = {Value::number(x), Value::number(y)};
    // The constructor may run script, and its failure is passed on to whoever read the property.
    auto made = PENNON_TRY(at.construct(a, args));
    return made;
}

// Each read makes a new BitmapData object around the same handle, so two reads give different
// objects for one bitmap. Without a bitmap the result is undefined.
Result<Value> get_map_bitmap(Activation& a, const Data& d) {
    if (!d.map_bitmap) return Value();
    std::optional<Value> proto;
    // If the class can't be found, the object is still made, only without a prototype.
    if (auto p = package_prototype(a, a.swf_version(), "display", "BitmapData")) proto = Value::object(*p);
    return Value::object(
        Object::new_impl(a.gc(), proto, NativeObject::with_handle(NativeObject::Kind::BitmapData, d.map_bitmap)));
}

Result<void> set_map_bitmap(Activation& a, pennon_gc::Gc<Data> record, Value v) {
    // Any other value, null included, is ignored and the present bitmap stays; there is no way to
    // clear it here.
    if (v.is_object() && v.get_object().native().kind == NativeObject::Kind::BitmapData)
        record.write(a.gc()).map_bitmap = v.get_object().native().handle;
    return {};
}

// The point is built anew from the two stored integers, so a script that changes its x must assign
// the point back to move the map.
Result<Value> get_point(Activation& a, const Data& d) { return new_point(a, d.point_x, d.point_y); }

// NaN gives 0; values past the 32-bit range give its lowest value.
int32_t point_coordinate(double x) {
    if (std::isnan(x)) return 0;
    if (x > 2147483647.0 || x < -2147483648.0) return INT32_MIN;
    // Fractions are cut toward zero: -1.9 gives -1.
    return static_cast<int32_t>(x);
}

// A value that is not an object, or lacks x or y, resets the point to 0, 0 instead of leaving it.
Result<void> set_point(Activation& a, pennon_gc::Gc<Data> record, Value v) {
    int32_t px = 0, py = 0;
    if (v.is_object()) {
        const Object o = v.get_object();
        auto x = o.get_local_stored(pennon_wstr::WStr::from_latin1("x"), a);
        auto y = o.get_local_stored(pennon_wstr::WStr::from_latin1("y"), a);
        if (x && y) {
            // Both conversions come before the write to the record, so a failure in either leaves
            // the old point whole.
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
    // Limits the scale to 65535 either way: 70000 gives 65535. fmax prefers the operand that is a
    // number, so NaN gives -65535.
    return static_cast<float>(std::fmin(std::fmax(x, -65535.0), 65535.0));
}

Result<uint32_t> component(Activation& a, Value v) { return v.coerce_to_u32(a); }
Value component_out(Activation&, int32_t c) { return Value::number(c); }

Result<Value> get_mode(Activation& a, const Data& d) {
    // Indexed by the numeric value of Mode, so the names must follow the order of that enum.
    const char* names[] = {"clamp", "color", "ignore", "wrap"};
    return Value::string(AvmString::new_ascii_static(a.gc(), names[static_cast<int>(d.mode)]));
}

Result<void> set_mode(Activation& a, pennon_gc::Gc<Data> record, Value v) {
    auto s = PENNON_TRY(v.coerce_to_string(a));
    pennon_wstr::WStr w(s);
    // Text that matches none of the three names below, "wrap" among it, selects Wrap; an unknown
    // mode is no error.
    Mode m = Mode::Wrap;
    if (w == pennon_wstr::WStr::from_latin1("clamp")) m = Mode::Clamp;
    else if (w == pennon_wstr::WStr::from_latin1("color")) m = Mode::Color;
    else if (w == pennon_wstr::WStr::from_latin1("ignore")) m = Mode::Ignore;
    record.write(a.gc()).mode = m;
    return {};
}

// The order matters beyond this table, because kArguments takes the constructor's argument order
// from it. color and alpha both work on Data::color.
constexpr Property<Data> kProperties[] = {
    property<Data, get_map_bitmap, set_map_bitmap>("mapBitmap"),
    property<Data, get_point, set_point>("mapPoint"),
    field<Data, &Data::component_x, component, component_out>("componentX"),
    field<Data, &Data::component_y, component, component_out>("componentY"),
    field<Data, &Data::scale_x, scale, out::number>("scaleX"),
    field<Data, &Data::scale_y, scale, out::number>("scaleY"),
    property<Data, get_mode, set_mode>("mode"),
    color_field<Data, &Data::color>("color"),
    alpha_field<Data, &Data::color>("alpha"),
};
// Copies the setter of each property in table order, so the first constructor argument sets
// mapBitmap and the last sets alpha. Moving or adding a property changes the constructor as well.
constexpr auto kArguments = [] {
    std::array<Set<Data>, std::size(kProperties)> order{};
    for (size_t i = 0; i < order.size(); ++i) order[i] = kProperties[i].apply;
    return order;
}();
// The argument table is a template parameter, so it has to be a compile-time constant.
constexpr NativeFunction kConstruct = construct<Data, NativeObject::Kind::DisplacementMapFilter, kArguments>;
constexpr auto kMembers = prototype(kConstruct, kProperties);

}  // namespace

constexpr ClassBinding binding{.name = "DisplacementMapFilter",
                               .native_class = 1111,
                               .call = empty_native,
                               .construct = kConstruct,
                               .prototype = kMembers};

}  // namespace pennon_core::avm1::globals::displacement_map_filter
