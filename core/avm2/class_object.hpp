#pragma once
// Class objects (a loaded class pair bound to the scopes it was defined in,
// with its prototype and the vtable of its instances) and function objects
// (a method with its scope and, for method closures, a bound receiver).
// Running initialisers and constructors waits for the interpreter.
#include <optional>
#include <vector>

#include "core/avm2/context.hpp"
#include "core/avm2/script_object.hpp"

namespace pennon_core::avm2 {

struct ClassObjectData : ScriptObjectData {
    ClassObjectData(std::vector<Value> slots_, Class c_class, VTable class_vtable, Class i_class_)
        : ScriptObjectData(std::move(slots_), c_class, std::nullopt, class_vtable), i_class(i_class_) {}

    Class i_class;
    std::optional<Object> prototype;
    ScopeChain class_scope;
    ScopeChain instance_scope;
    pennon_gc::Gc<ClassObjectData> superclass_object;
    // Vector specialisations made so far, by parameter (null: `*`).
    std::vector<std::pair<Class, pennon_gc::Gc<ClassObjectData>>> applications;
    VTable instance_vtable;

    void trace(pennon_gc::Tracer& t) const {
        ScriptObjectData::trace(t);
        t.visit(i_class);
        t.visit(prototype);
        class_scope.trace(t);
        instance_scope.trace(t);
        t.visit(superclass_object);
        t.visit(applications);
        t.visit(instance_vtable);
    }
};
using ClassObject = pennon_gc::Gc<ClassObjectData>;

struct FunctionObjectData : ScriptObjectData {
    using ScriptObjectData::ScriptObjectData;

    std::optional<Object> bound_receiver;
    Method method;
    ScopeChain scope;
    ClassObject bound_superclass_object;
    std::optional<Object> prototype;
    // Shown in the object's text; counts the functions made.
    uint32_t number = 0;

    void trace(pennon_gc::Tracer& t) const {
        ScriptObjectData::trace(t);
        t.visit(bound_receiver);
        t.visit(method);
        scope.trace(t);
        t.visit(bound_superclass_object);
        t.visit(prototype);
    }
};
using FunctionObject = pennon_gc::Gc<FunctionObjectData>;

inline Object as_object(ClassObject c) { return Object{ObjectKind::ClassObject, c}; }
inline Object as_object(FunctionObject f) { return Object{ObjectKind::FunctionObject, f}; }

// Scopes and the instance vtable, no prototype yet. `outer` is the scope
// chain the class is defined in.
ClassObject class_object_minimal(Context& cx, Class i_class, ClassObject superclass, const ScopeChain& outer);
// With its prototype (over the superclass's) and its finished class-side vtable.
ClassObject class_object_partial(Context& cx, Class i_class, ClassObject superclass, const ScopeChain& outer);
// The class-side vtable over Class's instance vtable.
void into_finished_class(Context& cx, ClassObject c);
// Binds the methods of both sides and the two initialisers (#1107 when one
// belongs to another class).
Result<void> class_object_bind_methods(Context& cx, ClassObject c);
// "constructor" on a prototype, naming its owner, not enumerable.
void set_prototype_constructor(Context& cx, Object proto, Object owner);
// A plain object of the class: its instance vtable and prototype.
Object new_object(Context& cx, ClassObject c);
// The class object of Vector.<param> (null: `*`), made once per parameter.
Result<ClassObject> parametrize(Context& cx, ClassObject generic, Class param, const ScopeChain& outer);

// A closure over a method; its prototype has a non-enumerable "constructor".
FunctionObject function_from_method(Context& cx, Method m, const ScopeChain& scope, std::optional<Object> receiver,
                                    ClassObject superclass);

}  // namespace pennon_core::avm2
