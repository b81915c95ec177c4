// Class validation beyond the malformed-file table: pairs that pass, the
// protected meeting rule, and return types checked when the class object is made.
#include <gtest/gtest.h>

#include "core/avm2/translation_unit.hpp"
#include "machine_fixture.hpp"

namespace validate_test {

using namespace pennon_core::avm2;
using namespace avm2_test;
using TK = abc::TraitKind::Kind;

namespace {

using ValidateTest = MachineTest;

// Base (with trait `base`) and Sub (with trait `sub`) in one file; the result of loading Sub.
std::string load_pair(Machine& m, AbcBuilder& b, abc::Trait base, abc::Trait sub, bool protect = false) {
    AbcBuilder::ClassSpec bs{.name = b.qname("Base"), .super_name = b.qname("Object"), .instance_traits = {base}};
    AbcBuilder::ClassSpec ss{.name = b.qname("Sub"), .super_name = b.qname("Base"), .instance_traits = {sub}};
    // Each class names its own protected namespace, "Base" or "Sub", so the same protected name in
    // both classes carries two different namespaces. Without the flag neither class declares one.
    if (protect) {
        bs.protected_ns = b.ns(NsKind::Protected, "Base");
        ss.protected_ns = b.ns(NsKind::Protected, "Sub");
    }
    // The order of these two calls fixes the indices passed to load_class below: Base is class 0
    // and Sub is class 1.
    b.add_class(bs);
    b.add_class(ss);
    const auto u = m.unit(b);
    auto bc = load_class(m.cx, u, 0);
    // The prefix keeps a failure of Base from passing for the result of Sub, which is what the
    // callers compare.
    if (!bc) return "base: " + bc.error().text();
    // Sub refers to its superclass by name, so Base has to be in the domain before Sub is loaded.
    domain_export_class(m.mc(), m.stage, (*bc)->name, *bc);
    return error_text(load_class(m.cx, u, 1));
}

// None of these pairs sets the override flag, yet each loads. In the first, a getter in Sub shares
// its name with a setter in Base; the two halves of an accessor do not count as overriding one
// another.
TEST_F(ValidateTest, PairsThatPass) {
    run([](Machine& m) {
        AbcBuilder b;
        EXPECT_EQ(load_pair(m, b, b.method_trait(b.qname("x"), TK::Setter), b.method_trait(b.qname("x"), TK::Getter)),
                  "ok");
    });
    run([](Machine& m) {
        AbcBuilder b;
        // A slot meets no rule: it takes the name over.
        EXPECT_EQ(load_pair(m, b, b.method_trait(b.qname("x")), AbcBuilder::slot(b.qname("x"))), "ok");
    });
    run([](Machine& m) {
        AbcBuilder b;
        // A private name of the base is another name.
        EXPECT_EQ(load_pair(m, b, b.method_trait(b.qname(b.ns(NsKind::Private, ""), "x")),
                            b.method_trait(b.qname(b.ns(NsKind::Private, ""), "x"))),
                  "ok");
    });
}

// Compared as plain names, Base's m and Sub's m would be unrelated, since their namespaces differ.
// The error shows that a name in Sub's protected namespace is also matched against the protected
// namespace of its superclass. The last argument of load_pair must be true here, or the classes
// would not declare those namespaces.
TEST_F(ValidateTest, ProtectedNamesMeet) {
    run([](Machine& m) {
        AbcBuilder b;
        EXPECT_EQ(load_pair(m, b, b.method_trait(b.qname(b.ns(NsKind::Protected, "Base"), "m")),
                            b.method_trait(b.qname(b.ns(NsKind::Protected, "Sub"), "m")), true),
                  "VerifyError: Error #1053: Illegal override of m in Sub.");
    });
    // The same pair with the override flag set is a proper override and loads.
    run([](Machine& m) {
        AbcBuilder b;
        EXPECT_EQ(load_pair(m, b, b.method_trait(b.qname(b.ns(NsKind::Protected, "Base"), "m")),
                            b.method_trait(b.qname(b.ns(NsKind::Protected, "Sub"), "m"), TK::Method, true), true),
                  "ok");
    });
}

// Base, Sub, Good and Lost are classes 0 to 3 of one file. All of them load; the differences in
// return type come out when validate_signatures is called on each subclass.
TEST_F(ValidateTest, SignatureMismatch) {
    run([](Machine& m) {
        // The return types are looked up by name, so stand-alone classes called Number and int are
        // put in the builtin domain first.
        for (const char* n : {"Number", "int"}) {
            ClassData d;
            d.name = QName{Namespace::make_public(m.mc(), m.cx.strings.common().empty(), ApiVersion::AllVersions),
                           m.cx.strings.intern_wstr(WStr::from_latin1(n))};
            d.super_class = m.cx.object_class;
            d.traits = std::vector<Trait>{};
            domain_export_class(m.mc(), m.cx.builtin_domain, d.name, Class::make(m.mc(), std::move(d)));
        }
        AbcBuilder b;
        const uint32_t num = b.qname("Number"), i = b.qname("int");
        b.add_class({.name = b.qname("Base"),
                     .super_name = b.qname("Object"),
                     .instance_traits = {b.method_trait(b.qname("f"), TK::Method, false, false, num),
                                         b.method_trait(b.qname("g"), TK::Method, false, false, num)}});
        // g agrees with Base and comes first, while f returns int where Base has Number. The error
        // must therefore name f, which shows that a matching trait does not end the check.
        b.add_class({.name = b.qname("Sub"),
                     .super_name = b.qname("Base"),
                     .instance_traits = {b.method_trait(b.qname("g"), TK::Method, true, false, num),
                                         b.method_trait(b.qname("f"), TK::Method, true, false, i)}});
        b.add_class({.name = b.qname("Good"),
                     .super_name = b.qname("Base"),
                     .instance_traits = {b.method_trait(b.qname("f"), TK::Method, true, false, num)}});
        // Nowhere is defined in no domain, so the check fails on finding the type (1014) before it
        // can compare it (1053).
        b.add_class({.name = b.qname("Lost"),
                     .super_name = b.qname("Base"),
                     .instance_traits = {b.method_trait(b.qname("f"), TK::Method, true, false, b.qname("Nowhere"))}});
        const auto u = m.unit(b);
        const Class base = *load_class(m.cx, u, 0);
        domain_export_class(m.mc(), m.stage, base->name, base);
        // Loading does not compare signatures.
        const Class sub = *load_class(m.cx, u, 1);
        const Class good = *load_class(m.cx, u, 2);
        const Class lost = *load_class(m.cx, u, 3);
        EXPECT_EQ(error_text(validate_signatures(m.cx, sub)),
                  "VerifyError: Error #1053: Illegal override of f in Sub.");
        EXPECT_EQ(error_text(validate_signatures(m.cx, good)), "ok");
        EXPECT_EQ(error_text(validate_signatures(m.cx, lost)),
                  "VerifyError: Error #1014: Class Nowhere could not be found.");
    });
}

// The generic class holds a list of pairs of type parameter and specialised class. The test seeds
// it with one entry, then checks that further ones are made on demand, reused and reachable by
// name.
TEST_F(ValidateTest, VectorSpecialisations) {
    run([](Machine& m) {
        const Namespace vec_ns = Namespace::make_public(
            m.mc(), m.cx.strings.intern_wstr(WStr::from_latin1("__AS3__.vec")), ApiVersion::AllVersions);
        // Builds a class together with its class object, whose name is the same with "$" added.
        // The two are linked before the vtables are set up, because c_class() is read for the
        // second one.
        const auto make = [&](const char* n, Class super, uint8_t attrs) {
            ClassData d;
            d.name = QName{vec_ns, m.cx.strings.intern_wstr(WStr::from_latin1(n))};
            d.super_class = super;
            d.attributes = attrs;
            d.traits = std::vector<Trait>{};
            const Class c = Class::make(m.mc(), std::move(d));
            ClassData cd;
            cd.name = QName{vec_ns, m.cx.strings.intern_wstr(WStr::from_latin1((std::string(n) + "$").c_str()))};
            cd.super_class = m.cx.class_class;
            cd.traits = std::vector<Trait>{};
            link_classes(m.mc(), c, Class::make(m.mc(), std::move(cd)));
            init_vtable_with_interfaces(m.cx, c, {});
            init_vtable_with_interfaces(m.cx, c->c_class(), {});
            return c;
        };
        const Class generic = make("Vector", m.cx.object_class, ClassAttributes::GENERIC | ClassAttributes::FINAL);
        const Class any = make("Vector$object", m.cx.object_class, 0);
        // The null Class is the key for the untyped vector, so with_type_param with a null
        // parameter gives back this entry.
        generic.write(m.mc()).specializations.emplace_back(Class(), any);
        domain_export_class(m.mc(), m.cx.builtin_domain, generic->name, generic);
        EXPECT_EQ(*with_type_param(m.cx, generic, Class()), any);
        const Class a = *with_type_param(m.cx, generic, m.cx.class_class);
        // A second request must return the same class object, as classes are compared by identity.
        EXPECT_EQ(*with_type_param(m.cx, generic, m.cx.class_class), a);
        EXPECT_EQ(fmt::format("{}", a->name.name.as_wstr()), "Vector.<Class>");
        EXPECT_EQ(fmt::format("{}", a->c_class()->name.name.as_wstr()), "Vector.<Class>$");
        // A specialisation made on demand extends the untyped vector, not Object or the generic
        // class.
        EXPECT_EQ(a->super_class, any);
        EXPECT_TRUE(a->c_class()->is_final());
        EXPECT_TRUE(a->vtable);
        // Through a type name in the domain.
        AbcBuilder b;
        // The pool type name Vector.<Class>, resolved from the stage domain, has to arrive at the
        // specialisation already made above.
        const uint32_t t = b.type_name(b.qname(b.ns(NsKind::Package, "__AS3__.vec"), "Vector"), {b.qname("Class")});
        const auto u = m.unit(b);
        EXPECT_EQ(domain_get_class(m.cx, m.stage, **pool_multiname_static(m.cx, u, t)), a);
        EXPECT_EQ(fmt::format("{}", dollar_removed_name(m.mc(), a->c_class()->name.name).as_wstr()), "Vector.<Class>");
        // A name that is nothing but the dollar sign leaves a string of length 0.
        EXPECT_EQ(dollar_removed_name(m.mc(), m.cx.strings.intern_wstr(WStr::from_latin1("$"))).len(), 0u);
    });
}

}  // namespace

}  // namespace validate_test
