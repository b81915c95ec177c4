#pragma once
// Namespace objects: a namespace as a script value (the value of namespace
// constants and of `new Namespace`), with its prefix.
#include <optional>

#include "core/avm2/namespace.hpp"
#include "core/avm2/script_object.hpp"

namespace pennon_core::avm2 {

struct NamespaceObjectData : ScriptObjectData {
    using ScriptObjectData::ScriptObjectData;
    Namespace ns;
    std::optional<AvmString> prefix;

    void trace(pennon_gc::Tracer& t) const {
        ScriptObjectData::trace(t);
        ns.trace(t);
        t.visit(prefix);
    }
};

inline const NamespaceObjectData& namespace_data(Object o) { return static_cast<const NamespaceObjectData&>(*o.ptr); }

// An instance of the system Namespace class (plain Object while the builtin
// library is still loading) holding the namespace; the prefix is "" when the
// URI is empty (the any-namespace counts as empty), absent otherwise.
Object namespace_object_from_namespace(Context& cx, Namespace ns);
Object namespace_object_from_ns_and_prefix(Context& cx, Namespace ns, std::optional<AvmString> prefix);

}  // namespace pennon_core::avm2
