// Cached variable lookups: the check at each use and the walk that fills an
// entry, which follows scope_resolve step by step and gives up wherever that
// lookup could run code or ask the display side.
#include "core/avm1/lookup_cache.hpp"

#include "core/avm1/lookup_cache_hit.hpp"

#include "core/avm1/actions.hpp"
#include "core/avm1/bytecode_function.hpp"
#include "core/avm1/display_access.hpp"
#include "core/avm1/function.hpp"
#include "core/avm1/object.hpp"
#include "core/avm1/object_data.hpp"
#include "core/avm1/property_name.hpp"
#include "core/display/child_container.hpp"
#include "core/display/ops.hpp"
#include "wstr/ops.hpp"

#include <utility>

namespace pennon_core::avm1 {

namespace {

constexpr uint32_t kNone = PropertyMap<Property>::NONE;

bool plain_kind(Object o) {
    const NativeObject& n = o.ptr()->native;
    return n.kind != NativeObject::Kind::Super && n.kind != NativeObject::Kind::Stage && !n.is_display_object();
}

// The scope a cached lookup starts at: past a call's local scope that does
// not hold the name (and whether it was passed).
std::pair<pennon_gc::Gc<Scope>, bool> first_level(Activation& a, AvmString name, uint64_t hash, bool cs) {
    if (a.scope->kind == ScopeKind::Local && detail::passes_local(a.scope->values, name, hash, cs))
        return {a.scope->parent, true};
    return {a.scope, false};
}

bool has_path_separator(WStr s) {
    for (uint32_t i = 0; i < s.len(); ++i) {
        const uint16_t c = s.at(i);
        if (c == u'.' || c == u'/' || c == u':') return true;
    }
    return false;
}

void fill(Activation& a, AvmString name, ScopeLookupCache& cache) {
    note_lookup_fill();
    // Taken before the "__resolve" check: a first such name after it starts
    // a newer epoch than the entry's.
    const uint64_t epoch = lookup_epoch();
    // Names made afresh at each run (not interned) would never hit.
    // SWF 4 converts what it reads: its reads take the general path, so the
    // action loop's cached reads need not ask for the version.
    if (!name.is_interned() || resolve_named() || !a.scope || a.swf_version() < 5 || has_path_separator(name) ||
        detail::is_this(a, name))
        return;
    const bool cs = a.is_case_sensitive();
    const uint8_t version = a.swf_version();
    const uint64_t hash = name_hash(name);
    auto [s, through_local] = first_level(a, name, hash, cs);
    const Scope* start = s.get();
    if (!through_local && s->kind == ScopeKind::Local && cs) {
        // The call's own variable: found at the same slot in the next call's
        // local object, made the same way (the entry checks its slot at the
        // first use in each call).
        const auto& props = s->values.ptr()->properties;
        const uint32_t pos = props.find_hashed(name, hash, cs);
        if (pos == kNone || s->values.ptr()->native.kind != NativeObject::Kind::None) return;
        const Property& p = props.value(pos);
        if (p.getter || is_hidden(p.attributes, version) || props.name(pos).repr().get() != name.repr().get()) return;
        props.observe();
        cache = ScopeLookupCache{name.repr().get(),        s.get(), s->values, epoch, hash, pos, version, false, false,
                                 const_cast<Property*>(&p)};
        cache.in_local = true;
        return;
    }
    // The one clip the lookup passed, if any.
    const pennon_display::ChildContainer* children = nullptr;
    uint32_t child_additions = 0;
    uint64_t child_renames = 0;
    for (; s; s = s->parent) {
        const Object level = s->values;
        // A clip on the display list answers its own plain variables first,
        // then its children and display properties, then its prototypes.
        const bool display = level.ptr()->native.is_display_object();
        if (display && a.host().display_removed(level)) return;
        if (!display && !plain_kind(level)) return;
        const auto& props = level.ptr()->properties;
        props.observe();
        const uint32_t pos = props.find_hashed(name, hash, cs);
        if (pos != kNone) {
            const Property& p = props.value(pos);
            // A getter runs code; a hidden entry is found by the membership test.
            if (p.getter || is_hidden(p.attributes, version)) return;
            if (children) {
                cache = ScopeLookupCache{name.repr().get(),
                                         reinterpret_cast<const Scope*>(&kPassedClip),
                                         level,
                                         epoch,
                                         hash,
                                         pos,
                                         version,
                                         false,
                                         false,
                                         const_cast<Property*>(&p)};
                cache.clip_scope = start;
                cache.clip_through_local = through_local;
                cache.children = children;
                cache.child_additions = child_additions;
                cache.child_renames = child_renames;
                return;
            }
            cache = ScopeLookupCache{
                name.repr().get(),        start, level, epoch, hash, pos, version, through_local, false,
                const_cast<Property*>(&p)};
            return;
        }
        if (display) {
            // Only one clip passed, a movie clip with a container; a name
            // starting with "_" may be a display property or a level.
            const auto clip = display_of(level);
            if (children || !clip || clip->kind() != pennon_display::Kind::MovieClip || name.is_empty() ||
                WStr(name).at(0) == u'_')
                return;
            children = pennon_display::container_of(*clip);
            if (!children) return;
            // Taken before the children are searched: a rename after it
            // shows in the entry's count.
            child_renames = pennon_display::child_renames();
            child_additions = children->name_additions();
            if (pennon_display::child_by_name(*clip, name, cs)) return;
        }
        // The membership test walks the prototypes; any holder there is left
        // to the general path.
        Value proto = level.proto_value();
        uint32_t depth = 1;
        for (; depth < kMaxProtoDepth && proto.is_object(); ++depth) {
            const Object o = proto.get_object();
            if (o.ptr()->native.kind == NativeObject::Kind::Super) return;
            o.ptr()->properties.observe();
            if (o.ptr()->properties.find_hashed(name, hash, cs) != kNone) return;
            proto = o.proto_value();
        }
        if (proto.is_object()) return;
    }
}

// The object set_variable stores a plain name in, when it holds the name
// as its own plain property (a call's local scope without it passed by).
void fill_store(Activation& a, AvmString name, ScopeLookupCache& cache) {
    note_lookup_fill();
    if (!name.is_interned() || !a.scope || has_path_separator(name) ||
        pennon_wstr::ops::str_eq_ignore_case(name, WStr::from_latin1("this")) ||
        pennon_wstr::ops::str_eq_ignore_case(name, WStr::from_latin1("__proto__")))
        return;
    const bool cs = a.is_case_sensitive();
    const uint64_t hash = name_hash(name);
    auto [s, through_local] = first_level(a, name, hash, cs);
    if (!s) return;
    const Object level = s->values;
    const NativeObject& n = level.ptr()->native;
    const bool display = n.is_display_object();
    if (n.kind != NativeObject::Kind::None && !display) return;
    if (display && a.host().display_removed(level)) return;
    const auto& props = level.ptr()->properties;
    const uint32_t pos = props.find_hashed(name, hash, cs);
    if (pos != kNone && !through_local && s->kind == ScopeKind::Local && cs && !display) {
        // The call's own variable, as fill takes it.
        const Property& p = props.value(pos);
        if (props.name(pos).repr().get() != name.repr().get()) return;
        props.observe();
        cache = ScopeLookupCache{name.repr().get(), s.get(), level, lookup_epoch(),           hash, pos,
                                 a.swf_version(),   false,   false, const_cast<Property*>(&p)};
        cache.in_local = true;
        return;
    }
    props.observe();
    // A scope takes a name it holds; a missing one is appended (a change of
    // entries, after which the entry would not hold anyway).
    if (pos == kNone) return;
    const auto clip = display ? display_of(level) : std::nullopt;
    const auto* bindings = clip ? pennon_display::avm1_text_field_bindings(*clip) : nullptr;
    cache = ScopeLookupCache{name.repr().get(),
                             s.get(),
                             level,
                             lookup_epoch(),
                             hash,
                             pos,
                             a.swf_version(),
                             through_local,
                             bindings && !bindings->empty(),
                             const_cast<Property*>(&props.value(pos))};
}

}  // namespace

namespace detail {

const Value* cached_variable(Activation& a, AvmString name, const ScopeLookupCache& cache) {
    return cached_variable_hit(a, name, cache, false);
}

Value* passed_clip_hit(Activation& a, AvmString name, const ScopeLookupCache& cache, bool params) {
    const auto* children = static_cast<const pennon_display::ChildContainer*>(cache.children);
    if (children->name_additions() != cache.child_additions || pennon_display::child_renames() != cache.child_renames)
        return nullptr;
    const Scope* s = a.scope.get();
    Value* v = &cache.property->value;
    // A call whose variables wait runs in the function's own scope; the
    // local scope it would make holds only the waiting parameters.
    if (const DeferredLocals* p = a.deferred_locals; p && !p->local) {
        if (p->param_count != 0)
            if (Value* w = waiting_param(*p, name)) return params ? w : nullptr;
        return s == cache.clip_scope ? v : nullptr;
    }
    if (!cache.clip_through_local) return s == cache.clip_scope ? v : nullptr;
    if (s && s->kind == ScopeKind::Local && s->parent.get() == cache.clip_scope &&
        passes_local(s->values, name, cache.hash, a.is_case_sensitive()))
        return v;
    return nullptr;
}

Result<CallableValue> get_variable_cached(Activation& a, AvmString name, ScopeLookupCache& cache) {
    if (const Value* v = cached_variable(a, name, cache)) return CallableValue{*v, cache.holder};
    // `this` is the activation's unless a with scope on top holds the name
    // (what resolve_this walks); no entry is filled for it.
    if (a.swf_version() >= 5 && pennon_wstr::ops::str_eq(name, WStr::from_latin1("this")) &&
        (!a.scope || a.scope->kind != ScopeKind::With)) {
        // The op's next reads of the name take it by identity (this_hit).
        if (name.is_interned()) {
            cache = ScopeLookupCache{};
            cache.name = name.repr().get();
            cache.version = a.swf_version();
            cache.this_read = true;
        }
        return CallableValue{a.this_value, std::nullopt};
    }
    // Not filled: no entry names `arguments` while it waits.
    if (const auto arguments = waiting_arguments(a, name))
        return CallableValue{Value::object(*arguments), std::nullopt};
    if (const auto super_object = waiting_super(a, name))
        return CallableValue{Value::object(*super_object), std::nullopt};
    auto found = get_variable(a, name);
    if (found) fill(a, name, cache);
    return found;
}

namespace {
// `o` lacks the entry's name as its own: noted for the next use.
void note_receiver(ScopeLookupCache& cache, Object o) {
    cache.receiver = o.ptr().get();
    cache.receiver_adds = o.ptr()->properties.additions();
}
}  // namespace

bool receiver_lacks(const ObjectData& data, AvmString name, const ScopeLookupCache& cache) {
    if (data.properties.find_hashed(name, cache.hash, true) != kNone) return false;
    cache.receiver = &data;
    cache.receiver_adds = data.properties.additions();
    return true;
}

void fill_method(Activation& a, Object o, AvmString name, ScopeLookupCache& cache) {
    const uint64_t epoch = lookup_epoch();
    const uint8_t version = a.swf_version();
    if (!name.is_interned() || name.is_empty() || version < 6 || o.ptr()->native.kind != NativeObject::Kind::None)
        return;
    const bool cs = a.is_case_sensitive();
    const uint64_t hash = name_hash(name);
    if (o.ptr()->properties.find_hashed(name, hash, cs) != kNone) return;
    const Value first = o.proto_value();
    Value cur = first;
    for (uint32_t depth = 1; depth < kMaxProtoDepth && cur.is_object(); ++depth) {
        const Object level = cur.get_object();
        if (!plain_kind(level)) return;
        const auto& props = level.ptr()->properties;
        props.observe();
        const uint32_t pos = props.find_hashed(name, hash, cs);
        if (pos == kNone) {
            cur = level.proto_value();
            continue;
        }
        const Property& p = props.value(pos);
        if (p.getter || p.setter || is_hidden(p.attributes, version) || !p.value.is_object()) return;
        const Object f = p.value.get_object();
        if (f.ptr()->native.kind != NativeObject::Kind::Function) return;
        const FunctionData& fd = *f.ptr()->native.function();
        if (fd.body_kind != FunctionData::BodyKind::Bytecode || !plain_callable(version, *fd.bytecode)) return;
        cache = ScopeLookupCache{name.repr().get(), nullptr, first.get_object(), epoch, hash, depth, version};
        cache.property = const_cast<Property*>(&p);
        cache.display_bits = PropertyMap<Property>::name_bits(hash);
        cache.callee = f.ptr().get();
        cache.function = fd.bytecode.get();
        note_receiver(cache, o);
        return;
    }
}

const Property* fill_getter(Object o, AvmString name, ScopeLookupCache& cache, uint8_t version) {
    if (version < 7 || name.is_empty() || !name.is_interned() || o.ptr()->native.kind != NativeObject::Kind::None)
        return nullptr;
    const uint64_t hash = name_hash(name);
    const auto& own = o.ptr()->properties;
    if (const uint32_t pos = own.find_hashed(name, hash, true); pos != kNone) {
        const Property& p = own.value(pos);
        if (own.name(pos).repr().get() != name.repr().get() || !p.getter || !p.getter.is_function() ||
            is_hidden(p.attributes, version))
            return nullptr;
        cache = ScopeLookupCache{name.repr().get(), nullptr, Object(), 0, hash, pos, version};
        return &p;
    }
    const uint64_t epoch = lookup_epoch();
    const Value first = o.proto_value();
    if (!first.is_object()) return nullptr;
    Value cur = first;
    for (uint32_t depth = 1; depth < kMaxProtoDepth && cur.is_object(); ++depth) {
        const Object level = cur.get_object();
        if (!plain_kind(level)) return nullptr;
        const auto& props = level.ptr()->properties;
        props.observe();
        const uint32_t pos = props.find_hashed(name, hash, true);
        if (pos == kNone) {
            cur = level.proto_value();
            continue;
        }
        const Property& p = props.value(pos);
        cache = ScopeLookupCache{name.repr().get(), nullptr, first.get_object(), epoch, hash, depth, version};
        note_receiver(cache, o);
        if (!p.getter || !p.getter.is_function() || is_hidden(p.attributes, version)) {
            // A value read as it is stored (a setter alone, or a hidden
            // entry, takes the general read).
            const bool plain = !p.getter && !p.setter && !is_hidden(p.attributes, version);
            if (plain) cache.property = const_cast<Property*>(&p);
            cache.function = plain ? &kInheritedValue : &kNoGetter;
            return nullptr;
        }
        cache.property = const_cast<Property*>(&p);
        cache.function = &kInheritedGetter;
        return &p;
    }
    // No level holds the name.
    if (!cur.is_object()) {
        cache = ScopeLookupCache{name.repr().get(), nullptr, first.get_object(), epoch, hash, 0, version};
        note_receiver(cache, o);
        cache.function = &kNoGetter;
    }
    return nullptr;
}

Result<void> set_variable_cached(Activation& a, AvmString name, Value value, ScopeLookupCache& cache) {
    if (cached_store_hit(a, name, cache)) {
        const Object holder = cache.holder;
        // Text fields bound to the variable follow it.
        if (cache.bound_fields) {
            if (auto bound = a.host().set_display_property(a, holder, name, value, true); bound && !*bound)
                return std::unexpected(bound->error());
            // Their conversions may have run scripts that changed the clip.
            if (!cached_store_hit(a, name, cache)) {
                holder.set_data(name, value, a.gc(), a.swf_version());
                return {};
            }
        }
        cached_store(a, cache, value);
        return {};
    }
    PENNON_TRY_VOID(set_variable(a, name, value));
    fill_store(a, name, cache);
    return {};
}

}  // namespace detail
}  // namespace pennon_core::avm1
