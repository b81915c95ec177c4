/*
 * Carries out the object-model operations that may have to run script: property access through
 * accessors and methods, calls, construction, initialisers and conversions. A property operation
 * takes the receiver's vtable, looks for a static trait, and turns to XML, Proxy, Vector, dynamic
 * or prototype lookup for what the trait does not settle. Calls of script functions and methods
 * end in exec_method, which is given a scope, a receiver and a superclass object. Class objects
 * are looked up lazily and their defining script may run on the way, so even finding a primitive's
 * vtable can execute script. Failures travel back as Result errors, and error_to_value turns a
 * raised one into the value a handler receives.
 */
#include "core/avm2/run/object_calls.hpp"

#include <algorithm>

#include "core/avm2/allocators.hpp"

#include "core/common/phase_timer.hpp"

#include "core/avm2/class_registry.hpp"
#include "wstr/ops.hpp"

#include "base/panic.hpp"
#include "core/avm2/array_object.hpp"
#include "core/avm2/byte_array_object.hpp"
#include "core/avm2/coerce.hpp"
#include "core/avm2/error_makers.hpp"
#include "core/avm2/run/prototype_forwarders.hpp"
#include "core/avm2/run/proxy_ops.hpp"
#include "core/avm2/run/xml_object.hpp"
#include "core/avm2/script_object.hpp"
#include "core/avm2/vector_object.hpp"
#include "core/avm2/vtable.hpp"
#include "wstr/utf8.hpp"

