#pragma once
// One loaded ABC file and its per-index caches: strings, namespaces,
// multinames, methods, classes and scripts are built on first request and
// kept; a failed request caches nothing (a failed class keeps a mark).
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "core/avm2/class.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/domain.hpp"
#include "core/avm2/scope.hpp"
#include "swf/avm2/types.hpp"

namespace pennon_core::avm2 {

using AbcFile = swf::avm2::types::AbcFile;

struct ScriptData {
    Object global;
    Domain domain;
    Method init;
    pennon_gc::Gc<TranslationUnitData> unit;
    bool initialized = false;

    void trace(pennon_gc::Tracer& t) const {
        global.trace(t);
        t.visit(domain);
        t.visit(init);
        t.visit(unit);
    }
};

struct TranslationUnitData {
    Domain domain;
    std::optional<AvmString> name;
    std::shared_ptr<const AbcFile> abc;
    bool builtin = false;
    // The SWF version of the movie the block came from; absent for the
    // builtin library and blocks of no known movie.
    std::optional<uint8_t> swf_version;
    // The file is kept for the whole process (the compiled-in library): its
    // ASCII pool strings are interned in place, without copies.
    bool lasting_text = false;

    enum class ClassState : uint8_t { Empty, Loading, Loaded, Failed };
    std::vector<Class> classes;
    mutable std::vector<ClassState> class_states;
    std::vector<Method> methods;
    std::vector<Script> scripts;
    std::vector<AvmAtom> strings;
    std::vector<std::optional<Namespace>> namespaces;
    std::vector<pennon_gc::Gc<Multiname>> multinames;
    // TypeName resolution in progress per multiname, and its nesting depth.
    mutable std::vector<uint8_t> multiname_busy;
    mutable uint32_t type_name_depth = 0;
    // The fewest bytes the file can have been, from what was read of it:
    // tables a file's numbers ask for are bounded by what such bytes hold.
    uint64_t least_bytes = 0;

    void trace(pennon_gc::Tracer& t) const {
        t.visit(domain);
        t.visit(name);
        t.visit(classes);
        t.visit(methods);
        t.visit(scripts);
        t.visit(strings);
        t.visit(namespaces);
        t.visit(multinames);
    }
};

using TranslationUnit = pennon_gc::Gc<TranslationUnitData>;

// Nothing is resolved yet; cannot fail.
TranslationUnit unit_from_abc(pennon_gc::Mutation& mc, std::shared_ptr<const AbcFile> abc, Domain domain,
                              std::optional<AvmString> name, bool builtin);

Result<AvmAtom> pool_string(Context& cx, TranslationUnit u, uint32_t index);
Result<Namespace> pool_namespace(Context& cx, TranslationUnit u, uint32_t index);
Result<pennon_gc::Gc<Multiname>> pool_maybe_uninitialized_multiname(Context& cx, TranslationUnit u, uint32_t index);
Result<pennon_gc::Gc<Multiname>> pool_multiname_static(Context& cx, TranslationUnit u, uint32_t index);
Result<Multiname> multiname_from_abc_index(Context& cx, TranslationUnit u, uint32_t index);
Result<NamespaceSet> abc_namespace_set(Context& cx, TranslationUnit u, uint32_t index);
Result<QName> qname_from_abc_multiname(Context& cx, TranslationUnit u, uint32_t index);
Result<MetadataList> metadata_from_abc(Context& cx, TranslationUnit u,
                                       const std::vector<swf::avm2::types::Index<swf::avm2::types::Metadata>>& list);
Result<Value> abc_default_value(Context& cx, TranslationUnit u, const swf::avm2::types::DefaultValue& v);

Result<Method> load_method(Context& cx, TranslationUnit u, uint32_t index, bool is_function);
// The instance side, fully loaded (traits, validation, vtables).
Result<Class> load_class(Context& cx, TranslationUnit u, uint32_t index);
Result<Script> load_script(Context& cx, TranslationUnit u, uint32_t index);

Result<Class> instance_from_abc_index(Context& cx, TranslationUnit u, uint32_t index);
Result<Class> class_from_abc_index(Context& cx, TranslationUnit u, uint32_t index);
Result<Trait> trait_from_abc(Context& cx, TranslationUnit u, const swf::avm2::types::Trait& t);
Result<void> load_abc_traits(Context& cx, TranslationUnit u, Class cls,
                             const std::vector<swf::avm2::types::Trait>& traits);

}  // namespace pennon_core::avm2
