// Members of primitive strings without boxing: "length" and calls of the
// untouched native String methods, as long as the script kept the
// environment's own String class and prototype.
#include <algorithm>
#include <cstdint>
#include <optional>

#include "core/avm1/function.hpp"
#include "core/avm1/globals/string.hpp"
#include "core/avm1/object_data.hpp"
#include "core/avm1/property_name.hpp"
#include "core/avm1/runtime.hpp"
#include "wstr/ops.hpp"

namespace pennon_core::avm1 {

namespace {

bool name_is(Activation& a, WStr name, std::string_view text) {
    const WStr t = WStr::from_latin1(text);
    return a.is_case_sensitive() ? pennon_wstr::ops::str_eq(name, t) : pennon_wstr::ops::str_eq_ignore_case(name, t);
}

// A visible value without accessors that is `o`.
bool holds_plain(const Property& p, Object o, uint8_t version) {
    return !p.getter && !is_hidden(p.attributes, version) && p.value.is_object() && p.value.get_object() == o;
}

// The slot of `name` in `o`'s map, the map observed (so that the slot stays
// in the epoch); null when missing.
const Property* observed_slot(Object o, WStr name, bool cs) {
    const auto& props = o.ptr()->properties;
    const uint32_t pos = props.find(name, cs);
    if (pos == PropertyMap<Property>::NONE) return nullptr;
    props.observe();
    return &props.value(pos);
}

bool original_wrapper(Activation& a, const GlobalEnv& env) {
    StringFastMemo& m = env.string_fast;
    const uint8_t version = a.swf_version();
    if (m.epoch == lookup_epoch() && m.ctor && holds_plain(*m.ctor, env.string_ctor, version) && m.proto &&
        m.proto->value.is_object() && m.proto->value.get_object() == env.string_proto)
        return true;
    const auto ctor = env.global.own_plain_value(a, a.common().str_String);
    if (!ctor || !ctor->is_object() || !(ctor->get_object() == env.string_ctor)) return false;
    const auto proto = env.string_ctor.get_data(a.common().str_prototype, version);
    if (!proto || !proto->is_object() || !(proto->get_object() == env.string_proto)) return false;
    const uint64_t epoch = lookup_epoch();
    m = StringFastMemo{};
    m.ctor = observed_slot(env.global, a.common().str_String, a.is_case_sensitive());
    m.proto = observed_slot(env.string_ctor, a.common().str_prototype, case_sensitive_for(version));
    m.epoch = epoch;
    return true;
}

// The String method's place in string_methods, or none.
std::optional<size_t> method_index(Activation& a, const GlobalEnv& env, AvmString name) {
    StringFastMemo::Method& slot = env.string_fast.methods[(reinterpret_cast<uintptr_t>(name.repr().get()) >> 4) & 7];
    const uint8_t version = a.swf_version();
    if (slot.name == name.repr().get() && slot.slot && slot.index < env.string_methods.size() &&
        holds_plain(*slot.slot, env.string_methods[slot.index], version))
        return slot.index;
    for (const char* declined : {"length", "__proto__", "__constructor__", "constructor"})
        if (name_is(a, name, declined)) return std::nullopt;
    const auto method = env.string_proto.own_plain_value(a, name);
    if (!method || !method->is_object()) return std::nullopt;
    const Object m = method->get_object();
    const auto it = std::find(env.string_methods.begin(), env.string_methods.end(), m);
    if (it == env.string_methods.end() || !m.is_function()) return std::nullopt;
    const auto index = static_cast<size_t>(it - env.string_methods.begin());
    // Kept for this epoch (the memo's wrapper slots are this epoch's).
    if (name.is_interned() && env.string_fast.epoch == lookup_epoch())
        slot = {name.repr().get(), observed_slot(env.string_proto, name, a.is_case_sensitive()),
                static_cast<uint32_t>(index)};
    return index;
}

}  // namespace

bool has_original_string_wrapper(Activation& a) {
    if (!a.avm1) return false;
    return original_wrapper(a, a.avm1->env_for(a.swf_version()));
}

std::optional<Value> string_length(Activation& a, AvmString s, AvmString name) {
    if (!name_is(a, name, "length") || !has_original_string_wrapper(a)) return std::nullopt;
    return Value::number(s.len());
}

std::optional<Result<Value>> call_string_method(Activation& a, AvmString s, AvmString name,
                                                std::span<const Value> args) {
    if (!has_original_string_wrapper(a)) return std::nullopt;
    const auto index = method_index(a, a.avm1->env_for(a.swf_version()), name);
    const auto direct = globals::string::direct_methods();
    if (!index || *index >= direct.size()) return std::nullopt;
    return direct[*index](a, s, args);
}

}  // namespace pennon_core::avm1
