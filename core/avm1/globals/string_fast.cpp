// Members of primitive strings without boxing: "length" and calls of the
// untouched native String methods, as long as the script kept the
// environment's own String class and prototype.
#include <algorithm>
#include <cstdint>
#include <iterator>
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

// The slot of `name` in `o`'s map, the map observed (so that the slot stays
// in the epoch); null when missing.
const Property* observed_slot(Object o, WStr name, bool cs) {
    const auto& props = o.ptr()->properties;
    const uint32_t pos = props.find(name, cs);
    if (pos == PropertyMap<Property>::NONE) return nullptr;
    props.observe();
    return &props.value(pos);
}

[[gnu::always_inline]] inline bool holds(const Property* p, Object o) {
    return p && p->value.is_object() && p->value.get_object() == o;
}

// The memo's slots, proved plain and visible in its epoch for its version,
// still hold the environment's own String and prototype: only their values
// can have changed since.
[[gnu::always_inline]] inline bool memo_holds(const StringFastMemo& m, const GlobalEnv& env, uint8_t version) {
    return m.epoch == lookup_epoch() && m.version == version && holds(m.ctor, env.string_ctor) &&
           holds(m.proto, env.string_proto);
}

bool original_wrapper(Activation& a, const GlobalEnv& env) {
    StringFastMemo& m = env.string_fast;
    const uint8_t version = a.swf_version();
    if (memo_holds(m, env, version)) return true;
    const auto ctor = env.global.own_plain_value(a, a.common().str_String);
    if (!ctor || !ctor->is_object() || !(ctor->get_object() == env.string_ctor)) return false;
    const auto proto = env.string_ctor.get_data(a.common().str_prototype, version);
    if (!proto || !proto->is_object() || !(proto->get_object() == env.string_proto)) return false;
    const uint64_t epoch = lookup_epoch();
    m = StringFastMemo{};
    m.ctor = observed_slot(env.global, a.common().str_String, a.is_case_sensitive());
    m.proto = observed_slot(env.string_ctor, a.common().str_prototype, case_sensitive_for(version));
    m.epoch = epoch;
    m.version = version;
    return true;
}

// The first of a name's four slots.
[[gnu::always_inline]] inline size_t memo_home(const void* key) {
    return (reinterpret_cast<uintptr_t>(key) * 0x9E3779B97F4A7C15ull) >> 60;
}

// The slot that holds `name`, else the one to keep it in: four places from
// its home, the first free one, else the home. The names of a loop's calls
// (at most the thirteen methods) rarely push each other out.
[[gnu::always_inline]] inline StringFastMemo::Method& method_slot(StringFastMemo& m, AvmString name) {
    constexpr size_t kSlots = std::size(StringFastMemo{}.methods);
    static_assert(kSlots == 16, "the home is the hash's top four bits");
    const void* key = name.repr().get();
    const size_t home = memo_home(key);
    StringFastMemo::Method* free = nullptr;
    for (size_t i = 0; i < 4; ++i) {
        StringFastMemo::Method& slot = m.methods[(home + i) % kSlots];
        if (slot.name == key) return slot;
        if (!slot.name && !free) free = &slot;
    }
    return free ? *free : m.methods[home];
}

// The String method's place in string_methods, or none.
std::optional<size_t> method_index(Activation& a, const GlobalEnv& env, AvmString name) {
    StringFastMemo::Method& slot = method_slot(env.string_fast, name);
    if (slot.name == name.repr().get() && slot.index < env.string_methods.size() &&
        holds(slot.slot, env.string_methods[slot.index]))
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
    if (name.is_interned() && env.string_fast.epoch == lookup_epoch() &&
        index < globals::string::direct_methods().size())
        slot = {name.repr().get(), observed_slot(env.string_proto, name, a.is_case_sensitive()),
                static_cast<uint32_t>(index)};
    return index;
}

}  // namespace

bool has_original_string_wrapper(Activation& a) {
    if (!a.avm1) return false;
    return original_wrapper(a, a.avm1->env_for(a.swf_version()));
}

namespace {

// string_length past the common case: the name compared by its text, the
// wrapper checked by name.
[[gnu::noinline]] std::optional<Value> string_length_found(Activation& a, const GlobalEnv& env, AvmString s,
                                                           AvmString name) {
    if (!AvmString::ptr_eq(name, a.common().str_length) && !name_is(a, name, "length")) return std::nullopt;
    if (!original_wrapper(a, env)) return std::nullopt;
    return Value::number(s.len());
}

}  // namespace

std::optional<Value> string_length(Activation& a, AvmString s, AvmString name) {
    if (!a.avm1) return std::nullopt;
    // The memo's check inline: a loop reads the lengths of many texts.
    const uint8_t version = a.swf_version();
    const GlobalEnv& env = a.avm1->env_for(version);
    if (AvmString::ptr_eq(name, a.common().str_length) && memo_holds(env.string_fast, env, version))
        return Value::number(s.len());
    return string_length_found(a, env, s, name);
}

std::optional<Value> string_function_call(Activation& a, const Value& callee, std::span<const Value> args) {
    if (!a.avm1 || args.size() != 1 || !args[0].is_primitive() || !callee.is_object()) return std::nullopt;
    if (!(callee.get_object() == a.avm1->env_for(a.swf_version()).string_ctor)) return std::nullopt;
    if (args[0].is_string()) return args[0];
    auto text = args[0].coerce_to_string(a);
    if (!text) return std::nullopt;
    return Value::string(*text);
}

// string_method_work past the memo: the wrapper and the method checked by
// name, and kept.
[[gnu::noinline]] globals::string::StringMethod string_method_found(Activation& a, const GlobalEnv& env,
                                                                    AvmString name) {
    const auto direct = globals::string::direct_methods();
    if (!original_wrapper(a, env)) return nullptr;
    const auto index = method_index(a, env, name);
    if (!index || *index >= direct.size()) return nullptr;
    return direct[*index];
}

globals::string::StringMethod string_method_work(Activation& a, AvmString name) {
    if (!a.avm1) return nullptr;
    const uint8_t version = a.swf_version();
    const GlobalEnv& env = a.avm1->env_for(version);
    const StringFastMemo& m = env.string_fast;
    // The method this name found last in the memo's epoch: no lookup at all.
    // Slots are only ever emptied all at once, so the probe ends at the first
    // empty one.
    if (memo_holds(m, env, version)) {
        const void* key = name.repr().get();
        const size_t home = memo_home(key);
        for (size_t i = 0; i < 4; ++i) {
            const StringFastMemo::Method& slot = m.methods[(home + i) % std::size(m.methods)];
            if (slot.name == key) {
                // Its index was checked against both lists when it was kept.
                if (holds(slot.slot, env.string_methods.data()[slot.index]))
                    return globals::string::direct_methods().data()[slot.index];
                break;
            }
            if (!slot.name) break;
        }
    }
    return string_method_found(a, env, name);
}

std::optional<Result<Value>> call_string_method(Activation& a, AvmString s, AvmString name,
                                                std::span<const Value> args) {
    if (const auto work = string_method_work(a, name)) return work(a, s, args);
    return std::nullopt;
}

}  // namespace pennon_core::avm1
