// InstanceOf through the op's entry (see instance_of_cached.hpp).
#include "core/avm1/instance_of_cached.hpp"

#include "core/avm1/activation.hpp"
#include "core/avm1/lookup_cache.hpp"
#include "core/avm1/object.hpp"
#include "core/avm1/object_data.hpp"
#include "core/avm1/property_name.hpp"
#include "wstr/ops.hpp"

namespace pennon_core::avm1::detail {

namespace {

constexpr uint64_t kPrototypeHash = folded_name_hash("prototype");

// Whether the live entry at the entry's slot is named "prototype" exactly.
// Function objects name it by strings of their own: the text is compared,
// and the string it was found to be kept for the epoch (in which no string
// is freed, so the same address is the same text).
bool prototype_at(const PropertyMap<Property>& props, const ScopeLookupCache& cache, AvmString prototype) {
    if (cache.slot >= props.slot_count() || !props.live(cache.slot)) return false;
    const auto* n = props.name(cache.slot).repr().get();
    // (An element of the run has no name of its own.)
    if (!n) return false;
    if (n == prototype.repr().get() || (n == cache.slot_name && cache.epoch == lookup_epoch())) return true;
    if (!pennon_wstr::ops::str_eq(props.name(cache.slot), prototype)) return false;
    auto& noted = const_cast<ScopeLookupCache&>(cache);
    noted.slot_name = n;
    noted.epoch = lookup_epoch();
    return true;
}

// Object::is_instance_of over a chain of plain levels (no super object, no
// interfaces listed), each link read inline; any other chain is walked by
// it from the start.
bool plain_instance_of(Activation& a, Object self, Object prototype) {
    if (self.ptr()->native.kind == NativeObject::Kind::Super) return self.is_instance_of(a, prototype);
    Value cur = first_proto(self);
    for (uint32_t depth = 0; cur.is_object() && depth < kMaxProtoDepth; ++depth) {
        const Object p = cur.get_object();
        if (p == prototype) return true;
        const ObjectData& d = *p.ptr();
        if ((d.interfaces && !d.interfaces->empty()) || d.native.kind == NativeObject::Kind::Super)
            return self.is_instance_of(a, prototype);
        cur = first_proto(p);
    }
    return false;
}

}  // namespace

Result<bool> instance_of_cached(Activation& a, const Value& obj, const Value& ctor, ScopeLookupCache& cache) {
    if (a.swf_version() < 7 || !obj.is_object() || !ctor.is_object()) return obj.instance_of(ctor, a);
    const AvmString name = a.common().str_prototype;
    const auto& props = ctor.get_object().ptr()->properties;
    if (!prototype_at(props, cache, name)) {
        const uint32_t pos = props.find_hashed(name, kPrototypeHash, true);
        if (pos == PropertyMap<Property>::NONE) return false;
        cache.slot = pos;
    }
    // Read as it is stored, as the general test reads it.
    const Value& stored = props.value(cache.slot).value;
    if (!stored.is_object()) return obj.instance_of(ctor, a);
    return plain_instance_of(a, obj.get_object(), stored.get_object());
}

}  // namespace pennon_core::avm1::detail
