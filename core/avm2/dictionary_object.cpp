/*
 * Stores and finds dictionary entries under object keys in the dynamic property table of the base
 * object. Lookups, stores and removals build their key through key_of, so the dictionary's weak
 * flag decides how the key object is held. Enumeration works on positions counted from 1, with 0
 * meaning the start or the end, so position i is slot i - 1. A weak key whose object died is
 * passed over while enumerating but its entry is not removed there.
 */
#include "core/avm2/dictionary_object.hpp"

#include "core/avm2/allocators.hpp"

namespace pennon_core::avm2 {

namespace {

// The flag is read at each call, so it has to be settled before the first entry is stored. `o`
// must be a dictionary, because dictionary_data casts without a check.
DynamicKey key_of(Object o, Object key) {
    return dictionary_data(o).weak_keys ? DynamicKey::weak_object(key) : DynamicKey::object(key);
}

}  // namespace

Result<Object> dictionary_allocator(Context& cx, ClassObject cls) {
    BaseParts b = base_parts(cls);
    const DictionaryObject d = DictionaryObject::make(cx.mc(), std::move(b.slots), b.instance_class, b.proto, b.vtable);
    return Object{ObjectKind::DictionaryObject, d};
}

void dictionary_set_weak_keys(pennon_gc::Mutation& mc, Object o, bool weak) {
    static_cast<DictionaryObjectData&>(o.ptr.write(mc)).weak_keys = weak;
}

Value dictionary_get_property_by_object(Object o, Object key) {
    const auto values = o.ptr->values.borrow();
    if (auto found = values->get(key_of(o, key))) return found->value;
    return Value::undefined();
}

bool dictionary_has_property_by_object(Object o, Object key) {
    return o.ptr->values.borrow()->get(key_of(o, key)).has_value();
}

void dictionary_set_property_by_object(pennon_gc::Mutation& mc, Object o, Object key, Value v) {
    const DynamicKey k = key_of(o, key);
    o.ptr.write(mc).values.borrow_mut()->insert(k, v);
}

void dictionary_delete_property_by_object(pennon_gc::Mutation& mc, Object o, Object key) {
    const DynamicKey k = key_of(o, key);
    o.ptr.write(mc).values.borrow_mut()->remove(k);
}

uint32_t dictionary_get_next_enumerant(const pennon_gc::Mutation& mc, Object o, uint32_t last) {
    const auto values = o.ptr->values.borrow();
    for (uint32_t i = values->next_enumerant(last); i != 0; i = values->next_enumerant(i)) {
        const auto& key = values->slot(i - 1).key;
        // Only weak keys need the upgrade test. If slot 0 holds a dead weak key and slot 1 a live
        // one, a call with last = 0 returns 2.
        if (key.kind() != DynamicKey::Kind::WeakObject || key.upgrade(mc)) return i;
    }
    return 0;
}

Value dictionary_get_enumerant_name(const pennon_gc::Mutation& mc, Object o, uint32_t index) {
    {
        // The inner scope ends this borrow before the default name lookup runs.
        const auto values = o.ptr->values.borrow();
        if (index != 0 && index <= values->length()) {
            const auto& slot = values->slot(index - 1);
            if (slot.state == DynamicValues::State::Live && slot.key.kind() == DynamicKey::Kind::WeakObject) {
                if (auto k = slot.key.upgrade(mc)) return Value::object(*k);
                return Value::null();
            }
        }
    }
    return script_get_enumerant_name(o, index);
}

Value dictionary_get_enumerant_value(Object o, uint32_t index) {
    const auto values = o.ptr->values.borrow();
    if (index == 0 || index > values->length()) return Value::undefined();
    const auto& slot = values->slot(index - 1);
    // The position may come from an earlier step, so the slot's state is checked again.
    return slot.state == DynamicValues::State::Live ? slot.value : Value::undefined();
}

}  // namespace pennon_core::avm2