namespace pennon_core::avm2 {

using pennon_gc::Mutation;

namespace {

AvmAtom atom(Avm2& m, std::string_view s) { return m.cx.strings.intern_wstr(WStr::from_latin1(s)); }

Namespace public_ns(Avm2& m) {
    return Namespace::make_public(m.cx.mc(), m.cx.strings.common().empty(), m.cx.root_version);
}

const BoundMethod& method_of(VTable vt, uint32_t disp) { return vt->method(disp); }

Result<Value> call_bound(Avm2& m, const BoundMethod& b, Value recv, FunctionArgs args) {
    // A method bound without a scope runs with an empty scope chain over the builtin domain. The
    // empty FunctionObject passed below says that no closure stands behind the call.
    const ScopeChain scope = b.scope ? *b.scope : ScopeChain{m.cx.builtin_domain, {}};
    return exec_method(m, b.method, scope, recv, b.super_object, args, FunctionObject());
}

}  // namespace

Class primitive_class(Avm2& m, Value v) {
    const ClassDefinitions& d = m.cx.class_defs;
    switch (v.kind()) {
        case Value::Kind::Bool: return d.boolean;
        case Value::Kind::Number:
        case Value::Kind::Integer: return d.number;
        case Value::Kind::String: return d.string;
        default: return Class();
    }
}

Error corrupt_error() { return make_error_no_args(1107, ErrorClass::VerifyError); }

Error type_error(uint32_t code, std::initializer_list<WStr> args) {
    return Error::make(ErrorClass::TypeError, code, args);
}

Error null_receiver_error(Avm2& m, Value v, const Multiname* name) {
    const uint32_t code = v.is_undefined() ? 1010 : 1009;
    // The field suffix is not part of the numbered message, so the text is assembled here and
    // handed over finished through Error::raised.
    WString text = error_message(code, {});
    if (name) {
        text.push_utf8(" (accessing field: ");
        text.push_str(name->to_qualified_name(m.cx.mc()).as_wstr());
        text.push_utf8(")");
    }
    return Error::raised(ErrorClass::TypeError, code, std::move(text));
}

Result<ClassObject> class_object_of(Avm2& m, Class cls) {
    // A class that already has a class object is answered at once, without running any script.
    if (!cls->class_objects.empty()) return cls->class_objects.front();
    // The library's Vector specialisations carry their display names; their
    // scripts define them under the library names.
    WStr defined = cls->name.name.as_wstr();
    bool library_vector = false;
    if (cls->is_specialization)
        for (const VectorSpecialisation& v : vector_specialisations())
            if (defined == WStr::from_latin1(v.display_name)) {
                defined = WStr::from_latin1(v.library_name);
                library_vector = true;
            }
    // A specialisation outside the library's table is not looked up by name: Vector's own class
    // object is fetched and applied to the element type instead.
    if (cls->is_specialization && !library_vector) {
        auto vector = class_object_of(m, m.cx.class_defs.vector);
        if (!vector) return vector;
        return vector_application(m, *vector, cls->param);
    }
    const Multiname name = Multiname::plain(cls->name.ns, m.cx.strings.intern_wstr(defined));
    const auto def = domain_get_defining_script(m.cx.builtin_domain, name);
    if (def) {
        // Running the script is what creates the class object, hence the second look at
        // class_objects below. A script already marked as initialised returns at once, so a class
        // asked for before its own script has defined it ends in the host error.
        PENNON_TRY_VOID(ensure_script_initialized(m, def->second));
    }
    if (!cls->class_objects.empty()) return cls->class_objects.front();
    return fail(Error::host("class object of a class that was never made"));
}

Result<ClassObject> vector_application(Avm2& m, ClassObject vector, Class param) {
    // An empty list marks the first application. The specialisations Vector's class already knows
    // are then entered with their parameters before parametrize is called.
    if (vector->applications.empty())
        // The library's own specialisations are Vector's first applications.
        for (const auto& [p, spec] : vector->i_class->specializations) {
            auto made = class_object_of(m, spec);
            if (!made) return made;
            vector.write(m.cx.mc()).applications.emplace_back(p, *made);
        }
    return parametrize(m.cx, vector, param, vector->class_scope);
}

// Objects bring their own vtable, while a primitive borrows that of its class. Null and undefined
// give an empty vtable, which callers must test for. If the class object cannot be had, its error
// is dropped and the vtable on the class itself serves.
VTable value_vtable(Avm2& m, Value v) {
    if (v.is_object()) return v.as_object().ptr->vtable;
    const Class c = primitive_class(m, v);
    if (!c) return VTable();
    auto co = class_object_of(m, c);
    return co ? (*co)->instance_vtable : c->vtable;
}

// A failing class object is reported as no prototype, so a read on the primitive then ends in the
// ordinary #1069 instead of that error.
std::optional<Object> primitive_prototype(Avm2& m, Value v) {
    const Class c = primitive_class(m, v);
    if (!c) return std::nullopt;
    auto co = class_object_of(m, c);
    if (!co) return std::nullopt;
    return (*co)->prototype;
}

// Failure here panics instead of returning an error, so call it only once the Array class can be
// loaded. Items keep their positions: items[0] becomes element 0.
Object new_array(Avm2& m, std::vector<Value> items) {
    Context& cx = m.cx;
    auto co = class_object_of(m, cx.class_defs.array);
    if (!co) pennon::panic("Array class object");
    auto o = array_allocator(cx, *co);
    if (!o) pennon::panic("array allocation");
    auto& storage = array_data_mut(cx.mc(), *o).array;
    auto b = storage.borrow_mut();
    for (size_t i = 0; i < items.size(); ++i) (void)b->set(i, items[i]);
    return *o;
}

namespace {

// Where the closure of method `disp` is, or goes, in an object's rising list.
auto bound_method_at(const std::vector<std::pair<uint32_t, Object>>& cache, uint32_t disp) {
    // Gives the first entry whose id is not below disp. With ids 2, 5 and 9, asking for 5 finds
    // its entry, while asking for 6 gives the place of 9, where 6 would be inserted. Callers must
    // therefore compare the id before using the entry.
    return std::lower_bound(cache.begin(), cache.end(), disp, [](const auto& e, uint32_t d) { return e.first < d; });
}

}  // namespace

// Reading the same method twice from one object yields the same closure, so the two compare equal.
// The id is not range-checked here, so it must be one that the receiver's own vtable handed out.
Value bound_method_closure(Avm2& m, Value recv, uint32_t disp) {
    if (recv.is_object()) {
        const auto& cache = recv.as_object().ptr->bound_methods;
        if (const auto at = bound_method_at(cache, disp); at != cache.end() && at->first == disp)
            return Value::object(at->second);
    }
    const VTable vt = value_vtable(m, recv);
    const BoundMethod& b = method_of(vt, disp);
    const ScopeChain scope = b.scope ? *b.scope : ScopeChain{m.cx.builtin_domain, {}};
    std::optional<Object> r;
    if (recv.is_object()) r = recv.as_object();
    const Object f = as_object(function_from_method(m.cx, b.method, scope, r, b.super_object));
    // An object's closures are its own for its life; a primitive's are new each time.
    if (r) {
        auto& cache = r->ptr.write(m.cx.mc()).bound_methods;
        // The place is searched for again on the writable list. Inserting exactly there keeps the
        // ids rising, which the binary search depends on.
        const auto at = bound_method_at(cache, disp);
        cache.insert(cache.begin() + (at - cache.begin()), {disp, f});
    }
    return Value::object(f);
}

Result<Value> call_method_disp(Avm2& m, Value recv, uint32_t disp, FunctionArgs args) {
    const VTable vt = value_vtable(m, recv);
    // Null and undefined have no vtable, so they are stopped here together with ids past the
    // method table. Both become VerifyError 1107.
    if (!vt || disp >= vt->method_count()) return fail(corrupt_error());
    return call_bound(m, method_of(vt, disp), recv, args);
}

Result<Value> get_property_value(Avm2& m, Value recv, const Multiname& name, pennon_gc::Gc<Multiname> pooled) {
    Context& cx = m.cx;
    if (recv.is_nullish()) return fail(null_receiver_error(m, recv, &name));
    const VTable vt = value_vtable(m, recv);
    std::optional<Property> p;
    // Attribute names skip the traits, so that an XML attribute is never mistaken for a member of
    // the class that has the same name.
    if (vt && !name.is_attribute()) p = get_trait_static(cx.mc(), vt, name, pooled);
    if (p) {
        switch (p->kind) {
            case Property::Kind::Slot:
            case Property::Kind::ConstSlot:
                // Slots live in the object itself. A primitive has none to read, so it leaves the
                // switch and carries on with the prototype lookup below.
                if (recv.is_object()) return recv.as_object().ptr->slots[p->id];
                break;
            case Property::Kind::Method:
                // `x.name` of XML reads the child: the methods live in the AS3
                // namespace, a public name reaches the children first.
                if (is_xml_or_list(recv) && name.includes_public()) return xml_get_property(m, recv.as_object(), name);
                return bound_method_closure(m, recv, p->id);
            case Property::Kind::Virtual:
                // An accessor's getter runs now, with no arguments, and its result is the
                // property's value. An accessor that has only a setter raises #1077.
                if (p->get) return call_method_disp(m, recv, *p->get, {});
                return fail(make_reference_error(
                    cx, 1077, name,
                    recv.is_object() ? recv.as_object().ptr->instance_class : primitive_class(m, recv)));
        }
    }
    // XML and Proxy receivers come before the general object lookup, because they answer names by
    // their own rules.
    if (is_xml_or_list(recv)) return xml_get_property(m, recv.as_object(), name);
    if (is_proxy(recv)) return proxy_get_property_local(cx, machine_proxy_calls(), recv.as_object(), name);
    if (recv.is_object()) return get_property_local(cx, recv.as_object(), name);
    if (auto proto = primitive_prototype(m, recv)) {
        // Only plain public names are searched on the prototypes of a primitive. The walk starts
        // at the class's prototype and follows proto links, so the nearest definition wins.
        // Without a match, or with another kind of name, the read ends in #1069.
        if (is_plain_public(name)) {
            std::optional<Object> o = proto;
            while (o) {
                if (auto v = get_own_dynamic_property(*o, name.name)) return *v;
                o = o->ptr->proto;
            }
        }
    }
    return fail(make_reference_error(cx, 1069, name, primitive_class(m, recv)));
}

Result<void> set_property_value(Avm2& m, Value recv, const Multiname& name, Value v, pennon_gc::Gc<Multiname> pooled) {
    Context& cx = m.cx;
    if (recv.is_nullish()) return fail(null_receiver_error(m, recv, &name));
    const VTable vt = value_vtable(m, recv);
    std::optional<Property> p;
    if (vt && !name.is_attribute()) p = get_trait_static(cx.mc(), vt, name, pooled);
    if (p && p->kind == Property::Kind::Virtual) {
        // Setters come before the primitive test below, so a primitive's accessor can still be
        // assigned through. A getter without a setter is #1074. The setter's return value is
        // dropped and only its error is passed on.
        if (!p->set)
            return fail(make_reference_error(
                cx, 1074, name, recv.is_object() ? recv.as_object().ptr->instance_class : primitive_class(m, recv)));
        const Value arg[1] = {v};
        auto r = call_method_disp(m, recv, *p->set, arg);
        PENNON_TRY_VOID(r);
        return {};
    }
    if (!recv.is_object()) {
        // A primitive cannot store anything: a name that matches a trait, such as a method, gives
        // #1037, and an unknown name gives #1056.
        if (p) return fail(make_reference_error(cx, 1037, name, primitive_class(m, recv)));
        return fail(make_reference_error(cx, 1056, name, primitive_class(m, recv)));
    }
    // Only a writable slot is stored directly. Constant slots and methods are not, and unless the
    // receiver is XML they reach set_property at the end.
    if (p && p->kind == Property::Kind::Slot) return set_slot_value(m, recv.as_object(), p->id, v);
    if (is_xml_or_list(recv)) return xml_set_property(m, recv.as_object(), name, v);
    if (!p && is_proxy(recv)) return proxy_set_property_local(cx, machine_proxy_calls(), recv.as_object(), name, v);
    // A byte stored by index name takes an object's valueOf first.
    if (!p && v.is_object() && recv.as_object().kind == ObjectKind::ByteArrayObject && array_index_name(name)) {
        auto n = PENNON_TRY(to_number_full(m, v));
        return set_property(cx, recv.as_object(), name, Value::number(n));
    }
    // Applies when no trait has the name and the index is exact. Going through set_vector_element
    // lets an object bound for a Vector of int, for example, be converted first. Other names fall
    // through to set_property.
    if (!p && recv.as_object().kind == ObjectKind::VectorObject)
        if (const auto i = vector_index_name(name); i && i->exact)
            return set_vector_element(m, recv.as_object(), i->index, v);
    return set_property(cx, recv.as_object(), name, v);
}

// Differs from set_property_value in that a constant slot may be written, which is how constants
// get their first value. Primitives and accessors have nothing to initialise and go through the
// ordinary store.
Result<void> init_property_value(Avm2& m, Value recv, const Multiname& name, Value v) {
    if (recv.is_nullish()) return fail(null_receiver_error(m, recv, &name));
    if (!recv.is_object()) return set_property_value(m, recv, name, v);
    const VTable vt = recv.as_object().ptr->vtable;
    std::optional<Property> p;
    if (vt && !name.is_attribute()) p = get_trait_static(m.cx.mc(), vt, name);
    if (p && p->kind == Property::Kind::Virtual) return set_property_value(m, recv, name, v);
    if (is_xml_or_list(recv)) return xml_set_property(m, recv.as_object(), name, v);
    if (!p && is_proxy(recv)) return proxy_set_property_local(m.cx, machine_proxy_calls(), recv.as_object(), name, v);
    if (p && (p->kind == Property::Kind::Slot || p->kind == Property::Kind::ConstSlot))
        return set_slot_value(m, recv.as_object(), p->id, v);
    if (!p && recv.as_object().kind == ObjectKind::VectorObject)
        if (const auto i = vector_index_name(name); i && i->exact)
            return set_vector_element(m, recv.as_object(), i->index, v);
    return init_property(m.cx, recv.as_object(), name, v);
}

Result<Value> call_property_value(Avm2& m, Value recv, const Multiname& name, FunctionArgs args, bool lex,
                                  pennon_gc::Gc<Multiname> pooled) {
    if (recv.is_nullish()) return fail(null_receiver_error(m, recv, &name));
    const VTable vt = value_vtable(m, recv);
    std::optional<Property> p;
    if (vt && !name.is_attribute()) p = get_trait_static(m.cx.mc(), vt, name, pooled);
    // A method found as a trait is called straight from the vtable, so no closure is created or
    // cached. Lexical calls take the longer way through get_property_value, where an object's
    // method becomes a closure that carries its receiver.
    if (p && p->kind == Property::Kind::Method && !lex) return call_method_disp(m, recv, p->id, args);
    // XML methods are reached by their plain names too.
    if (!p && vt && is_xml_or_list(recv) && name.name) {
        // A call written with a public name finds no trait when the method is declared in the AS3
        // namespace. The lookup is repeated there with the same local name, and only a method
        // counts as a match.
        const Namespace as3 =
            Namespace::make_public(m.cx.mc(), atom(m, "http://adobe.com/AS3/2006/builtin"), ApiVersion::VM_INTERNAL);
        if (auto q = get_trait_static(m.cx.mc(), vt, Multiname::plain(as3, name.name));
            q && q->kind == Property::Kind::Method)
            return call_method_disp(m, recv, q->id, args);
    }
    // XML values take methods from their prototype before their children.
    if (!p && is_xml_or_list(recv) && name.name && name.includes_public() && !name.is_attribute())
        if (auto f = get_from_prototypes(DynamicKey::of_name(name.name), name.name, recv.as_object().ptr->proto))
            if (!f->is_undefined()) return call_value(m, *f, lex ? Value::null() : recv, args);
    // A Proxy answers calls of names its class does not define.
    if (!p && is_proxy(recv)) return proxy_call_property(m, recv.as_object(), name, args);
    // What is left is a value to be fetched and then called: a function in a slot, the result of a
    // getter, a dynamic property or a prototype's function.
    auto f = get_property_value(m, recv, name, pooled);
    if (!f) {
        // A primitive without the method calls undefined; a sealed object keeps
        // its lookup's ReferenceError.
        if (!recv.is_object() && f.error().state() == Error::State::Raised && f.error().code() == 1069)
            return fail(type_error(1006, {WStr::from_latin1("value")}));
        return fail(std::move(f.error()));
    }
    // No such child: an XML value with simple content answers String methods,
    // a one-item list answers as its item.
    if (is_xml_or_list(recv) && is_xml_list(*f) && xml_list_data(f->as_object()).items.empty()) {
        // An empty list as the result means that the name matched no child, so calling that list
        // would be pointless. The call is retried on a simpler receiver.
        const Object o = recv.as_object();
        // For `<a>hi</a>`, a call of toUpperCase is repeated on the string "hi". The new receiver
        // is no XML value, so this branch cannot repeat.
        if (is_xml(recv) && xml_simple_content(o))
            return call_property_value(m, Value::string(xml_to_string(m, o)), name, args, lex, pooled);
        // A list of one passes the call to its item, which may in turn pass it to its text. Longer
        // and empty lists go on to call_value.
        if (is_xml_list(recv) && xml_list_data(o).items.size() == 1)
            return call_property_value(m, Value::object(*xml_list_child(m, o, 0)), name, args, lex, pooled);
    }
    // A lexical call passes null as its receiver, and call_value replaces that with the outermost
    // scope object when there is one.
    return call_value(m, *f, lex ? Value::null() : recv, args);
}

Result<Value> call_value(Avm2& m, Value f, Value receiver, FunctionArgs args) {
    if (f.is_object()) {
        const Object o = f.as_object();
        if (o.kind == ObjectKind::FunctionObject) {
            const auto fn = FunctionObject::from_ptr(static_cast<const FunctionObjectData*>(o.ptr.get()));
            // A closure's bound receiver wins over the one passed in, so a method taken from an
            // object keeps working on that object wherever it is called.
            Value recv = fn->bound_receiver ? Value::object(*fn->bound_receiver) : receiver;
            // Without a usable receiver, the value at the front of the scope chain, its outermost
            // entry, becomes `this`. If the chain is empty, null or undefined is passed on.
            if (recv.is_nullish() && fn->scope.scopes && !fn->scope.scopes->empty())
                recv = fn->scope.scopes->front().value;
            return exec_method(m, fn->method, fn->scope, recv, fn->bound_superclass_object, args, fn);
        }
        if (o.kind == ObjectKind::ClassObject) {
            const auto c = ClassObject::from_ptr(static_cast<const ClassObjectData*>(o.ptr.get()));
            // A class with a native call handler decides for itself what a call means and how many
            // arguments it takes. For other classes a call is a conversion that needs exactly one
            // argument, so none or two raise #1112.
            if (const NativeCallHandler h = c->i_class->call_handler) return h(m.cx, f, args);
            if (args.size() != 1) {
                // The name is kept in a local because the error's argument is only a view of its
                // text.
                WString name = WString::from_wstr(c->i_class->name.to_qualified_name_err_message(m.cx.mc()).as_wstr());
                return fail(Error::make(ErrorClass::ArgumentError, 1112, {name.as_wstr()}));
            }
            return coerce_value_to_type(m, args[0], c->i_class);
        }
    }
    return fail(type_error(1006, {WStr::from_latin1("value")}));
}

Result<void> call_init(Avm2& m, ClassObject c, Value receiver, FunctionArgs args) {
    const Method init = c->i_class->instance_init;
    auto r = exec_method(m, init, c->instance_scope, receiver, c->superclass_object, args, FunctionObject());
    PENNON_TRY_VOID(r);
    return {};
}

Result<Value> construct_class(Avm2& m, ClassObject c, FunctionArgs args) {
    // A custom constructor replaces the whole sequence: neither the allocator nor the instance
    // initialiser below is run for such a class.
    if (const NativeCallHandler h = c->i_class->custom_constructor) return h(m.cx, Value::object(as_object(c)), args);
    InstanceAllocator alloc = nullptr;
    // The nearest class up the chain with an allocator decides the object's native form. If C
    // extends B, B extends A and only A has one, A's is used, but it is still given C's class
    // object. Without this a subclass would be a plain object, lacking the native data of its
    // ancestor.
    for (Class k = c->i_class; k && !alloc; k = k->super_class) alloc = k->allocator;
    Object o;
    if (alloc) {
        auto r = PENNON_TRY(alloc(m.cx, c));
        o = r;
    } else {
        o = new_object(m.cx, c);
    }
    // The object exists before its initialiser runs. If the initialiser fails, the caller gets the
    // error and not the half-made object.
    PENNON_TRY_VOID(call_init(m, c, Value::object(o), args));
    return Value::object(o);
}

Result<Value> construct_value(Avm2& m, Value ctor, FunctionArgs args) {
    if (ctor.is_object()) {
        const Object o = ctor.as_object();
        if (o.kind == ObjectKind::ClassObject)
            return construct_class(m, ClassObject::from_ptr(static_cast<const ClassObjectData*>(o.ptr.get())), args);
        if (o.kind == ObjectKind::FunctionObject) {
            const auto fn = FunctionObject::from_ptr(static_cast<const FunctionObjectData*>(o.ptr.get()));
            // A function used as a constructor makes a plain Object whose proto link is then
            // pointed at the function's prototype, if it has one. The link must be set before the
            // body runs, so that the body can already use inherited members.
            Object obj = new_object(m.cx, m.cx.object_class_object);
            if (fn->prototype) obj.ptr.write(m.cx.mc()).proto = fn->prototype;
            auto r = PENNON_TRY(
                exec_method(m, fn->method, fn->scope, Value::object(obj), fn->bound_superclass_object, args, fn));
            // An object returned by the function takes the place of the new one. A function that
            // returns 5 or nothing still yields the new object.
            if (r.is_object()) return r;
            return Value::object(obj);
        }
    }
    return fail(type_error(1007, {}));
}

Result<void> run_class_initializer(Avm2& m, ClassObject c) {
    // The static side of a class is set up by the initialiser of its c_class, with the class
    // object itself as receiver. It runs in class_scope, whereas instances use instance_scope.
    const Method init = c->i_class->c_class()->instance_init;
    auto r = exec_method(m, init, c->class_scope, Value::object(as_object(c)), m.cx.class_class_object, {},
                         FunctionObject());
    PENNON_TRY_VOID(r);
    return {};
}

Result<void> ensure_script_initialized(Avm2& m, Script s) {
    if (s->initialized) return {};
    // Marked before it runs: a script that refers to its own definitions while running would
    // otherwise start itself again without end. The mark also stays after a failure, so a script
    // runs at most once.
    s.write(m.cx.mc()).initialized = true;
    std::optional<LastRoom> hold;
    // Taken only for scripts of a builtin unit and kept until the function returns. It also serves
    // below as the sign that a library script has just run.
    if (s->unit && s->unit->builtin) hold.emplace(m.stack);
    const ScopeChain outer{s->domain, {}};
    auto r = pennon_common::phase_timer::timed(pennon_common::phase_timer::Phase::ScriptInit, [&] {
        return exec_method(m, s->init, outer, Value::object(s->global), m.cx.object_class_object, {}, FunctionObject());
    });
    PENNON_TRY_VOID(r);
    // Reached only when the script succeeded, since the check above returns on an error.
    if (hold) note_prototype_forwarders(m);
    return {};
}

// The hint picks which method is tried first, and the first result that is not an object is the
// answer. If valueOf returns the object itself, toString is called next. An error from either call
// ends the conversion at once, without trying the other. XML values never get that far, as their
// text is made directly.
Result<Value> to_primitive(Avm2& m, Value v, bool hint_string) {
    if (!v.is_object()) return v;
    if (is_xml_or_list(v)) return Value::string(xml_to_string(m, v.as_object()));
    const Namespace pub = public_ns(m);
    const char* order[2] = {hint_string ? "toString" : "valueOf", hint_string ? "valueOf" : "toString"};
    // Each method is called as a property: a missing one, or one that is no
    // function, is the call's error.
    for (const char* n : order) {
        const Multiname name = Multiname::plain(pub, atom(m, n));
        auto r = call_property_value(m, v, name, {}, false);
        PENNON_TRY_VOID(r);
        if (!r->is_object()) return *r;
    }
    // Objects without script conversions keep their class-name form.
    if (v.as_object().kind == ObjectKind::ClassObject) {
        // The bare local name is used, without its namespace, so the class flash.utils.ByteArray
        // reads "[class ByteArray]".
        WString t = WString::from_utf8("[class ");
        const auto c = static_cast<const ClassObjectData*>(v.as_object().ptr.get());
        t.push_str(c->i_class->name.name.as_wstr());
        t.push_utf8("]");
        return Value::string(AvmString::make(m.cx.mc(), std::move(t)));
    }
    if (v.as_object().kind == ObjectKind::FunctionObject)
        return Value::string(AvmString::new_ascii_static(m.cx.mc(), "function Function() {}"));
    // Neither method gave a primitive (both removed or not functions).
    const Class cls = v.as_object().ptr->instance_class;
    const AvmString name =
        cls ? cls->name.to_qualified_name(m.cx.mc()) : AvmString::new_ascii_static(m.cx.mc(), "Object");
    return fail(type_error(1050, {name.as_wstr()}));
}

Result<AvmString> to_string_full(Avm2& m, Value v) {
    // Most arguments of the library's text natives are strings already.
    if (v.is_string()) [[likely]]
        return v.as_string();
    const ConvertContext conv{m.cx.strings, m.cx.swf_version};
    if (!v.is_object()) return coerce_to_string(v, conv);
    // The first step may run script, but it leaves a primitive, so the second step only has to
    // convert that. A toString that returns 5 gives "5".
    auto p = PENNON_TRY(to_primitive(m, v, true));
    return coerce_to_string(p, conv);
}

Result<double> to_number_full(Avm2& m, Value v) {
    const ConvertContext conv{m.cx.strings, m.cx.swf_version};
    if (!v.is_object()) return coerce_to_number(v, conv);
    // valueOf is tried first here, and its result is converted in turn: a valueOf that returns the
    // string "12" gives 12.
    auto p = PENNON_TRY(to_primitive(m, v, false));
    return coerce_to_number(p, conv);
}

namespace {

// Lists the types for which an object must first be turned into a primitive by its own methods.
// Other types, Boolean and ordinary classes among them, are left to the plain coercion.
bool converts_objects(Class cls) {
    if (!cls || !cls->builtin_type) return false;
    switch (*cls->builtin_type) {
        case BuiltinType::Int:
        case BuiltinType::Uint:
        case BuiltinType::Number:
        case BuiltinType::String: return true;
        default: return false;
    }
}

}  // namespace

Result<void> set_slot_value(Avm2& m, Object o, uint32_t slot, Value v) {
    if (v.is_object()) {
        const SlotTable table = o.ptr->vtable->shape->slots;
        // A slot without a table entry is passed on unconverted and left to set_slot.
        if (table && slot < table->size()) {
            // An unresolved type is left to the store, which reports it.
            bool resolved = false;
            const auto cls = (*table)[slot].type.get_class(m.cx, &resolved);
            // For a slot of type int, an object whose valueOf returns 7 is replaced by 7 here,
            // before the store sees it. An error raised by valueOf leaves the slot as it was.
            if (cls && converts_objects(*cls)) v = PENNON_TRY(coerce_value_to_type(m, v, *cls));
        }
    }
    return set_slot(m.cx, o, slot, v);
}

Result<void> set_vector_element(Avm2& m, Object o, uint64_t index, Value v) {
    if (v.is_object()) {
        // The type is copied out and the borrow ends with this statement. It must not last into
        // the conversion, which can run script that uses the same Vector.
        const Class type = vector_data(o).vector.borrow()->value_type;
        if (converts_objects(type)) v = PENNON_TRY(coerce_value_to_type(m, v, type));
    }
    return vector_set_element(m.cx, o, index, v);
}

Result<Value> coerce_value_to_type(Avm2& m, Value v, Class cls) {
    // Primitives and classes without a builtin type need no script call and go straight to the
    // object model's coercion.
    if (!cls || !v.is_object() || !cls->builtin_type) return coerce_to_type(m.cx, v, cls);
    const ConvertContext conv{m.cx.strings, m.cx.swf_version};
    switch (*cls->builtin_type) {
        case BuiltinType::Int:
        case BuiltinType::Uint:
        case BuiltinType::Number: {
            auto n = PENNON_TRY(to_number_full(m, v));
            // The number still has to be fitted to the declared type: a valueOf of 3.7 becomes 3
            // for int.
            return coerce_to_type(m.cx, Value::number(n), cls);
        }
        case BuiltinType::String: {
            auto s = PENNON_TRY(to_string_full(m, v));
            return Value::string(s);
        }
        default: return coerce_to_type(m.cx, v, cls);
    }
    (void)conv;
}

Value error_to_value(Avm2& m, Error& e) {
    switch (e.state()) {
        case Error::State::Value:
        // A thrown value is handed to the handler as it is. Host errors have no script form, so
        // they give undefined and stay unchanged.
        case Error::State::Object: return e.value();
        case Error::State::Host: return Value::undefined();
        case Error::State::Raised: break;
    }
    const std::string_view cls_name = error_class_name(e.error_class());
    const ErrorClass k = e.error_class();
    // These four classes live in flash.errors and the others in the unnamed package. The right
    // namespace matters because the class is looked up by its qualified name.
    const bool in_flash = k == ErrorClass::StackOverflowError || k == ErrorClass::ScriptTimeoutError ||
                          k == ErrorClass::IOError || k == ErrorClass::EOFError;
    const Namespace ns = Namespace::make_public(
        m.cx.mc(), in_flash ? atom(m, "flash.errors") : m.cx.strings.common().empty(), ApiVersion::AllVersions);
    const Class c = domain_get_class(m.cx, m.cx.builtin_domain, Multiname::plain(ns, atom(m, cls_name)));
    const AvmString text = AvmString::make(m.cx.mc(), WString::from_wstr(e.message()));
    // The message text is the fallback: if the class is not found or its constructor fails, the
    // handler receives this string instead of an error object.
    Value made = Value::string(text);
    if (c) {
        if (auto co = class_object_of(m, c)) {
            LastRoom hold(m.stack);
            const Value args[2] = {Value::string(text), Value::integer(static_cast<int32_t>(e.code()))};
            if (auto o = construct_class(m, *co, args)) made = *o;
        }
    }
    // The methods that ran where it was raised, natives included, when it kept them.
    if (const auto kept = e.call_stack();
        !kept.empty() && made.is_object() && made.as_object().kind == ObjectKind::ErrorObject) {
        // The kind test above is what makes this cast valid. The list has to be copied before e is
        // replaced below, since it belongs to the old error.
        auto& data = static_cast<ErrorObjectData&>(made.as_object().ptr.write(m.cx.mc()));
        data.call_stack.assign(kept.begin(), kept.end());
    }
    // The error now carries the finished value, so converting it again returns the same object
    // instead of constructing a second one.
    e = made.is_object() ? Error::from_error_object(made) : Error::from_value(made);
    return made;
}

std::string describe_error(Avm2& m, Error& e) {
    if (!e.is_script()) return e.host_text();
    // An error that no handler has converted yet already has its text, so no object is made and no
    // script runs.
    if (e.state() == Error::State::Raised) return e.text();
    const Value v = e.value();
    // This may call the thrown object's own toString, which can fail in turn. A fixed text then
    // stands in, so that describing an error never raises another.
    auto s = to_string_full(m, v);
    if (!s) return "<failed to display AVM error>";
    // Then the methods kept with the error, innermost first.
    WString out = WString::from_wstr(s->as_wstr());
    // An error object's own recorded methods are preferred. Other thrown values, such as a string,
    // have no place for them, so the list kept in the error is used.
    if (e.state() == Error::State::Object && v.is_object() && v.as_object().kind == ObjectKind::ErrorObject)
        out.push_str(
            display_methods(m.cx.mc(), static_cast<const ErrorObjectData&>(*v.as_object().ptr).call_stack).as_wstr());
    else out.push_str(display_methods(m.cx.mc(), e.call_stack()).as_wstr());
    // The conversion is lossy, so text that is not valid UTF-16, a lone surrogate for instance,
    // still gives a usable string.
    return pennon_wstr::WStrToUtf8(out.as_wstr()).to_utf8_lossy().into_string();
}

}  // namespace pennon_core::avm2
