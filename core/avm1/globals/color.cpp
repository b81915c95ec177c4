// Color: the colour transform of the clip its "target" names, set from an
// RGB value or an object of percentages and offsets.
#include <cmath>

#include "core/avm1/array_builder.hpp"
#include "core/avm1/globals/class_bindings.hpp"
#include "core/avm1/globals/common.hpp"
#include "core/avm1/globals/geometry.hpp"
#include "core/avm1/object_data.hpp"
#include "core/display/ops.hpp"
#include "core/rules/display_numbers.hpp"
#include "core/rules/units.hpp"

namespace pennon_core::avm1::globals::color {

namespace {

using pennon_display::DisplayObject;

Result<std::optional<DisplayObject>> color_target(Activation& a, Object this_obj) {
    auto target = PENNON_TRY(this_obj.get_opt(AvmString::new_ascii_static(a.gc(), "target"), a, false));
    if (!target || target->is_undefined()) return std::optional<DisplayObject>();
    return resolve_display_target(a, *target);
}

void mark_by_script(const DisplayObject& o) {
    o.base_mut().flags |= pennon_display::flag::TRANSFORMED_BY_SCRIPT;
    if (auto p = o.base().parent) pennon_display::invalidate_cached_bitmap(*p);
}

Result<Value> color_set_rgb(Activation& a, Object this_obj, std::span<const Value> args) {
    auto target = PENNON_TRY(color_target(a, this_obj));
    if (!target) return Value();
    mark_by_script(*target);
    const uint32_t rgb = PENNON_TRY(arg(args, 0).coerce_to_u32(a));
    swf::ColorTransform ct = target->base().color_transform;
    ct.r_multiply = ct.g_multiply = ct.b_multiply = swf::Fixed8{0};
    ct.r_add = static_cast<int16_t>((rgb >> 16) & 255);
    ct.g_add = static_cast<int16_t>((rgb >> 8) & 255);
    ct.b_add = static_cast<int16_t>(rgb & 255);
    pennon_display::set_color_transform_by_script(*target, ct);
    return Value();
}

Result<Value> color_get_rgb(Activation& a, Object this_obj, std::span<const Value>) {
    auto target = PENNON_TRY(color_target(a, this_obj));
    if (!target) return Value();
    const swf::ColorTransform& ct = target->base().color_transform;
    const uint32_t v = (static_cast<uint32_t>(static_cast<int32_t>(ct.r_add)) << 16) |
                       (static_cast<uint32_t>(static_cast<int32_t>(ct.g_add)) << 8) |
                       static_cast<uint32_t>(static_cast<int32_t>(ct.b_add));
    return Value::number(static_cast<int32_t>(v));
}

Result<Value> set_transform(Activation& a, Object this_obj, std::span<const Value> args) {
    auto target = PENNON_TRY(color_target(a, this_obj));
    if (!target) return Value();
    mark_by_script(*target);
    const Object o = PENNON_TRY(arg(args, 0).coerce_to_object_or_bare(a));
    swf::ColorTransform ct = target->base().color_transform;
    const char* mul_names[] = {"ra", "ga", "ba", "aa"};
    const char* add_names[] = {"rb", "gb", "bb", "ab"};
    swf::Fixed8* muls[] = {&ct.r_multiply, &ct.g_multiply, &ct.b_multiply, &ct.a_multiply};
    int16_t* adds[] = {&ct.r_add, &ct.g_add, &ct.b_add, &ct.a_add};
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < 4; ++i) {
            const char* n = pass == 0 ? mul_names[i] : add_names[i];
            const AvmString name = AvmString::new_ascii_static(a.gc(), n);
            if (!o.has_own_property(a, name)) continue;
            auto v = PENNON_TRY(o.get_opt(name, a, false));
            const double x = PENNON_TRY(v.value_or(Value()).coerce_to_f64(a));
            if (pass == 0) *muls[i] = swf::Fixed8{pennon_rules::avm1_wrapping_i16(x * 256.0 / 100.0)};
            else *adds[i] = pennon_rules::avm1_wrapping_i16(x);
        }
    }
    pennon_display::set_color_transform_by_script(*target, ct);
    return Value();
}

Result<Value> get_transform(Activation& a, Object this_obj, std::span<const Value>) {
    auto target = PENNON_TRY(color_target(a, this_obj));
    if (!target) return Value();
    const swf::ColorTransform ct = target->base().color_transform;
    std::optional<Value> proto;
    if (auto g = a.host().global_object(a.swf_version())) {
        if (auto ctor = g->get_data(pennon_wstr::WStr::from_latin1("Object"), a.swf_version());
            ctor && ctor->is_object())
            proto = ctor->get_object().get_data(pennon_wstr::WStr::from_latin1("prototype"), a.swf_version());
    }
    const Object out = Object::new_plain(a.gc(), proto);
    const std::pair<const char*, double> parts[] = {{"ra", pennon_rules::avm1_multiplier_percent(ct.r_multiply.raw)},
                                                    {"ga", pennon_rules::avm1_multiplier_percent(ct.g_multiply.raw)},
                                                    {"ba", pennon_rules::avm1_multiplier_percent(ct.b_multiply.raw)},
                                                    {"aa", pennon_rules::avm1_multiplier_percent(ct.a_multiply.raw)},
                                                    {"rb", double(ct.r_add)},
                                                    {"gb", double(ct.g_add)},
                                                    {"bb", double(ct.b_add)},
                                                    {"ab", double(ct.a_add)}};
    for (const auto& [n, v] : parts) PENNON_TRY_VOID(out.set(AvmString::new_ascii_static(a.gc(), n), num(v), a));
    return Value::object(out);
}

}  // namespace

Result<Value> constructor(Activation& a, Object this_obj, std::span<const Value> args) {
    this_obj.define_value(a.gc(), AvmString::new_ascii_static(a.gc(), "target"), arg(args, 0),
                          attr::DONT_ENUM | attr::DONT_DELETE | attr::READ_ONLY);
    // A native constructor's result is what new gives.
    return Value::object(this_obj);
}

namespace {

constexpr uint16_t kFixed = attr::DONT_ENUM | attr::DONT_DELETE | attr::READ_ONLY;

constexpr Member kMembers[] = {
    method("setRGB", color_set_rgb, kFixed),
    method("setTransform", set_transform, kFixed),
    method("getRGB", color_get_rgb, kFixed),
    method("getTransform", get_transform, kFixed),
};

}  // namespace

constexpr ClassBinding binding{.name = "Color", .call = empty_native, .construct = constructor, .prototype = kMembers};

}  // namespace pennon_core::avm1::globals::color
