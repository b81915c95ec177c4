#include "core/avm2/script_object.hpp"

namespace pennon_core::avm2 {

Object custom_object(pennon_gc::Mutation& mc, Class cls, std::optional<Object> proto, VTable vtable) {
    std::vector<Value> slots;
    if (vtable && vtable->shape->slots)
        for (const SlotEntry& e : *vtable->shape->slots) slots.push_back(e.default_value);
    return Object{ObjectKind::ScriptObject,
                  pennon_gc::Gc<ScriptObjectData>::make(mc, std::move(slots), cls, proto, vtable)};
}

}  // namespace pennon_core::avm2
