#pragma once
// Application domains: names -> the scripts that define them and the classes
// loaded into them, searched from a domain up through its parents (the first
// definition in a chain stays).
#include <optional>
#include <vector>

#include <span>

#include "core/avm2/byte_array_storage.hpp"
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
    // The memory the domain starts with: 1024 zero bytes. Scripts never see
    // it as an object (the domainMemory getter answers null for it).
    ByteArrayStorage default_memory;
    // The ByteArray installed by the domainMemory setter: the object itself,
    // so later changes of its length are seen here.
    std::optional<Object> memory;

    void trace(pennon_gc::Tracer& t) const {
        t.visit(children);
        definitions.trace(t);
        classes.trace(t);
        t.visit(parent);
        t.visit(memory);
    }
};

// A new empty domain under `parent` (none for the builtin domain).
Domain movie_domain(pennon_gc::Mutation& mc, Domain parent);

// The bytes the domain-memory ops address: the installed ByteArray's, else
// the default memory's. Valid until the next change of either buffer.
std::span<const uint8_t> domain_memory(Domain d);
std::span<uint8_t> domain_memory_mut(pennon_gc::Mutation& mc, Domain d);

// The class of a static name, applying a type parameter; null when missing.
Class domain_get_class(Context& cx, Domain d, const Multiname& name);
Class domain_get_class_inner(Domain d, const Multiname& name);
// The defining script and the stored qualified name.
std::optional<std::pair<QName, Script>> domain_get_defining_script(Domain d, const Multiname& name);

// Appends unless the domain or an ancestor already has a matching entry.
void domain_export_class(pennon_gc::Mutation& mc, Domain d, QName name, Class cls);
void domain_export_definition(pennon_gc::Mutation& mc, Domain d, QName name, Script script);

}  // namespace pennon_core::avm2
