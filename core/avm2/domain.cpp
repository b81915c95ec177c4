/*
 * Resolves names to classes and scripts by walking from a domain up its parent links, so the
 * nearest domain with a matching entry wins. The two export functions run the same walk before
 * they store, which is why a name known to an ancestor is not added again further down. The memory
 * accessors pick between an installed ByteArray and the domain's own buffer on every call.
 */
#include "core/avm2/domain.hpp"

#include "base/panic.hpp"
#include "core/avm2/byte_array_object.hpp"
#include "core/avm2/context.hpp"

namespace pennon_core::avm2 {

using pennon_gc::Mutation;

// FNV-1a over the length as four bytes, low byte first, then over the characters. The length
// separates strings whose character bytes agree: the single unit 0x0141 and the two units 0x41,
// 0x01 both feed 41 01, but with lengths 1 and 2.
uint64_t property_map_hash(pennon_wstr::WStr s) noexcept {
    uint64_t h = 0xCBF29CE484222325ull;
    const auto byte = [&](uint8_t b) {
        h ^= b;
        h *= 0x100000001B3ull;
    };
    const uint32_t len = s.len();
    for (int i = 0; i < 4; ++i) byte(static_cast<uint8_t>(len >> (8 * i)));
    for (uint32_t i = 0; i < len; ++i) {
        const uint16_t u = s.at(i);
        byte(static_cast<uint8_t>(u));
        // Units up to 0xFF feed one byte, so the hash depends on the characters and not on how
        // wide they are stored.
        if (u > 0xFF) byte(static_cast<uint8_t>(u >> 8));
    }
    return h;
}

namespace {

template <class V>
const std::pair<Namespace, V>* match(const PropertyMap<V>& map, const Multiname& name) {
    // Lazy parts must be filled in before a lookup; a name that still has one stops the program
    // instead of missing quietly.
    if (name.flags.bits & (MultinameFlags::HAS_LAZY_NS | MultinameFlags::HAS_LAZY_NAME))
        pennon::panic("Lookup on lazy Multiname should never happen");
    if (!name.name) return nullptr;
    const auto* bucket = map.get(name.name);
    if (!bucket) return nullptr;
    // Stored order decides: the first entry that matches any namespace of the name wins, whatever
    // the order of the name's own set.
    for (const auto& entry : *bucket)
        for (size_t i = 0; i < name.ns.size(); ++i)
            if (Namespace::matches(entry.first, name.ns.at(i))) return &entry;
    return nullptr;
}

}  // namespace

Domain movie_domain(Mutation& mc, Domain parent) {
    DomainData d;
    d.parent = parent;
    // A refused kilobyte leaves an empty memory: every access is then out of range.
    (void)d.default_memory.set_length(kDomainMemoryMinimum);
    const Domain out = Domain::make(mc, std::move(d));
    // The parent holds the child weakly while the child holds the parent strongly, so a parent
    // alone does not keep its children alive.
    if (parent) parent.write(mc).children.push_back(out.downgrade());
    return out;
}

std::span<const uint8_t> domain_memory(Domain d) {
    if (d->memory) return byte_array_data(*d->memory).storage.borrow()->bytes();
    return d->default_memory.bytes();
}

std::span<uint8_t> domain_memory_mut(Mutation& mc, Domain d) {
    if (d->memory) return byte_array_data_mut(mc, *d->memory).storage.borrow_mut()->bytes_mut();
    return d.write(mc).default_memory.bytes_mut();
}

Class domain_get_class_inner(Domain d, const Multiname& name) {
    for (; d; d = d->parent)
        if (const auto* e = match(d->classes, name)) return e->second;
    return Class();
}

Class domain_get_class(Context& cx, Domain d, const Multiname& name) {
    const Class c = domain_get_class_inner(d, name);
    if (!c || !name.has_param) return c;
    Class param;
    if (name.param) {
        // The parameter is looked up from the domain the search began in, not from the ancestor
        // where the generic class was found. A named parameter that is missing fails the whole
        // lookup, while has_param without a param passes a null class on.
        param = domain_get_class(cx, d, *name.param);
        if (!param) return Class();
    }
    auto spec = with_type_param(cx, c, param);
    return spec ? *spec : Class();
}

std::optional<std::pair<QName, Script>> domain_get_defining_script(Domain d, const Multiname& name) {
    // The returned name carries the namespace of the stored entry, so a caller that asked with
    // several namespaces learns which one matched.
    for (; d; d = d->parent)
        if (const auto* e = match(d->definitions, name)) return std::pair{QName{e->first, name.name}, e->second};
    return std::nullopt;
}

void domain_export_class(Mutation& mc, Domain d, QName name, Class cls) {
    const Multiname m = Multiname::plain(name.ns, *name.name.as_interned());
    // A duplicate is dropped without a report, and the entry found first stays.
    if (domain_get_class_inner(d, m)) return;
    d.write(mc).classes.bucket(name.name).emplace_back(name.ns, cls);
}

void domain_export_definition(Mutation& mc, Domain d, QName name, Script script) {
    const Multiname m = Multiname::plain(name.ns, *name.name.as_interned());
    if (domain_get_defining_script(d, m)) return;
    d.write(mc).definitions.bucket(name.name).emplace_back(name.ns, script);
}

}  // namespace pennon_core::avm2
