// Loading classes from ABC into vtables: slot numbering, disp ids, overrides,
// accessors, interface aliases, shape sharing and the lookups on the result.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <set>

#include "core/avm2/translation_unit.hpp"
#include "core/avm2/vtable.hpp"
#include "machine_fixture.hpp"

namespace vtable_test {

using namespace pennon_core::avm2;
using namespace avm2_test;
using TK = abc::TraitKind::Kind;

namespace {

using VTableTest = MachineTest;

// The name is a temporary and is passed without a pool pointer, so these lookups leave the miss
// cache alone. An empty result means that the class has no such trait.
std::optional<Property> lookup(Machine& m, Class c, AvmAtom name, Namespace ns) {
    return get_trait_static(m.mc(), c->vtable, Multiname::plain(ns, name));
}

// Names are compared as interned atoms, so test strings go through the same intern table as the
// names of the loaded file.
AvmAtom atom(Machine& m, const char* s) { return m.cx.strings.intern_wstr(pennon_wstr::WStr::from_latin1(s)); }

Namespace public_ns(Machine& m, ApiVersion v = ApiVersion::AllVersions) {
    return Namespace::make_public(m.mc(), m.cx.strings.common().empty(), v);
}

// Base's a, b and c occupy slots 0 to 2. Sub comes from the same file, so the slot ids it states
// are honoured or rejected against those of Base.
TEST_F(VTableTest, SlotIdsContinueOrClash) {
    {
        struct Case {
            std::vector<uint32_t> ids;  // of the subclass's slots
            std::string result;
            std::vector<uint32_t> expect;  // slot ids of s0, s1...
            uint32_t slot_count;
        };
        // A stated id counts from one and 0 asks for the next free slot. So {0, 0} continues at 3
        // and 4, and {4, 0} puts s0 in slot 3 and s1 after it. Id 2 is slot 1, already held by b;
        // {5, 5} claims slot 4 twice; both are refused, as is the huge id. {6} takes slot 5 and
        // leaves 3 and 4 as gaps, so the count is 6.
        const Case cases[] = {
            {{0, 0}, "ok", {3, 4}, 5},
            {{2}, "VerifyError: Error #1107: The ABC data is corrupt, attempt to read out of bounds.", {}, 0},
            {{5, 5}, "VerifyError: Error #1107: The ABC data is corrupt, attempt to read out of bounds.", {}, 0},
            {{6}, "ok", {5}, 6},
            {{4, 0}, "ok", {3, 4}, 5},
            {{0xFFFFFFFF}, "VerifyError: Error #1107: The ABC data is corrupt, attempt to read out of bounds.", {}, 0},
        };
        for (const Case& c : cases)
            run([&](Machine& m) {
                AbcBuilder b;
                const uint32_t base =
                    b.add_class({.name = b.qname("Base"),
                                 .super_name = b.qname("Object"),
                                 .instance_traits = {AbcBuilder::slot(b.qname("a")), AbcBuilder::slot(b.qname("b")),
                                                     AbcBuilder::slot(b.qname("c"))}});
                std::vector<abc::Trait> traits;
                for (size_t i = 0; i < c.ids.size(); ++i)
                    traits.push_back(AbcBuilder::slot(b.qname("s" + std::to_string(i)), c.ids[i]));
                const uint32_t sub =
                    b.add_class({.name = b.qname("Sub"), .super_name = b.qname("Base"), .instance_traits = traits});
                const auto u = m.unit(b);
                auto bc = load_class(m.cx, u, base);
                ASSERT_TRUE(bc);
                domain_export_class(m.mc(), m.stage, (*bc)->name, *bc);
                auto sc = load_class(m.cx, u, sub);
                EXPECT_EQ(error_text(sc), c.result) << c.ids.size();
                // The refused cases end here, as there is no class to look into.
                if (!sc) return;
                EXPECT_EQ((*sc)->vtable->slot_count(), c.slot_count);
                for (size_t i = 0; i < c.expect.size(); ++i) {
                    const auto p = lookup(m, *sc, atom(m, ("s" + std::to_string(i)).c_str()), public_ns(m));
                    ASSERT_TRUE(p);
                    EXPECT_EQ(*p, Property::slot(c.expect[i]));
                }
                // Slots skipped by a stated id still exist in the table; they are untyped and
                // start as undefined.
                if (c.ids == std::vector<uint32_t>{6}) {
                    const auto& slots = *(*sc)->vtable->shape->slots;
                    EXPECT_TRUE(slots[3].default_value.is_undefined());
                    EXPECT_EQ(slots[3].type.kind, PropertyClass::Kind::Any);
                }
            });
    }
}

// Id 1 would be slot 0, which Base's a holds, and within one file that is a clash. Base comes from
// another file here, so the stated id is passed over and s goes after the two inherited slots,
// into slot 2.
TEST_F(VTableTest, SlotsOverAnotherFileAreAppended) {
    run([](Machine& m) {
        AbcBuilder b1;
        const uint32_t base =
            b1.add_class({.name = b1.qname("Base"),
                          .super_name = b1.qname("Object"),
                          .instance_traits = {AbcBuilder::slot(b1.qname("a")), AbcBuilder::slot(b1.qname("b"))}});
        const Class bc = *load_class(m.cx, m.unit(b1), base);
        domain_export_class(m.mc(), m.stage, bc->name, bc);
        AbcBuilder b2;
        const uint32_t sub = b2.add_class({.name = b2.qname("Sub"),
                                           .super_name = b2.qname("Base"),
                                           .instance_traits = {AbcBuilder::slot(b2.qname("s"), 1)}});
        auto sc = load_class(m.cx, m.unit(b2), sub);
        ASSERT_TRUE(sc) << error_text(sc);
        EXPECT_EQ(lookup(m, *sc, atom(m, "s"), public_ns(m)), Property::slot(2));
    });
}

// Disp ids follow trait order in Base: f is 0, g is 1, the getter of x is 2 and its setter 3. Sub
// must keep those numbers for what it overrides, because a call through a disp id has to reach the
// right method for either class. Its one new method, h, gets 4.
TEST_F(VTableTest, OverridesAndAccessorsKeepDispIds) {
    run([](Machine& m) {
        AbcBuilder b;
        const uint32_t f = b.qname("f"), g = b.qname("g"), x = b.qname("x");
        const uint32_t base =
            b.add_class({.name = b.qname("Base"),
                         .super_name = b.qname("Object"),
                         .instance_traits = {b.method_trait(f), b.method_trait(g), b.method_trait(x, TK::Getter),
                                             b.method_trait(x, TK::Setter)}});
        const uint32_t sub =
            b.add_class({.name = b.qname("Sub"),
                         .super_name = b.qname("Base"),
                         .instance_traits = {b.method_trait(g, TK::Method, true), b.method_trait(x, TK::Getter, true),
                                             b.method_trait(b.qname("h"))}});
        const auto u = m.unit(b);
        const Class bc = *load_class(m.cx, u, base);
        domain_export_class(m.mc(), m.stage, bc->name, bc);
        auto sr = load_class(m.cx, u, sub);
        ASSERT_TRUE(sr) << error_text(sr);
        const Class sc = *sr;
        const Namespace pub = public_ns(m);
        EXPECT_EQ(lookup(m, bc, atom(m, "f"), pub), Property::method(0));
        EXPECT_EQ(lookup(m, bc, atom(m, "g"), pub), Property::method(1));
        EXPECT_EQ(lookup(m, bc, atom(m, "x"), pub), Property::virtual_(2, 3));
        EXPECT_EQ(lookup(m, sc, atom(m, "g"), pub), Property::method(1));
        // Sub overrides just the getter, yet the property still pairs it with the inherited
        // setter.
        EXPECT_EQ(lookup(m, sc, atom(m, "x"), pub), Property::virtual_(2, 3));
        EXPECT_EQ(lookup(m, sc, atom(m, "h"), pub), Property::method(4));
        EXPECT_EQ(bc->vtable->method_count(), 4u);
        EXPECT_EQ(sc->vtable->method_count(), 5u);
        // The override replaced the subclass's entry only.
        const Trait& base_g = (*bc->traits)[1];
        const Trait& sub_g = (*sc->traits)[0];
        EXPECT_EQ(bc->vtable->method(1).method, base_g.method);
        EXPECT_EQ(sc->vtable->method(1).method, sub_g.method);
        EXPECT_EQ(sc->vtable->method(0).method, bc->vtable->method(0).method);
        // Entry 2 is the getter Sub overrides, its second trait; entry 3, the setter, is still
        // Base's method.
        EXPECT_EQ(sc->vtable->method(2).method, (*sc->traits)[1].method);
        EXPECT_EQ(sc->vtable->method(3).method, bc->vtable->method(3).method);
    });
}

// IThing declares f in a namespace of its own, while Thing implements it under the public name.
// Loading Thing has to add the interface's name as a second way to the same method.
TEST_F(VTableTest, InterfaceNamespaceReachesPublicImplementation) {
    run([](Machine& m) {
        AbcBuilder b;
        const uint32_t iface_ns = b.ns(NsKind::Namespace, "IThing");
        // An interface has no superclass, so super_name is left out.
        const uint32_t iface = b.add_class({.name = b.qname("IThing"),
                                            .instance_traits = {b.method_trait(b.qname(iface_ns, "f"))},
                                            .interface = true});
        const uint32_t impl = b.add_class({.name = b.qname("Thing"),
                                           .super_name = b.qname("Object"),
                                           .instance_traits = {b.method_trait(b.qname("f"))},
                                           .interfaces = {b.qname("IThing")}});
        const auto u = m.unit(b);
        auto ic = load_class(m.cx, u, iface);
        ASSERT_TRUE(ic) << error_text(ic);
        // Thing names the interface in its list, so it must be in the domain before Thing is
        // loaded.
        domain_export_class(m.mc(), m.stage, (*ic)->name, *ic);
        auto c = load_class(m.cx, u, impl);
        ASSERT_TRUE(c) << error_text(c);
        ASSERT_EQ((*c)->all_interfaces->size(), 1u);
        // The file's Namespace kind is looked up as a public namespace with the URI "IThing".
        const Namespace ins = Namespace::make(m.mc(), Namespace::Kind::Public, atom(m, "IThing"));
        // Both names give disp id 0: the alias points at the existing entry and takes no new one.
        EXPECT_EQ(lookup(m, *c, atom(m, "f"), ins), Property::method(0));
        EXPECT_EQ(lookup(m, *c, atom(m, "f"), public_ns(m)), Property::method(0));
    });
}

// Making a vtable for a class object again must not rebuild the names and slots. Those sit in the
// shape, which is shared by pointer, while the scope chain is kept with the bound methods and
// differs from one vtable to the next.
TEST_F(VTableTest, ClassObjectsShareTheShape) {
    run([](Machine& m) {
        AbcBuilder b;
        const uint32_t k =
            b.add_class({.name = b.qname("K"),
                         .super_name = b.qname("Object"),
                         .instance_traits = {b.method_trait(b.qname("f")), AbcBuilder::slot(b.qname("v"))}});
        const Class c = *load_class(m.cx, m.unit(b), k);
        // Neither chain holds a scope, but s1 has a null list and s2 an allocated empty one. Their
        // pointers differ, so the checks below can tell which chain a method was bound with.
        const ScopeChain s1{m.stage, {}};
        const ScopeChain s2{m.stage, pennon_gc::Gc<std::vector<Scope>>::make(m.mc())};
        const VTable a = vtable_new_with_interface_properties(m.cx, c, {}, s1, c->super_class->vtable);
        const VTable d = vtable_new_with_interface_properties(m.cx, c, {}, s2, c->super_class->vtable);
        EXPECT_EQ(a->shape, c->vtable->shape);
        EXPECT_EQ(d->shape, c->vtable->shape);
        EXPECT_EQ(a->method(0).scope->scopes, s1.scopes);
        EXPECT_EQ(d->method(0).scope->scopes, s2.scopes);
    });
}

// A method table is a shared array, of which the first base_len entries count, followed by the
// class's own entries. The builder starts from the superclass's table, and finish decides whether
// the own entries stay apart or are merged into a new shared array.
TEST_F(VTableTest, MethodTableFolding) {
    run([](Machine& m) {
        // 9 own entries over 30 shared fold into one shared array; 8 do not.
        for (const uint32_t own : {8u, 9u}) {
            std::vector<BoundMethod> shared(30);
            VTableData super{{}, pennon_gc::Gc<std::vector<BoundMethod>>::make(m.mc(), shared), {}, 30, std::nullopt};
            MethodTableBuilder mt(&super);
            for (uint32_t i = 0; i < own; ++i) mt.append(BoundMethod{});
            auto f = mt.finish(m.mc(), true);
            if (own == 8) {
                // Below the limit the superclass's array is used as it is, by pointer, and the 8
                // new entries stay in own.
                EXPECT_EQ(f.base_len, 30u);
                EXPECT_EQ(f.own.size(), 8u);
                EXPECT_EQ(f.shared, super.shared);
            } else {
                // One entry more and all 39 lie in a single new array, with nothing left in own.
                EXPECT_EQ(f.base_len, 39u);
                EXPECT_TRUE(f.own.empty());
                EXPECT_EQ(f.shared->size(), 39u);
            }
        }
        // Setting a shared entry moves the tail of the shared part into own.
        std::vector<BoundMethod> shared(4);
        VTableData super{{}, pennon_gc::Gc<std::vector<BoundMethod>>::make(m.mc(), shared), {}, 4, std::nullopt};
        MethodTableBuilder mt(&super);
        // Entry 1 of 4 is replaced, and afterwards all four entries are in own, entry 0 included;
        // base_len is 0, so nothing is read from the shared array.
        mt.set(1, BoundMethod{});
        auto f = mt.finish(m.mc(), false);
        EXPECT_EQ(f.base_len, 0u);
        EXPECT_EQ(f.own.size(), 4u);
    });
}

// The cache remembers names that were looked up and not found. It keeps the pool pointer passed as
// the last argument, so a lookup without one must leave it untouched.
TEST_F(VTableTest, MissCacheTakesOnlyPoolNames) {
    run([](Machine& m) {
        AbcBuilder b;
        const uint32_t k = b.add_class(
            {.name = b.qname("K"), .super_name = b.qname("Object"), .instance_traits = {b.method_trait(b.qname("f"))}});
        std::vector<uint32_t> missing;
        // The first name, f, does exist in K and serves for the hit at the end; the five after it
        // are absent.
        for (const char* n : {"f", "m0", "m1", "m2", "m3", "m4"}) missing.push_back(b.qname(b.pub(), n));
        const auto u = m.unit(b);
        const Class c = *load_class(m.cx, u, k);
        const VTable vt = c->vtable;
        const Shape shape = vt->shape;
        // Pool names whose filter bit the map has, so that they reach the table.
        std::vector<pennon_gc::Gc<Multiname>> pooled;
        for (size_t i = 1; i < missing.size(); ++i) pooled.push_back(*pool_multiname_static(m.cx, u, missing[i]));
        int cached = 0;
        for (const auto& p : pooled) {
            // A name whose bit is in neither filter is answered before the table is searched and
            // is not cached. Which of the five get through depends on their hashes, so the test
            // counts them and does not assume a number.
            const uint64_t bit = trait_filter_bit(trait_name_mix(p->name));
            EXPECT_FALSE(get_trait_static(m.mc(), vt, *p, p));
            if (bit & (shape->trait_map.filter | shape->trait_map.shared_filter)) ++cached;
        }
        int present = 0;
        for (const auto& slot : shape->misses) present += slot ? 1 : 0;
        // The cache has four places, so a fifth miss replaces an entry and adds none.
        EXPECT_EQ(present, std::min(cached, 4));
        // If all five got through, m0 to m3 filled places 0 to 3 and the cursor wrapped, so m4 now
        // stands in place 0.
        if (cached == 5) {
            EXPECT_EQ(shape->misses[0], pooled[4]);
        }
        // A name made on the stack never enters the cache.
        const uint8_t cursor = shape->miss_cursor;
        Multiname local = *pooled[0];
        EXPECT_FALSE(get_trait_static(m.mc(), vt, local));
        EXPECT_EQ(shape->miss_cursor, cursor);
        // A hit answers, and an attribute name finds nothing.
        const auto f = pool_multiname_static(m.cx, u, missing[0]);
        EXPECT_EQ(get_trait_static(m.mc(), vt, **f, *f), Property::method(0));
        // The same name f with the attribute flag set must miss, although the plain name has just
        // been found.
        Multiname attr = **f;
        attr.flags.bits |= MultinameFlags::ATTRIBUTE;
        EXPECT_FALSE(get_trait_static(m.mc(), vt, attr));
    });
}

TEST_F(VTableTest, StaleStackNameCannotHitTheCache) {
    run([](Machine& m) {
        AbcBuilder b;
        const uint32_t k = b.add_class(
            {.name = b.qname("K"), .super_name = b.qname("Object"), .instance_traits = {b.method_trait(b.qname("f"))}});
        const Class c = *load_class(m.cx, m.unit(b), k);
        const Namespace pub = public_ns(m);
        // The same stack place asked first for a missing name, then for a trait.
        Multiname place = Multiname::plain(pub, atom(m, "nothing_here"));
        EXPECT_FALSE(get_trait_static(m.mc(), c->vtable, place));
        place = Multiname::plain(pub, atom(m, "f"));
        EXPECT_EQ(get_trait_static(m.mc(), c->vtable, place), Property::method(0));
    });
}

}  // namespace

namespace {

// The table lists a class's traits by name for reflection, inherited ones included. It has to
// agree with the trait map that lookups use, and public_properties narrows it down to what
// serialisers may see.
TEST_F(VTableTest, ReflectionTableFollowsTheTraitMap) {
    run([](Machine& m) {
        AbcBuilder b;
        const uint32_t f = b.qname("f");
        // Apart from a and f, the traits of Base have one name each in a protected, private,
        // internal, URI and package namespace, to show which kinds the two listings let through.
        const uint32_t base =
            b.add_class({.name = b.qname("Base"),
                         .super_name = b.qname("Object"),
                         .instance_traits = {AbcBuilder::slot(b.qname("a")), b.method_trait(f),
                                             AbcBuilder::slot(b.qname(b.ns(NsKind::Protected, "Base"), "p")),
                                             AbcBuilder::slot(b.qname(b.ns(NsKind::Private, ""), "q")),
                                             AbcBuilder::slot(b.qname(b.ns(NsKind::PackageInternal, ""), "i")),
                                             AbcBuilder::slot(b.qname(b.ns(NsKind::Namespace, "http://x"), "u")),
                                             AbcBuilder::slot(b.qname(b.ns(NsKind::Package, "pkg"), "v"))}});
        const uint32_t sub =
            b.add_class({.name = b.qname("Sub"),
                         .super_name = b.qname("Base"),
                         .instance_traits = {b.method_trait(f, TK::Method, true), AbcBuilder::slot(b.qname("b"))}});
        const auto u = m.unit(b);
        const Class bc = *load_class(m.cx, u, base);
        domain_export_class(m.mc(), m.stage, bc->name, bc);
        const Class sc = *load_class(m.cx, u, sub);

        // Built for Sub first: Base's table is made on the way, not kept.
        const auto& table = ordered_traits(m.mc(), sc->vtable->shape);
        EXPECT_FALSE(bc->vtable->shape->ordered_traits.has_value());
        EXPECT_EQ(&ordered_traits(m.mc(), sc->vtable->shape), &table);
        std::set<std::string> names;
        for (const auto& [name, bucket] : table.map) {
            names.insert(fmt::format("{}", name.as_wstr()));
            // Each bucket is exactly the trait map's, the override only once.
            const TraitBucket* want = sc->vtable->shape->trait_map.bucket_for(name, trait_name_mix(name));
            ASSERT_NE(want, nullptr);
            ASSERT_EQ(bucket.size(), want->size());
            // The comparison goes by position, so the order within a bucket has to match as well.
            for (size_t i = 0; i < bucket.size(); ++i) {
                EXPECT_EQ(bucket[i].first, (*want)[i].ns);
                EXPECT_EQ(bucket[i].second, (*want)[i].prop);
            }
        }
        // All names appear whatever their namespace, both the inherited ones and Sub's own b.
        EXPECT_EQ(names, (std::set<std::string>{"a", "f", "p", "q", "i", "u", "v", "b"}));
        // f is declared in Base and overridden in Sub, but an override takes over the entry, so
        // there is one and not two.
        EXPECT_EQ(table.get(atom(m, "f"))->size(), 1u);

        // Serialisers see the public names with the empty URI only.
        std::set<std::string> shown;
        for (const PublicProperty& p : public_properties(m.mc(), sc->vtable)) {
            shown.insert(fmt::format("{}", p.name.as_wstr()));
            // The namespace and name reported for a property must lead an ordinary lookup to that
            // same property.
            EXPECT_EQ(get_trait_static(m.mc(), sc->vtable, Multiname::plain(p.ns, m.cx.strings.intern(p.name))),
                      p.prop);
        }
        // u and v are left out because their namespaces have a URI; p, q and i because theirs are
        // not public.
        EXPECT_EQ(shown, (std::set<std::string>{"a", "f", "b"}));
        std::set<std::string> base_shown;
        for (const PublicProperty& p : public_properties(m.mc(), bc->vtable))
            base_shown.insert(fmt::format("{}", p.name.as_wstr()));
        // Base's listing lacks b: building the table for Sub first has not leaked Sub's traits
        // into its superclass.
        EXPECT_EQ(base_shown, (std::set<std::string>{"a", "f"}));
    });
}

}  // namespace

}  // namespace vtable_test
