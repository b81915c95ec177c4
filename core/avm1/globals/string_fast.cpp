// Members of primitive strings without boxing: "length" and calls of the
// untouched native String methods, as long as the script kept the
// environment's own String class and prototype.
#include <algorithm>

#include "core/avm1/function.hpp"
#include "core/avm1/globals/string.hpp"
#include "core/avm1/object_data.hpp"
#include "core/avm1/runtime.hpp"
#include "wstr/ops.hpp"

namespace pennon_core::avm1 {

namespace {

bool name_is(Activation& a, WStr name, std::string_view text) {
    const WStr t = WStr::from_latin1(text);
    return a.is_case_sensitive() ? pennon_wstr::ops::str_eq(name, t) : pennon_wstr::ops::str_eq_ignore_case(name, t);
}

}  // namespace

bool has_original_string_wrapper(Activation& a) {
    if (!a.avm1) return false;
    const GlobalEnv& env = a.avm1->env_for(a.swf_version());
    const auto ctor = env.global.own_plain_value(a, a.common().str_String);
    if (!ctor || !ctor->is_object() || !(ctor->get_object() == env.string_ctor)) return false;
    const auto proto = env.string_ctor.get_data(a.common().str_prototype, a.swf_version());
    return proto && proto->is_object() && proto->get_object() == env.string_proto;
}

std::optional<Value> string_length(Activation& a, AvmString s, AvmString name) {
    if (!name_is(a, name, "length") || !has_original_string_wrapper(a)) return std::nullopt;
    return Value::number(s.len());
}

std::optional<Result<Value>> call_string_method(Activation& a, AvmString s, AvmString name,
                                                std::span<const Value> args) {
    for (const char* declined : {"length", "__proto__", "__constructor__", "constructor"})
        if (name_is(a, name, declined)) return std::nullopt;
    if (!has_original_string_wrapper(a)) return std::nullopt;
    const GlobalEnv& env = a.avm1->env_for(a.swf_version());
    const auto method = env.string_proto.own_plain_value(a, name);
    if (!method || !method->is_object()) return std::nullopt;
    const Object m = method->get_object();
    const auto it = std::find(env.string_methods.begin(), env.string_methods.end(), m);
    const auto direct = globals::string::direct_methods();
    if (it == env.string_methods.end() || !m.is_function() ||
        static_cast<size_t>(it - env.string_methods.begin()) >= direct.size())
        return std::nullopt;
    return direct[static_cast<size_t>(it - env.string_methods.begin())](a, s, args);
}

}  // namespace pennon_core::avm1
