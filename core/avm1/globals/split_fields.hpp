#pragma once
// Where split by one unit cuts a text: the ends of its fields, found in one
// pass before any field is made.
#include <cstdint>

namespace pennon_core::avm1::globals {

// The ends of the first fields (at most `limit`) of `len` units split by
// `unit`: each field ends before a `unit`, the last at len. Their count;
// `ends` has room for len + 1. The plain loop, for either width.
template <class Unit>
uint32_t unit_field_ends(const Unit* units, uint32_t len, uint16_t unit, uint32_t limit, uint32_t* ends) {
    uint32_t n = 0;
    if (limit == 0) return 0;
    for (uint32_t i = 0; i < len; ++i) {
        if (units[i] != unit) continue;
        ends[n++] = i;
        if (n == limit) return n;
    }
    ends[n++] = len;
    return n;
}

// unit_field_ends of narrow units, eight at a time: a short line's fields
// are found in a few steps rather than one step a unit.
uint32_t narrow_field_ends(const uint8_t* units, uint32_t len, uint8_t unit, uint32_t limit, uint32_t* ends);

}  // namespace pennon_core::avm1::globals
