/*
 * Gives each test a garbage-collected arena with a Context and a Machine in it, and lets the test
 * body run inside one arena mutation. The Machine loads classes and methods into domains, fills
 * gaps with empty classes, and wraps what verification needs to know about a method in a
 * VerifyEnv. Load real classes first, then call ensure_system_classes, then env: the system
 * classes are looked up once and copied into every env. For whole files, load_all yields the
 * MethodSite list that env takes one by one.
 */
#pragma once
// A machine for verification tests: an arena, Object and Class by hand, and
// helpers that load a whole ABC file (classes exported as they load, missing
// outside classes standing in empty, methods bound to their classes) and
// verify a method the way its first call would.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "core/avm2/class_registry.hpp"
#include "core/avm2/native_tables.hpp"
#include "core/avm2/tests/abc_builder.hpp"
#include "core/avm2/translation_unit.hpp"
#include "core/avm2/verify/verify.hpp"
#include "core/avm2/vtable.hpp"
#include "core/common/string_context.hpp"
#include "gc/arena.hpp"
#include "swf/avm2/read.hpp"

namespace verify_test {

using namespace pennon_core::avm2;
using pennon_common::avm_string::AvmStringInterner;
using pennon_common::avm_string::StringContext;
namespace abc = swf::avm2::types;

// The arena's root: tracing the interner from here is what keeps interned strings reachable.
struct Root {
    AvmStringInterner interner;
    void trace(pennon_gc::Tracer& t) const { interner.trace(t); }
};

// What a method's first call would give verification.
struct MethodSite {
    Method method;
    // Left empty, it makes a super constructor call fail verification.
    Class super_class;  // of the bound class, for super ops
    uint8_t association_code = 0;
};

// Valid only inside the callback of VerifyTest::run, since it refers to a Context that lives on
// that call's stack.
struct Machine {
    Context& cx;
    Domain stage;
    verify::SystemClasses classes;
    // Set by load_all, so load_unit_class refers to the most recent file and must not be used
    // before one is loaded.
    TranslationUnit last_unit{};
    pennon_gc::Mutation& mc() { return cx.mc(); }
    // A class of the unit loaded last.
    Class load_unit_class(uint32_t index) { return *load_class(cx, last_unit, index); }

    AvmAtom atom(const char* s) { return cx.strings.intern_static(WStr::from_latin1(s)); }
    Namespace pub() { return Namespace::make_public(mc(), cx.strings.common().empty(), ApiVersion::AllVersions); }

    // An empty class pair in the builtin domain.
    Class stand_in(const QName& name, bool interface, std::optional<BuiltinType> type = std::nullopt) {
        ClassData d;
        d.name = name;
        d.super_class = interface ? Class() : cx.object_class;
        d.attributes = interface ? ClassAttributes::INTERFACE : 0;
        d.traits = std::vector<Trait>{};
        d.builtin_type = type;
        const Class c = Class::make(mc(), std::move(d));
        ClassData cd;
        cd.name = name;
        cd.super_class = cx.class_class;
        cd.attributes = ClassAttributes::FINAL;
        cd.traits = std::vector<Trait>{};
        // The two halves are linked before the vtables are built, because c_class() below reads
        // the link.
        link_classes(mc(), c, Class::make(mc(), std::move(cd)));
        EXPECT_TRUE(init_vtable_with_interfaces(cx, c, {}));
        EXPECT_TRUE(init_vtable_with_interfaces(cx, c->c_class(), {}));
        domain_export_class(mc(), cx.builtin_domain, c->name, c);
        return c;
    }

