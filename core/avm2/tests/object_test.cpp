// Plain objects: dynamic properties, the prototype chain, enumeration, slot
// and constant traits, typed slot stores and the reference errors.
#include <gtest/gtest.h>

#include "core/avm2/script_object.hpp"
#include "core/avm2/translation_unit.hpp"
#include "machine_fixture.hpp"

namespace object_test {

using namespace pennon_core::avm2;
using namespace avm2_test;
using TK = abc::TraitKind::Kind;

namespace {

using ObjectTest = MachineTest;

// Holds the machine by reference, so a Kit lives inside the run callback that was given the
// machine and is made anew in each test. Names and strings go through the machine's own interner.
struct Kit {
    Machine& m;
    AvmAtom s(const std::string& t) const { return m.cx.strings.intern_wstr(WStr::from_latin1(t)); }
    // One definition of the public namespace serves name() and the QName of the int class further
    // down, so that a property or class registered under it is found by the same key.
    Namespace pub() const {
        return Namespace::make_public(m.mc(), m.cx.strings.common().empty(), ApiVersion::AllVersions);
    }
    Multiname name(const std::string& t) const { return Multiname::plain(pub(), s(t)); }
    // A plain dynamic object over `proto`.
    Object plain(std::optional<Object> proto = std::nullopt) const {
        // The class and vtable are those of Object whatever `proto` is; only the prototype link
        // differs. With no argument the object is given no prototype, so a lookup that misses has
        // no chain to climb.
        return custom_object(m.mc(), m.cx.object_class, proto, m.cx.object_class->vtable);
    }
    // Strings come back as bare text and other values in their debug form, so the number 7 gives
    // "Number(7)" while the string "7" gives "7". The tests can then tell the two key types apart.
    std::string key(Value v) const {
        if (v.is_string()) return fmt::format("{}", v.as_string().as_wstr());
        return v.debug();
    }
};

std::vector<std::string> keys(const Kit& k, Object o) {
    std::vector<std::string> out;
    // Index 0 is both the start and the end of a walk: passing 0 asks for the first enumerant, and
    // getting 0 back means there are no more. Real enumerants therefore have nonzero indices.
    for (uint32_t i = get_next_enumerant(o, 0); i != 0; i = get_next_enumerant(o, i))
        out.push_back(k.key(get_enumerant_name(o, i)));
    return out;
}

TEST_F(ObjectTest, EnumerationFollowsSlotOrder) {
    run([](Machine& m) {
        const Kit k{m};
        const Object o = k.plain();
        // Each value is the character code of its name, so "b" holds 98, the number read back
        // later in this test.
        for (const char* n : {"b", "a", "c"}) set_dynamic_property(m.mc(), o, k.s(n), Value::integer(n[0]));
        std::vector<std::string> order = keys(k, o);
        ASSERT_EQ(order.size(), 3u);
        // Deleting during the walk leaves the others where they are.
        std::vector<std::string> seen;
        // The next index is asked for only after the body has run, so the step after the first
        // enumerant already works on the object with "a" deleted.
        for (uint32_t i = get_next_enumerant(o, 0); i != 0; i = get_next_enumerant(o, i)) {
            seen.push_back(k.key(get_enumerant_name(o, i)));
            if (seen.size() == 1) {
                EXPECT_TRUE(delete_property(m.mc(), o, k.name("a")));
            }
        }
        std::vector<std::string> expect;
        // No particular order is assumed. With the order b, a, c the walk must give b, c; with a,
        // b, c it must give all three, because "a" was already reported before it was deleted.
        for (const auto& x : order)
            if (x != "a" || seen.front() == "a") expect.push_back(x);
        EXPECT_EQ(seen, expect);
        // Non-enumerable: skipped, still readable.
        set_local_property_is_enumerable(m.mc(), o, k.s("b"), false);
        for (const auto& x : keys(k, o)) EXPECT_NE(x, "b");
        EXPECT_EQ(get_property(m.cx, o, k.name("b"))->debug(), "Integer(98)");
        // A flag set before the property exists is not remembered.
        set_local_property_is_enumerable(m.mc(), o, k.s("z"), false);
        set_dynamic_property(m.mc(), o, k.s("z"), Value::null());
        EXPECT_TRUE(property_is_enumerable(o, k.s("z")));
    });
}

TEST_F(ObjectTest, IndexKeysEnumerateAsNumbers) {
    run([](Machine& m) {
        const Kit k{m};
        struct Case {
            const char* name;
            const char* key;
        };
        // A name becomes a number only in plain decimal form and only up to 268435455, which is
        // 2^28 - 1. "07" stays text for its leading zero and 268435456 for being one too large.
        for (const Case c : {Case{"7", "Number(7)"}, Case{"07", "07"}, Case{"268435456", "268435456"},
                             Case{"268435455", "Number(268435455)"}, Case{"0", "Number(0)"}}) {
            const Object o = k.plain();
            set_dynamic_property(m.mc(), o, k.s(c.name), Value::boolean(true));
            EXPECT_EQ(keys(k, o), std::vector<std::string>{c.key}) << c.name;
            // And the value is read back through the enumerant's name.
            EXPECT_EQ(get_enumerant_value(m.cx, o, get_next_enumerant(o, 0))->debug(), "Bool(true)");
        }
        // Past the last slot, or a deleted one: null, and the value read is the property "null".
        const Object o = k.plain();
        set_dynamic_property(m.mc(), o, k.s("x"), Value::integer(1));
        set_dynamic_property(m.mc(), o, k.s("null"), Value::integer(2));
        EXPECT_TRUE(get_enumerant_name(o, 99).is_null());
        EXPECT_EQ(get_enumerant_value(m.cx, o, 99)->debug(), "Integer(2)");
    });
}

TEST_F(ObjectTest, PrototypeChainAndIn) {
    run([](Machine& m) {
        const Kit k{m};
        const Object top = k.plain();
        set_dynamic_property(m.mc(), top, k.s("deep"), Value::integer(3));
        // Builds the chain o, low, mid, top. "deep" lives on top alone, so finding it from o takes
        // three prototype steps, and the own-property check on o must still fail.
        const Object mid = k.plain(top), low = k.plain(mid), o = k.plain(low);
        EXPECT_TRUE(has_property_via_in(o, k.name("deep")));
        EXPECT_FALSE(has_property_via_in(o, k.name("nowhere")));
        EXPECT_FALSE(has_own_property(o, k.name("deep")));
        EXPECT_EQ(get_property(m.cx, o, k.name("deep"))->debug(), "Integer(3)");
        EXPECT_TRUE(get_property(m.cx, o, k.name("nowhere"))->is_undefined());
        // Assignment never writes to a prototype.
        ASSERT_TRUE(set_property(m.cx, o, k.name("deep"), Value::integer(4)));
        // mid has no "deep" of its own and still reads 3 from top, so the write went into a new
        // property on o, which hides the inherited one.
        EXPECT_EQ(get_property(m.cx, mid, k.name("deep"))->debug(), "Integer(3)");
        EXPECT_EQ(get_property(m.cx, o, k.name("deep"))->debug(), "Integer(4)");
        // The names 10 and the index 10 are one property; 010 is another.
        set_dynamic_property(m.mc(), o, k.s("10"), Value::integer(10));
        EXPECT_EQ(get_own_dynamic_property(o, k.s("10"))->debug(), "Integer(10)");
        EXPECT_FALSE(get_own_dynamic_property(o, k.s("010")));
        // Deleting a name that was never there counts as success here, unlike delete_property on
        // the sealed instance in the next test, which returns false for the missing x.
        EXPECT_TRUE(delete_property_local(m.mc(), o, k.name("never_there")));
    });
}

TEST_F(ObjectTest, ReferenceErrors) {
    run([](Machine& m) {
        const Kit k{m};
        AbcBuilder b;
        // One trait for each way an access can fail: a writable slot v, a constant slot c, a
        // method f, a setter w without a getter and a getter r without a setter.
        const uint32_t sealed =
            b.add_class({.name = b.qname(b.ns(NsKind::Package, "p.q"), "Sealed"),
                         .super_name = b.qname("Object"),
                         .instance_traits = {AbcBuilder::slot(b.qname("v")), AbcBuilder::slot(b.qname("c"), 0, 0, true),
                                             b.method_trait(b.qname("f")), b.method_trait(b.qname("w"), TK::Setter),
                                             b.method_trait(b.qname("r"), TK::Getter)}});
        const Class c = *load_class(m.cx, m.unit(b), sealed);
        // Built with no prototype, so a name missing from the traits cannot turn up further along
        // a chain.
        const Object s = custom_object(m.mc(), c, std::nullopt, c->vtable);
        const Object d = k.plain();
        const Namespace other = Namespace::make(m.mc(), Namespace::Kind::Explicit, k.s("ns"));
        Multiname two;
        // The set names one namespace twice. It adds no new place to look, but it makes this a
        // lookup by set, which is expected to report 1081 with the bare name x instead of 1069
        // with ns::x.
        two.ns = NamespaceSet::multiple(
            pennon_gc::Gc<std::vector<Namespace>>::make(m.mc(), std::vector<Namespace>{other, other}));
        two.name = k.s("x");
        two.flags.bits = MultinameFlags::HAS_MULTIPLE_NS;
        EXPECT_EQ(error_text(get_property(m.cx, s, k.name("x"))),
                  "ReferenceError: Error #1069: Property x not found on p.q.Sealed and there is no default value.");
        EXPECT_EQ(error_text(set_property(m.cx, s, k.name("x"), Value::null())),
                  "ReferenceError: Error #1056: Cannot create property x on p.q.Sealed.");
        // The object is dynamic, and a missing public name on such an object reads as undefined,
        // as the previous test shows. The same miss under a namespace that is not public is an
        // error.
        EXPECT_EQ(error_text(get_property(m.cx, d, Multiname::plain(other, k.s("x")))),
                  "ReferenceError: Error #1069: Property ns::x not found on Object and there is no default value.");
        EXPECT_EQ(error_text(get_property(m.cx, d, two)),
                  "ReferenceError: Error #1081: Property x not found on Object and there is no default value.");
        EXPECT_EQ(error_text(set_property(m.cx, s, k.name("c"), Value::integer(1))),
                  "ReferenceError: Error #1074: Illegal write to read-only property c on p.q.Sealed.");
        EXPECT_EQ(error_text(set_property(m.cx, s, k.name("f"), Value::integer(1))),
                  "ReferenceError: Error #1037: Cannot assign to a method f on p.q.Sealed.");
        EXPECT_EQ(error_text(get_property(m.cx, s, k.name("w"))),
                  "ReferenceError: Error #1077: Illegal read of write-only property w on p.q.Sealed.");
        EXPECT_EQ(error_text(set_property(m.cx, s, k.name("r"), Value::integer(1))),
                  "ReferenceError: Error #1074: Illegal write to read-only property r on p.q.Sealed.");
        // Constants take a value when defined; slots are read as stored.
        ASSERT_TRUE(init_property(m.cx, s, k.name("c"), Value::integer(5)));
        ASSERT_TRUE(set_property(m.cx, s, k.name("v"), Value::integer(6)));
        // 5 is the value from init_property; the earlier attempt to assign 1 was refused and left
        // no trace.
        EXPECT_EQ(get_property(m.cx, s, k.name("c"))->debug(), "Integer(5)");
        EXPECT_EQ(get_property(m.cx, s, k.name("v"))->debug(), "Integer(6)");
        // Traits cannot be deleted, and on this sealed instance delete also returns false for x, a
        // name it does not have.
        EXPECT_FALSE(delete_property(m.mc(), s, k.name("v")));
        EXPECT_FALSE(delete_property(m.mc(), s, k.name("x")));
        // A slot trait counts as an own property but is not kept among the dynamic ones, so the
        // two queries disagree about v on purpose.
        EXPECT_FALSE(has_own_dynamic_property(s, k.name("v")));
        EXPECT_TRUE(has_own_property(s, k.name("v")));
        // Only the first 56 characters are compared, which ends just before the pointer value,
        // since that differs between runs. The name is shown without its package p.q.
        EXPECT_EQ(Value::object(s).debug().substr(0, 56), "Object(ScriptObject(ScriptObject { name: \"Sealed\", ptr: ");
    });
}

TEST_F(ObjectTest, TypedSlotsResolveOnce) {
    run([](Machine& m) {
        const Kit k{m};
        AbcBuilder b;
        // Slot n is typed by a class that is not defined yet and slot h by the holder itself, so
        // both types start out as mere names.
        const uint32_t holder =
            b.add_class({.name = b.qname("Holder"),
                         .super_name = b.qname("Object"),
                         .instance_traits = {AbcBuilder::slot(b.qname("n"), 0, b.qname("int")),
                                             AbcBuilder::slot(b.qname("h"), 0, b.qname("Holder"))}});
        const auto u = m.unit(b);
        const Class c = *load_class(m.cx, u, holder);
        domain_export_class(m.mc(), m.stage, c->name, c);
        const Object a = custom_object(m.mc(), c, std::nullopt, c->vtable);
        const Object other = k.plain();
        // The int class is loaded only now, after the holder.
        ClassData d;
        // A bare stand-alone int class: Object as its superclass, the Int builtin type and an
        // empty trait list. The store of 7.9 into n is then expected to cut the value to 7.
        d.name = QName{k.pub(), k.s("int")};
        d.super_class = m.cx.object_class;
        d.builtin_type = BuiltinType::Int;
        d.traits = std::vector<Trait>{};
        domain_export_class(m.mc(), m.cx.builtin_domain, d.name, Class::make(m.mc(), std::move(d)));
        // Taken by reference from the shared shape before any store, so the checks before and
        // after the write look at the same entry and can see it change.
        const auto& slots = *c->vtable->shape->slots;
        // Still a name after the holder is loaded and int is defined: neither step resolves the
        // slot's type, the first store does.
        EXPECT_EQ(slots[0].type.kind, PropertyClass::Kind::Name);
        ASSERT_TRUE(set_property(m.cx, a, k.name("n"), Value::number(7.9)));
        EXPECT_EQ(get_property(m.cx, a, k.name("n"))->debug(), "Integer(7)");
        EXPECT_EQ(slots[0].type.kind, PropertyClass::Kind::Class);
        // A second vtable of the same shape sees the resolved type.
        const VTable again = vtable_new_with_interface_properties(m.cx, c, {}, std::nullopt, c->super_class->vtable);
        // The new vtable is built from the superclass's vtable yet finds n already resolved, so
        // the resolved type is kept in the shape and not in each vtable.
        EXPECT_EQ((*again->shape->slots)[0].type.kind, PropertyClass::Kind::Class);
        // A wrong object stores nothing.
        EXPECT_EQ(error_text(set_property(m.cx, a, k.name("h"), Value::object(other))),
                  "TypeError: Error #1034: Type Coercion failed: cannot convert Object@00000000000 to Holder.");
        // The slot still holds null, its starting value, so the coercion must fail before anything
        // is written.
        EXPECT_TRUE(get_property(m.cx, a, k.name("h"))->is_null());
        ASSERT_TRUE(set_property(m.cx, a, k.name("h"), Value::object(a)));
        // Storing the holder in its own slot succeeds and gives back the identical object: a value
        // of the right class passes through coercion unchanged.
        EXPECT_TRUE(strict_eq(*get_property(m.cx, a, k.name("h")), Value::object(a)));
        EXPECT_EQ(error_text(set_property(m.cx, a, k.name("h"), Value::string(k.s("s")))),
                  "TypeError: Error #1034: Type Coercion failed: cannot convert \"s\" to Holder.");
    });
}

}  // namespace

}  // namespace object_test
