// Property, super, scope, name-lookup, slot, type and enumeration ops.
#include "core/avm2/array_object.hpp"
#include "core/avm2/byte_array_object.hpp"
#include "core/avm2/coerce.hpp"
#include "core/avm2/dictionary_object.hpp"
#include "core/avm2/e4x/printer.hpp"
#include "core/avm2/namespace_object.hpp"
#include "core/avm2/qname_object.hpp"
#include "core/avm2/run/object_calls.hpp"
#include "core/avm2/run/ops.hpp"
#include "core/avm2/run/proxy_ops.hpp"
#include "core/avm2/run/xml_object.hpp"
#include "core/avm2/vector_object.hpp"
#include "core/avm2/vtable.hpp"

namespace pennon_core::avm2::ops {

using verify::OpCode;

namespace {

// Carries out the instructions that read, write, delete, find, test and enumerate what values
// hold, together with slot stores, type tests and some XML work. A handler usually lets
// complete_name pop the run-time parts of its name, then chooses a helper by the receiver's kind,
// and often leaves its result in the slot the receiver had. Element access on arrays, vectors,
// byte arrays and dictionaries is tried before a name is built. Name search depends on the
// machine's scope stack, which push_scope fills and find_definition reads from the top down.
// Enumeration passes an index from one instruction to the next, with 0 meaning both start and end.
pennon_gc::Gc<Multiname> pooled(const Op& op) { return pennon_gc::Gc<Multiname>::from_ptr(op.ref<Multiname>()); }

// True when a part of the name waits on the operand stack, so that complete_name must pop it
// before the receiver can be reached.
bool lazy(const Multiname& m) {
    return (m.flags.bits & (MultinameFlags::HAS_LAZY_NS | MultinameFlags::HAS_LAZY_NAME)) != 0;
}

// An index name for element access: an Integer from 0 or an exact Number.
std::optional<uint32_t> index_of(Value v) {
    if (v.kind() == Value::Kind::Integer && v.as_integer() >= 0) return static_cast<uint32_t>(v.as_integer());
    if (v.kind() == Value::Kind::Number) {
        const double d = v.as_number();
        // The range test comes before the cast because converting a double outside uint32_t is
        // undefined. The upper bound, 2^32 - 2, is the largest array index. 3.0 gives 3, while 2.5
        // and NaN give nothing and are treated as names.
        if (d >= 0 && d <= 4294967294.0 && static_cast<double>(static_cast<uint32_t>(d)) == d)
            return static_cast<uint32_t>(d);
    }
    return std::nullopt;
}

// The class name errors about a value's type give.
Result<AvmString> class_name_of(Avm2& m, Value v) {
    // An object is named by its class. Integers and Numbers share one name, and null and undefined
    // end up as "Object".
    if (v.is_object() && v.as_object().ptr->instance_class) return v.as_object().ptr->instance_class->name.name;
    const char* n = "Object";
    switch (v.kind()) {
        case Value::Kind::Integer:
        case Value::Kind::Number: n = "Number"; break;
        case Value::Kind::String: n = "String"; break;
        case Value::Kind::Bool: n = "Boolean"; break;
        default: break;
    }
    return AvmString::new_ascii_static(m.cx.mc(), n);
}

// Whether a scope entry answers the name: a trait first, then a with
// scope's own properties (so a filter's `localName()` is the XML method).
bool scope_has(Avm2& m, const Scope& s, const Multiname& name) {
    if (!s.value.is_object()) {
        // A primitive answers its class's traits.
        const Class c = primitive_class(m, s.value);
        return c && c->vtable && get_trait_static(m.cx.mc(), c->vtable, name).has_value();
    }
    const Object o = s.object();
    const VTable vt = o.ptr->vtable;
    if (s.with && vt && !name.is_attribute() && get_trait_static(m.cx.mc(), vt, name)) return true;
    if (s.with && o.kind == ObjectKind::XmlObject) return xml_has_property(m, o, name);
    if (s.with && o.kind == ObjectKind::XmlListObject) return xml_has_property(m, o, name);
    if (s.with && o.kind == ObjectKind::ProxyObject) {
        auto r = proxy_has_property_via_in(m.cx, machine_proxy_calls(), o, name);
        return r && *r;
    }
    if (s.with) return has_property_via_in(o, name);
    // Outside a with scope only traits count. Dynamic properties of an ordinary scope are not seen
    // here; for the global object find_definition tests them at its end.
    return vt && get_trait_static(m.cx.mc(), vt, name).has_value();
}

// Gives the object that holds the name, not the property's value. Local scopes come first, then
// the captured outer chain, both from the innermost outwards, then scripts of the domain, and last
// the global's dynamic properties. An empty result means not found; an error can come from
// initializing a script.
Result<std::optional<Value>> find_definition(Activation& a, const Multiname& name) {
    Avm2& m = a.m;
    // The index is compared before it is lowered, so with five scopes and a depth of 3 the loop
    // visits 4, then 3, and stops. Entries below the depth are not this activation's.
    for (size_t i = m.scopes.size(); i-- > a.scope_depth;)
        if (scope_has(m, m.scopes[i], name)) return std::optional<Value>(m.scopes[i].value);
    if (a.outer.scopes) {
        const auto& outer = *a.outer.scopes;
        for (size_t i = outer.size(); i-- > 0;)
            if (scope_has(m, outer[i], name)) return std::optional<Value>(outer[i].value);
    }
    if (auto def = domain_get_defining_script(a.outer.domain, name)) {
        // The script must have been initialized before its global is handed out, or the caller
        // could read definitions that are not yet set up.
        PENNON_TRY_VOID(ensure_script_initialized(m, def->second));
        return std::optional<Value>(Value::object(def->second->global));
    }
    // Non-strict code stores an undeclared name on its global (`findproperty`
    // falls back to it) and must find it there again.
    const Value global = a.global();
    if (global.is_object() && has_own_dynamic_property(global.as_object(), name)) return std::optional<Value>(global);
    return std::optional<Value>();
}

// The next enumeration index; a Proxy answers through nextNameIndex.
Result<uint32_t> next_enumerant(Avm2& m, Object o, uint32_t last) {
    // last is the index returned before, or 0 to begin; a result of 0 means there is nothing more.
    // Proxies and dictionaries keep their own enumeration, so they have to be told apart first.
    if (o.kind == ObjectKind::ProxyObject) return proxy_get_next_enumerant(m.cx, machine_proxy_calls(), o, last);
    if (o.kind == ObjectKind::DictionaryObject) return dictionary_get_next_enumerant(m.cx.mc(), o, last);
    return get_next_enumerant(o, last);
}

// The class that a class object stands for, not the class of the value: the String class object
// gives String, while a string gives an empty handle. Callers rely on a non-empty result to prove
// the value is a class object.
Class class_of_value(const Value& v) {
    if (!v.is_object() || v.as_object().kind != ObjectKind::ClassObject) return Class();
    return static_cast<const ClassObjectData*>(v.as_object().ptr.get())->i_class;
}

// A Dictionary receiver with an object name: the entry of that object by
// identity. A QName name outside an initializer still names a property.
bool dictionary_key(const Activation& a, const Value& recv, const Value& name) {
    // Keys that are not objects, such as numbers and strings, return false and are handled as
    // names.
    if (!recv.is_object() || recv.as_object().kind != ObjectKind::DictionaryObject || !name.is_object()) return false;
    return name.as_object().kind != ObjectKind::QNameObject || a.initializer;
}

}  // namespace

// The stack holds the receiver, then the name's run-time parts. Whichever path answers, the value
// ends in the receiver's slot and sp stands just above it.
Status get_property(Activation& a, Value*& sp, const Op& op) {
    const Multiname& m = *op.ref<Multiname>();
    // Elements of arrays, vectors and byte arrays by index: no name to build.
    // Holes and reads past a vector's end take the named path for their rules.
    if (op.code == OpCode::GetPropertyDynamic && sp[-2].is_object()) {
        const Object o = sp[-2].as_object();
        if (o.kind == ObjectKind::ArrayObject || o.kind == ObjectKind::VectorObject) {
            if (auto i = index_of(sp[-1])) {
                auto v = o.kind == ObjectKind::ArrayObject ? array_get_index_property(o, *i)
                                                           : vector_get_index_property(o, *i);
                // An empty result leaves the stack as it was, so the named path below can start
                // over with the same receiver and index.
                if (v) {
                    sp[-2] = *v;
                    --sp;
                    return {};
                }
            }
        }
        // Unlike arrays and vectors, a byte array settles an index read here whatever the index
        // is; there is no second try by name.
        if (o.kind == ObjectKind::ByteArrayObject) {
            if (auto i = index_of(sp[-1])) {
                sp[-2] = byte_array_get_index_property(o, *i);
                --sp;
                return {};
            }
        }
        if (dictionary_key(a, sp[-2], sp[-1])) {
            sp[-2] = dictionary_get_property_by_object(o, sp[-1].as_object());
            --sp;
            return {};
        }
    }
    // Nothing needs popping for a complete name, so the receiver is already on top. The pool's own
    // Multiname is used, without the copy that complete_name makes.
    if (!lazy(m)) {
        auto v = PENNON_TRY(get_property_value(a.m, sp[-1], m, pooled(op)));
        sp[-1] = v;
        return {};
    }
    auto full = PENNON_TRY(complete_name(a, sp, m));
    auto v = PENNON_TRY(get_property_value(a.m, sp[-1], full));
    sp[-1] = v;
    return {};
}

Status set_property(Activation& a, Value*& sp, const Op& op) {
    const Multiname& m = *op.ref<Multiname>();
    // With the value gone, the name is at sp[-1] and the receiver at sp[-2], the same layout that
    // get_property tests.
    const Value v = *--sp;
    if (op.code == OpCode::SetPropertyDynamic && sp[-2].is_object()) {
        const Object o = sp[-2].as_object();
        if (o.kind == ObjectKind::ArrayObject || o.kind == ObjectKind::VectorObject) {
            if (auto i = index_of(sp[-1])) {
                // The vector store takes the whole machine rather than just the memory context.
                // Either store can fail, and then the error is returned before the index and
                // receiver are popped.
                auto r = o.kind == ObjectKind::ArrayObject ? array_set_index_property(a.cx().mc(), o, *i, v)
                                                           : set_vector_element(a.m, o, *i, v);
                PENNON_TRY_VOID(r);
                sp -= 2;
                return {};
            }
        }
        if (o.kind == ObjectKind::ByteArrayObject) {
            if (auto i = index_of(sp[-1])) {
                // An object converts through its valueOf first; a throw leaves the bytes as they were.
                Value byte = v;
                if (v.is_object()) {
                    auto n = PENNON_TRY(to_number_full(a.m, v));
                    byte = Value::number(n);
                }
                PENNON_TRY_VOID(byte_array_set_element(a.cx(), o, *i, byte));
                sp -= 2;
                return {};
            }
        }
        if (dictionary_key(a, sp[-2], sp[-1])) {
            // The object itself is the key and is not converted to a string, so two objects with
            // the same text stay separate entries.
            dictionary_set_property_by_object(a.cx().mc(), o, sp[-1].as_object(), v);
            sp -= 2;
            return {};
        }
    }
    if (!lazy(m)) {
        // A write leaves nothing on the stack, so the receiver is popped here and not overwritten
        // as in a read.
        const Value recv = *--sp;
        return set_property_value(a.m, recv, m, v, pooled(op));
    }
    auto full = PENNON_TRY(complete_name(a, sp, m));
    const Value recv = *--sp;
    return set_property_value(a.m, recv, full, v);
}

// Has no shortcut for elements or complete names: a name without run-time parts passes through
// complete_name, which then pops nothing. The store goes through init_property_value, apart from
// ordinary writes.
Status init_property(Activation& a, Value*& sp, const Op& op) {
    const Value v = *--sp;
    auto full = PENNON_TRY(complete_name(a, sp, *op.ref<Multiname>()));
    const Value recv = *--sp;
    return init_property_value(a.m, recv, full, v);
}

Status delete_property(Activation& a, Value*& sp, const Op& op) {
    const Multiname& m = *op.ref<Multiname>();
    const uint8_t lazy_bits = m.flags.bits & (MultinameFlags::HAS_LAZY_NS | MultinameFlags::HAS_LAZY_NAME);
    // The comparison asks for a run-time name without a run-time namespace. If both were on the
    // stack, sp[-2] would be the namespace and not the receiver.
    if (lazy_bits == MultinameFlags::HAS_LAZY_NAME && sp[-1].is_object() && sp[-2].is_object() &&
        sp[-2].as_object().kind == ObjectKind::DictionaryObject) {
        dictionary_delete_property_by_object(a.cx().mc(), sp[-2].as_object(), sp[-1].as_object());
        --sp;
        // The answer is true whether or not the dictionary held the key, since the delete reports
        // nothing back.
        sp[-1] = Value::boolean(true);
        return {};
    }
    auto full = PENNON_TRY(complete_name(a, sp, *op.ref<Multiname>()));
    const Value recv = sp[-1];
    if (recv.is_nullish()) return fail(null_receiver_error(a.m, recv, &full));
    // XML values and proxies are handled before the general delete because they decide for
    // themselves what a name refers to.
    if (is_xml_or_list(recv)) {
        sp[-1] = Value::boolean(xml_delete_property(a.m, recv.as_object(), full));
        return {};
    }
    if (is_proxy(recv)) {
        auto r = PENNON_TRY(proxy_delete_property(a.m, recv.as_object(), full));
        sp[-1] = Value::boolean(r);
        return {};
    }
    // The qualified name selects the object-level delete, not this handler of the same name. A
    // primitive has nothing to delete and gives false.
    sp[-1] = Value::boolean(recv.is_object() ? pennon_core::avm2::delete_property(a.cx().mc(), recv.as_object(), full)
                                             : false);
    return {};
}

// Resolves the name on the superclass's instance vtable, so overrides in the receiver's class are
// passed over, but reads from the receiver itself. An attribute name matches no trait and fails
// with 1069.
Status get_super(Activation& a, Value*& sp, const Op& op) {
    auto full = PENNON_TRY(complete_name(a, sp, *op.ref<Multiname>()));
    const Value recv = sp[-1];
    if (recv.is_nullish()) return fail(null_receiver_error(a.m, recv, &full));
    const ClassObject s = a.bound_super;
    const VTable vt = s->instance_vtable;
    const auto p = full.is_attribute() ? std::nullopt : vt->shape->trait_map.get_for_multiname(full);
    if (!p) return fail(make_reference_error(a.cx(), 1069, full, s->i_class));
    switch (p->kind) {
        case Property::Kind::Slot:
        // The slot number comes from the superclass's map yet indexes the receiver's slots, so a
        // subclass must leave inherited slots at their numbers.
        case Property::Kind::ConstSlot: sp[-1] = recv.as_object().ptr->slots[p->id]; return {};
        case Property::Kind::Method: {
            const BoundMethod& b = vt->method(p->id);
            const ScopeChain scope = b.scope ? *b.scope : a.outer;
            // Reading a method does not call it: the result is a function object bound to this
            // receiver, with the method's own scope or else the activation's outer chain.
            sp[-1] = Value::object(
                as_object(function_from_method(a.cx(), b.method, scope, recv.as_object(), b.super_object)));
            return {};
        }
        case Property::Kind::Virtual: {
            if (!p->get) return fail(make_reference_error(a.cx(), 1077, full, s->i_class));
            const BoundMethod& b = vt->method(*p->get);
            // The getter runs with the receiver of the current call, so it sees that object's
            // state although it was found on the superclass.
            auto r =
                exec_method(a.m, b.method, b.scope ? *b.scope : a.outer, recv, b.super_object, {}, FunctionObject());
            PENNON_TRY_VOID(r);
            sp[-1] = *r;
            return {};
        }
    }
    return {};
}

// The value is on top, then the name's run-time parts, then the receiver. The three are popped and
// nothing is pushed, even when a setter runs.
Status set_super(Activation& a, Value*& sp, const Op& op) {
    const Value v = *--sp;
    auto full = PENNON_TRY(complete_name(a, sp, *op.ref<Multiname>()));
    const Value recv = *--sp;
    if (recv.is_nullish()) return fail(null_receiver_error(a.m, recv, &full));
    const ClassObject s = a.bound_super;
    const VTable vt = s->instance_vtable;
    const auto p = full.is_attribute() ? std::nullopt : vt->shape->trait_map.get_for_multiname(full);
    if (!p) return fail(make_reference_error(a.cx(), 1056, full, s->i_class));
    switch (p->kind) {
        case Property::Kind::Slot:
        case Property::Kind::ConstSlot: return set_slot_value(a.m, recv.as_object(), p->id, v);
        // A method cannot be assigned to, so the write fails with 1037.
        case Property::Kind::Method: return fail(make_reference_error(a.cx(), 1037, full, s->i_class));
        case Property::Kind::Virtual: {
            if (!p->set) {
                // A missing setter raises 1074 inside an initializer; elsewhere the value is
                // dropped and the instruction succeeds.
                if (a.initializer) return fail(make_reference_error(a.cx(), 1074, full, s->i_class));
                return {};
            }
            const BoundMethod& b = vt->method(*p->set);
            // The value has already left the operand stack, so the setter's argument window is a
            // local array of one. Its return value is ignored.
            const Value arg[1] = {v};
            auto r =
                exec_method(a.m, b.method, b.scope ? *b.scope : a.outer, recv, b.super_object, arg, FunctionObject());
            PENNON_TRY_VOID(r);
            return {};
        }
    }
    return {};
}

Status find(Activation& a, Value*& sp, const Op& op) {
    const Multiname& m = *op.ref<Multiname>();
    // FindDef searches only the domain and ignores the scope stack. Its name is used as it stands,
    // so nothing is popped.
    if (op.code == OpCode::FindDef) {
        auto def = domain_get_defining_script(a.outer.domain, m);
        if (!def) return fail(make_reference_error(a.cx(), 1065, m, Class()));
        PENNON_TRY_VOID(ensure_script_initialized(a.m, def->second));
        *sp++ = Value::object(def->second->global);
        return {};
    }
    auto full = PENNON_TRY(complete_name(a, sp, m));
    auto found = PENNON_TRY(find_definition(a, full));
    if (found) {
        *sp++ = *found;
        return {};
    }
    // For a name found nowhere, the strict form fails with 1065, while the other form pushes the
    // global object, on which a following store can create the property.
    if (op.code == OpCode::FindPropStrict) {
        WString name = WString::from_wstr(full.to_qualified_name(a.cx().mc()).as_wstr());
        return fail(Error::make(ErrorClass::ReferenceError, 1065, {name.as_wstr()}));
    }
    *sp++ = a.global();
    return {};
}

Status get_script_global(Activation& a, Value*& sp, const Op& op) {
    const Script s = Script::from_ptr(op.ref<ScriptData>());
    // Initialization may fail, and then the global is not pushed and the error goes to the caller.
    PENNON_TRY_VOID(ensure_script_initialized(a.m, s));
    *sp++ = Value::object(s->global);
    return {};
}

Status slot_op(Activation& a, Value*& sp, const Op& op) {
    const Value v = *--sp;
    Value recv;
    // SetGlobalSlot has only the value on the stack; its receiver is the activation's global. The
    // other forms pop a receiver from below the value.
    if (op.code == OpCode::SetGlobalSlot) {
        recv = a.global();
    } else {
        recv = *--sp;
    }
    if (!recv.is_object()) return fail(null_receiver_error(a.m, recv, nullptr));
    const auto slot = static_cast<uint32_t>(op.b);
    Object o = recv.as_object();
    // The verifier can check the global's slots only where it knows its class.
    const auto table_size = [&] {
        // Takes the smaller of the slots the object really has and those its vtable describes, and
        // 0 without a vtable, so that an index below it is valid in both.
        return std::min<uint64_t>(o.ptr->slots.size(), o.ptr->vtable ? o.ptr->vtable->slot_count() : 0);
    };
    // op.b counts from 0 but the message counts from 1: with op.b = 4 and a table of 3 slots, the
    // error names slot 5 and a count of 3.
    if (op.code == OpCode::SetGlobalSlot && op.b >= table_size()) {
        const Class cls = o.ptr->instance_class;
        const WString name = cls ? WString::from_wstr(cls->name.to_qualified_name_err_message(a.cx().mc()).as_wstr())
                                 : WString::from_utf8("global");
        const WString id = WString::from_utf8(std::to_string(op.b + 1));
        const WString count = WString::from_utf8(std::to_string(table_size()));
        return fail(Error::make(ErrorClass::VerifyError, 1026, {id.as_wstr(), count.as_wstr(), name.as_wstr()}));
    }
    switch (op.code) {
        // Stores the value unchanged, so it must already suit the slot's type.
        case OpCode::SetSlotNoCoerce: o.ptr.write(a.cx().mc()).slots[slot] = v; return {};
        case OpCode::SetSlotCoerceI: {
            Value i = v;
            if (v.kind() != Value::Kind::Integer) {
                // Converting an object can fail. The slot is written afterwards, so it keeps its
                // old value in that case.
                auto n = PENNON_TRY(to_number_full(a.m, v));
                i = Value::integer(f64_to_i32(n));
            }
            o.ptr.write(a.cx().mc()).slots[slot] = i;
            return {};
        }
        default: return set_slot_value(a.m, o, slot, v);
    }
}

Status type_op(Activation& a, Value*& sp, const Op& op) {
    Avm2& m = a.m;
    switch (op.code) {
        case OpCode::AsType: {
            const Class c = Class::from_ptr(op.ref<ClassData>());
            // A value of the wrong type becomes null and raises no error; a fitting one stays in
            // place unchanged.
            if (!value_is_of_type(sp[-1], c)) sp[-1] = Value::null();
            return {};
        }
        case OpCode::IsType:
            sp[-1] = Value::boolean(value_is_of_type(sp[-1], Class::from_ptr(op.ref<ClassData>())));
            return {};
        case OpCode::AsTypeLate:
        case OpCode::IsTypeLate: {
            const Value t = *--sp;
            // A type operand that is not an object gives AsTypeLate a null-receiver error, but
            // lets IsTypeLate go on to 1041. An object that is not a class object gives 1041 in
            // both.
            if (op.code == OpCode::AsTypeLate && !t.is_object()) return fail(null_receiver_error(m, t, nullptr));
            const Class c = class_of_value(t);
            if (!c) return fail(type_error(1041, {}));
            const bool is = value_is_of_type(sp[-1], c);
            sp[-1] = op.code == OpCode::IsTypeLate ? Value::boolean(is) : (is ? sp[-1] : Value::null());
            return {};
        }
        case OpCode::InstanceOf: {
            const Value t = *--sp;
            const Value v = sp[-1];
            std::optional<Object> proto;
            // The test compares prototypes, so a plain function serves as well as a class.
            // Anything else on the right fails with 1040.
            if (t.is_object() && t.as_object().kind == ObjectKind::ClassObject) {
                proto = static_cast<const ClassObjectData*>(t.as_object().ptr.get())->prototype;
            } else if (t.is_object() && t.as_object().kind == ObjectKind::FunctionObject) {
                proto = static_cast<const FunctionObjectData*>(t.as_object().ptr.get())->prototype;
            } else {
                return fail(type_error(1040, {}));
            }
            // null is an instance of nothing and gives false, while undefined is an error.
            if (v.is_null()) {
                sp[-1] = Value::boolean(false);
                return {};
            }
            if (v.is_undefined()) return fail(null_receiver_error(m, v, nullptr));
            // The walk begins at the value's prototype, not at the value, so a class's prototype
            // object is not an instance of that same class. For a primitive, its class's prototype
            // is the first link.
            std::optional<Object> o = v.is_object() ? v.as_object().ptr->proto : primitive_prototype(m, v);
            bool found = false;
            // Without a prototype on the right the loop does not run and the answer is false.
            // Otherwise it ends at a match or at the end of the chain.
            while (o && proto && !found) {
                found = *o == *proto;
                o = o->ptr->proto;
            }
            sp[-1] = Value::boolean(found);
            return {};
        }
        case OpCode::In: {
            const Value obj = *--sp;
            const Value name = sp[-1];
            if (obj.is_nullish()) return fail(null_receiver_error(m, obj, nullptr));
            // An object key must be tested before the string conversion below, which would lose
            // its identity.
            if (obj.is_object() && obj.as_object().kind == ObjectKind::DictionaryObject && name.is_object()) {
                sp[-1] = Value::boolean(dictionary_has_property_by_object(obj.as_object(), name.as_object()));
                return {};
            }
            auto s = PENNON_TRY(to_string_full(m, name));
            const Multiname mn = Multiname::plain(
                Namespace::make_public(a.cx().mc(), a.cx().strings.common().empty(), a.cx().root_version),
                a.cx().strings.intern(s));
            bool has = false;
            if (is_xml_or_list(obj)) {
                has = xml_has_property(m, obj.as_object(), mn);
                // XML children and attributes are asked first. Names held by the prototypes, such
                // as methods, are then looked for one link at a time.
                for (auto p = obj.as_object().ptr->proto; !has && p; p = p->ptr->proto) has = has_own_property(*p, mn);
            } else if (is_proxy(obj)) {
                auto r = PENNON_TRY(proxy_has_property_via_in(a.cx(), machine_proxy_calls(), obj.as_object(), mn));
                has = r;
            } else if (obj.is_object()) {
                has = has_property_via_in(obj.as_object(), mn);
            } else {
                const VTable vt = value_vtable(m, obj);
                // A primitive has no properties of its own, so its class's traits are tried, then
                // its prototype.
                has = vt && get_trait_static(a.cx().mc(), vt, mn).has_value();
                if (!has)
                    if (auto p = primitive_prototype(m, obj)) has = has_property_via_in(*p, mn);
            }
            sp[-1] = Value::boolean(has);
            return {};
        }
        case OpCode::ApplyType: {
            const uint32_t n = op.a;
            // Once sp is lowered, the parameters start at sp[0] and the generic class is at
            // sp[-1], where the result will replace it.
            sp -= n;
            const Value* params = sp;
            const Value base = sp[-1];
            const Class generic = class_of_value(base);
            if (!generic || !generic->is_generic()) return fail(type_error(1127, {}));
            // Exactly one type parameter is accepted. With two, error 1128 reports the class name,
            // the expected 1 and the given 2.
            if (n != 1) {
                WString name = WString::from_wstr(generic->name.to_qualified_name(a.cx().mc()).as_wstr());
                const WString got = WString::from_utf8(std::to_string(n));
                return fail(
                    Error::make(ErrorClass::TypeError, 1128, {name.as_wstr(), WStr::from_latin1("1"), got.as_wstr()}));
            }
            Class param;
            // A null parameter leaves param empty and is passed on like that. Other values must be
            // class objects, or the op counts as corrupt.
            if (!params[0].is_null()) {
                param = class_of_value(params[0]);
                if (!param) return fail(corrupt_error());
            }
            // The cast holds because class_of_value gave a class, which it does only for class
            // objects.
            const auto g = ClassObject::from_ptr(static_cast<const ClassObjectData*>(base.as_object().ptr.get()));
            auto c = PENNON_TRY(vector_application(m, g, param));
            sp[-1] = Value::object(as_object(c));
            return {};
        }
        case OpCode::CheckFilter: {
            const Value v = sp[-1];
            // XML values pass and stay on the stack for the filter that follows. Everything else
            // fails with 1123, which quotes null and undefined as text and other values by class
            // name.
            if (is_xml_or_list(v)) return {};
            auto s = v.is_nullish()
                         ? Result<AvmString>(coerce_to_string(v, ConvertContext{m.cx.strings, m.cx.swf_version}))
                         : Result<AvmString>(class_name_of(m, v));
            return fail(type_error(1123, {s ? s->as_wstr() : WStr::from_latin1("?")}));
        }
        default: return fail(corrupt_error());
    }
}

Status enumerate(Activation& a, Value*& sp, const Op& op) {
    Avm2& m = a.m;
    // A primitive enumerates its prototype. If there is none, the result is empty and callers
    // treat that as nothing to enumerate.
    const auto start_of = [&](Value v) -> std::optional<Object> {
        if (v.is_object()) return v.as_object();
        return primitive_prototype(m, v);
    };
    switch (op.code) {
        case OpCode::HasNext: {
            const Value idx = *--sp;
            const Value obj = sp[-1];
            const int32_t i = idx.kind() == Value::Kind::Integer ? idx.as_integer() : f64_to_i32(idx.numeric());
            // A negative index and a null or undefined object both end the loop quietly, with 0
            // rather than an error.
            if (i < 0 || obj.is_nullish()) {
                sp[-1] = Value::integer(0);
                return {};
            }
            if (is_xml_or_list(obj)) {
                const Object o = obj.as_object();
                // A single XML value counts as a list of one: index 0 gives 1, and index 1 gives
                // 0, the end.
                const size_t n = o.kind == ObjectKind::XmlObject ? 1 : xml_list_data(o).items.size();
                sp[-1] = Value::integer(static_cast<size_t>(i) < n ? i + 1 : 0);
                return {};
            }
            const auto o = start_of(obj);
            // Looks at this one object only; the walk along the prototype chain belongs to
            // HasNext2.
            auto next = PENNON_TRY(o ? next_enumerant(m, *o, static_cast<uint32_t>(i)) : Result<uint32_t>(0u));
            sp[-1] = Value::integer(static_cast<int32_t>(next));
            return {};
        }
        case OpCode::HasNext2: {
            // Works on two registers instead of the stack: op.a names the one with the object, the
            // low part of op.b the one with the index. Both are updated, and only the boolean is
            // pushed.
            Value& obj_reg = a.regs[op.a];
            Value& idx_reg = a.regs[op.b_lo()];
            auto idx = PENNON_TRY(to_number_full(m, idx_reg));
            const int32_t i = f64_to_i32(idx);
            // A negative index ends the loop but leaves both registers as they were, unlike the
            // other endings, which reset them to null and 0.
            if (i < 0) {
                *sp++ = Value::boolean(false);
                return {};
            }
            if (obj_reg.is_nullish()) {
                *sp++ = Value::boolean(false);
                idx_reg = Value::integer(0);
                obj_reg = Value::null();
                return {};
            }
            // XML values enumerate their items: an XML value is a list of one.
            if (is_xml_or_list(obj_reg)) {
                const Object o = obj_reg.as_object();
                const size_t n = o.kind == ObjectKind::XmlObject ? 1 : xml_list_data(o).items.size();
                // For a list of two items the index register goes 0, 1, 2. The next round finds
                // none left, sets it to 0 and clears the object register.
                const bool more = static_cast<size_t>(i) < n;
                *sp++ = Value::boolean(more);
                idx_reg = Value::integer(more ? i + 1 : 0);
                if (!more) obj_reg = Value::null();
                return {};
            }
            std::optional<Object> cur = start_of(obj_reg);
            auto first = PENNON_TRY(cur ? next_enumerant(m, *cur, static_cast<uint32_t>(i)) : Result<uint32_t>(0u));
            uint32_t next = first;
            // When one object has no more names, the walk moves to its prototype and starts again
            // from 0, passing over prototypes with nothing to enumerate. An object with two names
            // whose prototype has one therefore gives three rounds.
            while (next == 0 && cur && cur->ptr->proto) {
                cur = cur->ptr->proto;
                auto n = PENNON_TRY(next_enumerant(m, *cur, 0));
                next = n;
            }
            if (next != 0 && cur) {
                *sp++ = Value::boolean(true);
                idx_reg = Value::integer(static_cast<int32_t>(next));
                // The register now holds the object on which the index was found, perhaps a
                // prototype. NextName and NextValue must read from that object, since the index
                // means nothing on another.
                obj_reg = Value::object(*cur);
            } else {
                *sp++ = Value::boolean(false);
                idx_reg = Value::integer(0);
                obj_reg = Value::null();
            }
            return {};
        }
        case OpCode::NextName:
        case OpCode::NextValue: {
            const Value idx = *--sp;
            const Value obj = sp[-1];
            auto n = PENNON_TRY(to_number_full(m, idx));
            const int32_t i = f64_to_i32(n);
            // Enumeration indices start at 1, so 0 and below refer to no entry: the name is then
            // null and the value undefined. This is decided before the object is checked for null.
            if (i <= 0) {
                sp[-1] = op.code == OpCode::NextName ? Value::null() : Value::undefined();
                return {};
            }
            if (obj.is_nullish()) return fail(null_receiver_error(m, obj, nullptr));
            if (is_xml_or_list(obj)) {
                const Object x = obj.as_object();
                if (op.code == OpCode::NextName) {
                    // The name of an XML item is its position counted from 0, so index 1 gives
                    // name 0.
                    sp[-1] = Value::integer(i - 1);
                } else if (x.kind == ObjectKind::XmlObject) {
                    sp[-1] = i == 1 ? obj : Value::undefined();
                } else {
                    // The index is lowered by one to reach the item, and a position past the end
                    // gives undefined.
                    const auto item = xml_list_child(m, x, static_cast<size_t>(i - 1));
                    sp[-1] = item ? Value::object(*item) : Value::undefined();
                }
                return {};
            }
            const auto o = start_of(obj);
            if (!o) {
                sp[-1] = Value::undefined();
                return {};
            }
            // A proxy answers through calls that can fail, and the error must reach the caller, so
            // it is taken out before the direct lookups below.
            if (o->kind == ObjectKind::ProxyObject) {
                auto v = PENNON_TRY(
                    op.code == OpCode::NextName
                        ? proxy_get_enumerant_name(a.cx(), machine_proxy_calls(), *o, static_cast<uint32_t>(i))
                        : proxy_get_enumerant_value(a.cx(), machine_proxy_calls(), *o, static_cast<uint32_t>(i)));
                sp[-1] = v;
                return {};
            }
            if (op.code == OpCode::NextName) {
                // Dictionaries need their own lookup for names, because a key can be an object.
                // Values are read the same way for both.
                sp[-1] = o->kind == ObjectKind::DictionaryObject
                             ? dictionary_get_enumerant_name(a.cx().mc(), *o, static_cast<uint32_t>(i))
                             : get_enumerant_name(*o, static_cast<uint32_t>(i));
                return {};
            }
            auto v = PENNON_TRY(get_enumerant_value(a.cx(), *o, static_cast<uint32_t>(i)));
            sp[-1] = v;
            return {};
        }
        default: return fail(corrupt_error());
    }
}

// Adds the value to the machine's scope stack, above the activation's depth, where find_definition
// and new closures will see it. The with flag makes dynamic properties count in the search, not
// just traits. Primitives are accepted; null and undefined are refused.
Status push_scope(Activation& a, Value*& sp, bool with) {
    const Value v = *--sp;
    if (v.is_nullish()) return fail(null_receiver_error(a.m, v, nullptr));
    a.m.scopes.push_back(Scope{v, with});
    return {};
}

Status misc(Activation& a, Value*& sp, const Op& op) {
    switch (op.code) {
        case OpCode::PushNamespace:
            *sp++ = Value::object(namespace_object_from_namespace(a.cx(), *op.ref<Namespace>()));
            return {};
        case OpCode::Dxns:
            // The default namespace is kept in the machine's XML state, so it applies beyond this
            // activation. The text comes from the pool and no operand is popped.
            xml_state(a.m).default_namespace =
                to_text(AvmString(pennon_gc::Gc<pennon_common::avm_string::AvmStringRepr>::from_ptr(
                    op.ref<pennon_common::avm_string::AvmStringRepr>())));
            return {};
        case OpCode::DxnsLate: {
            auto s = PENNON_TRY(to_string_full(a.m, *--sp));
            xml_state(a.m).default_namespace = to_text(s);
            return {};
        }
        case OpCode::EscXAttr:
        case OpCode::EscXElem: {
            const Value v = sp[-1];
            e4x::Text t;
            // XML placed in an element is written out as XML and not escaped, or its tags would
            // turn into plain text. In an attribute it is converted to a string and escaped like
            // other values.
            if (is_xml_or_list(v) && op.code == OpCode::EscXElem) {
                auto s = PENNON_TRY(xml_to_xml_string(a.m, v.as_object()));
                t = to_text(s);
            } else {
                auto s = PENNON_TRY(to_string_full(a.m, v));
                t = op.code == OpCode::EscXElem ? e4x::escape_element_value(to_text(s))
                                                : e4x::escape_attribute_value(to_text(s));
            }
            sp[-1] = Value::string(from_text(a.m, t));
            return {};
        }
        case OpCode::GetDescendants: {
            auto full = PENNON_TRY(complete_name(a, sp, *op.ref<Multiname>()));
            const Value recv = sp[-1];
            if (recv.is_nullish()) return fail(null_receiver_error(a.m, recv, &full));
            // A proxy answers descendants itself, so it is asked before the XML test, which would
            // refuse it with 1016.
            if (is_proxy(recv)) {
                auto r = PENNON_TRY(proxy_get_descendants(a.m, recv.as_object(), full));
                sp[-1] = r;
                return {};
            }
            if (!is_xml_or_list(recv)) {
                auto s = class_name_of(a.m, recv);
                return fail(type_error(1016, {s ? s->as_wstr() : WStr::from_latin1("?")}));
            }
            auto r = PENNON_TRY(xml_descendants(a.m, recv.as_object(), full));
            sp[-1] = r;
            return {};
        }
        default: return fail(corrupt_error());
    }
}

// Fills in a copy, so the pooled name stays reusable for the next run of the op. The name lies
// above the namespace and is popped first. When an error is returned, the parts already popped do
// not go back on the stack.
Result<Multiname> complete_name(Activation& a, Value*& sp, const Multiname& m) {
    Multiname out = m;
    if (m.flags.bits & MultinameFlags::HAS_LAZY_NAME) {
        const Value v = *--sp;
        // A QName names itself, whatever namespace was pushed with it.
        if (is_qname_object(v)) {
            // The pushed namespace is popped unread, so that the caller finds the receiver on top
            // as usual.
            if (m.flags.bits & MultinameFlags::HAS_LAZY_NS) --sp;
            Multiname q = qname_data(v.as_object()).name;
            // The attribute mark belongs to the access, not to the QName, so it is carried over;
            // without it an attribute lookup would search for elements.
            if (m.is_attribute()) q.flags.bits |= MultinameFlags::ATTRIBUTE;
            q.lookup_cache = 0;
            return q;
        }
        auto s = PENNON_TRY(to_string_full(a.m, v));
        out.name = a.cx().strings.intern(s);
        // Clearing the bit marks the name as complete. call_property compares these bits to tell
        // whether the pooled name is still the right one.
        out.flags.bits &= ~MultinameFlags::HAS_LAZY_NAME;
    }
    if (m.flags.bits & MultinameFlags::HAS_LAZY_NS) {
        const Value v = *--sp;
        // The namespace part has to be a Namespace object; a string or null is not converted and
        // fails with 1034.
        if (!v.is_object() || v.as_object().kind != ObjectKind::NamespaceObject)
            return fail(type_error(1034, {WStr::from_latin1("value"), WStr::from_latin1("Namespace")}));
        out.ns = NamespaceSet::single(namespace_data(v.as_object()).ns);
        out.flags.bits &= ~MultinameFlags::HAS_LAZY_NS;
    }
    return out;
}

}  // namespace pennon_core::avm2::ops
