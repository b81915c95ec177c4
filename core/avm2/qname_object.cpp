#include "core/avm2/qname_object.hpp"

#include "base/panic.hpp"
#include "core/avm2/class_object.hpp"

namespace pennon_core::avm2 {

Object qname_object_from_name(Context& cx, const Multiname& name) {
    pennon_gc::Mutation& mc = cx.mc();
    const ClassObject cls = cx.system_classes.get(SystemClass::QName);
    if (!cls) pennon::panic("QName object before the QName class");
    const VTable vt = cls->instance_vtable;
    std::vector<Value> slots;
    if (vt && vt->shape->slots)
        for (const SlotEntry& e : *vt->shape->slots) slots.push_back(e.default_value);
    const auto o = pennon_gc::Gc<QNameObjectData>::make(mc, std::move(slots), cls->i_class, cls->prototype, vt);
    QNameObjectData& w = o.write(mc);
    w.name = name;
    w.name.lookup_cache = 0;
    return Object{ObjectKind::QNameObject, o};
}

}  // namespace pennon_core::avm2
