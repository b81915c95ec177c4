#pragma once
// QName objects: an E4X name as a script value, holding a copy of the name
// (one namespace or none for any, a local name or none for any, and the
// attribute flag of attribute names).
#include <optional>

#include "core/avm2/multiname.hpp"
#include "core/avm2/script_object.hpp"

namespace pennon_core::avm2 {

struct QNameObjectData : ScriptObjectData {
    using ScriptObjectData::ScriptObjectData;
    Multiname name;

    void trace(pennon_gc::Tracer& t) const {
        ScriptObjectData::trace(t);
        name.trace(t);
    }
};

inline bool is_qname_object(Value v) noexcept { return v.is_object() && v.as_object().kind == ObjectKind::QNameObject; }
inline const QNameObjectData& qname_data(Object o) { return static_cast<const QNameObjectData&>(*o.ptr); }

// `==` between two QName objects (URIs, none for the any-namespace, and
// local names, "*" for none) or two Namespace objects (URIs); nothing for
// other pairs.
std::optional<bool> name_objects_equal(Object a, Object b) noexcept;

// The URI of the name's namespace: nothing for the any namespace; the empty
// string for a set of several namespaces.
std::optional<AvmString> qname_uri(Context& cx, Object o);

// An instance of the system QName class holding a copy of the name.
Object qname_object_from_name(Context& cx, const Multiname& name);

}  // namespace pennon_core::avm2
