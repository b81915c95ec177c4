#pragma once
// The check of a cached variable lookup at its use, inline for the call
// path (lookup_cache.cpp fills the entries).
#include "core/avm1/activation.hpp"
#include "core/avm1/bytecode_function.hpp"
#include "core/avm1/lookup_cache.hpp"
#include "core/avm1/object_data.hpp"
#include "core/avm1/property_name.hpp"
#include "core/avm1/runtime.hpp"
#include "core/avm1/scope.hpp"
#include "core/display/child_container.hpp"
#include "core/scripting/ecma_conversions.hpp"
#include "wstr/ops.hpp"

namespace pennon_core::avm1::detail {

// A call's local object that neither holds the name nor has a prototype:
// scope_resolve passes it by.
inline bool passes_local(Object o, WStr name, uint64_t hash, bool cs) {
    if (o.ptr()->native.kind != NativeObject::Kind::None) return false;
    const auto& props = o.ptr()->properties;
    if (props.is_empty()) return true;
    if (props.find_hashed(name, hash, cs) != PropertyMap<Property>::NONE) return false;
    return !o.proto_value().is_object();
}

// An `in_local` entry's variable in the running call's local object: the
// entry's slot, live, of the same (interned) name and plain; the entry
// then points at it, and while the epoch holds it holds for this call's
// scope (its map is observed from then on; no scope of the run is freed
// before the next epoch).
inline bool local_slot_check(Activation& a, const ScopeLookupCache& cache) {
    const Scope* s = a.scope.get();
    if (!s || s->kind != ScopeKind::Local) return false;
    const Object o = s->values;
    const auto& props = o.ptr()->properties;
    const Property* slot = props.value_named(cache.slot, cache.name);
    if (!slot) return false;
    const Property& p = *slot;
    if (p.getter || (p.attributes != 0 && is_hidden(p.attributes, cache.version))) return false;
    props.observe();
    note_lookup_fill();
    cache.holder = o;
    cache.property = const_cast<Property*>(&p);
    const_cast<ScopeLookupCache&>(cache).scope = s;
    return true;
}

// A cached lookup while the call's parameters (or `arguments` and `super`)
// wait and it has no local scope, so the activation's scope is the
// function's own: a waiting parameter's value (when `params` allows),
// nothing for the call's own variables, and otherwise an entry of the chain
// the local scope would be passed on. (A name that may be `arguments` or
// `super` is filled only once they are made, so its entry starts at the
// local scope or is the local's; an entry of the function's own scope that
// the local scope does not pass is never filled while it waits.)
inline Value* waiting_hit(Activation& a, AvmString name, const ScopeLookupCache& cache, bool params) {
    const DeferredLocals& p = *a.deferred_locals;
    if (p.param_count != 0)
        if (Value* v = waiting_param(p, name)) {
            if (cache.in_local) const_cast<ScopeLookupCache&>(cache).waiting = static_cast<uint8_t>(v - p.params + 1);
            return params ? v : nullptr;
        }
    if (cache.in_local || a.scope.get() != cache.scope) return nullptr;
    return &cache.property->value;
}

// An `in_local` entry whose call scope is not the activation's: the local
// object of this call (checked), or a waiting parameter.
[[gnu::noinline]] inline Value* local_miss(Activation& a, AvmString name, const ScopeLookupCache& cache, bool params) {
    if (a.deferred_locals && !a.deferred_locals->local) return waiting_hit(a, name, cache, params);
    return local_slot_check(a, cache) ? &cache.property->value : nullptr;
}

// Any other entry that misses: it may hold while the call's variables wait.
[[gnu::noinline]] inline Value* chain_miss(Activation& a, AvmString name, const ScopeLookupCache& cache, bool params) {
    if (cache.clip_scope) return passed_clip_hit(a, name, cache, params);
    if (a.deferred_locals && !a.deferred_locals->local) return waiting_hit(a, name, cache, params);
    return nullptr;
}

// A chain entry's `waiting`: its name is none of the waiting parameters of
// the body its op is in (each op's entries serve one body, whose parameter
// names are its own).
constexpr uint8_t kNoWaitingParam = 0xFF;

// An entry whose lookup passed a clip (a global read from a function or a
// frame), used in the chain it was filled for without a local scope in
// front: the clip's children gained no name since, and a call whose
// variables wait has no parameter of the name (asked once per entry, as
// for a chain entry). What passed_clip_hit answers, without its call.
[[gnu::always_inline]] inline const Value* passed_clip_direct(Activation& a, AvmString name,
                                                              const ScopeLookupCache& cache) {
    const auto* children = static_cast<const pennon_display::ChildContainer*>(cache.children);
    if (children->name_additions() != cache.child_additions || pennon_display::child_renames() != cache.child_renames)
        return nullptr;
    if (const DeferredLocals* p = a.deferred_locals;
        p && !p->local && p->param_count != 0 && cache.waiting != kNoWaitingParam) {
        if (waiting_param(*p, name)) return nullptr;
        const_cast<ScopeLookupCache&>(cache).waiting = kNoWaitingParam;
    }
    return &cache.property->value;
}

// `params`: the lookup may answer a waiting parameter (its users take the
// value alone, not the entry's holder).
[[gnu::always_inline]] inline const Value* cached_variable_hit(Activation& a, AvmString name,
                                                               const ScopeLookupCache& cache, bool params = true) {
    // The waiting parameter that answered last time, while the call's
    // parameters still wait: its place in the call's frame, read before
    // anything else. The same name at that place of the list is the one
    // waiting_param finds (each op's entries serve one body, and the index
    // came from it), and the local scope the call would make holds it
    // first, so neither the epoch nor the chain matters; the call's version
    // is its function's, 7 or later, where names compare exactly. (A count
    // above zero means the local scope is not made yet.)
    if (params && static_cast<uint8_t>(cache.waiting - 1) < Avm1Function::kWaitingParams) {
        if (const DeferredLocals* p = a.deferred_locals) {
            const uint8_t i = cache.waiting - 1;
            if (i < p->param_count && p->param_names[i].first.repr().get() == name.repr().get()) return &p->params[i];
        }
    }
    // No entry is filled once a "__resolve" name exists, and its first use
    // started a new epoch.
    if (cache.name != name.repr().get() || cache.epoch != lookup_epoch() || cache.version != a.swf_version())
        return nullptr;
    const Scope* s = a.scope.get();
    if (cache.in_local) {
        if (s == cache.scope) return &cache.property->value;
        return local_miss(a, name, cache, params);
    }
    if (s == cache.scope) {
        if (!cache.through_local) return &cache.property->value;
        // A call whose variables wait runs in the function's own scope, and
        // the local scope it would make holds only the waiting parameters
        // (what waiting_hit answers, without its call: a recursive call
        // reads its function's name this way).
        if (const DeferredLocals* p = a.deferred_locals; p && !p->local) {
            if (p->param_count == 0 || cache.waiting == kNoWaitingParam) return &cache.property->value;
            // Whether the name is none of the body's parameters is the
            // same for every call of it: asked once per entry.
            if (!waiting_param(*p, name)) {
                const_cast<ScopeLookupCache&>(cache).waiting = kNoWaitingParam;
                return &cache.property->value;
            }
        }
    } else if (cache.through_local && s && s->kind == ScopeKind::Local && s->parent.get() == cache.scope) {
        return passes_local(s->values, name, cache.hash, a.is_case_sensitive()) ? &cache.property->value : nullptr;
    } else if (s && s == cache.clip_scope && !cache.clip_through_local) {
        if (const Value* v = passed_clip_direct(a, name, cache)) return v;
    }
    return chain_miss(a, name, cache, params);
}

// A GetVariable of `this` whose entry get_variable_cached marked: the
// activation's `this` where no with scope on top may hold the name (a text,
// whose read is noted for bound fields, and a clip's object, pushed as its
// reference, are left to the general read).
[[gnu::always_inline]] inline const Value* this_hit(const Activation& a, AvmString name,
                                                    const ScopeLookupCache& cache) {
    if (!cache.this_read || cache.name != name.repr().get() || cache.version != a.swf_version()) return nullptr;
    const Scope* s = a.scope.get();
    const Value& t = a.this_value;
    if ((s && s->kind == ScopeKind::With) || t.is_string() ||
        (t.is_object() && t.get_object().ptr()->native.is_display_object()))
        return nullptr;
    return &t;
}

// Whether a cached store of `name` may write the entry's slot: the entry's
// chain, a live slot without a setter, writable, no watchers. (A waiting
// parameter is stored once the local scope is made.)
[[gnu::always_inline]] inline bool cached_store_hit(Activation& a, AvmString name, const ScopeLookupCache& cache) {
    if (cache.name != name.repr().get() || cache.epoch != lookup_epoch() || cache.version != a.swf_version())
        return false;
    const Scope* s = a.scope.get();
    bool hit;
    if (cache.in_local) {
        hit = s == cache.scope || local_miss(a, name, cache, false);
    } else {
        hit = s == cache.scope && !cache.through_local;
        if (!hit && cache.through_local && s && s->kind == ScopeKind::Local && s->parent.get() == cache.scope)
            hit = passes_local(s->values, name, cache.hash, a.is_case_sensitive());
        else if (!hit) hit = chain_miss(a, name, cache, false);
    }
    if (!hit) return false;
    const Property& p = *cache.property;
    return !p.setter && (p.attributes & attr::READ_ONLY) == 0 && !cache.holder.ptr()->has_watchers();
}

// What a store through an entry that holds needs besides: no setter, not
// read-only, no watcher.
[[gnu::always_inline]] inline bool entry_takes_store(const ScopeLookupCache& cache) {
    const Property& p = *cache.property;
    return !p.setter && (p.attributes & attr::READ_ONLY) == 0 && !cache.holder.ptr()->has_watchers();
}

// What an answer of entries that held together depends on besides the scope
// and the pool: the epoch and the count of refills (which only grow, so
// their sum moves when either does) and the version.
[[gnu::always_inline]] inline uint64_t resolution_key(uint8_t version) {
    return ((lookup_epoch() + lookup_fills()) << 8) | version;
}

// The store of a cached hit, as store_value makes it (the entry is never the
// prototype link: fills leave that name out).
[[gnu::always_inline]] inline void cached_store(pennon_gc::Mutation& mc, const ScopeLookupCache& cache, Value value) {
    Property& p = *cache.property;
    // A value that holds no collected object (undefined, null, a boolean, a
    // number) links nothing new: the holder needs no barrier.
    if (value.kind() <= Value::Kind::Number && (p.attributes & ~(attr::DONT_ENUM | attr::DONT_DELETE)) == 0) {
        p.value = value;
        return;
    }
    auto& props = cache.holder.ptr().write(mc).properties;
    const uint16_t before = p.attributes;
    p.value = value;
    p.attributes &= attr::DONT_ENUM | attr::DONT_DELETE;
    if (p.attributes != before) props.note_change();
}

[[gnu::always_inline]] inline void cached_store(Activation& a, const ScopeLookupCache& cache, Value value) {
    cached_store(a.gc(), cache, value);
}

// Whether GetMember (`reads`) or SetMember entries may hold an own property
// of an object of this kind: a plain object's; for reads an array's too (its
// `length` and other own entries are read as a plain object's are; stores
// into it follow the array's rules).
[[gnu::always_inline]] inline bool member_slot_kind(NativeObject::Kind kind, bool reads) {
    return kind == NativeObject::Kind::None || (reads && kind == NativeObject::Kind::Array);
}

// GetMember and SetMember entries: `slot` of the object's own properties
// holds `name` (SWF 7 and later, where names compare exactly), such an
// object's own property without accessors, visible to the version.
[[gnu::always_inline]] inline Property* member_slot_hit(Object o, AvmString name, const ScopeLookupCache& cache,
                                                        uint8_t version, bool reads) {
    if (cache.name != name.repr().get() || cache.version != version) return nullptr;
    const ObjectData& data = *o.ptr();
    if (!member_slot_kind(data.native.kind, reads)) return nullptr;
    const Property* slot = data.properties.value_named(cache.slot, cache.name);
    if (!slot) return nullptr;
    const Property& p = *slot;
    if (p.getter || p.setter || (p.attributes != 0 && is_hidden(p.attributes, version))) return nullptr;
    return const_cast<Property*>(&p);
}

// CallMethod entries: a plain object without an own entry of `name`, whose
// first prototype is the entry's `holder`: the method the entry found
// `slot` prototypes up, in the same epoch (every map the fill passed is
// observed), when its slot still holds a plain bytecode function. The
// receiver is searched only when it is not the one last proved to lack the
// name or has had entries added since, and its map's filter does not refuse
// the name's bits (each new instance of a class is told so at once).
[[gnu::always_inline]] inline const Avm1Function* cached_method(Activation& a, Object o, AvmString name,
                                                                ScopeLookupCache& cache, Object& callee) {
    if (cache.name != name.repr().get() || cache.epoch != lookup_epoch() || cache.version != a.swf_version() ||
        !cache.property || &a.host() != &a.avm1->host)
        return nullptr;
    const ObjectData& data = *o.ptr();
    if (data.native.kind != NativeObject::Kind::None) return nullptr;
    const Value proto = first_proto(o);
    if (!proto.is_object() || proto.get_object() != cache.holder) return nullptr;
    if ((cache.receiver != &data || cache.receiver_adds != data.properties.additions()) &&
        data.properties.may_hold_bits(cache.display_bits)) {
        if (data.properties.find_hashed(name, cache.hash, a.is_case_sensitive()) != PropertyMap<Property>::NONE)
            return nullptr;
        cache.receiver = &data;
        cache.receiver_adds = data.properties.additions();
    }
    const Value& v = cache.property->value;
    if (!v.is_object() || v.get_object().ptr().get() != cache.callee) return nullptr;
    callee = v.get_object();
    return static_cast<const Avm1Function*>(cache.function);
}

// Whether `data`, a receiver of a getter or prototype value entry, holds no
// own entry of the name (exactly, from SWF 7), noted in the entry for the
// next use (out of line: the hits' other paths need no frame).
bool receiver_lacks(const ObjectData& data, AvmString name, const ScopeLookupCache& cache);

// What a getter entry of a prototype's accessor, of a prototype's plain
// value, or of none, keeps in `function`: their addresses (of different
// contents, so that no folding of equal constants makes them one).
inline constexpr char kInheritedGetter = 1;
inline constexpr char kNoGetter = 2;
inline constexpr char kInheritedValue = 3;
// What a GetMember entry of an own entry the library's tables named (by a
// string of their own, not the interned one) keeps in `function`, with
// that string in `slot_name`.
inline constexpr char kTableNamedSlot = 4;

// GetMember entries of an accessor (SWF 7 and later): the property whose
// getter, a function, the general read of `name` on `o`, a plain object,
// would call, where the entry knows it (its own at the entry's slot, or
// found on its prototypes in the entry's epoch), else null; `none` set where
// the entry knows the read finds no getter. Runs no code. (Inline in the
// getter's dispatch: every read of an accessor asks.)
[[gnu::always_inline]] inline const Property* cached_getter(Object o, AvmString name, const ScopeLookupCache& cache,
                                                            uint8_t version, bool& none) {
    none = false;
    if (cache.name != name.repr().get() || cache.version != version) return nullptr;
    const ObjectData& data = *o.ptr();
    if (data.native.kind != NativeObject::Kind::None) return nullptr;
    const auto& props = data.properties;
    // (An own getter's entry keeps no function: the marks are the only
    // others a GetMember entry holds.)
    if (cache.function) {
        // The maps the fill walked past the object are observed: in the same
        // epoch the walk from the same first prototype ends the same way.
        if (cache.epoch != lookup_epoch()) return nullptr;
        const Value proto = first_proto(o);
        if (!proto.is_object() || proto.get_object() != cache.holder) return nullptr;
        // The receiver last proved to lack the name, with no entry added since.
        if ((cache.receiver != &data || cache.receiver_adds != props.additions()) && !receiver_lacks(data, name, cache))
            return nullptr;
        none = cache.function != &kInheritedGetter;
        return none ? nullptr : cache.property;
    }
    const Property* slot = props.value_named(cache.slot, cache.name);
    if (!slot) return nullptr;
    const Property& p = *slot;
    // (Tested here, not through the out-of-line tests: every read of an own
    // getter asks.)
    if (!p.getter || p.getter.ptr()->native.kind != NativeObject::Kind::Function ||
        (p.attributes != 0 && is_hidden(p.attributes, version)))
        return nullptr;
    return &p;
}

// GetMember entries of a plain value on a prototype (SWF 7 and later): the
// live property the general read of `name` on `o`, a plain object without
// an own entry of the name, finds there, where the entry found it from the
// same first prototype in its epoch (every map the fill passed is
// observed), else null. Runs no code. (What AS2 classes read most: methods
// and the initial values of members, which live on the class's prototype.)
[[gnu::always_inline]] inline const Property* inherited_value_hit(Object o, AvmString name,
                                                                  const ScopeLookupCache& cache, uint8_t version) {
    if (cache.function != &kInheritedValue || cache.name != name.repr().get() || cache.version != version ||
        cache.epoch != lookup_epoch())
        return nullptr;
    const ObjectData& data = *o.ptr();
    if (data.native.kind != NativeObject::Kind::None) return nullptr;
    const Value proto = first_proto(o);
    if (!proto.is_object() || proto.get_object() != cache.holder) return nullptr;
    // The receiver last proved to lack the name, with no entry added since.
    const auto& props = data.properties;
    if ((cache.receiver != &data || cache.receiver_adds != props.additions()) && !receiver_lacks(data, name, cache))
        return nullptr;
    const Property& p = *cache.property;
    if (p.getter || p.setter) return nullptr;
    return &p;
}

// GetMember of a number on an array (or a plain object) whose run of
// elements holds it: the live element, without accessors, visible to the
// version (what the general lookup finds first for that index's name).
[[gnu::always_inline]] inline const Property* element_hit(Object o, double index, uint8_t version) {
    const ObjectData& data = *o.ptr();
    if (data.native.kind != NativeObject::Kind::Array && data.native.kind != NativeObject::Kind::None) return nullptr;
    const auto& props = data.properties;
    if (!(index >= 0 && index < props.run_len())) return nullptr;
    const auto i = static_cast<uint32_t>(index);
    if (i != index || !props.live(props.run_base() + i)) return nullptr;
    const Property& p = props.value(props.run_base() + i);
    if (p.getter || p.setter || (p.attributes != 0 && is_hidden(p.attributes, version))) return nullptr;
    return &p;
}

// SetMember of a number into an array (or a plain object) whose run holds
// that element as a plain writable value, with no watchers and, on an array,
// the element below a numeric `length`: the element's position, where the
// general assignment would only store the value (no script, no length
// change), else NONE.
[[gnu::always_inline]] inline uint32_t element_store_hit(Activation& a, Object o, double index) {
    const ObjectData& data = *o.ptr();
    const bool array = data.native.kind == NativeObject::Kind::Array;
    if ((!array && data.native.kind != NativeObject::Kind::None) || data.has_watchers())
        return PropertyMap<Property>::NONE;
    const auto& props = data.properties;
    if (!(index >= 0 && index < props.run_len())) return PropertyMap<Property>::NONE;
    const auto i = static_cast<uint32_t>(index);
    if (i != index || !props.live(props.run_base() + i)) return PropertyMap<Property>::NONE;
    const Property& p = props.value(props.run_base() + i);
    if (p.getter || p.setter || (p.attributes & attr::READ_ONLY) != 0) return PropertyMap<Property>::NONE;
    if (array) {
        // (The length entry's place is kept by the map: no search.)
        constexpr uint64_t kLengthHash = folded_name_hash("length");
        const uint32_t at = props.find_length(a.common().str_length, kLengthHash, a.is_case_sensitive());
        if (at == PropertyMap<Property>::NONE) return PropertyMap<Property>::NONE;
        const Value& len = props.value(at).value;
        if (!len.is_number() || int64_t{i} >= pennon_core::ecma_conversions::f64_to_wrapping_i32(len.get_number()))
            return PropertyMap<Property>::NONE;
    }
    return props.run_base() + i;
}

// GetMember entries of an own entry the library's tables named (Math.PI):
// member_slot_hit's answer with the entry's name compared to the string
// the fill found there.
[[gnu::always_inline]] inline const Property* table_named_slot_hit(Object o, AvmString name,
                                                                   const ScopeLookupCache& cache, uint8_t version) {
    if (cache.function != &kTableNamedSlot || cache.name != name.repr().get() || cache.version != version)
        return nullptr;
    const ObjectData& data = *o.ptr();
    if (!member_slot_kind(data.native.kind, true)) return nullptr;
    const Property* p = data.properties.value_named(cache.slot, cache.slot_name);
    if (!p || p->getter || p->setter || (p->attributes != 0 && is_hidden(p->attributes, version))) return nullptr;
    return p;
}

// Notes where `o` holds `name` as such a property, for the next use.
inline void fill_member_slot(Object o, AvmString name, ScopeLookupCache& cache, uint8_t version, bool reads) {
    if (version < 7 || name.is_empty() || !name.is_interned() || !member_slot_kind(o.ptr()->native.kind, reads)) return;
    const auto& props = o.ptr()->properties;
    const uint32_t pos = props.find_hashed(name, name_hash(name), true);
    if (pos == PropertyMap<Property>::NONE ||
        (name.len() == 9 && pennon_wstr::ops::str_eq_ignore_case(name, WStr::from_latin1("__proto__"))))
        return;
    const auto* entry_name = props.name(pos).repr().get();
    if (!entry_name) return;  // an element of the run: found by its index
    // (A store's entry keeps to the interned names: a script's store makes
    // its entries with them.)
    if (entry_name != name.repr().get() && !reads) return;
    cache.name = name.repr().get();
    cache.slot = pos;
    cache.version = version;
    cache.function = nullptr;
    if (entry_name != name.repr().get()) {
        cache.function = &kTableNamedSlot;
        cache.slot_name = entry_name;
    }
}

}  // namespace pennon_core::avm1::detail
