#pragma once
// A class is a pair of records: the instance side (traits of the objects `new`
// makes) and the class side (static traits), linked to each other. Each record
// holds what the ABC gives and, once built, its vtable.
#include <cstdint>
#include <optional>
#include <vector>

#include "core/avm2/error.hpp"
#include "core/avm2/method.hpp"
#include "core/avm2/multiname.hpp"
#include "core/avm2/native.hpp"
#include "core/avm2/value.hpp"

namespace pennon_core::avm2 {

struct ClassData;
struct DomainData;
struct VTableData;
struct Context;
using Class = pennon_gc::Gc<ClassData>;

struct Metadata {
    AvmAtom name;
    std::vector<std::pair<AvmAtom, AvmAtom>> items;
    void trace(pennon_gc::Tracer& t) const {
        name.trace(t);
        for (const auto& [k, v] : items) {
            k.trace(t);
            v.trace(t);
        }
    }
};
using MetadataList = pennon_gc::Gc<std::vector<Metadata>>;

// The declared type of a slot: any, a class, or a name to resolve in a domain.
struct PropertyClass {
    enum class Kind : uint8_t { Any, Class, Name };
    Kind kind = Kind::Any;
    Class cls;
    pennon_gc::Gc<Multiname> name;
    pennon_gc::Gc<DomainData> domain;

    static PropertyClass any() noexcept { return {}; }
    static PropertyClass of_class(Class c) noexcept { return {Kind::Class, c, {}, {}}; }
    static PropertyClass of_name(pennon_gc::Gc<Multiname> n, pennon_gc::Gc<DomainData> d) noexcept {
        return {Kind::Name, {}, n, d};
    }
    // The class (null for any), resolving a name on the way; `resolved` tells
    // whether this call resolved it (the caller stores the result back).
    Result<Class> get_class(Context& cx, bool* resolved = nullptr) const;

    void trace(pennon_gc::Tracer& t) const {
        t.visit(cls);
        t.visit(name);
        t.visit(domain);
    }
};

struct Trait {
    enum class Kind : uint8_t { Slot, Const, Method, Getter, Setter, Class };
    static constexpr uint8_t FINAL = 1;
    static constexpr uint8_t OVERRIDE = 2;

    Kind kind = Kind::Slot;
    uint32_t id = 0;  // 1-based slot id (0: the vtable chooses), or the ABC disp id
    Value default_value;
    PropertyClass type;
    Method method;
    Class cls;  // Class traits: the instance side of the nested class
    QName name;
    MetadataList metadata;
    uint8_t attributes = 0;

    bool is_method_like() const noexcept {
        return kind == Kind::Method || kind == Kind::Getter || kind == Kind::Setter;
    }
    bool is_final() const noexcept { return (attributes & FINAL) != 0; }
    bool is_override() const noexcept { return (attributes & OVERRIDE) != 0; }

    void trace(pennon_gc::Tracer& t) const {
        default_value.trace(t);
        type.trace(t);
        t.visit(method);
        t.visit(cls);
        name.trace(t);
        t.visit(metadata);
    }
};

struct ClassAttributes {
    static constexpr uint8_t SEALED = 1;
    static constexpr uint8_t FINAL = 2;
    static constexpr uint8_t INTERFACE = 4;
    static constexpr uint8_t GENERIC = 8;
};

enum class BuiltinType : uint8_t { Int, Uint, Number, Boolean, Void, Object, String, ScriptGlobal };

struct ClassData {
    enum class Link : uint8_t { Unlinked, ToClass, ToInstance };

    QName name;
    bool is_specialization = false;
    Class param;  // with is_specialization: null stands for `*`
    Class super_class;
    uint8_t attributes = 0;
    std::optional<BuiltinType> builtin_type;
    std::optional<Namespace> protected_namespace;
    std::vector<Class> direct_interfaces;
    std::optional<std::vector<Class>> all_interfaces;
    InstanceAllocator allocator = nullptr;
    Method instance_init;
    std::optional<std::vector<Trait>> traits;
    // The [Tags] of the class trait that declares it (the instance side only).
    MetadataList metadata;
    pennon_gc::Gc<VTableData> vtable;
    NativeCallHandler call_handler = nullptr;
    NativeCallHandler custom_constructor = nullptr;
    Link link = Link::Unlinked;
    Class linked;
    std::vector<pennon_gc::Gc<ClassObjectData>> class_objects;
    // Generic classes: parameter (null: `*`) -> instance side of the specialisation.
    std::vector<std::pair<Class, Class>> specializations;
    // The fewest bytes of the file the traits come from (0: made here, not
    // read): slot ids may not ask for a larger table than such bytes declare.
    uint64_t file_bytes = 0;

    bool is_sealed() const noexcept { return (attributes & ClassAttributes::SEALED) != 0; }
    bool is_final() const noexcept { return (attributes & ClassAttributes::FINAL) != 0; }
    bool is_interface() const noexcept { return (attributes & ClassAttributes::INTERFACE) != 0; }
    bool is_generic() const noexcept { return (attributes & ClassAttributes::GENERIC) != 0; }
    bool is_c_class() const noexcept { return link == Link::ToInstance; }
    Class c_class() const noexcept { return link == Link::ToClass ? linked : Class(); }
    Class i_class() const noexcept { return link == Link::ToInstance ? linked : Class(); }

    void trace(pennon_gc::Tracer& t) const {
        name.trace(t);
        t.visit(param);
        t.visit(super_class);
        t.visit(protected_namespace);
        t.visit(direct_interfaces);
        t.visit(all_interfaces);
        t.visit(instance_init);
        t.visit(traits);
        t.visit(metadata);
        t.visit(vtable);
        t.visit(linked);
        t.visit(class_objects);
        t.visit(specializations);
    }
};

// The class name without its trailing "$" (unchanged without one).
AvmString dollar_removed_name(pennon_gc::Mutation& mc, AvmString name);
// Links an instance side and its class side; each must be unlinked.
void link_classes(pennon_gc::Mutation& mc, Class i_class, Class c_class);
// Fills the traits once; a second call does nothing.
void set_traits(pennon_gc::Mutation& mc, Class cls, std::vector<Trait> traits);

// The default of a slot of that type when the ABC gives none.
Value default_value_for_type(const Multiname* type);

// Every interface the class implements, each once, in order of discovery;
// VerifyError #1111 for a named interface that is not one.
Result<std::vector<Class>> gather_interfaces(Context& cx, Class cls);
// Gathers the interfaces and builds the vtable; VerifyError #1107 on a slot clash.
Result<void> init_vtable(Context& cx, Class cls);
// Stores the interfaces and builds the vtable; false on a slot clash.
bool init_vtable_with_interfaces(Context& cx, Class cls, std::vector<Class> interfaces);
// The specialisation of a generic class for a parameter (null: `*`).
Result<Class> with_type_param(Context& cx, Class generic, Class param);
// Binds every method trait to the class; #1107 for one bound elsewhere.
Result<void> bind_methods(Context& cx, Class cls, pennon_gc::Gc<ClassObjectData> super_object);
// Resolves the parameter and return classes once.
Result<void> resolve_info(Context& cx, Method m);

// Loading checks: final and interface superclasses, illegal overrides.
Result<void> validate_class(Context& cx, Class cls, bool allow_class_traits);
// Overrides must keep the return type.
Result<void> validate_signatures(Context& cx, Class cls);

// "Class" with field "name".
std::string class_debug(Class cls);

}  // namespace pennon_core::avm2