    // The top-level classes the analysis consults, where the domain lacks them.
    void ensure_system_classes() {
        // Array, Function and Namespace carry the plain Object type, which means they have no
        // special representation; an already loaded class of that kind is left unmarked below.
        const std::pair<const char*, BuiltinType> names[] = {
            {"int", BuiltinType::Int},         {"uint", BuiltinType::Uint},        {"Number", BuiltinType::Number},
            {"Boolean", BuiltinType::Boolean}, {"String", BuiltinType::String},    {"Array", BuiltinType::Object},
            {"Function", BuiltinType::Object}, {"Namespace", BuiltinType::Object}, {"void", BuiltinType::Void}};
        for (const auto& [n, t] : names) {
            const Class c = domain_get_class(cx, cx.builtin_domain, Multiname::plain(pub(), atom(n)));
            if (!c) {
                stand_in(QName{pub(), atom(n)}, false, t);
            } else if (t != BuiltinType::Object && !c->builtin_type) {
                c.write(mc()).builtin_type = t;
            }
        }
        // Vector and its four specialisations, as the library's set-up ties them.
        const Namespace vec = Namespace::make(mc(), Namespace::Kind::PackageInternal, atom("__AS3__.vec"));
        const Namespace vec_pub = Namespace::make_public(mc(), atom("__AS3__.vec"), ApiVersion::AllVersions);
        const Class generic = domain_get_class_inner(cx.builtin_domain, Multiname::plain(vec_pub, atom("Vector")));
        // The check for an empty list keeps a second call from adding the specialisations again.
        if (generic && generic->specializations.empty()) {
            generic.write(mc()).attributes |= ClassAttributes::GENERIC;
            for (const VectorSpecialisation& v : vector_specialisations()) {
                const std::string lib(v.library_name), param(v.parameter);
                const Class spec = domain_get_class_inner(cx.builtin_domain, Multiname::plain(vec, atom(lib.c_str())));
                if (!spec) continue;
                // An empty parameter name stands for the untyped vector, which is recorded with a
                // null class as its parameter.
                const Class p = param.empty() ? Class()
                                              : domain_get_class_inner(cx.builtin_domain,
                                                                       Multiname::plain(pub(), atom(param.c_str())));
                spec.write(mc()).is_specialization = true;
                spec.write(mc()).param = p;
                generic.write(mc()).specializations.emplace_back(p, spec);
            }
        }
        if (!cx.object_class->builtin_type) cx.object_class.write(mc()).builtin_type = BuiltinType::Object;
        // Must stay last: the result is kept, so it has to be taken after the missing classes
        // exist and their types are marked.
        classes = verify::SystemClasses::from_domain(cx, cx.builtin_domain);
    }

    verify::VerifyEnv env(const MethodSite& site, bool optimize) {
        verify::VerifyEnv e{cx, stage, classes, {}, {}};
        // One empty outer scope, so that name lookups in a body which pushes no scope of its own
        // are not refused for depth 0.
        e.outer.push_back({});
        e.bound_super = site.super_class;
        e.association_code = site.association_code;
        e.optimize = optimize;
        return e;
    }

