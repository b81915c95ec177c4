/*
 * Property access on script objects: reading, writing, deleting, testing and enumerating. A named
 * access first asks the class's trait map, and a name without a trait goes on to the local
 * functions, which pick the array, vector, byte array or plain version by object kind. The plain
 * version keeps dynamic properties in the object's own value table; its reads go on to the
 * prototype chain after a miss, while its writes touch the object alone. Typed slots live apart
 * from that table, in an array indexed by slot id, and each store to them through this code is
 * coerced to the declared type first. Accessors and methods are not run here: reaching one gives a
 * host error.
 */
#include "core/avm2/script_object.hpp"

#include <fmt/format.h>

#include "base/panic.hpp"
#include "core/avm2/array_object.hpp"
#include "core/avm2/byte_array_object.hpp"
#include "core/avm2/coerce.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/dictionary_object.hpp"
#include "core/avm2/vector_object.hpp"
#include "wstr/format.hpp"
#include "wstr/ops.hpp"

namespace pennon_core::avm2 {

using pennon_gc::Mutation;

// The enum value is the index into the table, so the names must stand in the order of ObjectKind.
std::string_view object_kind_name(ObjectKind k) noexcept {
    static constexpr std::string_view names[] = {
        "ScriptObject",
        "FunctionObject",
        "NamespaceObject",
        "ArrayObject",
        "StageObject",
        "DomainObject",
        "EventObject",
        "DispatchObject",
        "XmlObject",
        "XmlListObject",
        "RegExpObject",
        "ByteArrayObject",
        "LoaderInfoObject",
        "ClassObject",
        "VectorObject",
        "SoundObject",
        "SoundChannelObject",
        "BitmapDataObject",
        "DateObject",
        "DictionaryObject",
        "QNameObject",
        "TextFormatObject",
        "ProxyObject",
        "ErrorObject",
        "Stage3DObject",
        "Context3DObject",
        "IndexBuffer3DObject",
        "VertexBuffer3DObject",
        "TextureObject",
        "Program3DObject",
        "NetStreamObject",
        "NetConnectionObject",
        "ResponderObject",
        "ShaderDataObject",
        "SocketObject",
        "FileReferenceObject",
        "ContentElementObject",
        "ElementFormatObject",
        "FontDescriptionObject",
        "TabStopObject",
        "TextBlockObject",
        "FontObject",
        "LocalConnectionObject",
        "SharedObjectObject",
        "SoundTransformObject",
        "StyleSheetObject",
        "WorkerObject",
        "WorkerDomainObject",
        "MessageChannelObject",
        "SecurityDomainObject",
        "Matrix3DObject",
        "CollatorObject",
    };
    // Catches a missing or extra name, but not two swapped ones, so a new kind needs its name at
    // the matching position.
    static_assert(std::size(names) == OBJECT_KIND_COUNT);
    return names[static_cast<int>(k)];
}

// The kind is printed twice, as in ScriptObject(ScriptObject { ... }). The class name appears only
// for plain script objects that have a class; others show just the pointer.
std::string object_debug(Object o) {
    const std::string_view kind = object_kind_name(o.kind);
    const void* ptr = o.ptr.get();
    if (o.kind == ObjectKind::ScriptObject && o.ptr->instance_class)
        return fmt::format("{}({} {{ name: {:?}, ptr: {} }})", kind, kind, o.ptr->instance_class->name.name.as_wstr(),
                           ptr);
    return fmt::format("{}({} {{ ptr: {} }})", kind, kind, ptr);
}

// Copies the default of each slot entry in table order, so that slots[id] lines up with the ids
// the traits carry. With no vtable or no slot table the object starts with no slots.
Object custom_object(Mutation& mc, Class cls, std::optional<Object> proto, VTable vtable) {
    std::vector<Value> slots;
    if (vtable && vtable->shape->slots)
        for (const SlotEntry& e : *vtable->shape->slots) slots.push_back(e.default_value);
    return Object{ObjectKind::ScriptObject,
                  pennon_gc::Gc<ScriptObjectData>::make(mc, std::move(slots), cls, proto, vtable)};
}

// The test a name must pass before it may key the dynamic table in the store, delete and
// own-property functions: a public namespace among its namespaces, not an attribute, and a local
// name that is present.
bool is_plain_public(const Multiname& name) noexcept {
    return name.includes_public() && !name.is_attribute() && name.name;
}

// Needs a class, since its name fills the second place in the message; the property name fills the
// first.
Error make_reference_error(Context& cx, uint32_t code, const Multiname& name, Class cls) {
    // Codes outside 1037 to 1081 are replaced: 1069 stays 1069, while 1000 would become 1120.
    if (code < 1037 || code > 1081) code = 1120;
    // Local copies keep the text alive while the error is built from views of it.
    const WString a = WString::from_wstr(name.as_uri(cx.mc()).as_wstr());
    const WString b = WString::from_wstr(cls->name.to_qualified_name_err_message(cx.mc()).as_wstr());
    return Error::make(ErrorClass::ReferenceError, code, {a.as_wstr(), b.as_wstr()});
}

// Starts at the given prototype, so the object itself must already have been searched. An empty
// result means no level had the name; a stored undefined comes back as a value and ends the walk.
std::optional<Value> get_from_prototypes(const DynamicKey& key, AvmString name, std::optional<Object> proto) {
    for (auto p = proto; p; p = p->ptr->proto) {
        const auto values = p->ptr->values.borrow();
        if (auto found = values->get(key)) return found->value;
        // An array serving as a prototype keeps its elements outside the value table, so an index
        // name needs this second look.
        if (p->kind == ObjectKind::ArrayObject && name)
            if (auto i = array_index_of(name.as_wstr()))
                if (auto v = array_get_index_property(*p, *i)) return v;
    }
    return std::nullopt;
}

// Three outcomes: an error for a name that cannot be dynamic, an empty optional for a miss, or the
// value. The caller decides what a miss means. Null `values` skips the own lookup and goes
// straight to the prototypes.
Result<std::optional<Value>> get_dynamic_property(Context& cx, const Multiname& name, const DynamicValues* values,
                                                  std::optional<Object> proto, Class cls) {
    if (!name.includes_public() || name.is_attribute())
        return fail(
            make_reference_error(cx, (name.flags.bits & MultinameFlags::HAS_MULTIPLE_NS) ? 1081 : 1069, name, cls));
    if (!name.name) return fail(make_reference_error(cx, values ? 1081 : 1069, name, cls));
    const DynamicKey key = DynamicKey::of_name(name.name);
    // The object's own value is tried first and hides one of the same name on a prototype.
    if (values)
        if (auto found = values->get(key)) return std::optional<Value>(found->value);
    return get_from_prototypes(key, name.name, proto);
}

Result<Value> script_get_property_local(Context& cx, Object o, const Multiname& name) {
    const ScriptObjectData& d = *o.ptr;
    // The lambda limits the borrow of the value table to the lookup, so it is released before the
    // result is examined.
    Result<std::optional<Value>> found = [&] {
        const auto values = d.values.borrow();
        return get_dynamic_property(cx, name, &*values, d.proto, d.instance_class);
    }();
    PENNON_TRY_VOID(found);
    if (*found) return **found;
    // A miss is an error only on a sealed class; an instance of a dynamic class reads as
    // undefined.
    if (d.instance_class->is_sealed()) return fail(make_reference_error(cx, 1069, name, d.instance_class));
    return Value::undefined();
}

// For a caller that has already missed in the object's own values and so can go on at the
// prototypes. The shortcut checks neither the namespace nor the object kind, so pass a key only
// when that own lookup was the right one for this name.
Result<Value> get_property_local_after_own(Context& cx, Object o, std::optional<DynamicKey> key,
                                           const Multiname& name) {
    const ScriptObjectData& d = *o.ptr;
    if (key && name.name && !d.instance_class->is_sealed()) {
        if (auto v = get_from_prototypes(*key, name.name, d.proto)) return *v;
        return Value::undefined();
    }
    // Without a key or local name, or on a sealed class, the full lookup runs again, because it is
    // the one that produces the errors.
    return get_property_local(cx, o, name);
}

// Traits are not consulted here; get_property does that before calling. Kinds without a version of
// their own use the plain one.
Result<Value> get_property_local(Context& cx, Object o, const Multiname& name) {
    if (o.kind == ObjectKind::ArrayObject) return array_get_property_local(cx, o, name);
    if (o.kind == ObjectKind::VectorObject) return vector_get_property_local(cx, o, name);
    if (o.kind == ObjectKind::ByteArrayObject) return byte_array_get_property_local(cx, o, name);
    return script_get_property_local(cx, o, name);
}

Result<void> set_property_local(Context& cx, Object o, const Multiname& name, Value v) {
    if (o.kind == ObjectKind::ArrayObject) return array_set_property_local(cx, o, name, v);
    if (o.kind == ObjectKind::VectorObject) return vector_set_property_local(cx, o, name, v);
    if (o.kind == ObjectKind::ByteArrayObject) return byte_array_set_property_local(cx, o, name, v);
    return script_set_property_local(cx, o, name, v);
}

// Sealed classes and names that are not plain public share error 1056. Prototypes are not
// consulted, so storing a name that a prototype also has hides the inherited value for this
// object.
Result<void> script_set_property_local(Context& cx, Object o, const Multiname& name, Value v) {
    if (o.ptr->instance_class->is_sealed() || !is_plain_public(name))
        return fail(make_reference_error(cx, 1056, name, o.ptr->instance_class));
    o.ptr.write(cx.mc()).values.borrow_mut()->insert(DynamicKey::of_name(name.name), v);
    return {};
}

// True means the deletion was accepted, not that something was there: removing an absent name or
// array index also answers true.
bool delete_property_local(Mutation& mc, Object o, const Multiname& name) {
    if (o.kind == ObjectKind::ArrayObject)
        if (auto i = array_index_name(name)) {
            array_data_mut(mc, o).array.borrow_mut()->delete_index(*i);
            return true;
        }
    // Vector elements stay; the answer is still true.
    if (o.kind == ObjectKind::VectorObject) return true;
    if (!is_plain_public(name)) return false;
    o.ptr.write(mc).values.borrow_mut()->remove(DynamicKey::of_name(name.name));
    return true;
}

bool has_own_dynamic_property(Object o, const Multiname& name) {
    if (!is_plain_public(name)) return false;
    return o.ptr->values.borrow()->contains_key(DynamicKey::of_name(name.name));
}

bool has_own_property(Object o, const Multiname& name) {
    if (o.kind == ObjectKind::ArrayObject) return array_has_own_property(o, name);
    if (o.kind == ObjectKind::VectorObject) return vector_has_own_property(o, name);
    if (o.kind == ObjectKind::ByteArrayObject) return byte_array_has_own_property(o, name);
    return script_has_own_property(o, name);
}

// A declared trait counts as the object's own property, and is checked before the dynamic values.
bool script_has_own_property(Object o, const Multiname& name) {
    if (o.ptr->vtable && o.ptr->vtable->shape->trait_map.get_for_multiname(name)) return true;
    return has_own_dynamic_property(o, name);
}

// Begins with the object itself, and tests each prototype by its own kind, so an element of an
// array used as a prototype counts too.
bool has_property_via_in(Object o, const Multiname& name) {
    for (std::optional<Object> p = o; p; p = p->ptr->proto)
        if (has_own_property(*p, name)) return true;
    return false;
}

// For internal callers that know the class allows it: a sealed class panics here, where
// set_property_local's plain path returns error 1056. An object without a class is accepted.
void set_dynamic_property(Mutation& mc, Object o, AvmString name, Value v) {
    if (o.ptr->instance_class && o.ptr->instance_class->is_sealed())
        pennon::panic("dynamic property stored on an instance of a sealed class");
    o.ptr.write(mc).values.borrow_mut()->insert(DynamicKey::of_name(name), v);
}

std::optional<Value> get_own_dynamic_property(Object o, AvmString name) {
    if (auto found = o.ptr->values.borrow()->get(DynamicKey::of_name(name))) return found->value;
    return std::nullopt;
}

void set_local_property_is_enumerable(Mutation& mc, Object o, AvmString name, bool flag) {
    o.ptr.write(mc).values.borrow_mut()->set_enumerable(DynamicKey::of_name(name), flag);
}

// Names found only as traits are not enumerable, since the final lookup sees just the dynamic
// values. Namespace objects answer from two fixed names and never reach that lookup.
bool property_is_enumerable(Object o, AvmString name) {
    if (o.kind == ObjectKind::NamespaceObject) {
        const WStr n = name.as_wstr();
        return n == WStr::from_latin1("prefix") || n == WStr::from_latin1("uri");
    }
    // Every position below the length counts, holes too.
    if (o.kind == ObjectKind::ArrayObject)
        if (auto i = array_index_of(name.as_wstr()); i && *i < array_data(o).array.borrow()->length()) return true;
    const auto found = o.ptr->values.borrow()->get(DynamicKey::of_name(name));
    return found && found->enumerable;
}

uint32_t get_next_enumerant(Object o, uint32_t last) {
    if (o.kind == ObjectKind::ArrayObject) return array_get_next_enumerant(o, last);
    if (o.kind == ObjectKind::VectorObject) return vector_get_next_enumerant(o, last);
    return o.ptr->values.borrow()->next_enumerant(last);
}

Value get_enumerant_name(Object o, uint32_t index) {
    if (o.kind == ObjectKind::ArrayObject) return array_get_enumerant_name(o, index);
    if (o.kind == ObjectKind::VectorObject) return vector_get_enumerant_name(o, index);
    return script_get_enumerant_name(o, index);
}

// Indexes count from 1, with 0 meaning none. With three slots, index 1 reads slot 0 and index 3
// reads slot 2, while 0 and 4 give null.
Value script_get_enumerant_name(Object o, uint32_t index) {
    const auto values = o.ptr->values.borrow();
    if (index == 0 || index > values->length()) return Value::null();
    const auto& slot = values->slot(index - 1);
    // A slot within range may hold no live entry; it has no name to give.
    if (slot.state != DynamicValues::State::Live) return Value::null();
    switch (slot.key.kind()) {
        case DynamicKey::Kind::Uint: return Value::number(slot.key.as_index());
        case DynamicKey::Kind::String: return Value::string(slot.key.as_string());
        case DynamicKey::Kind::Object: return Value::object(slot.key.as_object());
        // Naming a weak key needs the mutation context (dictionary_get_enumerant_name).
        case DynamicKey::Kind::WeakObject: return Value::null();
    }
    return Value::null();
}

// Dictionaries are read by position because their keys may be objects, which the route by name
// would turn into strings.
Result<Value> get_enumerant_value(Context& cx, Object o, uint32_t index) {
    if (o.kind == ObjectKind::ArrayObject) return array_get_enumerant_value(cx, o, index);
    if (o.kind == ObjectKind::VectorObject) return vector_get_enumerant_value(cx, o, index);
    if (o.kind == ObjectKind::DictionaryObject) return dictionary_get_enumerant_value(o, index);
    return enumerant_value_by_name(cx, o, get_enumerant_name(o, index));
}

// The name becomes text and is read as a public property, so 7 is looked up as "7". The read goes
// through get_property, so a trait of that name wins over a dynamic value, and its errors reach
// the caller.
Result<Value> enumerant_value_by_name(Context& cx, Object o, Value name) {
    const AvmString text = coerce_to_string(name, ConvertContext{cx.strings, cx.swf_version});
    const Namespace pub = Namespace::make_public(cx.mc(), cx.strings.common().empty(), cx.root_version);
    return get_property(cx, o, Multiname::plain(pub, cx.strings.intern(text)));
}

namespace {

// Attribute names and objects without a vtable have no traits here, which sends them to the local
// functions.
std::optional<Property> trait_of(Object o, const Multiname& name) {
    if (name.is_attribute() || !o.ptr->vtable) return std::nullopt;
    return o.ptr->vtable->shape->trait_map.get_for_multiname(name);
}

// A host error rather than a script error class: this layer has no means to run code, so callers
// must deal with methods and accessors before coming here.
Error needs_calls() { return Error::host("methods and accessors are called through the interpreter"); }

}  // namespace

Result<Value> get_property(Context& cx, Object o, const Multiname& name) {
    const auto p = trait_of(o, name);
    if (!p) return get_property_local(cx, o, name);
    switch (p->kind) {
        case Property::Kind::Slot:
        case Property::Kind::ConstSlot: return o.ptr->slots[p->id];
        case Property::Kind::Virtual:
            // A property with a setter but no getter is an error the script sees; one with a
            // getter needs the interpreter.
            if (!p->get) return fail(make_reference_error(cx, 1077, name, o.ptr->instance_class));
            return fail(needs_calls());
        case Property::Kind::Method: return fail(needs_calls());
    }
    return Value::undefined();
}

namespace {

// Shared by set_property and init_property; `init` matters only for const slots, which refuse
// ordinary assignment with 1074.
Result<void> store(Context& cx, Object o, const Multiname& name, Value v, bool init) {
    const auto p = trait_of(o, name);
    if (!p) return set_property_local(cx, o, name, v);
    switch (p->kind) {
        case Property::Kind::ConstSlot:
            if (!init) return fail(make_reference_error(cx, 1074, name, o.ptr->instance_class));
            // An initialised const goes through the same coercion as an ordinary slot.
            [[fallthrough]];
        case Property::Kind::Slot: return set_slot(cx, o, p->id, v);
        case Property::Kind::Method: return fail(make_reference_error(cx, 1037, name, o.ptr->instance_class));
        case Property::Kind::Virtual:
            // An accessor without a setter reports the same code as assignment to a const.
            if (!p->set) return fail(make_reference_error(cx, 1074, name, o.ptr->instance_class));
            return fail(needs_calls());
    }
    return {};
}

}  // namespace

Result<void> set_property(Context& cx, Object o, const Multiname& name, Value v) {
    return store(cx, o, name, v, false);
}
Result<void> init_property(Context& cx, Object o, const Multiname& name, Value v) {
    return store(cx, o, name, v, true);
}

// Traits can never be deleted, and a sealed class refuses every name. Both checks come before the
// local function, which would otherwise answer true for any name on a vector.
bool delete_property(Mutation& mc, Object o, const Multiname& name) {
    if (trait_of(o, name)) return false;
    if (o.ptr->instance_class->is_sealed()) return false;
    return delete_property_local(mc, o, name);
}

// Returns the value converted to the slot's declared type without storing it. A slot number
// outside the table is a broken invariant and panics; an unresolved type or a failed conversion is
// returned as an error.
Result<Value> coerce_trait_value(Context& cx, VTable vt, uint32_t slot, Value v) {
    const SlotTable table = vt->shape->slots;
    if (!table || slot >= table->size()) pennon::panic("slot past the slot table");
    bool resolved = false;
    auto cls = (*table)[slot].type.get_class(cx, &resolved);
    if (!cls) {
        // Typed stores report an unresolvable type in their own words.
        const auto& n = *(*table)[slot].type.name;
        return fail(Error::host(
            fmt::format("Could not resolve class {} for property coercion", n.to_qualified_name(cx.mc()).as_wstr())));
    }
    auto out = coerce_to_type(cx, v, *cls);
    if (!out) return out;
    // Keeps the class just resolved in the slot table, which belongs to the vtable's shape and not
    // to one object, so later stores through that shape can use it. A failed conversion returns
    // earlier and leaves the entry as it was.
    if (resolved) table.write(cx.mc())[slot].type = PropertyClass::of_class(*cls);
    return out;
}

// Needs an object with a vtable. Coercion comes first, so a failed store leaves the old value in
// place, and its range check runs before the slot is indexed.
Result<void> set_slot(Context& cx, Object o, uint32_t slot, Value v) {
    auto coerced = PENNON_TRY(coerce_trait_value(cx, o.ptr->vtable, slot, v));
    o.ptr.write(cx.mc()).slots[slot] = coerced;
    return {};
}

bool is_of_type(Object o, Class cls) { return class_is_a(o.ptr->instance_class, cls); }

}  // namespace pennon_core::avm2
