// flash.geom.ColorTransform: eight free-standing numbers, combined and
// printed; the clip's colour transform takes them through Transform.
#include <cmath>

#include "core/avm1/globals/class_bindings.hpp"
#include "core/avm1/globals/common.hpp"
#include "core/avm1/globals/geometry.hpp"
#include "core/avm1/object_data.hpp"
#include "fmt/format.h"

namespace pennon_core::avm1::globals::color_transform {

namespace {

using K = NativeObject::Kind;

std::optional<pennon_gc::Gc<ColorTransformData>> record_of(Object o) {
    const NativeObject& n = o.storage().native();
    if (n.kind != K::ColorTransform) return std::nullopt;
    return n.handle.downcast_unchecked<ColorTransformData>();
}

// ECMAScript ToInt32 of a double.
int32_t wrap_i32(double v) {
    if (!std::isfinite(v)) return 0;
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(std::fmod(std::trunc(v), 4294967296.0))));
}

Result<Value> transform_to_string(Activation& a, Object this_obj) {
    const char* names[] = {"redMultiplier", "greenMultiplier", "blueMultiplier", "alphaMultiplier",
                           "redOffset",     "greenOffset",     "blueOffset",     "alphaOffset"};
    std::string parts[8];
    for (int i = 0; i < 8; ++i) {
        auto v = PENNON_TRY(this_obj.get_opt(AvmString::new_ascii_static(a.gc(), names[i]), a, false));
        const AvmString s = PENNON_TRY(v.value_or(Value()).coerce_to_string(a));
        parts[i] = fmt::format("{}", s);
    }
    const std::string text = fmt::format(
        "(redMultiplier={}, greenMultiplier={}, blueMultiplier={}, alphaMultiplier={}, redOffset={}, "
        "greenOffset={}, blueOffset={}, alphaOffset={})",
        parts[0], parts[1], parts[2], parts[3], parts[4], parts[5], parts[6], parts[7]);
    return Value::string(AvmString::new_utf8(a.gc(), text));
}

}  // namespace

Result<Value> constructor(Activation& a, Object this_obj, std::span<const Value> args) {
    ColorTransformData d;
    if (args.size() >= 8) {
        for (size_t i = 0; i < 8; ++i) d.v[i] = PENNON_TRY(args[i].coerce_to_f64(a));
    } else if (args.size() == 1 && args[0].is_object()) {
        if (auto other = record_of(args[0].get_object())) d = **other;
    }
    this_obj.set_native(a.gc(),
                        NativeObject::with_handle(K::ColorTransform, a.gc().alloc<ColorTransformData>(d).erase()));
    return Value::object(this_obj);
}

namespace {

using Record = pennon_gc::Gc<ColorTransformData>;
using RecordNative = Result<Value> (*)(Activation&, Record, std::span<const Value>);

// A member on the record of `this`: undefined on other objects.
template <RecordNative F>
Result<Value> on_record(Activation& a, Object this_obj, std::span<const Value> args) {
    auto record = record_of(this_obj);
    if (!record) return Value();
    return F(a, *record, args);
}

// The eight numbers in record order: the red, green, blue and alpha
// multipliers, then the four offsets.
enum Channel : size_t {
    RedMultiplier,
    GreenMultiplier,
    BlueMultiplier,
    AlphaMultiplier,
    RedOffset,
    GreenOffset,
    BlueOffset,
    AlphaOffset
};

template <Channel C>
Result<Value> get_channel(Activation&, Record r, std::span<const Value>) {
    return num(r->v[C]);
}

template <Channel C>
Result<Value> set_channel(Activation& a, Record r, std::span<const Value> args) {
    if (args.empty()) return Value();
    const double x = PENNON_TRY(args[0].coerce_to_f64(a));
    r.write(a.gc()).v[C] = x;
    return Value();
}

Result<Value> get_rgb(Activation&, Record r, std::span<const Value>) {
    const double* v = r->v;
    const uint32_t rgb = (static_cast<uint32_t>(wrap_i32(v[RedOffset])) << 16) +
                         (static_cast<uint32_t>(wrap_i32(v[GreenOffset])) << 8) +
                         static_cast<uint32_t>(wrap_i32(v[BlueOffset]));
    return Value::number(rgb);
}

Result<Value> set_rgb(Activation& a, Record r, std::span<const Value> args) {
    if (args.empty()) return Value();
    const int32_t rgb = PENNON_TRY(args[0].coerce_to_i32(a));
    double* w = r.write(a.gc()).v;
    w[RedMultiplier] = w[GreenMultiplier] = w[BlueMultiplier] = 0;
    w[RedOffset] = (rgb >> 16) & 255;
    w[GreenOffset] = (rgb >> 8) & 255;
    w[BlueOffset] = rgb & 255;
    return Value();
}

Result<Value> concat(Activation& a, Record r, std::span<const Value> args) {
    if (args.empty() || !args[0].is_object()) return Value();
    auto other = record_of(args[0].get_object());
    if (!other) return Value();
    const ColorTransformData o = **other;
    double* w = r.write(a.gc()).v;
    for (int i = 0; i < 4; ++i) {
        w[4 + i] = o.v[4 + i] * w[i] + w[4 + i];
        w[i] = w[i] * o.v[i];
    }
    return Value();
}

Result<Value> to_string_method(Activation& a, Object this_obj, std::span<const Value>) {
    return transform_to_string(a, this_obj);
}

template <Channel C>
constexpr Member channel_getter(std::string_view name) {
    return getter(name, on_record<get_channel<C>>, 0);
}
template <Channel C>
constexpr Member channel_setter(std::string_view name) {
    return setter(name, on_record<set_channel<C>>);
}

constexpr Member kMembers[] = {
    channel_getter<AlphaMultiplier>("alphaMultiplier"),
    channel_setter<AlphaMultiplier>("alphaMultiplier"),
    channel_getter<RedMultiplier>("redMultiplier"),
    channel_setter<RedMultiplier>("redMultiplier"),
    channel_getter<GreenMultiplier>("greenMultiplier"),
    channel_setter<GreenMultiplier>("greenMultiplier"),
    channel_getter<BlueMultiplier>("blueMultiplier"),
    channel_setter<BlueMultiplier>("blueMultiplier"),
    channel_getter<AlphaOffset>("alphaOffset"),
    channel_setter<AlphaOffset>("alphaOffset"),
    channel_getter<RedOffset>("redOffset"),
    channel_setter<RedOffset>("redOffset"),
    channel_getter<GreenOffset>("greenOffset"),
    channel_setter<GreenOffset>("greenOffset"),
    channel_getter<BlueOffset>("blueOffset"),
    channel_setter<BlueOffset>("blueOffset"),
    getter("rgb", on_record<get_rgb>, 0),
    setter("rgb", on_record<set_rgb>),
    method("concat", on_record<concat>, 0),
    method_with_prototype("toString", to_string_method, 0),
};

}  // namespace

constexpr ClassBinding binding{
    .name = "ColorTransform", .call = empty_native, .construct = constructor, .prototype = kMembers};

}  // namespace pennon_core::avm1::globals::color_transform