    // Loads every class and script of a file into `domain` and lists every
    // method with a body, bound as its class would bind it.
    std::vector<MethodSite> load_all(std::shared_ptr<const abc::AbcFile> file, Domain domain, bool builtin,
                                     std::string* failure) {
        const TranslationUnit u = unit_from_abc(mc(), file, domain, std::nullopt, builtin);
        last_unit = u;
        std::set<std::u16string> own;
        const auto key = [&](const Multiname& n) {
            std::u16string s;
            for (uint16_t c : n.to_qualified_name(mc()).as_wstr()) s.push_back(c);
            return s;
        };
        for (const auto& inst : file->instances)
            if (auto n = pool_multiname_static(cx, u, inst.name.value)) own.insert(key(**n));
        // Index 0 means no name, as for a class without a superclass. Names that cannot be
        // resolved statically, belong to the file or are already visible from the domain are
        // skipped too.
        const auto need = [&](uint32_t index, bool interface) {
            if (index == 0) return;
            const auto n = pool_multiname_static(cx, u, index);
            if (!n || own.count(key(**n)) || domain_get_class(cx, domain, **n)) return;
            stand_in(QName{(*n)->ns.at(0), (*n)->name}, interface);
        };
        // Superclasses and interfaces have to exist before load_class runs further down, and an
        // interface must be created as one.
        for (const auto& inst : file->instances) {
            need(inst.super_name.value, false);
            for (const auto& i : inst.interfaces) need(i.value, true);
        }
        // Outside classes the file names as types stand in empty.
        const std::function<void(uint32_t)> need_type = [&](uint32_t index) {
            // Pool indices start at 1, with 0 meaning any type, so entry index is stored at index
            // - 1 and the pool's size is itself a valid index.
            if (index == 0 || index > file->constant_pool.multinames.size()) return;
            const abc::Multiname& am = file->constant_pool.multinames[index - 1];
            if (am.kind == abc::Multiname::Kind::TypeName) {
                need_type(am.base_type.value);
                for (const auto& p : am.parameters) need_type(p.value);
                return;
            }
            if (am.kind != abc::Multiname::Kind::QName) return;
            const auto n = pool_multiname_static(cx, u, index);
            if (!n || own.count(key(**n)) || domain_get_class(cx, domain, **n)) return;
            // A type name does not tell whether it is a class or an interface, so an ordinary
            // class stands in.
            stand_in(QName{(*n)->ns.at(0), (*n)->name}, false);
        };
        const auto traits_types = [&](const std::vector<abc::Trait>& traits) {
            for (const auto& t : traits)
                if (t.kind.kind == abc::TraitKind::Kind::Slot || t.kind.kind == abc::TraitKind::Kind::Const)
                    need_type(t.kind.type_name.value);
        };
        for (const auto& m : file->methods) {
            need_type(m.return_type.value);
            for (const auto& p : m.params) need_type(p.type_name.value);
        }
        // Instances and classes are parallel lists: entry i of each describes the two sides of one
        // class.
        for (size_t i = 0; i < file->instances.size(); ++i) {
            traits_types(file->instances[i].traits);
            traits_types(file->classes[i].traits);
        }
        for (const auto& s : file->scripts) traits_types(s.traits);
        for (const auto& b : file->method_bodies) {
            traits_types(b.traits);
            for (const auto& e : b.exceptions) need_type(e.type_name.value);
            swf::avm2::read::Reader r(b.code);
            while (!r.empty()) {
                auto op = r.read_op();
                if (!op) break;
                if (op->kind == abc::OpKind::Coerce || op->kind == abc::OpKind::AsType ||
                    op->kind == abc::OpKind::IsType)
                    need_type(op->as<abc::op::MultinameIndex>().index.value);
            }
        }

        std::vector<MethodSite> sites;
        std::set<uint32_t> placed;
        // Records a method at most once, with the binding of its first caller, so the order of the
        // calls below decides: classes, then scripts, then the rest. Methods without a body have
        // nothing to verify and are passed over. A load failure is reported through failure and
        // does not stop the listing.
        const auto add = [&](uint32_t index, Class bound, Class super, uint8_t assoc) {
            if (!file->methods[index].body || !placed.insert(index).second) return;
            auto m = load_method(cx, u, index, false);
            if (!m) {
                *failure = m.error().text();
                return;
            }
            // A method that loading has already bound keeps its association; writing it again
            // could replace the right class.
            if (bound && (*m)->association == MethodData::Association::None) {
                MethodData& w = m->write(mc());
                w.association =
                    bound->is_c_class() ? MethodData::Association::ClassSide : MethodData::Association::InstanceSide;
                w.bound_class = bound;
            }
            sites.push_back({*m, super, assoc});
        };
        for (uint32_t i = 0; i < file->instances.size(); ++i) {
            auto c = load_class(cx, u, i);
            if (!c) {
                *failure = "class " + std::to_string(i) + ": " + c.error().text();
                return {};
            }
            // Exported straight away, so that a class later in the file can find this one as its
            // superclass.
            domain_export_class(mc(), domain, (*c)->name, *c);
            (void)bind_methods(cx, *c, {});
            (void)bind_methods(cx, (*c)->c_class(), {});
        }
        // A second pass, after all classes are loaded and bound, so each method is listed with
        // complete classes behind it.
        for (uint32_t i = 0; i < file->instances.size(); ++i) {
            const Class c = u->classes[i];
            add(file->instances[i].init_method.value, c, c->super_class, 0);
            for (const auto& t : file->instances[i].traits)
                if (t.kind.kind == abc::TraitKind::Kind::Method || t.kind.kind == abc::TraitKind::Kind::Getter ||
                    t.kind.kind == abc::TraitKind::Kind::Setter)
                    add(t.kind.method.value, c, c->super_class, 0);
            // On the class side super refers to Class itself. The last argument is 1 for class and
            // script initialisers and 0 for all other methods.
            add(file->classes[i].init_method.value, c->c_class(), cx.class_class, 1);
            for (const auto& t : file->classes[i].traits)
                if (t.kind.kind == abc::TraitKind::Kind::Method || t.kind.kind == abc::TraitKind::Kind::Getter ||
                    t.kind.kind == abc::TraitKind::Kind::Setter)
                    add(t.kind.method.value, c->c_class(), cx.class_class, 0);
        }
        for (uint32_t i = 0; i < file->scripts.size(); ++i) {
            // Scripts whose constants need objects that do not exist yet
            // (Namespace constants) define nothing; their code still verifies.
            (void)load_script(cx, u, i);
            add(file->scripts[i].init_method.value, {}, cx.object_class, 1);
        }
        // Picks up what no class or script claims, such as the bodies of function closures. They
        // have no bound class and no superclass; indices already placed are ignored.
        for (uint32_t i = 0; i < file->methods.size(); ++i) add(i, {}, {}, 0);
        return sites;
    }
};

struct VerifyTest : ::testing::Test {
    // Googletest creates a new fixture object per test, so no interned string or class carries
    // over from one test to the next.
    pennon_gc::Arena<Root> arena{[](pennon_gc::Mutation& mc) { return Root{AvmStringInterner::make(mc)}; }};

    template <class F>
    void run(F&& f) {
        arena.mutate([&](pennon_gc::Mutation& mc, Root& root) {
            StringContext strings(mc, root.interner);
            Context cx{strings, ApiVersion::AllVersions, PlayerRuntime::FlashPlayer, 10, {}, {}, {}, {}, {}, {}};
            // The library's methods take their native entries from these.
            cx.natives = &builtin_native_tables();
            // The core classes are made here, but the system classes stay empty until the test
            // calls ensure_system_classes.
            Machine m{cx, avm2_test::make_core_classes(cx), {}};
            f(m);
        });
    }
};

}  // namespace verify_test
