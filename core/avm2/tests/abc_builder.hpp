/*
 * Appends entries to an in-memory ABC file and returns their indices, for use in the entries that
 * refer to them. Names are built from the bottom up: a string, a namespace, a multiname, then the
 * traits, classes and scripts that carry its index. When all is added, file() hands out a copy to
 * load. make_core_classes works apart from the builder and fills a context with the two classes
 * that others inherit from.
 */
#pragma once
// Test support: builds parsed ABC files entry by entry, and the classes
// Object and Class that every loaded class stands on.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/avm2/context.hpp"
#include "core/avm2/domain.hpp"
#include "core/avm2/translation_unit.hpp"
#include "core/avm2/vtable.hpp"
#include "swf/avm2/types.hpp"

namespace avm2_test {

namespace abc = swf::avm2::types;
using NsKind = abc::Namespace::Kind;

// Constant pool indices count from 1, which leaves 0 for no entry, while method, class and script
// indices count from 0. Entries refer to one another by plain number, so the caller must pass an
// index from the right pool.
struct AbcBuilder {
    abc::AbcFile f;
    std::map<std::string, uint32_t> strings;

    // Equal strings share one entry: adding a, b, a returns 1, 2, 1. The size is read after the
    // push, which makes the first index 1.
    uint32_t str(const std::string& s) {
        if (auto it = strings.find(s); it != strings.end()) return it->second;
        f.constant_pool.strings.push_back(s);
        const auto i = static_cast<uint32_t>(f.constant_pool.strings.size());
        strings[s] = i;
        return i;
    }
    // Namespaces are not shared as strings are: two calls with the same arguments give two entries
    // with different indices.
    uint32_t ns(NsKind k, const std::string& uri) {
        f.constant_pool.namespaces.push_back({k, abc::Index<abc::String>(str(uri))});
        return static_cast<uint32_t>(f.constant_pool.namespaces.size());
    }
    uint32_t pub() { return ns(NsKind::Package, ""); }
    uint32_t ns_set(std::vector<uint32_t> list) {
        abc::NamespaceSet s;
        for (uint32_t i : list) s.namespaces.emplace_back(i);
        f.constant_pool.namespace_sets.push_back(std::move(s));
        return static_cast<uint32_t>(f.constant_pool.namespace_sets.size());
    }
    uint32_t multiname(abc::Multiname m) {
        f.constant_pool.multinames.push_back(std::move(m));
        return static_cast<uint32_t>(f.constant_pool.multinames.size());
    }
    uint32_t qname(uint32_t ns_index, const std::string& name, bool attribute = false) {
        abc::Multiname m;
        m.kind = attribute ? abc::Multiname::Kind::QNameA : abc::Multiname::Kind::QName;
        m.namespace_ = abc::Index<abc::Namespace>(ns_index);
        m.name = abc::Index<abc::String>(str(name));
        return multiname(m);
    }
    // A public name with the empty URI.
    uint32_t qname(const std::string& name) { return qname(pub(), name); }
    // base and params are multiname indices, so the generic name and its arguments must be added
    // first.
    uint32_t type_name(uint32_t base, std::vector<uint32_t> params) {
        abc::Multiname m;
        m.kind = abc::Multiname::Kind::TypeName;
        m.base_type = abc::Index<abc::Multiname>(base);
        for (uint32_t p : params) m.parameters.emplace_back(p);
        return multiname(m);
    }
    // Type index 0, the default for the return type, stands for the any type.
    uint32_t method(uint8_t flags = 0, std::vector<uint32_t> param_types = {}, uint32_t ret = 0) {
        abc::Method m;
        m.flags = flags;
        for (uint32_t t : param_types) m.params.push_back({std::nullopt, abc::Index<abc::Multiname>(t), std::nullopt});
        m.return_type = abc::Index<abc::Multiname>(ret);
        f.methods.push_back(std::move(m));
        return static_cast<uint32_t>(f.methods.size() - 1);
    }

    // A slot_id of 0 leaves the choice of slot to the loader.
    static abc::Trait slot(uint32_t name, uint32_t slot_id = 0, uint32_t type = 0, bool is_const = false) {
        abc::Trait t;
        t.name = abc::Index<abc::Multiname>(name);
        t.kind.kind = is_const ? abc::TraitKind::Kind::Const : abc::TraitKind::Kind::Slot;
        t.kind.slot_id = slot_id;
        t.kind.type_name = abc::Index<abc::Multiname>(type);
        return t;
    }
    // Adds a new method without parameters for the trait, so making the trait also changes the
    // file; slot and class_trait do not, and are static.
    abc::Trait method_trait(uint32_t name, abc::TraitKind::Kind kind = abc::TraitKind::Kind::Method,
                            bool is_override = false, bool is_final = false, uint32_t ret = 0) {
        abc::Trait t;
        t.name = abc::Index<abc::Multiname>(name);
        t.kind.kind = kind;
        t.kind.method = abc::Index<abc::Method>(method(0, {}, ret));
        t.is_override = is_override;
        t.is_final = is_final;
        return t;
    }
    static abc::Trait class_trait(uint32_t name, uint32_t class_index) {
        abc::Trait t;
        t.name = abc::Index<abc::Multiname>(name);
        t.kind.kind = abc::TraitKind::Kind::Class;
        t.kind.class_ = abc::Index<abc::Class>(class_index);
        return t;
    }

