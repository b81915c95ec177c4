/*
 * Wraps a namespace in a script object, choosing its class, prototype and vtable by how far the
 * builtin classes have been loaded. The shorter entry point works out the prefix and hands over to
 * the other, which does the allocation.
 */
#include "core/avm2/namespace_object.hpp"

#include "base/panic.hpp"
#include "core/avm2/class_object.hpp"

namespace pennon_core::avm2 {

Object namespace_object_from_ns_and_prefix(Context& cx, Namespace ns, std::optional<AvmString> prefix) {
    pennon_gc::Mutation& mc = cx.mc();
    const ClassObject cls = cx.system_classes.get(SystemClass::Namespace);
    if (!cls && !cx.object_class) pennon::panic("namespace object before Object");
    // Before any class object exists (bare loading), an Object without prototype.
    const Class i_class = cls ? cls->i_class : cx.object_class;
    const VTable vt = cls ? cls->instance_vtable : cx.object_class->vtable;
    // Each new object gets its own copy of the slot defaults; without a vtable or slot list it
    // starts with none.
    std::vector<Value> slots;
    if (vt && vt->shape->slots)
        for (const SlotEntry& e : *vt->shape->slots) slots.push_back(e.default_value);
    const auto o = pennon_gc::Gc<NamespaceObjectData>::make(mc, std::move(slots), i_class,
                                                            cls ? cls->prototype : std::nullopt, vt);
    // The constructors are inherited from the script object and know nothing of these two fields,
    // so they are filled in after allocation through the mutation context.
    NamespaceObjectData& w = o.write(mc);
    w.ns = ns;
    w.prefix = prefix;
    // The object is a NamespaceObjectData even when its class is plain Object, which the unchecked
    // cast in namespace_data relies on.
    return Object{ObjectKind::NamespaceObject, o};
}

Object namespace_object_from_namespace(Context& cx, Namespace ns) {
    std::optional<AvmString> prefix;
    if (ns.is_any() || ns.uri().len() == 0) prefix = cx.strings.common().empty();
    return namespace_object_from_ns_and_prefix(cx, ns, prefix);
}

}  // namespace pennon_core::avm2
