#pragma once
// What `new` of a function makes before its body runs, inline for its
// callers (FunctionObject::new_instance and the cached NewObject): a call
// between NewObject and the record's writes cost each `new` a second frame.
#include <cstdint>

#include "core/avm1/activation.hpp"
#include "core/avm1/function.hpp"
#include "core/avm1/object_data.hpp"
#include "core/avm1/property_name.hpp"

namespace pennon_core::avm1::detail {

// Whether the live named entry at `slot` is `name` as spelled.
[[gnu::always_inline]] inline bool holds_spelled(const PropertyMap<Property>& props, uint32_t slot, AvmString name) {
    if (slot >= props.slot_count() || !props.live(slot) || props.run_index(slot) != PropertyMap<Property>::NONE)
        return false;
    const AvmString held = props.name(slot);
    return held.repr().get() == name.repr().get() || name_eq(held, name, true);
}

// find_hashed of a name as spelled, the position `slot` keeps tried first:
// an exact name is one entry of a map, so a live slot of that name is the
// one the search would find.
[[gnu::always_inline]] inline uint32_t find_spelled(const PropertyMap<Property>& props, AvmString name, uint64_t hash,
                                                    uint8_t& slot) {
    if (holds_spelled(props, slot, name)) return slot;
    const uint32_t pos = props.find_hashed(name, hash, true);
    slot = pos < FunctionData::kNoSlot ? static_cast<uint8_t>(pos) : FunctionData::kNoSlot;
    return pos;
}

// find_hashed of a name hashed at compile time, by find_spelled where
// names are exact.
[[gnu::always_inline]] inline uint32_t find_with_slot(const PropertyMap<Property>& props, AvmString name, uint64_t hash,
                                                      bool case_sensitive, uint8_t& slot) {
    return case_sensitive ? find_spelled(props, name, hash, slot) : props.find_hashed(name, hash, false);
}

// A plain object (its prototype `proto`, none when null) holding also
// `__constructor__` (and `constructor` too, with `constructor_too`) set to
// `callee`, hidden, written at once in the room kept.
[[gnu::always_inline]] inline Object made_instance(const Activation& a, const Value* proto, size_t room, Object callee,
                                                   bool constructor_too) {
    const auto& c = a.common();
    auto& mc = a.gc();
    constexpr uint64_t kProtoHash = folded_name_hash("__proto__");
    constexpr uint64_t kConstructorHash = folded_name_hash("__constructor__");
    constexpr uint64_t kCtorHash = folded_name_hash("constructor");
    // The common case, a new map given both entries in the room inside it:
    // what the steps below write.
    if (proto && !constructor_too && room + 1 <= PropertyMap<Property>::inline_room()) [[likely]] {
        const uint32_t id = next_property_ids(2);
        auto data = mc.alloc<ObjectData>();
        data.write(mc).properties.start_fresh(
            c.str___proto__, kProtoHash, Property{*proto, {}, {}, id, attr::DONT_ENUM | attr::DONT_DELETE},
            c.str___constructor__, kConstructorHash, Property{Value::object(callee), {}, {}, id + 1, attr::DONT_ENUM});
        return Object(data);
    }
    auto data = mc.alloc<ObjectData>();
    // One write of the new record, its first entries made together in the
    // room kept, their ids taken at once.
    auto& props = data.write(mc).properties;
    props.reserve_entries(room + (proto ? 1 : 0));
    uint32_t id = next_property_ids(constructor_too ? 3 : 2);
    Property ctor{Value::object(callee), {}, {}, id + 1, attr::DONT_ENUM};
    if (!proto || !props.start_with_proto_and(c.str___proto__, kProtoHash,
                                              Property{*proto, {}, {}, id, attr::DONT_ENUM | attr::DONT_DELETE},
                                              c.str___constructor__, kConstructorHash, ctor)) [[unlikely]] {
        if (proto)
            props.start_with_proto(c.str___proto__, kProtoHash,
                                   Property{*proto, {}, {}, id, attr::DONT_ENUM | attr::DONT_DELETE});
        props.append_known(c.str___constructor__, kConstructorHash, ctor);
    }
    if (constructor_too) [[unlikely]] {
        ctor.id = id + 2;
        props.append_known(c.str_constructor, kCtorHash, ctor);
    }
    return Object(data);
}

// FunctionObject::new_instance: the prototype read as get_data reads it
// (its name's hash known, its last position tried first), the new object
// made with its prototype link and constructor entries alone.
[[gnu::always_inline]] inline Object new_instance_inline(Object callee, const FunctionData& d, Activation& activation) {
    const auto& c = activation.common();
    constexpr uint64_t kPrototypeHash = folded_name_hash("prototype");
    const Value* proto = nullptr;
    const auto& fprops = callee.ptr()->properties;
    if (const uint32_t pos = find_with_slot(fprops, c.str_prototype, kPrototypeHash,
                                            case_sensitive_for(activation.swf_version()), d.prototype_slot);
        pos != PropertyMap<Property>::NONE)
        proto = &fprops.value(pos).value;
    return made_instance(activation, proto, d.instance_entries > 2 ? d.instance_entries - 1u : 1u, callee,
                         activation.swf_version() <= 6);
}

}  // namespace pennon_core::avm1::detail
