/*
 * Maps each unit of a string through a given case table, keeping 8-bit text in 8 bits where the
 * results allow it and otherwise building the result from the source again.
 */
#include "core/avm2/globals/string_case.hpp"

#include <cstring>

namespace pennon_core::avm2::globals {

using pennon_common::avm_string::AvmString;
using pennon_wstr::WStr;
using pennon_wstr::WString;

AvmString map_case(pennon_gc::Mutation& mc, AvmString s, CaseMapping mapping) {
    const WStr src = s.as_wstr();
    const uint32_t n = src.len();
    if (!src.is_wide()) {
        const uint8_t* bytes = src.bytes_ptr();
        uint32_t first = 0;
        while (first < n && mapping(bytes[first]) == bytes[first]) ++first;
        // An unchanged string is returned as it is, unless it is dependent; then it gets a string
        // of its own.
        if (first == n) return s.is_dependent() ? AvmString::make(mc, src) : s;
        // Copy once, from the first change on map in place; a unit that
        // leaves Latin-1 sends the whole string down the wide path.
        WString out = WString::with_capacity(n, false);
        // The length is set before the buffer is filled through the raw pointer.
        out.set_len(n);
        uint8_t* to = out.bytes_mut();
        std::memcpy(to, bytes, n);
        bool narrow = true;
        for (uint32_t i = first; i < n && narrow; ++i) {
            const uint16_t u = mapping(bytes[i]);
            if (u > 0xFF) {
                narrow = false;
            } else {
                to[i] = static_cast<uint8_t>(u);
            }
        }
        if (narrow) return AvmString::make(mc, std::move(out));
    }
    // Reached by wide sources and by 8-bit ones whose mapping went above 0xFF; the partly mapped
    // narrow copy is dropped.
    WString out;
    for (uint32_t i = 0; i < n; ++i) out.push(mapping(src.at(i)));
    return AvmString::make(mc, std::move(out));
}

}  // namespace pennon_core::avm2::globals
