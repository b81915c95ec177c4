// flash.geom.ColorTransform: eight free-standing numbers, combined and
// printed; the clip's colour transform takes them through Transform.
#include <cmath>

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

Result<Value> to_string(Activation& a, Object this_obj) {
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

Result<Value> method(Activation& a, Object this_obj, std::span<const Value> args, uint16_t index) {
    if (index == 201) return to_string(a, this_obj);
    auto record = record_of(this_obj);
    if (!record) return Value();
    const double* v = (*record)->v;
    if (index < 8) return num(v[index]);
    if (index == 8) {
        const uint32_t rgb = (static_cast<uint32_t>(wrap_i32(v[4])) << 16) +
                             (static_cast<uint32_t>(wrap_i32(v[5])) << 8) + static_cast<uint32_t>(wrap_i32(v[6]));
        return Value::number(rgb);
    }
    if (index >= 100 && index < 108) {
        if (args.empty()) return Value();
        const double x = PENNON_TRY(args[0].coerce_to_f64(a));
        record->write(a.gc()).v[index - 100] = x;
        return Value();
    }
    if (index == 108) {
        if (args.empty()) return Value();
        const int32_t rgb = PENNON_TRY(args[0].coerce_to_i32(a));
        double* w = record->write(a.gc()).v;
        w[0] = w[1] = w[2] = 0;
        w[4] = (rgb >> 16) & 255;
        w[5] = (rgb >> 8) & 255;
        w[6] = rgb & 255;
        return Value();
    }
    if (index == 200) {
        if (args.empty() || !args[0].is_object()) return Value();
        auto other = record_of(args[0].get_object());
        if (!other) return Value();
        const ColorTransformData o = **other;
        double* w = record->write(a.gc()).v;
        for (int i = 0; i < 4; ++i) {
            w[4 + i] = o.v[4 + i] * w[i] + w[4 + i];
            w[i] = w[i] * o.v[i];
        }
        return Value();
    }
    return Value();
}

}  // namespace pennon_core::avm1::globals::color_transform
