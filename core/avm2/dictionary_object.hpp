#pragma once
// Dictionary objects: object keys live in the base's dynamic properties
// beside string and index keys, compared by identity, held weakly when the
// dictionary was made with weak keys.
#include "core/avm2/class_object.hpp"
#include "core/avm2/script_object.hpp"

namespace pennon_core::avm2 {

struct DictionaryObjectData : ScriptObjectData {
    using ScriptObjectData::ScriptObjectData;
    bool weak_keys = false;
};
using DictionaryObject = pennon_gc::Gc<DictionaryObjectData>;

inline const DictionaryObjectData& dictionary_data(Object o) {
    return static_cast<const DictionaryObjectData&>(*o.ptr);
}

Result<Object> dictionary_allocator(Context& cx, ClassObject cls);
// Set once, by the constructor.
void dictionary_set_weak_keys(pennon_gc::Mutation& mc, Object o, bool weak);

// The interpreter's fast paths for object keys.
Value dictionary_get_property_by_object(Object o, Object key);
void dictionary_set_property_by_object(pennon_gc::Mutation& mc, Object o, Object key, Value v);
bool dictionary_has_property_by_object(Object o, Object key);
void dictionary_delete_property_by_object(pennon_gc::Mutation& mc, Object o, Object key);

// The next entry after `last` (0: none), passing over weak keys whose
// objects died.
uint32_t dictionary_get_next_enumerant(const pennon_gc::Mutation& mc, Object o, uint32_t last);
// The key object of an entry (null once a weak key's object died), or the
// default name for string and index keys.
Value dictionary_get_enumerant_name(const pennon_gc::Mutation& mc, Object o, uint32_t index);
// The value in the entry, whatever its key; undefined for dead slots.
Value dictionary_get_enumerant_value(Object o, uint32_t index);

}  // namespace pennon_core::avm2
