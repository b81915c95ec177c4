#include "base/panic.hpp"
#include "core/avm2/vtable.hpp"

namespace pennon_core::avm2 {

namespace {

// The superclass's table (built for it but not stored when it has none), the
// class's own trait names added empty, then every bucket refilled from this
// shape's trait map, so overridden names list only this class's entries.
PropertyMap<Property> build_ordered_traits(const ShapeData& shape) {
    PropertyMap<Property> out;
    if (const ShapeData* super = shape.super_shape.get())
        out = super->ordered_traits ? *super->ordered_traits : build_ordered_traits(*super);
    if (shape.cls && shape.cls->traits)
        for (const Trait& t : *shape.cls->traits) out.bucket(t.name.name);
    for (auto& [name, bucket] : out.map) {
        const TraitBucket* entries = shape.trait_map.bucket_for(name, trait_name_mix(name));
        if (!entries) pennon::panic("reflection name missing from its trait map");
        bucket.clear();
        for (const TraitEntry& e : *entries) bucket.emplace_back(e.ns, e.prop);
    }
    return out;
}

}  // namespace

const PropertyMap<Property>& ordered_traits(pennon_gc::Mutation& mc, Shape shape) {
    if (!shape->ordered_traits) shape.write(mc).ordered_traits = build_ordered_traits(*shape);
    return *shape->ordered_traits;
}

std::vector<PublicProperty> public_properties(pennon_gc::Mutation& mc, VTable vt) {
    std::vector<PublicProperty> out;
    for (const auto& [name, bucket] : ordered_traits(mc, vt->shape).map)
        for (const auto& [ns, prop] : bucket)
            if (ns.is_public()) out.push_back({name, ns, prop});
    return out;
}

}  // namespace pennon_core::avm2
