/*
 * Routes property access on array objects: names that array_index_name accepts go to the element
 * storage, and others to the script_ functions. Enumeration joins the two into one numbering,
 * elements first and then dynamic values offset by the array's length. The three enumerant
 * functions must agree on that numbering, and it shifts if the length changes between calls.
 */
#include "core/avm2/array_object.hpp"

#include "base/panic.hpp"

namespace pennon_core::avm2 {

Result<Object> array_allocator(Context& cx, ClassObject cls) {
    if (!cls->prototype) pennon::panic("array of a class without a prototype");
    std::vector<Value> slots;
    // A class's shape may have no slot list; the object then starts with no slots. The element
    // storage starts empty either way.
    if (cls->instance_vtable->shape->slots)
        for (const SlotEntry& e : *cls->instance_vtable->shape->slots) slots.push_back(e.default_value);
    const ArrayObject a =
        ArrayObject::make(cx.mc(), std::move(slots), cls->i_class, cls->prototype, cls->instance_vtable);
    return Object{ObjectKind::ArrayObject, a};
}

std::optional<uint32_t> array_index_name(const Multiname& name) noexcept {
    if (!is_plain_public(name)) return std::nullopt;
    return array_index_of(name.name.as_wstr());
}

std::optional<Value> array_get_index_property(Object o, uint32_t i) { return array_data(o).array.borrow()->get(i); }

Result<void> array_set_index_property(pennon_gc::Mutation& mc, Object o, uint32_t i, Value v) {
    // Only v is new: a traced array is not traced again for each store.
    return static_cast<ArrayObjectData&>(o.ptr.write_storing(mc, v)).array.borrow_mut()->set(i, v);
}

Result<Value> array_get_property_local(Context& cx, Object o, const Multiname& name) {
    if (auto i = array_index_name(name))
        if (auto v = array_get_index_property(o, *i)) return *v;
    return script_get_property_local(cx, o, name);
}

Result<void> array_set_property_local(Context& cx, Object o, const Multiname& name, Value v) {
    if (auto i = array_index_name(name)) return array_set_index_property(cx.mc(), o, *i, v);
    return script_set_property_local(cx, o, name, v);
}

bool array_has_own_property(Object o, const Multiname& name) {
    if (auto i = array_index_name(name)) return array_get_index_property(o, *i).has_value();
    return script_has_own_property(o, name);
}

uint32_t array_get_next_enumerant(Object o, uint32_t last) {
    const auto storage = array_data(o).array.borrow();
    // An enumerant is its position plus one, so `last` is also the next position to search. With
    // elements at 0 and 3 and length 4, the calls give 1, then 4, then 5 for a live, enumerable
    // first dynamic slot.
    if (auto k = storage->next_present(last)) return static_cast<uint32_t>(*k + 1);
    const auto length = static_cast<uint32_t>(storage->length());
    // When only holes remain after `last`, it is still below the length, and the dynamic values
    // start from their first slot.
    const uint32_t s = last >= length ? last - length : 0;
    const auto values = o.ptr->values.borrow();
    for (size_t j = s; j < values->length(); ++j) {
        const auto& slot = values->slot(j);
        if (slot.state == DynamicValues::State::Live && slot.enumerable)
            return static_cast<uint32_t>(j + 1) == 0 ? 0 : static_cast<uint32_t>(j + 1 + length);
    }
    return 0;
}

Value array_get_enumerant_name(Object o, uint32_t index) {
    const auto length = static_cast<uint32_t>(array_data(o).array.borrow()->length());
    if (index <= length) {
        const uint32_t i = index - 1;
        // Indices from 2147483648 up do not fit a signed 32-bit integer and are given as Number.
        return i < 0x8000'0000u ? Value::integer(static_cast<int32_t>(i)) : Value::number(i);
    }
    return script_get_enumerant_name(o, index - length);
}

Result<Value> array_get_enumerant_value(Context& cx, Object o, uint32_t index) {
    {
        // The borrow ends with this block, before the lookup by name. An element that has become a
        // hole also takes that lookup.
        const auto storage = array_data(o).array.borrow();
        const uint32_t i = index - 1;
        if (i < storage->length())
            if (auto v = storage->get(i)) return *v;
    }
    return enumerant_value_by_name(cx, o, array_get_enumerant_name(o, index));
}

}  // namespace pennon_core::avm2
