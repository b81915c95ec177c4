// Creation, reading, membership, definitions, calls and the payload of AVM1
// objects. Assignment is in object_set.cpp, elements and enumeration in
// array.cpp.
#include "core/avm1/object.hpp"

#include <fmt/format.h>

#include <unordered_set>

#include "base/log.hpp"
#include "base/panic.hpp"
#include "core/avm1/activation.hpp"
#include "core/avm1/error.hpp"
#include "core/avm1/function.hpp"
#include "core/avm1/object_data.hpp"

namespace pennon_core::avm1 {

namespace {

// Bounds Object::peek alone, which gives up without an answer there; the walks with an activation
// use kMaxProtoDepth.
constexpr uint32_t kMaxPeekDepth = 32;

// The own property record of a name, or null.
const Property* own(Object o, WStr name, uint64_t hash, bool cs) {
    // Reads o as it stands, so a caller that wants the object behind a super passes its storage().
    // The hash has to be name_hash of the same name. The result points into the map and must not
    // be used after script has run or the map has changed.
    const auto& props = o.ptr()->properties;
    const uint32_t pos = props.find_hashed(name, hash, cs);
    return pos == PropertyMap<Property>::NONE ? nullptr : &props.value(pos);
}

const WStr kProto = WStr::from_latin1("__proto__");
// name_hash of "__proto__" (no letters to fold), known at compile time.
constexpr uint64_t kProtoHash = [] {
    // FNV-1a over the nine bytes. It has to agree with name_hash, or the prototype entry would be
    // stored under one hash and looked up under another.
    uint64_t h = 0xcbf29ce484222325ull;
    for (char c : std::string_view("__proto__")) h = (h ^ static_cast<uint8_t>(c)) * 0x100000001b3ull;
    return h;
}();

bool is_proto_name(WStr name) { return name.len() == 9 && name_eq(name, kProto, false); }

// Gives the stored value whatever the attributes or a getter say. Without the entry the result is
// a default Value, which is no object and so ends the walks that loop on is_object().
Value proto_of(Object o) {
    const auto& props = o.ptr()->properties;
    // "__proto__" is looked up as the name is spelled; both cases match it
    // the same way for a name without letters that fold differently.
    const uint32_t pos = props.find_proto(kProto, kProtoHash);
    return pos == PropertyMap<Property>::NONE ? Value() : props.value(pos).value;
}

// What a walk found and how many prototype steps from its start it was. call_method turns the
// depth into the one that the called function gets; a value from `__resolve` carries depth 0.
struct Found {
    Value value;
    uint32_t depth;
};

// One level of a read: the stored value, a getter's result, or no answer.
Result<std::optional<Value>> lookup_for_get(Object level, Object this_obj, WStr name, uint64_t hash,
                                            Activation& activation) {
    // A super has its own kind but the properties of the object it stands for, so the record is
    // looked up in store, while the kind test further down looks at level.
    const Object store = level.storage();
    const bool cs = activation.is_case_sensitive();
    // A record hidden from this SWF version counts as missing, and the walk goes on to the next
    // level.
    if (const Property* p = own(store, name, hash, cs); p && !is_hidden(p->attributes, activation.swf_version())) {
        if (p->getter && p->getter.is_function()) {
            // Getter and stored value are copied out before the call: the getter may add or delete
            // properties, after which p could dangle.
            const Object getter = p->getter;
            const Value stored = p->value;
            return std::optional<Value>(PENNON_TRY(call_getter(activation, getter, this_obj, stored, p->id)));
        }
        return std::optional<Value>(p->value);
    }
    // A super level answers from records alone; the display properties of its instance are not
    // asked for here.
    if (level.ptr()->native.kind == NativeObject::Kind::Super) return std::optional<Value>();
    const auto k = store.native().kind;
    // Asked after the own records, so a variable set on a clip hides a display property of the
    // same name.
    if (k == NativeObject::Kind::Stage || store.native().is_display_object())
        return activation.host().display_property(activation, store, name);
    return std::optional<Value>();
}

// The prototype step of a walk.
Result<Value> step(Object o, Activation& activation) {
    // A super computes its prototype, which can fail; other objects have it in their "__proto__"
    // entry.
    if (o.ptr()->native.kind == NativeObject::Kind::Super)
        return SuperObjectOps::proto(o.ptr()->native.super_data(), activation);
    return proto_of(o);
}

// Where a read begins and which object getters and methods get as `this`. The two differ for a
// super, whose reads begin further up but still act on the instance.
struct Start {
    Value start;
    Object this_obj;
};

Result<Start> start_of(Object o, Activation& activation) {
    // The walk of a super starts at its prototype, not at the super itself. Depth 0 of such a walk
    // is therefore already one level up, which call_method adds back.
    if (o.ptr()->native.kind == NativeObject::Kind::Super) {
        const SuperObject s = o.ptr()->native.super_data();
        auto p = PENNON_TRY(SuperObjectOps::proto(s, activation));
        return Start{p, s.this_obj};
    }
    return Start{Value::object(o), o};
}

Result<std::optional<Value>> resolve_from(Value start, Object this_obj, AvmString name, Activation& activation) {
    if (!resolve_named()) return std::optional<Value>();
    const AvmString resolve = activation.common().str___resolve;
    Value cur = start;
    for (uint32_t depth = 0; cur.is_object(); ++depth) {
        if (depth >= kMaxProtoDepth) return std::unexpected(Error::prototype_recursion_limit());
        const Object o = cur.get_object();
        // Reads the stored value, so a `__resolve` defined as an accessor does not have its getter
        // run.
        auto r = o.get_local_stored(resolve, activation);
        // The nearest level with an object under `__resolve` settles the matter, even if that
        // object cannot be called: out then stays a default Value and levels further up are not
        // tried.
        if (r && r->is_object()) {
            const Object f = r->get_object();
            // The handler gets the missing name as its one argument, with the object of the
            // original read as `this`, not the level that holds the handler.
            const Value arg = Value::string(name);
            Result<Value> out = Value();
            if (f.ptr()->native.kind == NativeObject::Kind::Super)
                out = SuperObjectOps::call(f.ptr()->native.super_data(), activation, std::span<const Value>(&arg, 1));
            else if (f.is_function())
                out = FunctionObject::exec(f, activation, Value::object(this_obj), 0, std::span<const Value>(&arg, 1),
                                           CallReason::Call);
            PENNON_TRY_VOID(out);
            return std::optional<Value>(*out);
        }
        auto next = PENNON_TRY(step(o, activation));
        cur = next;
    }
    return std::optional<Value>();
}

// The walk behind get_opt and call_method.
Result<std::optional<Found>> search(Value start, Object this_obj, AvmString name, Activation& activation,
                                    bool resolve) {
    // Hashed once for the whole walk, as the levels are searched for the same name.
    const uint64_t hash = name_hash(name);
    Value cur = start;
    for (uint32_t depth = 0; cur.is_object(); ++depth) {
        // A prototype chain that loops back on itself ends here with an error instead of running
        // forever.
        if (depth >= kMaxProtoDepth) return std::unexpected(Error::prototype_recursion_limit());
        const Object o = cur.get_object();
        auto r = PENNON_TRY(lookup_for_get(o, this_obj, name, hash, activation));
        if (r) return std::optional<Found>(Found{*r, depth});
        auto next = PENNON_TRY(step(o, activation));
        cur = next;
    }
    // Tried after the whole chain has missed, and from the start again: a property on a distant
    // prototype wins over a `__resolve` on the object itself.
    if (resolve) {
        auto r = PENNON_TRY(resolve_from(start, this_obj, name, activation));
        if (r) return std::optional<Found>(Found{*r, 0});
    }
    return std::optional<Found>();
}

}  // namespace

// Decides what a failed getter means to the reader. Thrown values and the exhaustion of calls,
// stack or memory pass through; other failures are swallowed and read as a default Value.
Result<Value> getter_outcome(Result<Value> r, const Value& stored) {
    if (r) return r;
    switch (r.error().kind()) {
        case Error::Kind::ThrownValue:
        case Error::Kind::FunctionRecursionLimit:
        case Error::Kind::NativeStackLow:
        case Error::Kind::OutOfMemory: return r;
        // Property recursion too deep, as when a getter reads its own property, falls back to the
        // value stored beside the getter.
        case Error::Kind::PropertyRecursionLimit: return stored;
        default: return Value();
    }
}

// Runs the getter as an accessor call at depth 1 without arguments. The stored value is taken by
// copy, as the record it came from may be gone when the call returns.
Result<Value> call_getter(Activation& activation, Object getter, Object this_obj, Value stored, uint32_t id) {
    return getter_outcome(
        FunctionObject::exec(getter, activation, Value::object(this_obj), 1, {}, CallReason::Accessor, id), stored);
}

// --- creation ---

namespace {
// `proto_name` is made only when there is a prototype.
template <typename ProtoName>
Object made_object(pennon_gc::Mutation& mc, std::optional<Value> proto, const NativeObject& native, size_t room,
                   ProtoName proto_name) {
    auto data = mc.alloc<ObjectData>();
    Object o(data);
    ObjectData& d = data.write(mc);
    d.native = native;
    // One more than asked for when a prototype entry comes first, so that room entries can follow
    // without growing the map. Zero reserves nothing.
    if (room) d.properties.reserve_entries(room + (proto ? 1 : 0));
    if (proto) {
        // The prototype is a property like others, but kept out of enumeration and deletion.
        Property p{*proto, {}, {}, next_property_id(), attr::DONT_ENUM | attr::DONT_DELETE};
        d.properties.start_with_proto(proto_name(), kProtoHash, p);
    }
    return o;
}
}  // namespace

// Has no activation to take the shared "__proto__" string from, so it makes the name itself; the
// overload with an Activation uses the common one.
Object Object::new_impl(pennon_gc::Mutation& mc, std::optional<Value> proto, const NativeObject& native) {
    return made_object(mc, proto, native, 0, [&] { return AvmString::new_ascii_static(mc, "__proto__"); });
}

Object Object::new_plain(pennon_gc::Mutation& mc, std::optional<Value> proto) {
    return new_impl(mc, proto, NativeObject::none());
}

Object Object::new_impl(const Activation& a, std::optional<Value> proto, const NativeObject& native, size_t room) {
    return made_object(a.gc(), proto, native, room, [&]() -> AvmString { return a.common().str___proto__; });
}

Object Object::new_plain(const Activation& a, std::optional<Value> proto, size_t room) {
    return new_impl(a, proto, NativeObject::none(), room);
}

// No optional value means no "__proto__" entry at all, which differs from an entry that holds
// undefined.
Object Object::new_without_proto(pennon_gc::Mutation& mc) { return new_impl(mc, std::nullopt, NativeObject::none()); }

// --- kind and payload ---

Object Object::storage() const noexcept {
    // Follows a super to the object it stands for, and on if that is a super again. The bound ends
    // a cycle, in which case the result is still a super.
    Object o = *this;
    for (uint32_t i = 0; i < kMaxProtoDepth && o.ptr_->native.kind == NativeObject::Kind::Super; ++i)
        o = o.ptr_->native.super_this();
    return o;
}

// Looks through a super: the kind tests below describe the object behind it. Code that must tell a
// super apart reads ptr_->native directly, as call and call_method do.
const NativeObject& Object::native() const noexcept { return storage().ptr_->native; }
bool Object::is_function() const noexcept { return native().kind == NativeObject::Kind::Function; }
bool Object::is_array() const noexcept { return native().kind == NativeObject::Kind::Array; }
bool Object::is_display_object() const noexcept { return native().is_display_object(); }

std::string Object::debug() const { return fmt::format("Object {{ ptr: {} }}", static_cast<const void*>(ptr_.get())); }

// --- reading ---

Result<std::optional<Value>> Object::get_opt(AvmString name, Activation& activation, bool resolve) const {
    auto s = PENNON_TRY(start_of(*this, activation));
    auto r = PENNON_TRY(search(s.start, s.this_obj, name, activation, resolve));
    // An empty optional says that no level had the name, which get below no longer tells from a
    // stored undefined.
    if (!r) return std::optional<Value>();
    return std::optional<Value>(r->value);
}

Result<Value> Object::get(AvmString name, Activation& activation) const {
    auto r = PENNON_TRY(get_opt(name, activation, true));
    return r.value_or(Value());
}

// Reads the record of this very object: no prototypes, no getter, no look at the attributes. A
// hidden property is returned, and an accessor gives its stored value.
std::optional<Value> Object::get_data(WStr name, uint8_t swf_version) const {
    const auto& props = ptr_->properties;
    const uint32_t pos = props.find(name, case_sensitive_for(swf_version));
    if (pos == PropertyMap<Property>::NONE) return std::nullopt;
    return props.value(pos).value;
}

// An empty result does not mean that the name is missing. It also stands for a super, the stage, a
// display object, an accessor or a hidden record, which need the full read.
std::optional<Value> Object::own_plain_value(Activation& activation, WStr name) const {
    const auto& native = ptr_->native;
    if (native.kind == NativeObject::Kind::Super || native.kind == NativeObject::Kind::Stage ||
        native.is_display_object())
        return std::nullopt;
    const Property* p = own(*this, name, name_hash(name), activation.is_case_sensitive());
    if (!p || p->getter || is_hidden(p->attributes, activation.swf_version())) return std::nullopt;
    return p->value;
}

// Own records come before display properties in lookup_for_get, so a plain variable found here is
// what the full read would give. Whether the clip was removed is asked last, after a usable record
// has been found.
std::optional<Value> Object::own_clip_variable(Activation& activation, WStr name) const {
    if (!ptr_->native.is_display_object() || ptr_->properties.is_empty()) return std::nullopt;
    const Property* p = own(*this, name, name_hash(name), activation.is_case_sensitive());
    if (!p || p->getter || is_hidden(p->attributes, activation.swf_version()) ||
        activation.host().display_removed(*this))
        return std::nullopt;
    return p->value;
}

// One level of a read that runs no getter: an accessor answers with its stored value. A super has
// nothing of its own here, so get_stored moves on to its prototype.
std::optional<Value> Object::get_local_stored(WStr name, Activation& activation) const {
    if (ptr_->native.kind == NativeObject::Kind::Super) return std::nullopt;
    if (const Property* p = own(*this, name, name_hash(name), activation.is_case_sensitive());
        p && !is_hidden(p->attributes, activation.swf_version()))
        return p->value;
    const auto k = ptr_->native.kind;
    if (k == NativeObject::Kind::Stage || ptr_->native.is_display_object())
        return activation.host().display_property(activation, *this, name);
    return std::nullopt;
}

// The counterpart of get over the whole chain, but with stored values in place of getters and
// without `__resolve`. A missing name gives a default Value; a chain too long is an error.
Result<Value> Object::get_stored(WStr name, Activation& activation) const {
    Value cur = Value::object(*this);
    for (uint32_t depth = 0; cur.is_object(); ++depth) {
        if (depth >= kMaxProtoDepth) return std::unexpected(Error::prototype_recursion_limit());
        const Object o = cur.get_object();
        if (auto v = o.get_local_stored(name, activation)) return *v;
        auto next = PENNON_TRY(step(o, activation));
        cur = next;
    }
    return Value();
}

std::optional<Value> Object::get_stored_property(Activation& activation, WStr name) const {
    const bool cs = activation.is_case_sensitive();
    const uint64_t hash = name_hash(name);
    Object o = storage();
    for (uint32_t depth = 0; depth < kMaxProtoDepth; ++depth) {
        // The nearest level with a record ends the search, hidden or not. An accessor there gives
        // no answer, so a caller cannot mistake the value stored beside a getter for the
        // property's value.
        if (own(o, name, hash, cs)) {
            if (o.has_own_virtual(activation.swf_version(), name)) return std::nullopt;
            return o.get_local_stored(name, activation);
        }
        const Value p = proto_of(o);
        if (!p.is_object()) return std::nullopt;
        o = p.get_object().storage();
    }
    return std::nullopt;
}

// Reads without an activation, so no script can run. A super, an accessor or a hidden record on
// the way ends it without an answer, as does a chain beyond the depth limit; an empty result
// therefore means unknown rather than undefined.
std::optional<Value> Object::peek(WStr name, uint8_t swf_version, Host* host) const {
    const bool cs = case_sensitive_for(swf_version);
    const uint64_t hash = name_hash(name);
    Object o = *this;
    for (uint32_t depth = 0; depth < kMaxPeekDepth; ++depth) {
        if (o.ptr_->native.kind == NativeObject::Kind::Super) return std::nullopt;
        if (const Property* p = own(o, name, hash, cs)) {
            if (p->getter || is_hidden(p->attributes, swf_version)) return std::nullopt;
            return p->value;
        }
        const auto k = o.ptr_->native.kind;
        if (k == NativeObject::Kind::MovieClip || k == NativeObject::Kind::Button) {
            // Peeking has no activation; the host answers from the display list.
            if (host) {
                // Children come after the own records and before the prototype, the same order as
                // in lookup_for_get.
                if (auto child = host->child_object(o, name, cs)) return Value::object(*child);
            }
        }
        static const WStr kProto = WStr::from_latin1("__proto__");
        const auto& props = o.ptr_->properties;
        const uint32_t pos = props.find(kProto, cs);
        if (pos == PropertyMap<Property>::NONE || !props.value(pos).value.is_object()) return std::nullopt;
        o = props.value(pos).value.get_object();
    }
    return std::nullopt;
}

// Looks at no attributes, so a property hidden from the running SWF version still counts as
// present.
bool Object::has_own_property(Activation& activation, WStr name) const {
    return storage().ptr_->properties.contains(name, activation.is_case_sensitive());
}

bool Object::has_property(Activation& activation, WStr name) const {
    const bool cs = activation.is_case_sensitive();
    const uint64_t hash = name_hash(name);
    Object o = storage();
    // Kept because o moves up the chain, while the display properties are those of the object
    // asked.
    const Object first = o;
    const bool display = first.ptr_->native.is_display_object();
    // The properties and prototypes of a removed display object are passed over, but the host is
    // still asked below.
    if (!(display && activation.host().display_removed(first))) {
        for (uint32_t depth = 0; depth < kMaxProtoDepth; ++depth) {
            if (own(o, name, hash, cs)) return true;
            const Value p = proto_of(o);
            if (!p.is_object()) break;
            o = p.get_object().storage();
        }
    }
    const auto k = first.ptr_->native.kind;
    if (display || k == NativeObject::Kind::Stage)
        return activation.host().display_property(activation, first, name).has_value();
    return false;
}

// Tells whether a read would meet an accessor on the object itself; a hidden one does not count,
// as lookup_for_get would pass it by.
bool Object::has_own_virtual(uint8_t swf_version, WStr name) const {
    const Object o = storage();
    const Property* p = own(o, name, name_hash(name), case_sensitive_for(swf_version));
    return p && p->getter && !is_hidden(p->attributes, swf_version);
}

// A missing property is reported as not enumerable. Visibility by SWF version plays no part here.
bool Object::is_property_enumerable(uint8_t swf_version, WStr name) const {
    const Object o = storage();
    const Property* p = own(o, name, name_hash(name), case_sensitive_for(swf_version));
    return p && (p->attributes & attr::DONT_ENUM) == 0;
}

// The last step of get on its own, for use after a get_opt with resolve false has missed. It finds
// start and `this` in the same way, so both steps together act like one get.
Result<std::optional<Value>> Object::resolve_missing(AvmString name, Activation& activation) const {
    auto s = PENNON_TRY(start_of(*this, activation));
    return resolve_from(s.start, s.this_obj, name, activation);
}

// Steps as the walks do, so a super gives its computed prototype. A failing step counts as having
// none. proto_value below reads the raw "__proto__" entry instead.
std::optional<Object> Object::proto(Activation& activation) const {
    auto p = step(*this, activation);
    if (!p || !p->is_object()) return std::nullopt;
    return p->get_object();
}

Value Object::proto_value() const { return proto_of(*this); }

// --- definitions ---

void store_value(PropertyMap<Property>& props, uint32_t pos, Property& p, Value value) {
    // Kept to see whether the write changes the attributes, since the next steps drop all but two
    // of them. With those goes any bit that hid the property from a version, so a hidden property
    // can become visible by being assigned.
    const uint16_t before = p.attributes;
    p.value = value;
    p.attributes &= attr::DONT_ENUM | attr::DONT_DELETE;
    // Visibility and the prototype link decide lookups; other values do not.
    if (props.observed() && (p.attributes != before || is_proto_name(props.name(pos)))) props.note_change();
}

// Hands insert a whole new record with a fresh id and the given attributes. Unlike set_data it
// does not look at READ_ONLY first. On a super it does nothing.
void Object::define_value(pennon_gc::Mutation& mc, AvmString name, Value value, uint16_t attributes) const {
    if (ptr_->native.kind == NativeObject::Kind::Super) return;
    ptr_.write(mc).properties.insert(name, Property{value, {}, {}, next_property_id(), attributes});
}

// Stores into this object alone: no setter is called, no watcher runs and no prototype is looked
// at. A new entry gets no attributes, while an existing one goes through store_value.
void Object::set_data(AvmString name, Value value, pennon_gc::Mutation& mc, uint8_t swf_version) const {
    auto& props = ptr_.write(mc).properties;
    const uint64_t hash = name_hash(name);
    const uint32_t pos = props.find_hashed(name, hash, case_sensitive_for(swf_version));
    if (pos == PropertyMap<Property>::NONE) {
        const Property p{value, {}, {}, next_property_id(), 0};
        if (ptr_->native.kind == NativeObject::Kind::Array) props.append_or_extend(name, hash, p);
        else props.append(name, hash, p);
        return;
    }
    Property& p = props.value_mut_quiet(pos);
    // Has to come before store_value, which clears READ_ONLY along with the other attributes.
    if ((p.attributes & attr::READ_ONLY) != 0) return;
    store_value(props, pos, p, value);
}

// Finds an existing entry whatever the case of its name; add_property_with_case below follows the
// case rule of the running version instead. Both do nothing on a super.
void Object::add_property(pennon_gc::Mutation& mc, AvmString name, Object getter, std::optional<Object> setter,
                          uint16_t attributes) const {
    if (ptr_->native.kind == NativeObject::Kind::Super) return;
    auto& props = ptr_.write(mc).properties;
    const uint64_t hash = name_hash(name);
    const uint32_t pos = props.find_hashed(name, hash, false);
    if (pos != PropertyMap<Property>::NONE) {
        // An existing entry keeps its value, id and attributes, so the attributes passed in count
        // for a new entry only. Giving no setter clears the one that was there.
        Property& p = props.value_mut(pos);
        p.getter = getter;
        p.setter = setter.value_or(Object());
        return;
    }
    props.append(name, hash, Property{Value(), getter, setter.value_or(Object()), next_property_id(), attributes});
}

void Object::add_property_with_case(Activation& activation, AvmString name, Object getter, std::optional<Object> setter,
                                    uint16_t attributes) const {
    if (ptr_->native.kind == NativeObject::Kind::Super) return;
    auto& props = ptr_.write(activation.gc()).properties;
    const uint64_t hash = name_hash(name);
    const uint32_t pos = props.find_hashed(name, hash, activation.is_case_sensitive());
    if (pos != PropertyMap<Property>::NONE) {
        Property& p = props.value_mut(pos);
        p.getter = getter;
        p.setter = setter.value_or(Object());
        return;
    }
    props.append(name, hash, Property{Value(), getter, setter.value_or(Object()), next_property_id(), attributes});
}

// True means that an entry was removed; a missing name, a protected entry and a super give false.
// Prototypes are not touched, so a name may still be readable afterwards through one of them.
bool Object::delete_property(Activation& activation, WStr name) const {
    if (ptr_->native.kind == NativeObject::Kind::Super) return false;
    const auto& props = ptr_->properties;
    const uint32_t pos = props.find(name, activation.is_case_sensitive());
    if (pos == PropertyMap<Property>::NONE) return false;
    if ((props.value(pos).attributes & attr::DONT_DELETE) != 0) return false;
    // Write access is taken after the refusals, so a delete that fails leaves the object
    // untouched.
    auto& held = ptr_.write(activation.gc()).properties;
    held.remove_at(pos);
    held.dissolve_sparse_run([&](uint32_t i) { return activation.context().index_name(i); });
    return true;
}

void Object::watch(Activation& activation, AvmString name, Object callback, Value user_data) const {
    if (ptr_->native.kind == NativeObject::Kind::Super) return;
    auto& slot = ptr_.write(activation.gc()).watchers;
    // The map is made with the first watcher, so an object that was never watched has a null
    // pointer here, which unwatch tests for.
    if (!slot) slot = std::make_unique<PropertyMap<Watcher>>();
    auto& w = *slot;
    const uint32_t pos = w.find(name, activation.is_case_sensitive());
    if (pos != PropertyMap<Watcher>::NONE) {
        // A second watch on the same name replaces callback and user data together.
        w.value_mut(pos) = Watcher{callback, user_data};
        return;
    }
    w.append(name, name_hash(name), Watcher{callback, user_data});
}

bool Object::unwatch(Activation& activation, WStr name) const {
    if (ptr_->native.kind == NativeObject::Kind::Super) return false;
    if (!ptr_->watchers) return false;
    const uint32_t pos = ptr_->watchers->find(name, activation.is_case_sensitive());
    if (pos == PropertyMap<Watcher>::NONE) return false;
    // The map stays when its last watcher goes, so a non-null pointer does not prove that a
    // watcher is left.
    ptr_.write(activation.gc()).watchers->remove_at(pos);
    return true;
}

// The list can be set once; a later call is dropped without a sign. The object owns the vector,
// and interfaces() lends a pointer to it, null while none was set.
void Object::set_interfaces(pennon_gc::Mutation& mc, std::vector<Object> list) const {
    if (ptr_->native.kind == NativeObject::Kind::Super || ptr_->interfaces) return;
    ptr_.write(mc).interfaces = std::make_unique<std::vector<Object>>(std::move(list));
}

const std::vector<Object>* Object::interfaces() const { return ptr_->interfaces.get(); }

// Gives an object its native payload and tells whether it took it. On a super the instance behind
// it is changed.
bool Object::set_native(pennon_gc::Mutation& mc, const NativeObject& native) const {
    if (native.kind == NativeObject::Kind::None) pennon::panic("set_native with the empty payload");
    const Object o = storage();
    const auto k = o.ptr_->native.kind;
    // A payload is not replaced once set, except for that of the stage. A second one of the same
    // kind is refused quietly, one of another kind with a warning.
    if (k == NativeObject::Kind::None || k == NativeObject::Kind::Stage) {
        // Reads depend on the kind, as display objects and the stage answer for more names than
        // their map holds, so what was remembered about this map no longer counts.
        o.ptr_->properties.note_change();
        o.ptr_.write(mc).native = native;
        return true;
    }
    if (k == native.kind) return false;
    PENNON_WARN("pennon_core::avm1::object", "AVM1: tried to call set_native on an-already constructed native Object");
    return false;
}

// --- calls ---

Result<Value> Object::call(Activation& activation, Value this_value, std::span<const Value> args) const {
    // The kind is read directly, because native() would look through a super and hide it. A super
    // brings its own `this`, so this_value goes unused for it. Calling an object that is neither
    // gives a default Value, not an error.
    const auto k = ptr_->native.kind;
    if (k == NativeObject::Kind::Function)
        return FunctionObject::exec(*this, activation, this_value, 0, args, CallReason::Call);
    if (k == NativeObject::Kind::Super) return SuperObjectOps::call(ptr_->native.super_data(), activation, args);
    return Value();
}

// Finds the method by the same walk as get_opt, then calls it with the `this` from start_of: for a
// super that is the instance. A missing or uncallable method gives a default Value.
Result<Value> Object::call_method(AvmString name, std::span<const Value> args, Activation& activation,
                                  CallReason reason, bool collectable_call) const {
    if (is_display_object() && activation.host().display_removed(storage())) return Value();
    auto s = PENNON_TRY(start_of(*this, activation));
    // A Special call does not fall back to `__resolve`, so a handler for missing names is not run
    // in its place.
    auto r = PENNON_TRY(search(s.start, s.this_obj, name, activation, reason != CallReason::Special));
    if (!r || !r->value.is_object()) return Value();
    const Object method = r->value.get_object();
    // The called function gets the level at which it was found. A super with depth 1 whose walk
    // finds the method at once gives 1 + 0 + 1 = 2. On other objects an own method counts as 1,
    // like one on the first prototype.
    uint32_t depth;
    if (ptr_->native.kind == NativeObject::Kind::Super) depth = ptr_->native.super_depth + r->depth + 1;
    else depth = std::max<uint32_t>(r->depth, 1);
    if (method.ptr_->native.kind == NativeObject::Kind::Super)
        return SuperObjectOps::call(method.ptr_->native.super_data(), activation, args);
    if (method.ptr_->native.kind != NativeObject::Kind::Function) return Value();
    // A mark for the call right below, set for bytecode bodies alone and cleared after it whether
    // the call succeeded or failed.
    if (collectable_call && method.ptr_->native.function()->body_kind == FunctionData::BodyKind::Bytecode)
        activation.context().collectable_call = true;
    // The depth travels in a byte, so levels beyond 255 are cut to 255 instead of wrapping to a
    // small number.
    auto called = FunctionObject::exec(method, activation, Value::object(s.this_obj),
                                       static_cast<uint8_t>(std::min(depth, 255u)), args, reason);
    // Not left for another entry when no run-time took it.
    activation.context().collectable_call = false;
    return called;
}

// Looks at the object itself, so constructing through a super gives a default Value like any
// object that is no function.
Result<Value> Object::construct(Activation& activation, std::span<const Value> args) const {
    if (ptr_->native.kind == NativeObject::Kind::Function) return FunctionObject::construct(*this, activation, args);
    return Value();
}

// --- instanceof ---

namespace {

// Object::is_instance_of from the first level that lists interfaces.
bool instance_through_interfaces(Activation& activation, Object from, uint32_t depth, Object prototype) {
    // Interface lists may form cycles and diamonds: each object met through
    // them is visited once.
    std::unordered_set<const ObjectData*> seen;
    // A stack for the depth-first walk of the interfaces. It is empty again before the next
    // prototype level is taken.
    std::vector<Object> work;
    Value cur = Value::object(from);
    // Goes on with the caller's depth instead of starting at 0, so both loops together stay within
    // kMaxProtoDepth.
    for (; cur.is_object() && depth < kMaxProtoDepth; ++depth) {
        const Object p = cur.get_object();
        if (p == prototype) return true;
        if (p.interfaces() && !p.interfaces()->empty()) {
            // Filled back to front, so that taking from the back visits the interfaces in the
            // order of the list.
            work.assign(p.interfaces()->rbegin(), p.interfaces()->rend());
            // The level itself is marked too, or an interface that leads back to it would have its
            // list walked again.
            seen.insert(p.ptr().get());
            while (!work.empty()) {
                const Object o = work.back();
                work.pop_back();
                if (o == prototype) return true;
                // Compared with prototype before this test, so skipping an object already met
                // loses no match.
                if (!seen.insert(o.ptr().get()).second) continue;
                if (const auto* list = o.interfaces())
                    for (auto it = list->rbegin(); it != list->rend(); ++it) work.push_back(*it);
            }
        }
        auto next = step(p, activation);
        // A failing step counts as the end of the chain: the answer is false and the error is
        // dropped.
        if (!next) return false;
        cur = *next;
    }
    return false;
}

}  // namespace

// The argument is the prototype object to look for, not the constructor. The search begins at the
// object's prototype, so an object is not an instance of itself; a super is judged by its
// instance.
bool Object::is_instance_of(Activation& activation, Object prototype) const {
    // Most chains have no interfaces at all and need no bookkeeping: the
    // walk takes it from the first level that lists some.
    Value cur = proto_of(storage());
    for (uint32_t depth = 0; cur.is_object() && depth < kMaxProtoDepth; ++depth) {
        const Object p = cur.get_object();
        if (p == prototype) return true;
        if (p.interfaces() && !p.interfaces()->empty())
            return instance_through_interfaces(activation, p, depth, prototype);
        auto next = step(p, activation);
        if (!next) return false;
        cur = *next;
    }
    return false;
}

// The same walk seen from the other end, but through prototypes alone: an object listed as an
// interface is not found. A chain that loops ends at the depth limit with false.
bool Object::is_prototype_of(Activation& activation, Object other) const {
    Value cur = other.proto_value();
    for (uint32_t depth = 0; cur.is_object() && depth < kMaxProtoDepth; ++depth) {
        if (cur.get_object() == *this) return true;
        auto next = step(cur.get_object(), activation);
        if (!next) return false;
        cur = *next;
    }
    return false;
}

}  // namespace pennon_core::avm1
