#pragma once
// Application domains: names -> the scripts that define them and the classes
// loaded into them, searched from a domain up through its parents (the first
// definition in a chain stays).
#include <optional>
#include <vector>

#include "core/avm2/class.hpp"
#include "core/avm2/property_map.hpp"

namespace pennon_core::avm2 {

struct ScriptData;
using Script = pennon_gc::Gc<ScriptData>;
struct DomainData;
using Domain = pennon_gc::Gc<DomainData>;

inline constexpr size_t kDomainMemoryMinimum = 1024;

struct DomainData {
    std::vector<pennon_gc::GcWeak<DomainData>> children;
    PropertyMap<Script> definitions;
    PropertyMap<Class> classes;
    Domain parent;
    // The bytes the domain-memory ops read and write: 1024 zero bytes from
    // the start (a ByteArray object's once the library has that class).
    std::vector<uint8_t> memory = std::vector<uint8_t>(kDomainMemoryMinimum);

    void trace(pennon_gc::Tracer& t) const {
        t.visit(children);
        definitions.trace(t);
        classes.trace(t);
        t.visit(parent);
    }
};

// A new empty domain under `parent` (none for the builtin domain).
Domain movie_domain(pennon_gc::Mutation& mc, Domain parent);

// The class of a static name, applying a type parameter; null when missing.
Class domain_get_class(Context& cx, Domain d, const Multiname& name);
Class domain_get_class_inner(Domain d, const Multiname& name);
// The defining script and the stored qualified name.
std::optional<std::pair<QName, Script>> domain_get_defining_script(Domain d, const Multiname& name);

// Appends unless the domain or an ancestor already has a matching entry.
void domain_export_class(pennon_gc::Mutation& mc, Domain d, QName name, Class cls);
void domain_export_definition(pennon_gc::Mutation& mc, Domain d, QName name, Script script);

}  // namespace pennon_core::avm2
