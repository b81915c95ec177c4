// Trait maps: namespace picking, own buckets hiding shared ones, folding
// thresholds and reuse of the superclass's own table.
#include <gtest/gtest.h>

#include "core/avm2/trait_map.hpp"
#include "machine_fixture.hpp"

namespace trait_map_test {

using namespace pennon_core::avm2;
using namespace avm2_test;

namespace {

using TraitMapTest = MachineTest;

// Shorthand for interned names and for public namespaces with the empty name, which differ only in
// API version. It keeps a reference to the Machine, so it must stay inside the run callback.
struct Names {
    Machine& m;
    AvmAtom operator()(const std::string& s) const { return m.cx.strings.intern_wstr(WStr::from_latin1(s)); }
    Namespace pub(ApiVersion v = ApiVersion::AllVersions) const {
        return Namespace::make_public(m.mc(), m.cx.strings.common().empty(), v);
    }
};

// One name gets three entries, in a public, a protected and a private namespace, and the namespace
// of the lookup decides which is found.
TEST_F(TraitMapTest, NamespacesPickTheEntry) {
    run([](Machine& m) {
        Names n{m};
        const Namespace pub5 = n.pub(ApiVersion::FP_10_0_32);  // 5
        const Namespace prot = Namespace::make(m.mc(), Namespace::Kind::Protected, n("p"));
        const Namespace priv = Namespace::make(m.mc(), Namespace::Kind::Private, n("p"));
        TraitMapBuilder b;
        // insert returns the property that it displaced, so an empty result means that no entry
        // matched.
        EXPECT_FALSE(b.insert(n("x"), pub5, Property::slot(0)));
        b.insert(n("x"), prot, Property::slot(1));
        b.insert(n("x"), priv, Property::slot(2));
        const TraitMap map = b.finish(m.mc());
        const auto get = [&](NamespaceSet set) {
            Multiname mn;
            mn.ns = set;
            mn.name = n("x");
            return map.get_for_multiname(mn);
        };
        EXPECT_FALSE(get(NamespaceSet::single(n.pub(ApiVersion::FP_10_0))));  // 2 < 5
        EXPECT_EQ(get(NamespaceSet::single(n.pub(ApiVersion::FP_10_0_32))), Property::slot(0));
        // A public entry is visible from its own version upward: one made at version 5 is found at
        // 5 and at SWF_13, but not at 2.
        EXPECT_EQ(get(NamespaceSet::single(n.pub(ApiVersion::SWF_13))), Property::slot(0));
        // Protected namespaces match by name, so a freshly made one finds the entry. Private ones
        // match by identity: a second private "p" finds nothing, and only the original priv does.
        EXPECT_EQ(get(NamespaceSet::single(Namespace::make(m.mc(), Namespace::Kind::Protected, n("p")))),
                  Property::slot(1));
        EXPECT_FALSE(get(NamespaceSet::single(Namespace::make(m.mc(), Namespace::Kind::Private, n("p")))));
        EXPECT_EQ(get(NamespaceSet::single(priv)), Property::slot(2));
        // A set finds the newest matching entry, whatever the set's order.
        auto list = pennon_gc::Gc<std::vector<Namespace>>::make(
            m.mc(), std::vector<Namespace>{n.pub(ApiVersion::SWF_13), priv});
        // The public namespace comes first in the set and matches slot 0, yet slot 2 wins because
        // it was inserted last.
        EXPECT_EQ(get(NamespaceSet::multiple(list)), Property::slot(2));
        // The any-name finds nothing.
        Multiname any;
        any.ns = NamespaceSet::single(pub5);
        EXPECT_FALSE(map.get_for_multiname(any));
    });
}

TEST_F(TraitMapTest, InsertDisplacesAMatchingEntry) {
    run([](Machine& m) {
        Names n{m};
        TraitMapBuilder b;
        b.insert(n("x"), n.pub(), Property::slot(0));
        // The API versions differ, but the AllVersions entry matches a SWF_13 namespace, so it is
        // replaced and handed back instead of staying beside the new one.
        const auto old = b.insert(n("x"), n.pub(ApiVersion::SWF_13), Property::method(4));
        EXPECT_EQ(old, Property::slot(0));
        const TraitMap map = b.finish(m.mc());
        EXPECT_EQ(map.get_for_multiname(Multiname::plain(n.pub(ApiVersion::VM_INTERNAL), n("x"))), Property::method(4));
    });
}

TEST_F(TraitMapTest, OwnBucketHidesShared) {
    run([](Machine& m) {
        Names n{m};
        const Namespace a = Namespace::make(m.mc(), Namespace::Kind::Explicit, n("a"));
        const Namespace c = Namespace::make(m.mc(), Namespace::Kind::Explicit, n("c"));
        TraitMapBuilder base;
        for (int i = 0; i < 12; ++i) base.insert(n("k" + std::to_string(i)), a, Property::slot(i));
        const TraitMap bm = base.finish(m.mc());  // 12 names with no shared table: folded
        EXPECT_FALSE(bm.own);
        ASSERT_TRUE(bm.shared);
        TraitMapBuilder sub(&bm);
        // own_bucket starts from a copy of the shared bucket, so clearing it removes k3 for this
        // map only and leaves the base's table as it was.
        sub.own_bucket(n("k3")).clear();  // own bucket with no entries left
        // The new entry joins the copied one, so k4's own bucket holds slot 4 under a and slot 40
        // under c. Without the copy the first would be lost, as an own bucket hides the shared one
        // completely.
        sub.insert(n("k4"), c, Property::slot(40));
        const TraitMap sm = sub.finish(m.mc());
        EXPECT_EQ(sm.shared, bm.shared);
        EXPECT_FALSE(sm.get_for_multiname(Multiname::plain(a, n("k3"))));  // shared not consulted
        EXPECT_EQ(sm.get_for_multiname(Multiname::plain(a, n("k4"))), Property::slot(4));
        EXPECT_EQ(sm.get_for_multiname(Multiname::plain(c, n("k4"))), Property::slot(40));
        EXPECT_EQ(sm.get_for_multiname(Multiname::plain(a, n("k7"))), Property::slot(7));
        int seen = 0;
        // Shared buckets that have an own counterpart must be skipped: ten untouched names and
        // k4's two entries make 12.
        sm.for_each([&](AvmString, Namespace, const Property&) { ++seen; });
        EXPECT_EQ(seen, 12);  // k3 gone, k4 twice
    });
}

// The cases fit two conditions for folding: more than 8 own names, and fewer shared names than
// four times the own ones. With 9 own names the limit is 36, so 35 folds and 36 does not; with 8
// own names neither 0 nor 9 shared ones fold.
TEST_F(TraitMapTest, FoldingThresholds) {
    run([](Machine& m) {
        Names n{m};
        const Namespace a = Namespace::make(m.mc(), Namespace::Kind::Explicit, n("a"));
        struct Case {
            int shared, own;
            bool folds;
        };
        for (const Case c : {Case{35, 9, true}, Case{36, 9, false}, Case{0, 8, false}, Case{9, 8, false},
                             Case{0, 9, true}, Case{12, 9, true}}) {
            // With no shared names the base stays an empty map. The other sizes are all at least
            // 9, so the base folds by itself and has the shared table that the assertions require.
            TraitMap base;
            if (c.shared) {
                TraitMapBuilder b;
                for (int i = 0; i < c.shared; ++i) b.insert(n("s" + std::to_string(i)), a, Property::slot(i));
                base = b.finish(m.mc());
                ASSERT_TRUE(base.shared);
                ASSERT_EQ(base.shared->size(), static_cast<size_t>(c.shared));
            }
            TraitMapBuilder b(&base);
            for (int i = 0; i < c.own; ++i) b.insert(n("o" + std::to_string(i)), a, Property::method(i));
            const TraitMap done = b.finish(m.mc());
            EXPECT_EQ(!done.own, c.folds) << c.shared << "/" << c.own;
            if (c.folds) {
                // A folded map has no own names left, so its filter is zero and the shared table
                // holds both sets.
                EXPECT_EQ(done.filter, 0u);
                EXPECT_EQ(done.shared->size(), static_cast<size_t>(c.shared + c.own));
            }
            // Lookups have to give the same answers whether or not the map was folded.
            for (int i = 0; i < c.own; ++i)
                EXPECT_EQ(done.get_for_multiname(Multiname::plain(a, n("o" + std::to_string(i)))), Property::method(i));
        }
    });
}

TEST_F(TraitMapTest, UnchangedOwnTableIsReused) {
    run([](Machine& m) {
        Names n{m};
        const Namespace a = Namespace::make(m.mc(), Namespace::Kind::Explicit, n("a"));
        TraitMapBuilder b;
        for (int i = 0; i < 20; ++i) b.insert(n("s" + std::to_string(i)), a, Property::slot(i));
        const TraitMap root = b.finish(m.mc());
        TraitMapBuilder mid(&root);
        // A single own name over 20 shared ones is too few to fold, so mm keeps an own table for
        // the later builders to reuse.
        mid.insert(n("x"), a, Property::method(0));
        const TraitMap mm = mid.finish(m.mc());
        ASSERT_TRUE(mm.own);
        // A subclass making the same change again shares the own table.
        TraitMapBuilder leaf(&mm);
        leaf.insert(n("x"), a, Property::method(0));
        const TraitMap lm = leaf.finish(m.mc());
        EXPECT_EQ(lm.own, mm.own);
        // A subclass changing nothing shares it too.
        TraitMapBuilder quiet(&mm);
        EXPECT_EQ(quiet.finish(m.mc()).own, mm.own);
        // An own bucket equal to the shared one is pruned.
        TraitMapBuilder same(&root);
        // Asking for the bucket copies it without changing it. finish must drop such a copy, or
        // the map would carry an own table that gives the same results as the shared one.
        same.own_bucket(n("s1"));
        const TraitMap sm = same.finish(m.mc());
        EXPECT_FALSE(sm.own);
        EXPECT_EQ(sm.filter, 0u);
    });
}

}  // namespace

}  // namespace trait_map_test
