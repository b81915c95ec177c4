#pragma once
// Reading all elements of a big array in one pass over its property map, in
// storage order, instead of one hashed lookup per index.
#include <cstdint>
#include <optional>
#include <vector>

#include "core/avm1/object.hpp"
#include "core/avm1/value.hpp"

namespace pennon_core::avm1::globals {

// Elements 0 .. len - 1 of an object with the Array payload (what
// get_element gives for each: the own stored value, undefined when absent),
// when the map holds at least len entries; none otherwise (the caller reads
// element by element, so a huge script-given length is never allocated).
std::optional<std::vector<Value>> dense_elements(Object array, int32_t len);

// Stores values[i] as element i of an array in one pass over its map, as
// set_data would for each (read-only entries keep their value); gives the
// indexes the map lacks, for the caller to add by name.
std::vector<uint32_t> store_elements(pennon_gc::Mutation& mc, Object array, const std::vector<Value>& values);

// Before reading the text of values[i]: fetches the string boxes and texts of
// the values a few places ahead, so a pass over many strings overlaps its
// cache misses.
void prefetch_strings(const std::vector<Value>& values, size_t i);

}  // namespace pennon_core::avm1::globals
