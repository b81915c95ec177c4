// The for-in steps of the decoded path. A loop reads each key of a map once,
// so a GetMember entry's last slot never answers twice; the slot next to it
// does, without the key's hash. Keys made from text and a counter are read
// with one hash of the name, and the keys of a plain object go on the stack
// from its map.
#include "core/avm1/for_in.hpp"

#include <cmath>

#include "core/avm1/actions.hpp"
#include "core/avm1/activation.hpp"
#include "core/avm1/context.hpp"
#include "core/avm1/lookup_cache.hpp"
#include "core/avm1/lookup_cache_hit.hpp"
#include "core/avm1/object_data.hpp"
#include "core/avm1/property_name.hpp"

namespace pennon_core::avm1::detail {

const Property* moved_member_slot(Object o, AvmString name, ScopeLookupCache& cache, uint8_t version) {
    if (version < 7 || name.is_empty() || !name.is_interned() || !member_slot_kind(o.ptr()->native.kind, true))
        return nullptr;
    const auto& props = o.ptr()->properties;
    const auto* repr = name.repr().get();
    uint32_t pos = PropertyMap<Property>::NONE;
    // Interned names compare by identity, and a map holds one entry of a
    // name from SWF 7: a slot named by this string is the entry.
    if (cache.slot != 0 && props.value_named(cache.slot - 1, repr)) pos = cache.slot - 1;
    else if (props.value_named(cache.slot + 1, repr)) pos = cache.slot + 1;
    else pos = props.find_hashed(name, name_hash(name), true);
    if (pos == PropertyMap<Property>::NONE || props.name(pos).repr().get() != repr ||
        (name.len() == 9 && pennon_wstr::ops::str_eq_ignore_case(name, WStr::from_latin1("__proto__"))))
        return nullptr;
    const Property& p = props.value(pos);
    if (p.getter || p.setter || (p.attributes != 0 && is_hidden(p.attributes, version))) return nullptr;
    cache.name = repr;
    cache.slot = pos;
    cache.version = version;
    cache.function = nullptr;
    return &p;
}

bool made_key_member(Activation& a, Object o, AvmString name, Value& out) {
    const uint8_t version = a.swf_version();
    const bool cs = a.is_case_sensitive();
    const uint64_t hash = name_hash(name);
    Object level = o;
    for (uint32_t depth = 0; depth < kMaxProtoDepth; ++depth) {
        const ObjectData& data = *level.ptr();
        const auto kind = data.native.kind;
        if (kind == NativeObject::Kind::Super || kind == NativeObject::Kind::Stage || data.native.is_display_object())
            return false;
        const auto& props = data.properties;
        if (const uint32_t pos = props.find_hashed(name, hash, cs); pos != PropertyMap<Property>::NONE) {
            const Property& p = props.value(pos);
            // A hidden entry is passed over, as the general read passes it.
            if (!is_hidden(p.attributes, version)) {
                if (p.getter || p.value.is_string()) return false;
                out = p.value;
                return true;
            }
        }
        const Value next = first_proto(level);
        if (!next.is_object()) {
            if (resolve_named()) return false;
            out = Value();
            return true;
        }
        level = next.get_object();
    }
    return false;
}

namespace {

bool enumerable_entries(const PropertyMap<Property>& props) {
    for (uint32_t pos = 0; pos < props.slot_count(); ++pos)
        if (props.live(pos) && (props.value(pos).attributes & attr::DONT_ENUM) == 0) return true;
    return false;
}

}  // namespace

bool push_own_keys(Activation& a, Object o) {
    const auto kind = o.ptr()->native.kind;
    if (kind == NativeObject::Kind::Super || kind == NativeObject::Kind::MovieClip ||
        kind == NativeObject::Kind::Button)
        return false;
    Value up = first_proto(o);
    for (uint32_t depth = 1; up.is_object(); ++depth) {
        const Object level = up.get_object();
        if (depth >= kMaxProtoDepth || level.ptr()->native.kind == NativeObject::Kind::Super ||
            enumerable_entries(level.ptr()->properties))
            return false;
        up = first_proto(level);
    }
    const auto& props = o.ptr()->properties;
    for (uint32_t pos = 0; pos < props.slot_count(); ++pos)
        if (props.live(pos) && (props.value(pos).attributes & attr::DONT_ENUM) == 0)
            stack_push(a,
                       Value::string(props.element_name(pos, [&](uint32_t i) { return a.context().index_name(i); })));
    return true;
}

bool moved_member_read(const Value& base, const Value& key, ScopeLookupCache& cache, uint8_t version, Value& out) {
    if (!key.is_string() || !base.is_object()) return false;
    const Property* p = moved_member_slot(base.get_object(), key.get_string(), cache, version);
    if (!p || p->value.is_string()) return false;
    out = p->value;
    return true;
}

}  // namespace pennon_core::avm1::detail
