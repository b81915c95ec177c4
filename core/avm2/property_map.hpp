#pragma once
// Name -> short list of (namespace, value), hashed with FNV-1a over the name's
// length and units. Used for a domain's classes and definitions.
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/avm2/namespace.hpp"

namespace pennon_core::avm2 {

using pennon_common::avm_string::AvmString;

// FNV-1a 64 over the four length bytes (least significant first), then the
// units: one byte below 256, else low then high byte.
uint64_t property_map_hash(pennon_wstr::WStr s) noexcept;

struct PropertyMapHash {
    size_t operator()(const AvmString& s) const noexcept { return property_map_hash(s.as_wstr()); }
};

template <class V>
struct PropertyMap {
    using Bucket = std::vector<std::pair<Namespace, V>>;
    std::unordered_map<AvmString, Bucket, PropertyMapHash> map;

    const Bucket* get(AvmString name) const {
        auto it = map.find(name);
        return it == map.end() ? nullptr : &it->second;
    }
    Bucket& bucket(AvmString name) { return map[name]; }

    void trace(pennon_gc::Tracer& t) const { t.visit(map); }
};

}  // namespace pennon_core::avm2
