// Stores by made keys, one hash of the name for the whole chain.
#include "core/avm1/made_keys.hpp"

#include "core/avm1/activation.hpp"
#include "core/avm1/object_data.hpp"
#include "core/avm1/property_name.hpp"
#include "wstr/ops.hpp"

namespace pennon_core::avm1::detail {

bool store_made_key(Activation& a, Object o, AvmString name, Value value) {
    const ObjectData& data = *o.ptr();
    if (data.native.kind != NativeObject::Kind::None || data.has_watchers() || name.is_empty() ||
        (name.len() == 9 && pennon_wstr::ops::str_eq_ignore_case(name, WStr::from_latin1("__proto__"))))
        return false;
    const bool cs = a.is_case_sensitive();
    const uint64_t hash = name_hash(name);
    constexpr uint32_t kNone = PropertyMap<Property>::NONE;
    if (data.properties.find_hashed(name, hash, cs) != kNone) return false;
    // A level holding the name might hold a setter for it: the general
    // assignment decides.
    Value cur = first_proto(o);
    for (uint32_t depth = 1; cur.is_object(); ++depth) {
        if (depth >= kMaxProtoDepth) return false;
        const Object level = cur.get_object();
        if (level.ptr()->native.kind == NativeObject::Kind::Super ||
            level.ptr()->properties.find_hashed(name, hash, cs) != kNone)
            return false;
        cur = first_proto(level);
    }
    a.bound_text_reads.clear();
    o.ptr().write(a.gc()).properties.append(name, hash, Property{value, {}, {}, next_property_id(), 0});
    return true;
}

}  // namespace pennon_core::avm1::detail
