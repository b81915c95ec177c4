/*
 * Turns loaded class pairs into class objects and methods into function objects.
 * class_object_partial is the main path: class_object_minimal makes the object with its scopes and
 * instance vtable, a prototype is attached, and into_finished_class replaces the class-side
 * vtable. That path takes the class objects of Object and Class from the context, so both must be
 * there first, Object's with a prototype. class_object_bind_methods is a separate step, and
 * parametrize sends Vector specialisations down the same path.
 */
#include "core/avm2/class_object.hpp"
#include "core/avm2/error_makers.hpp"

#include "base/panic.hpp"

namespace pennon_core::avm2 {

using pennon_gc::Mutation;

namespace {

// Copies the defaults in slot order, so a value's position is its place in the slot table. A null
// vtable or one without slots gives an empty list.
std::vector<Value> default_slots(VTable vt) {
    std::vector<Value> out;
    if (vt && vt->shape->slots)
        for (const SlotEntry& e : *vt->shape->slots) out.push_back(e.default_value);
    return out;
}

}  // namespace

void set_prototype_constructor(Context& cx, Object proto, Object owner) {
    const AvmString name = cx.strings.intern_wstr(WStr::from_latin1("constructor"));
    set_dynamic_property(cx.mc(), proto, name, Value::object(owner));
    set_local_property_is_enumerable(cx.mc(), proto, name, false);
}

ClassObject class_object_minimal(Context& cx, Class i_class, ClassObject superclass, const ScopeChain& outer) {
    Mutation& mc = cx.mc();
    const Class c_class = i_class->c_class();
    if (!c_class || !c_class->vtable) pennon::panic("class object of a class not loaded");
    // Starts out with the vtable stored on the class record, which was built without a scope;
    // into_finished_class puts a bound one in its place.
    const ClassObject c = ClassObject::make(mc, default_slots(c_class->vtable), c_class, c_class->vtable, i_class);
    ClassObjectData& w = c.write(mc);
    w.class_scope = outer;
    w.superclass_object = superclass;
    // The class object itself becomes the innermost scope of its instance methods, which is how
    // they reach static members by bare name. This is why the object has to be made before its
    // instance scope.
    w.instance_scope = outer.chain(mc, {Scope{Value::object(as_object(c)), false}});
    // A class without a superclass object passes a null parent vtable and starts its own table.
    w.instance_vtable = vtable_new_with_interface_properties(cx, i_class, superclass, w.instance_scope,
                                                             superclass ? superclass->instance_vtable : VTable());
    if (!w.instance_vtable) pennon::panic("instance vtable of a loaded class clashed");
    i_class.write(mc).class_objects.push_back(c);
    return c;
}

void into_finished_class(Context& cx, ClassObject c) {
    const ClassObject klass = cx.class_class_object;
    if (!klass) pennon::panic("class finished before Class");
    const VTable vt = vtable_new(cx, c->i_class->c_class(), klass, c->class_scope, klass->instance_vtable);
    // The object's slots were laid out from the first class-side vtable. The new one must have the
    // same number, or slot ids would no longer fit the values already held.
    if (!vt || vt->slot_count() != c->slots.size()) pennon::panic("class-side vtable differs from its class's");
    c.write(cx.mc()).vtable = vt;
}

Object new_object(Context& cx, ClassObject c) {
    if (!c->prototype) pennon::panic("object of a class without a prototype");
    return custom_object(cx.mc(), c->i_class, c->prototype, c->instance_vtable);
}

ClassObject class_object_partial(Context& cx, Class i_class, ClassObject superclass, const ScopeChain& outer) {
    Mutation& mc = cx.mc();
    const ClassObject c = class_object_minimal(cx, i_class, superclass, outer);
    const ClassObject object = cx.object_class_object;
    Object proto = new_object(cx, object);
    // The new object starts with Object's prototype as its parent; a superclass puts its own
    // prototype there, giving the usual inheritance chain. Without a superclass, Object's stays.
    if (superclass) proto.ptr.write(mc).proto = superclass->prototype;
    ClassObjectData& w = c.write(mc);
    w.prototype = proto;
    set_prototype_constructor(cx, proto, as_object(c));
    w.proto = cx.class_class_object->prototype;
    into_finished_class(cx, c);
    return c;
}

// Binds the traits of both sides, then the two initialisers, which are fields of the class and not
// traits. The class side takes the class object of Class as its super. A failure part of the way
// leaves the earlier methods bound.
Result<void> class_object_bind_methods(Context& cx, ClassObject c) {
    Mutation& mc = cx.mc();
    const Class i_class = c->i_class, c_class = i_class->c_class();
    if (!i_class->instance_init || !c_class->instance_init) pennon::panic("class without initialisers");
    if (auto r = bind_methods(cx, i_class, c->superclass_object); !r) return r;
    if (auto r = bind_methods(cx, c_class, cx.class_class_object); !r) return r;
    const auto bind_init = [&](Method m, Class owner, ClassObject super, MethodData::Association a) -> Result<void> {
        // Keeps the same rule as bind_methods: the same owner again is fine and changes nothing,
        // another owner is an error.
        if (m->association != MethodData::Association::None) {
            if (m->bound_class != owner) return fail(make_error_no_args(1107, ErrorClass::VerifyError));
            return {};
        }
        MethodData& w = m.write(mc);
        w.association = a;
        w.bound_class = owner;
        w.bound_super = super;
        return {};
    };
    if (auto r =
            bind_init(i_class->instance_init, i_class, c->superclass_object, MethodData::Association::InstanceSide);
        !r)
        return r;
    return bind_init(c_class->instance_init, c_class, cx.class_class_object, MethodData::Association::ClassSide);
}

Result<ClassObject> parametrize(Context& cx, ClassObject generic, Class param, const ScopeChain& outer) {
    ClassObject any_object;
    // Finds an existing application and the `*` one in a single pass. Asking for `*` itself
    // returns from the loop, so the code below deals with real parameters.
    for (const auto& [p, c] : generic->applications) {
        if (p == param) return c;
        if (!p) any_object = c;
    }
    // The `*` application is the builtin Vector set-up's, registered first.
    if (!any_object) pennon::panic("Vector applied before its `*` class object exists");
    auto spec = PENNON_TRY(with_type_param(cx, generic->i_class, param));
    // The `*` class object acts as the superclass object, matching the superclass that
    // with_type_param gave the record. The result is stored afterwards, so the next call with this
    // parameter returns the same object.
    const ClassObject c = class_object_partial(cx, spec, any_object, outer);
    generic.write(cx.mc()).applications.emplace_back(param, c);
    return c;
}

FunctionObject function_from_method(Context& cx, Method m, const ScopeChain& scope, std::optional<Object> receiver,
                                    ClassObject superclass) {
    Mutation& mc = cx.mc();
    const ClassObject fn = cx.function_class_object;
    if (!fn) pennon::panic("function made before Function");
    const Object proto = new_object(cx, cx.object_class_object);
    // The object inherits from Function's prototype, whereas `proto` is a fresh plain object kept
    // in the function's own prototype field, for objects it may construct.
    const FunctionObject f =
        FunctionObject::make(mc, default_slots(fn->instance_vtable), fn->i_class, fn->prototype, fn->instance_vtable);
    FunctionObjectData& w = f.write(mc);
    w.bound_receiver = receiver;
    w.method = m;
    w.scope = scope;
    w.bound_superclass_object = superclass;
    w.prototype = proto;
    // Shared by all calls, so the first function made gets number 1.
    static uint32_t made = 0;
    w.number = ++made;
    set_prototype_constructor(cx, proto, as_object(f));
    return f;
}

}  // namespace pennon_core::avm2
