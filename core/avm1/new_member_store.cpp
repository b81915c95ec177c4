// The new member's store through the SetMember entry, and its fill.
#include "core/avm1/new_member_store.hpp"

#include "core/avm1/activation.hpp"
#include "core/avm1/lookup_cache.hpp"
#include "core/avm1/object_data.hpp"
#include "core/avm1/property_name.hpp"
#include "wstr/ops.hpp"

namespace pennon_core::avm1::detail {

namespace {

constexpr uint32_t kNone = PropertyMap<Property>::NONE;

// What a SetMember entry keeps in `function` when it proves no accessor of
// its name from `holder` on: the first for a name append_small takes (asked
// once, at the fill), the second for one it never takes.
inline constexpr char kNoAccessor = 4;
inline constexpr char kNoAccessorOther = 5;

// Whether no level from `first` on holds `name` as an accessor (the setter
// search of the general assignment finds nothing), the chain ending within
// the walk's limit; every map passed is observed.
bool chain_without_accessor(Value first, AvmString name, uint64_t hash) {
    Value cur = first;
    for (uint32_t depth = 1; depth < kMaxProtoDepth && cur.is_object(); ++depth) {
        const Object level = cur.get_object();
        if (level.ptr()->native.kind == NativeObject::Kind::Super) return false;
        const auto& props = level.ptr()->properties;
        props.observe();
        if (const uint32_t pos = props.find_hashed(name, hash, true); pos != kNone) {
            const Property& p = props.value(pos);
            if (p.getter || p.setter) return false;
        }
        cur = level.proto_value();
    }
    return !cur.is_object();
}

// The position of `name` in `props` as find_hashed gives it; the name's
// text asked for only past the map's bits for the hash (`bits`, made once).
[[gnu::always_inline]] inline uint32_t find_named(const PropertyMap<Property>& props, AvmString name, uint64_t hash,
                                                  uint64_t bits) {
    return props.may_hold_bits(bits) ? props.find_walked(name, hash, true) : kNone;
}

// Whether the chain from `first` reaches the entry's holder within a few
// levels that hold no accessor of the name (checked here: one op's
// receivers are a class's instances and its subclasses'); the levels
// passed are observed, so that the answer holds in the entry's epoch.
bool reaches_holder(Value first, AvmString name, const ScopeLookupCache& cache) {
    Value cur = first;
    for (int depth = 0; depth < 4 && cur.is_object(); ++depth) {
        const Object level = cur.get_object();
        if (level == cache.holder) return true;
        if (level.ptr()->native.kind == NativeObject::Kind::Super) return false;
        const auto& props = level.ptr()->properties;
        props.observe();
        if (const uint32_t pos = find_named(props, name, cache.hash, cache.display_bits); pos != kNone) {
            const Property& p = props.value(pos);
            if (p.getter || p.setter) return false;
        }
        cur = first_proto(level);
    }
    return false;
}

// A new member append_small does not take (a map grown past its room, or
// a name it never takes).
[[gnu::noinline]] void append_other(PropertyMap<Property>& props, AvmString name, uint64_t hash, const Property& p) {
    props.append(name, hash, p);
}

// The fill, out of line: the store's own path then keeps a light frame.
[[gnu::noinline]] bool fill_new_member(Activation& a, Object o, AvmString name, ScopeLookupCache& cache) {
    const uint8_t version = a.swf_version();
    const ObjectData& data = *o.ptr();
    if (version < 7 || data.native.kind != NativeObject::Kind::None || data.has_watchers()) return false;
    const Value first = first_proto(o);
    if (!first.is_object()) return false;
    // A name the op's entries keep (interned), never the prototype link, in
    // a map that does not hold it.
    if (name.is_empty() || !name.is_interned() ||
        (name.len() == 9 && pennon_wstr::ops::str_eq_ignore_case(name, WStr::from_latin1("__proto__"))))
        return false;
    const uint64_t hash = name_hash(name);
    if (data.properties.find_hashed(name, hash, true) != kNone) return false;
    // Taken before the walk observes the maps.
    const uint64_t epoch = lookup_epoch();
    if (!chain_without_accessor(first, name, hash)) return false;
    cache.name = name.repr().get();
    cache.version = version;
    cache.epoch = epoch;
    cache.hash = hash;
    cache.display_bits = PropertyMap<Property>::name_bits(hash);
    cache.holder = first.get_object();
    cache.function = PropertyMap<Property>::small_name(name) ? &kNoAccessor : &kNoAccessorOther;
    cache.receiver = nullptr;
    cache.property = nullptr;
    // A slot no map has: SetMember's own-member check, asked before this
    // store, fails at its bounds instead of at the slot's name.
    cache.slot = kNone;
    // A clip's display entry reads `holder` as a chain holding no entry of
    // the name at all: it is filled again for the next clip.
    cache.display = 0;
    return false;
}

// The append of the new member, its checks passed.
[[gnu::always_inline]] inline void append_new(Activation& a, Object o, AvmString name, const Value& value,
                                              ScopeLookupCache& cache) {
    a.bound_text_reads.clear();
    auto& props = o.ptr().write(a.gc()).properties;
    const uint32_t id = next_property_id();
    if (cache.function != &kNoAccessor || !props.append_small(name, cache.hash, cache.display_bits, value, Object(),
                                                              Object(), id, uint16_t{0})) [[unlikely]]
        append_other(props, name, cache.hash, Property{value, {}, {}, id, 0});
}

// The store where the receiver's prototype is neither the holder itself
// nor the last one proved to reach it (a subclass's instance, or a
// prototype link the map does not keep): the chain is walked up to the
// holder first, and its first level kept in `receiver` for the next.
[[gnu::noinline]] bool store_through_chain(Activation& a, Object o, AvmString name, const Value& value,
                                           ScopeLookupCache& cache) {
    const Value first = first_proto(o);
    if (!first.is_object() || !reaches_holder(first, name, cache)) return fill_new_member(a, o, name, cache);
    cache.receiver = first.get_object().ptr().get();
    append_new(a, o, name, value, cache);
    return true;
}

}  // namespace

bool store_new_member(Activation& a, Object o, AvmString name, const Value& value, ScopeLookupCache& cache) {
    // (A filled entry's version is 7 or later.)
    if ((cache.function != &kNoAccessor && cache.function != &kNoAccessorOther) || cache.name != name.repr().get() ||
        cache.version != a.swf_version() || cache.epoch != lookup_epoch()) [[unlikely]]
        return fill_new_member(a, o, name, cache);
    const ObjectData& data = *o.ptr();
    // The receiver's filter bits refuse the name: it holds no such entry.
    if (data.native.kind != NativeObject::Kind::None || data.properties.may_hold_bits(cache.display_bits) ||
        data.has_watchers()) [[unlikely]]
        return fill_new_member(a, o, name, cache);
    // Its prototype is the holder the fill proved (a class's own instance)
    // or the level last proved to reach it (a subclass's).
    const auto& own = data.properties;
    if (const uint32_t pos = own.known_proto(); pos < PropertyMap<Property>::kProtoUnknown) {
        const Value& first = own.value(pos).value;
        if (first.is_object() &&
            (first.get_object() == cache.holder || first.get_object().ptr().get() == cache.receiver)) {
            append_new(a, o, name, value, cache);
            return true;
        }
    }
    return store_through_chain(a, o, name, value, cache);
}

}  // namespace pennon_core::avm1::detail
