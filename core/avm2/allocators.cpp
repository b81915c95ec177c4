/*
 * Makes the instance records of AVM2 classes. Each allocator takes the common part from
 * base_parts, adds the state of its own kind and returns the record in an Object tagged with that
 * kind.
 */
#include "core/avm2/allocators.hpp"

#include <algorithm>

#include "base/panic.hpp"

namespace pennon_core::avm2 {

BaseParts base_parts(ClassObject cls) {
    // A missing prototype panics rather than returning an error, so it must be set before the
    // first instance is made.
    if (!cls->prototype) pennon::panic("instance of a class without a prototype");
    std::vector<Value> slots;
    if (cls->instance_vtable->shape->slots)
        for (const SlotEntry& e : *cls->instance_vtable->shape->slots) slots.push_back(e.default_value);
    return BaseParts{std::move(slots), cls->i_class, cls->prototype, cls->instance_vtable};
}

Result<Object> scriptobject_allocator(Context& cx, ClassObject cls) {
    BaseParts b = base_parts(cls);
    return Object{ObjectKind::ScriptObject, pennon_gc::Gc<ScriptObjectData>::make(cx.mc(), std::move(b.slots),
                                                                                  b.instance_class, b.proto, b.vtable)};
}

Result<Object> error_allocator(Context& cx, ClassObject cls) {
    std::vector<Method> stack;
    // The innermost 64 entries at most, outermost first.
    if (cx.call_stack) {
        const auto all = cx.call_stack->methods();
        // With 100 methods the copy starts at 100 - 64 = 36; with 10, the min keeps the start from
        // falling before the first entry.
        stack.assign(all.end() - std::min<size_t>(all.size(), kErrorStackEntries), all.end());
    }
    const auto e = pennon_gc::Gc<ErrorObjectData>::make(cx.mc(), base_parts(cls), std::move(stack));
    return Object{ObjectKind::ErrorObject, e};
}

Result<Object> reg_exp_allocator(Context& cx, ClassObject cls) {
    const auto r =
        pennon_gc::Gc<RegExpObjectData>::make(cx.mc(), base_parts(cls), cx.strings.common().empty().as_string());
    return Object{ObjectKind::RegExpObject, r};
}

Result<Object> event_allocator(Context& cx, ClassObject cls) {
    EventRecord e;
    // The other fields keep their defaults: flags off, phase AtTarget, no targets.
    e.event_type = cx.strings.common().empty().as_string();
    const auto ev = pennon_gc::Gc<EventObjectData>::make(cx.mc(), base_parts(cls), e);
    return Object{ObjectKind::EventObject, ev};
}

}  // namespace pennon_core::avm2