    struct ClassSpec {
        uint32_t name = 0;
        uint32_t super_name = 0;
        std::vector<abc::Trait> instance_traits{};
        std::vector<abc::Trait> class_traits{};
        std::vector<uint32_t> interfaces{};
        bool sealed = true, final_ = false, interface = false;
        std::optional<uint32_t> protected_ns{};
    };
    // The instance and the class entry are pushed together, so the returned index serves both. Two
    // methods are added as well, the instance initialiser before the class initialiser; methods
    // made for the traits in spec already have lower indices.
    uint32_t add_class(ClassSpec spec) {
        abc::Instance i;
        i.name = abc::Index<abc::Multiname>(spec.name);
        i.super_name = abc::Index<abc::Multiname>(spec.super_name);
        i.is_sealed = spec.sealed;
        i.is_final = spec.final_;
        i.is_interface = spec.interface;
        if (spec.protected_ns) i.protected_namespace = abc::Index<abc::Namespace>(*spec.protected_ns);
        for (uint32_t n : spec.interfaces) i.interfaces.emplace_back(n);
        i.init_method = abc::Index<abc::Method>(method());
        i.traits = std::move(spec.instance_traits);
        abc::Class c;
        c.init_method = abc::Index<abc::Method>(method());
        c.traits = std::move(spec.class_traits);
        f.instances.push_back(std::move(i));
        f.classes.push_back(std::move(c));
        return static_cast<uint32_t>(f.instances.size() - 1);
    }
    uint32_t add_script(std::vector<abc::Trait> traits) {
        abc::Script s;
        s.init_method = abc::Index<abc::Method>(method());
        s.traits = std::move(traits);
        f.scripts.push_back(std::move(s));
        return static_cast<uint32_t>(f.scripts.size() - 1);
    }

    // A copy, so later additions to the builder do not reach a file already handed out.
    std::shared_ptr<const abc::AbcFile> file() const { return std::make_shared<const abc::AbcFile>(f); }
};

// Object and Class by hand (the builtin library brings them later), in a new
// builtin domain, with a stage domain under it for movie code.
inline pennon_core::avm2::Domain make_core_classes(pennon_core::avm2::Context& cx) {
    using namespace pennon_core::avm2;
    auto& mc = cx.mc();
    cx.builtin_domain = movie_domain(mc, {});
    const Namespace pub = Namespace::make_public(mc, cx.strings.common().empty(), ApiVersion::AllVersions);
    const auto named = [&](const char* n) {
        return QName{pub, cx.strings.intern_static(pennon_wstr::WStr::from_latin1(n))};
    };
    const auto make = [&](const char* n, Class super, uint8_t attrs) {
        ClassData d;
        d.name = named(n);
        d.super_class = super;
        d.attributes = attrs;
        d.traits = std::vector<Trait>{};
        return Class::make(mc, std::move(d));
    };
    // Superclasses are made first: Class extends Object, and the class sides Object$ and Class$
    // both extend Class.
    const Class object = make("Object", {}, 0);
    const Class klass = make("Class", object, ClassAttributes::FINAL | ClassAttributes::SEALED);
    const Class object_c = make("Object$", klass, ClassAttributes::FINAL);
    const Class klass_c = make("Class$", klass, ClassAttributes::FINAL);
    link_classes(mc, object, object_c);
    link_classes(mc, klass, klass_c);
    cx.object_class = object;
    cx.class_class = klass;
    // The list keeps a superclass ahead of the classes that extend it, so its vtable is set up
    // before theirs. A failure ends the whole test process.
    for (const Class& c : {object, klass, object_c, klass_c})
        if (!init_vtable_with_interfaces(cx, c, {})) std::abort();
    // Only Object and Class are exported by name; the $ classes are tied to them by link_classes.
    domain_export_class(mc, cx.builtin_domain, object->name, object);
    domain_export_class(mc, cx.builtin_domain, klass->name, klass);
    return movie_domain(mc, cx.builtin_domain);
}

}  // namespace avm2_test
