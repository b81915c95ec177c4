#pragma once
// A class's vtable: a shape (names, slots, metadata, miss cache; shared by the
// vtables of one class) and a method table split into a part shared with the
// superclass and an own part.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "core/avm2/class.hpp"
#include "core/avm2/property_map.hpp"
#include "core/avm2/scope.hpp"
#include "core/avm2/trait_map.hpp"

namespace pennon_core::avm2 {

struct ClassObjectData;

struct BoundMethod {
    Method method;
    pennon_gc::Gc<ClassObjectData> super_object;
    std::optional<ScopeChain> scope;
    void trace(pennon_gc::Tracer& t) const {
        t.visit(method);
        t.visit(super_object);
        t.visit(scope);
    }
};

struct SlotEntry {
    Value default_value;
    PropertyClass type;
    void trace(pennon_gc::Tracer& t) const {
        default_value.trace(t);
        type.trace(t);
    }
};
using SlotTable = pennon_gc::Gc<std::vector<SlotEntry>>;

struct ShapeData {
    std::optional<Namespace> protected_namespace;
    TraitMap trait_map;
    pennon_gc::Gc<ShapeData> super_shape;
    Class cls;
    std::optional<std::map<uint32_t, MetadataList>> slot_metadata;
    std::optional<std::map<uint32_t, MetadataList>> disp_metadata;
    SlotTable slots;
    // Recent misses, by identity of pool names; reused in turn.
    std::array<pennon_gc::Gc<Multiname>, 4> misses;
    uint8_t miss_cursor = 0;
    // Every (namespace, property) of each name, for reflection; built once.
    std::optional<PropertyMap<Property>> ordered_traits;
    uint32_t method_count = 0;
    bool with_interface_properties = false;
    bool reusable = false;

    void trace(pennon_gc::Tracer& t) const {
        t.visit(protected_namespace);
        trace_map(t);
        t.visit(super_shape);
        t.visit(cls);
        t.visit(slot_metadata);
        t.visit(disp_metadata);
        t.visit(slots);
        t.visit(misses);
        t.visit(ordered_traits);
    }

private:
    void trace_map(pennon_gc::Tracer& t) const { trait_map.trace(t); }
};
using Shape = pennon_gc::Gc<ShapeData>;

struct VTableData {
    Shape shape;
    pennon_gc::Gc<std::vector<BoundMethod>> shared;
    std::vector<BoundMethod> own;
    uint32_t base_len = 0;
    std::optional<ScopeChain> scope;

    uint32_t method_count() const noexcept { return base_len + static_cast<uint32_t>(own.size()); }
    // The disp id must be valid.
    const BoundMethod& method(uint32_t disp) const noexcept {
        return disp < base_len ? (*shared)[disp] : own[disp - base_len];
    }
    // The method of a disp id, or null past the table.
    const BoundMethod* find_method(uint32_t disp) const noexcept {
        if (disp < base_len) return shared->data() + disp;
        const size_t i = disp - base_len;
        return i < own.size() ? own.data() + i : nullptr;
    }
    uint32_t slot_count() const noexcept { return shape->slots ? static_cast<uint32_t>(shape->slots->size()) : 0; }

    void trace(pennon_gc::Tracer& t) const {
        t.visit(shape);
        t.visit(shared);
        t.visit(own);
        t.visit(scope);
    }
};
using VTable = pennon_gc::Gc<VTableData>;

// A method table under construction over a superclass's table.
class MethodTableBuilder {
public:
    explicit MethodTableBuilder(const VTableData* super);
    uint32_t total() const noexcept { return base_len_ + static_cast<uint32_t>(own_.size()); }
    void append(BoundMethod m) { own_.push_back(std::move(m)); }
    void set(uint32_t disp, BoundMethod m);
    struct Finished {
        pennon_gc::Gc<std::vector<BoundMethod>> shared;
        std::vector<BoundMethod> own;
        uint32_t base_len;
    };
    Finished finish(pennon_gc::Mutation& mc, bool shareable);

private:
    pennon_gc::Gc<std::vector<BoundMethod>> shared_;
    uint32_t base_len_ = 0;
    std::vector<BoundMethod> own_;
};

// Null on a slot clash. The shareable form adds the interface aliases.
VTable vtable_new_with_interface_properties(Context& cx, Class cls, pennon_gc::Gc<ClassObjectData> super_object,
                                            std::optional<ScopeChain> scope, VTable super_vtable);
VTable vtable_new(Context& cx, Class cls, pennon_gc::Gc<ClassObjectData> super_object, std::optional<ScopeChain> scope,
                  VTable super_vtable);
VTable vtable_empty(pennon_gc::Mutation& mc);

// The disp id a method, getter or setter trait has in a trait map.
std::optional<uint32_t> shape_disp_id(const TraitMap& map, const Trait& trait);

// The property a static name denotes. Only a name from a constant pool
// (`pooled`, the arena record the name is) enters or hits the miss cache:
// names made elsewhere may reuse an address.
std::optional<Property> get_trait_static(pennon_gc::Mutation& mc, VTable vt, const Multiname& name,
                                         pennon_gc::Gc<Multiname> pooled = {});

// The reflection name table of a shape: each name of its trait map with every
// (namespace, property) the map holds for it. Built on first request and kept.
const PropertyMap<Property>& ordered_traits(pennon_gc::Mutation& mc, Shape shape);

struct PublicProperty {
    AvmString name;
    Namespace ns;
    Property prop;
};
// The entries of the reflection table in the public namespace with the empty
// URI (what serialisers write of a typed object); the order is the table's.
std::vector<PublicProperty> public_properties(pennon_gc::Mutation& mc, VTable vt);

}  // namespace pennon_core::avm2
