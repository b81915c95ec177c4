// Translation units: the per-index pools, methods, classes and scripts, and
// the verify errors of malformed files, with their exact numbers and texts.
#include <gtest/gtest.h>

#include <functional>

#include "core/avm2/script_object.hpp"
#include "core/avm2/translation_unit.hpp"
#include "machine_fixture.hpp"

namespace loading_test {

using namespace pennon_core::avm2;
using namespace avm2_test;
using TK = abc::TraitKind::Kind;

namespace {

using LoadingTest = MachineTest;

std::string text(WStr s) { return fmt::format("{}", s); }
AvmAtom atom(Machine& m, const char* s) { return m.cx.strings.intern_wstr(WStr::from_latin1(s)); }

// The expected text for many different faults in this file, such as slot clashes, endless type
// names and bad metadata indices.
const std::string E1107 = "VerifyError: Error #1107: The ABC data is corrupt, attempt to read out of bounds.";

TEST_F(LoadingTest, Pools) {
    run([](Machine& m) {
        AbcBuilder b;
        const uint32_t utf = b.str("A\xC3\xA9");
        // The byte FF is not valid UTF-8. The string is still accepted and keeps a unit for that
        // byte, hence the length of 2 further down.
        const uint32_t bad = b.str("x\xFF");
        const uint32_t priv1 = b.ns(NsKind::Private, "p");
        // The same kind and text as the entry before, but another pool index. Private namespaces
        // get their identity from the entry, so these two differ, while reading one entry twice
        // gives equal results.
        const uint32_t priv2 = b.ns(NsKind::Private, "p");
        const uint32_t q = b.qname("q");
        // Pool indices start at 1, so index 1 is the first number listed here. Index 0 is not
        // stored and stands for a default, such as the empty string or the any-namespace.
        b.f.constant_pool.uints = {4294967295u, 5};
        b.f.constant_pool.ints = {-7};
        const auto u = m.unit(b);
        EXPECT_EQ(pool_string(m.cx, u, 0)->len(), 0u);
        EXPECT_EQ(text(*pool_string(m.cx, u, utf)), "A\u00e9");
        EXPECT_EQ(pool_string(m.cx, u, bad)->len(), 2u);
        EXPECT_TRUE(pool_namespace(m.cx, u, 0)->is_any());
        EXPECT_FALSE(*pool_namespace(m.cx, u, priv1) == *pool_namespace(m.cx, u, priv2));
        EXPECT_TRUE(*pool_namespace(m.cx, u, priv1) == *pool_namespace(m.cx, u, priv1));
        EXPECT_EQ(*pool_multiname_static(m.cx, u, q), *pool_multiname_static(m.cx, u, q));
        const size_t mn = b.f.constant_pool.multinames.size();
        // Unlike strings and namespaces, multinames have no default at index 0 for this call, so
        // it is refused. The range in the message is the stored count plus one, which is also the
        // first index past the end.
        EXPECT_EQ(error_text(pool_maybe_uninitialized_multiname(m.cx, u, 0)),
                  fmt::format("VerifyError: Error #1032: Cpool index 0 is out of range {}.", mn + 1));
        EXPECT_EQ(error_text(pool_maybe_uninitialized_multiname(m.cx, u, static_cast<uint32_t>(mn + 1))),
                  fmt::format("VerifyError: Error #1032: Cpool index {} is out of range {}.", mn + 1, mn + 1));

        using DK = abc::DefaultValue::Kind;
        const auto dv = [&](DK k, uint32_t i) { return *abc_default_value(m.cx, u, abc::DefaultValue{k, i}); };
        // 4294967295 does not fit a signed 32-bit integer, so it becomes a Number, while 5 stays
        // an Integer although it comes from the same unsigned pool.
        EXPECT_EQ(dv(DK::Uint, 1).debug(), "Number(4294967295)");
        EXPECT_EQ(dv(DK::Uint, 2).debug(), "Integer(5)");
        EXPECT_EQ(dv(DK::Int, 1).debug(), "Integer(-7)");
        EXPECT_EQ(dv(DK::Int, 0).debug(), "Integer(0)");
        // A NaN is unequal to itself, so the bits are compared. This also pins down which NaN a
        // default of index 0 gives.
        EXPECT_EQ(std::bit_cast<uint64_t>(dv(DK::Double, 0).as_number()), 0x7FF8000000000000u);
        EXPECT_EQ(dv(DK::String, 0).as_string().len(), 0u);
        // One integer is stored, so 0 and 1 are valid and 2 is the first index refused.
        EXPECT_EQ(error_text(abc_default_value(m.cx, u, abc::DefaultValue{DK::Int, 2})),
                  "VerifyError: Error #1032: Cpool index 2 is out of range 2.");
    });
}

TEST_F(LoadingTest, BuiltinVersionMarks) {
    for (const PlayerRuntime runtime : {PlayerRuntime::FlashPlayer, PlayerRuntime::Air}) {
        run([&](Machine& m) {
            // Set before the namespaces are read, because the same mark maps to a different
            // version under each runtime.
            m.cx.runtime = runtime;
            AbcBuilder b;
            const uint32_t v2 = b.ns(NsKind::Package, "flash.x\xEE\x8A\x96");  // U+E296
            const uint32_t v0 = b.ns(NsKind::Package, "flash.y\xEE\x80\x80");  // U+E000
            const uint32_t plain = b.ns(NsKind::Package, "flash.z");
            const uint32_t as3 = b.ns(NsKind::Namespace, "http://adobe.com/AS3/2006/builtin");
            // Loaded into the builtin domain with the last argument true, whereas movie units pass
            // false. Only with it is the final character of a namespace read as a version mark and
            // removed.
            const auto u = unit_from_abc(m.mc(), b.file(), m.cx.builtin_domain, std::nullopt, true);
            const Namespace n2 = *pool_namespace(m.cx, u, v2);
            EXPECT_EQ(text(n2.uri().as_wstr()), "flash.x");
            EXPECT_EQ(n2.version(), runtime == PlayerRuntime::Air ? ApiVersion::AIR_1_5 : ApiVersion::FP_10_0);
            // The mark U+E000 means every version, while the same kind of namespace without a mark
            // is internal. The AS3 namespace has no mark either, yet it is visible to every
            // version.
            EXPECT_EQ(pool_namespace(m.cx, u, v0)->version(), ApiVersion::AllVersions);
            EXPECT_EQ(pool_namespace(m.cx, u, plain)->version(), ApiVersion::VM_INTERNAL);
            EXPECT_EQ(pool_namespace(m.cx, u, as3)->version(), ApiVersion::AllVersions);
            // A movie keeps the mark and takes the root version.
            m.cx.root_version = ApiVersion::SWF_13;
            // The same builder loaded as a movie: the mark is now ordinary text, so flash.x plus
            // one character makes 8 units.
            const auto mu = m.unit(b);
            const Namespace k = *pool_namespace(m.cx, mu, v2);
            EXPECT_EQ(k.uri().len(), 8u);
            EXPECT_EQ(k.version(), ApiVersion::SWF_13);
        });
    }
}

TEST_F(LoadingTest, TypeNamesThatLeadBackToThemselves) {
    run([](Machine& m) {
        AbcBuilder b;
        const uint32_t vec = b.qname(b.ns(NsKind::Package, "__AS3__.vec"), "Vector");
        // TypeName whose parameter is itself; a pair naming each other; a
        // base that is itself; a chain 20 deep; two parameters.
        const uint32_t self_param = static_cast<uint32_t>(b.f.constant_pool.multinames.size() + 1);
        // The index was computed before this call as the current size plus one, the place the new
        // entry will take. An entry added in between would make it point elsewhere.
        b.type_name(vec, {self_param});
        const uint32_t a = static_cast<uint32_t>(b.f.constant_pool.multinames.size() + 1);
        // Names the entry that the next call appends, so the pair closes into a loop: a leads to a
        // + 1, and that leads back to a.
        b.type_name(vec, {a + 1});
        b.type_name(vec, {a});
        // Here the loop runs through the base and not the parameter, so both paths have to be
        // guarded.
        const uint32_t self_base = static_cast<uint32_t>(b.f.constant_pool.multinames.size() + 1);
        b.type_name(self_base, {vec});
        uint32_t deep = b.qname("int");
        // There is no loop in this chain, only depth. Twenty levels are refused and the five
        // levels built next are accepted, so the limit lies somewhere between them.
        for (int i = 0; i < 20; ++i) deep = b.type_name(vec, {deep});
        uint32_t ok = b.qname("int");
        for (int i = 0; i < 5; ++i) ok = b.type_name(vec, {ok});
        const uint32_t two = b.type_name(vec, {b.qname("int"), b.qname("uint")});
        // Parameter index 0 stands for the any type. It has to remain distinguishable from having
        // no parameter, so has_param is true while param is null.
        const uint32_t any = b.type_name(vec, {0});
        const auto u = m.unit(b);
        for (const uint32_t i : {self_param, a, a + 1, self_base, deep, two})
            EXPECT_EQ(error_text(pool_maybe_uninitialized_multiname(m.cx, u, i)), E1107) << i;
        // Failures cache nothing and leave no mark behind.
        EXPECT_EQ(error_text(pool_maybe_uninitialized_multiname(m.cx, u, self_param)), E1107);
        // The depth count must return to zero on the error paths as well; a leftover would use up
        // the allowance of the valid name resolved next.
        EXPECT_EQ(u->type_name_depth, 0u);
        auto fine = pool_maybe_uninitialized_multiname(m.cx, u, ok);
        ASSERT_TRUE(fine) << error_text(fine);
        EXPECT_EQ(text((*fine)->to_qualified_name(m.mc()).as_wstr()),
                  "__AS3__.vec::Vector.<__AS3__.vec::Vector.<__AS3__.vec::Vector.<__AS3__.vec::Vector.<__AS3__.vec::"
                  "Vector.<int>>>>>");
        auto star = pool_maybe_uninitialized_multiname(m.cx, u, any);
        ASSERT_TRUE(star);
        EXPECT_TRUE((*star)->has_param);
        EXPECT_FALSE((*star)->param);
    });
}

TEST_F(LoadingTest, FailedClassStaysFailed) {
    run([](Machine& m) {
        AbcBuilder b;
        // The second trait clashes with the first's slot id.
        const uint32_t k =
            b.add_class({.name = b.qname("K"),
                         .super_name = b.qname("Object"),
                         .instance_traits = {AbcBuilder::slot(b.qname("a"), 1), AbcBuilder::slot(b.qname("b"), 1)}});
        // This class is valid in itself and fails only because its class trait refers to the
        // broken one.
        const uint32_t user = b.add_class({.name = b.qname("User"),
                                           .super_name = b.qname("Object"),
                                           .class_traits = {AbcBuilder::class_trait(b.qname("Inner"), k)}});
        const auto u = m.unit(b);
        EXPECT_EQ(error_text(load_class(m.cx, u, k)), E1107);
        // The second attempt must report the error again, although the first left an entry for the
        // class in the unit's table.
        EXPECT_EQ(error_text(load_class(m.cx, u, k)), E1107);
        // A class trait naming it is refused too, never given the half-built class.
        EXPECT_EQ(error_text(load_class(m.cx, u, user)), E1107);
        // The failed class stays in the table without a vtable. Code that reads u->classes
        // directly must not take a present entry for a loaded class.
        EXPECT_FALSE(u->classes[k]->vtable);
    });
}

TEST_F(LoadingTest, ClassTraitNamingItsOwnClass) {
    run([](Machine& m) {
        AbcBuilder b;
        // The trait's class index 0 is K itself, the first class added. Its loading is still under
        // way when the trait is reached, so the reference is refused and does not start another
        // load.
        const uint32_t k = b.add_class({.name = b.qname("K"),
                                        .super_name = b.qname("Object"),
                                        .class_traits = {AbcBuilder::class_trait(b.qname("Me"), 0)}});
        EXPECT_EQ(error_text(load_class(m.cx, m.unit(b), k)), E1107);
    });
}

TEST_F(LoadingTest, ScriptsExportTheirNames) {
    run([](Machine& m) {
        AbcBuilder b;
        const uint32_t k = b.add_class({.name = b.qname("K"), .super_name = b.qname("Object")});
        b.add_script(
            {AbcBuilder::class_trait(b.qname("K"), k), AbcBuilder::slot(b.qname("answer"), 0, b.qname("int"))});
        const auto u = m.unit(b);
        auto s = load_script(m.cx, u, 0);
        ASSERT_TRUE(s) << error_text(s);
        // Loading is done once per index: a second call returns the same script, not a new one
        // with its own global object.
        EXPECT_EQ(*load_script(m.cx, u, 0), *s);
        const Namespace pub = Namespace::make_public(m.mc(), m.cx.strings.common().empty(), ApiVersion::AllVersions);
        // Loading the script is enough to make its trait names findable in the unit's domain; no
        // separate export call is made here.
        auto found = domain_get_defining_script(m.stage, Multiname::plain(pub, atom(m, "answer")));
        ASSERT_TRUE(found);
        EXPECT_EQ(found->second, *s);
        // The definition stays in the movie's domain and does not reach the builtin one.
        EXPECT_FALSE(domain_get_defining_script(m.cx.builtin_domain, Multiname::plain(pub, atom(m, "answer"))));
        // The global object has the class slot (null) and the int slot (0).
        const auto& slots = (*s)->global.ptr->slots;
        // The slot trait was given id 0, and it lands after the class trait in declaration order.
        // The class slot remains null, as loading the script does not fill it.
        ASSERT_EQ(slots.size(), 2u);
        EXPECT_TRUE(slots[0].is_null());
        EXPECT_EQ(slots[1].debug(), "Integer(0)");
        EXPECT_EQ((*s)->global.ptr->instance_class->builtin_type, BuiltinType::ScriptGlobal);
        // A second script defining the same name keeps the first definition.
        AbcBuilder b2;
        // Built as a separate unit but in the same domain. The duplicate name is no error; the
        // lookup below simply goes on finding the first script.
        b2.add_script({AbcBuilder::slot(b2.qname("answer"))});
        auto s2 = load_script(m.cx, m.unit(b2), 0);
        ASSERT_TRUE(s2);
        EXPECT_EQ(domain_get_defining_script(m.stage, Multiname::plain(pub, atom(m, "answer")))->second, *s);
    });
}

TEST_F(LoadingTest, DefaultValuesOfTypedSlots) {
    run([](Machine& m) {
        AbcBuilder b;
        // Used to show that a type is recognised by its full name: a Number in this package is an
        // ordinary class, so its slot starts as null and not as NaN.
        const uint32_t other = b.ns(NsKind::Package, "other");
        struct Case {
            uint32_t type;
            std::string expect;
        };
        // The names are added to the builder while this table is filled, so the unit must be
        // created after it.
        const Case cases[] = {
            {0, "Undefined"},
            {b.qname("Boolean"), "Bool(false)"},
            {b.qname("int"), "Integer(0)"},
            {b.qname("uint"), "Integer(0)"},
            {b.qname("String"), "Null"},
            {b.qname("Sprite"), "Null"},
            {b.qname(other, "Number"), "Null"},
            {b.qname("Number"), "nan"},
        };
        const auto u = m.unit(b);
        for (const Case& c : cases) {
            // Type index 0 means untyped and is passed as a null pointer, which gives undefined.
            const Value v = default_value_for_type(c.type ? pool_multiname_static(m.cx, u, c.type)->get() : nullptr);
            // Compared by bits, since NaN equals nothing. The pattern is not the one that a
            // default value of index 0 gives in the Pools test.
            if (c.expect == "nan") EXPECT_EQ(std::bit_cast<uint64_t>(v.as_number()), 0x7FFFFFFFE0000000u);
            else EXPECT_EQ(v.debug(), c.expect);
        }
    });
}

// One malformed file per row: the class (or script) load gives exactly this.
struct Malformed {
    // what appears in the failure message, and spoil damages a valid file in which class 0 is Base
    // with a method f and class 1 is Sub extending it.
    const char* what;
    std::function<void(AbcBuilder&)> spoil;
    // Pool sizes depend on what spoil adds, so NM, NS, NN and NM2 stand here for numbers that the
    // loop fills in before comparing.
    std::string expect;
};

TEST_F(LoadingTest, MalformedFiles) {
    const Malformed cases[] = {
        {"class index past the table",
         [](AbcBuilder& b) {
             // Instances and classes are parallel lists. Dropping the last of both leaves one
             // class, so index 1 is past the end; the next row drops only the class record and
             // gets the same message.
             b.f.instances.pop_back();
             b.f.classes.pop_back();
         },
         "VerifyError: Error #1060: ClassInfo 1 exceeds class_count=1."},
        {"class record missing", [](AbcBuilder& b) { b.f.classes.pop_back(); },
         "VerifyError: Error #1060: ClassInfo 1 exceeds class_count=1."},
        {"name index past the pool", [](AbcBuilder& b) { b.f.instances[1].name = abc::Index<abc::Multiname>(999); },
         "VerifyError: Error #1032: Cpool index 999 is out of range NM."},
        {"name index 0", [](AbcBuilder& b) { b.f.instances[1].name = abc::Index<abc::Multiname>(0); },
         "VerifyError: Error #1032: Cpool index 0 is out of range NM."},
        {"name not a QName",
         [](AbcBuilder& b) {
             // This kind takes its name at run time, so there is no text to report and the message
             // has a gap between two spaces.
             abc::Multiname mn;
             mn.kind = abc::Multiname::Kind::RTQNameL;
             b.f.instances[1].name = abc::Index<abc::Multiname>(b.multiname(mn));
         },
         "VerifyError: Error #1033: Cpool entry  is wrong type."},
        {"attribute name",
         [](AbcBuilder& b) { b.f.instances[1].name = abc::Index<abc::Multiname>(b.qname(b.pub(), "Sub", true)); },
         "VerifyError: Error #1033: Cpool entry  is wrong type."},
        {"name in the any-namespace",
         [](AbcBuilder& b) { b.f.instances[1].name = abc::Index<abc::Multiname>(b.qname(0, "Sub")); },
         "VerifyError: Error #1033: Cpool entry  is wrong type."},
        {"name string past the pool",
         [](AbcBuilder& b) {
             // The entry itself is in range and only its string index is not, so the error names
             // the string pool's size and not that of the multinames.
             abc::Multiname mn;
             mn.kind = abc::Multiname::Kind::QName;
             mn.namespace_ = abc::Index<abc::Namespace>(b.pub());
             mn.name = abc::Index<abc::String>(500);
             b.f.instances[1].name = abc::Index<abc::Multiname>(b.multiname(mn));
         },
         "VerifyError: Error #1032: Cpool index 500 is out of range NS."},
        {"namespace past the pool",
         [](AbcBuilder& b) { b.f.instances[1].name = abc::Index<abc::Multiname>(b.qname(77, "Sub")); },
         "VerifyError: Error #1032: Cpool index 77 is out of range NN."},
        {"superclass unknown",
         [](AbcBuilder& b) { b.f.instances[1].super_name = abc::Index<abc::Multiname>(b.qname("Nowhere")); },
         "VerifyError: Error #1014: Class Nowhere could not be found."},
        {"superclass in a package unknown",
         [](AbcBuilder& b) {
             // In this message the package and class are joined by a double colon; the override
             // error for a package class further down uses a dot.
             b.f.instances[1].super_name = abc::Index<abc::Multiname>(b.qname(b.ns(NsKind::Package, "a.b"), "C"));
         },
         "VerifyError: Error #1014: Class a.b::C could not be found."},
        {"superclass with a run-time name",
         [](AbcBuilder& b) {
             // The same run-time kind gives another error as a superclass than as the class's own
             // name, and this one has no VerifyError prefix.
             abc::Multiname mn;
             mn.kind = abc::Multiname::Kind::RTQNameL;
             b.f.instances[1].super_name = abc::Index<abc::Multiname>(b.multiname(mn));
         },
         "Multiname MN is not static"},
        {"final base", [](AbcBuilder& b) { b.f.instances[0].is_final = true; },
         "VerifyError: Error #1103: Class Sub cannot extend final base class."},
        {"interface base", [](AbcBuilder& b) { b.f.instances[0].is_interface = true; },
         "VerifyError: Error #1110: Sub cannot extend Base."},
        {"implements a class", [](AbcBuilder& b) { b.f.instances[1].interfaces.emplace_back(b.qname("Base")); },
         "VerifyError: Error #1111: Sub cannot implement Base."},
        {"interface unknown", [](AbcBuilder& b) { b.f.instances[1].interfaces.emplace_back(b.qname("INone")); },
         "VerifyError: Error #1014: Class INone could not be found."},
        {"override without the flag",
         [](AbcBuilder& b) { b.f.instances[1].traits.push_back(b.method_trait(b.qname("f"))); },
         "VerifyError: Error #1053: Illegal override of f in Sub."},
        {"override of nothing",
         [](AbcBuilder& b) { b.f.instances[1].traits.push_back(b.method_trait(b.qname("zz"), TK::Method, true)); },
         "VerifyError: Error #1053: Illegal override of zz in Sub."},
        {"override of a final method",
         [](AbcBuilder& b) {
             // Trait 0 of Base is f. The override flag on Sub's trait is set properly, which
             // leaves the final mark as the sole reason for the refusal.
             b.f.instances[0].traits[0].is_final = true;
             b.f.instances[1].traits.push_back(b.method_trait(b.qname("f"), TK::Method, true));
         },
         "VerifyError: Error #1053: Illegal override of f in Sub."},
        {"getter over a method",
         [](AbcBuilder& b) { b.f.instances[1].traits.push_back(b.method_trait(b.qname("f"), TK::Getter, true)); },
         "VerifyError: Error #1053: Illegal override of f in Sub."},
        {"override in a package class",
         [](AbcBuilder& b) {
             // The trait lacks the override flag, as in an earlier row; what differs is the class
             // name in the message, written p.q.Sub.
             b.f.instances[1].name = abc::Index<abc::Multiname>(b.qname(b.ns(NsKind::Package, "p.q"), "Sub"));
             b.f.instances[1].traits.push_back(b.method_trait(b.qname("f")));
         },
         "VerifyError: Error #1053: Illegal override of f in p.q.Sub."},
        {"class trait over an inherited name",
         [](AbcBuilder& b) { b.f.instances[1].traits.push_back(AbcBuilder::class_trait(b.qname("f"), 0)); },
         "VerifyError: Error #1059: ClassInfo- is referenced before definition."},
        {"method index past the table",
         [](AbcBuilder& b) { b.f.instances[1].init_method = abc::Index<abc::Method>(4000); },
         "VerifyError: Error #1027: Method_info 4000 exceeds method_count=NM2."},
        {"native method in a movie",
         [](AbcBuilder& b) { b.f.methods[b.f.instances[1].init_method.value].flags |= 0x20; },
         "VerifyError: Error #1079: Native methods are not allowed in loaded code."},
        {"function trait in a class",
         [](AbcBuilder& b) {
             // Starts as a valid slot trait and changes only its kind, so the refusal is due to
             // the kind and not to a bad name.
             abc::Trait t = AbcBuilder::slot(b.qname("fn"));
             t.kind.kind = TK::Function;
             b.f.instances[1].traits.push_back(t);
         },
         E1107},
        {"slot ids clash",
         [](AbcBuilder& b) {
             b.f.instances[1].traits.push_back(AbcBuilder::slot(b.qname("s1"), 1));
             b.f.instances[1].traits.push_back(AbcBuilder::slot(b.qname("s2"), 1));
         },
         E1107},
        // A few hundred bytes cannot declare a table of a million slots.
        {"slot id past what the file can hold",
         [](AbcBuilder& b) { b.f.instances[1].traits.push_back(AbcBuilder::slot(b.qname("far"), (1u << 20) - 1)); },
         E1107},
        {"slot id inside the inherited slots",
         [](AbcBuilder& b) {
             // Base's slot has no id of its own and takes the first place. Sub inherits that
             // place, so asking for id 1 would overlay the inherited slot.
             b.f.instances[0].traits.push_back(AbcBuilder::slot(b.qname("base_slot")));
             b.f.instances[1].traits.push_back(AbcBuilder::slot(b.qname("s1"), 1));
         },
         E1107},
        {"self-referential type name",
         [](AbcBuilder& b) {
             const uint32_t vec = b.qname("Vector");
             // The loop is reached through the declared type of a slot, which shows that loading a
             // class resolves the types of its slots and passes their errors on.
             const uint32_t me = static_cast<uint32_t>(b.f.constant_pool.multinames.size() + 1);
             b.type_name(vec, {me});
             b.f.instances[1].traits.push_back(AbcBuilder::slot(b.qname("v"), 0, me));
         },
         E1107},
        {"type name with two parameters",
         [](AbcBuilder& b) {
             const uint32_t t = b.type_name(b.qname("Vector"), {b.qname("int"), b.qname("int")});
             b.f.instances[1].traits.push_back(AbcBuilder::slot(b.qname("v"), 0, t));
         },
         E1107},
        {"metadata index past the table",
         [](AbcBuilder& b) {
             // The file has no metadata records, so index 3 is past the end; unlike a pool index,
             // this fault gives the general corruption error.
             abc::Trait t = AbcBuilder::slot(b.qname("m"));
             t.metadata.emplace_back(3);
             b.f.instances[1].traits.push_back(t);
         },
         E1107},
        {"metadata without a name",
         [](AbcBuilder& b) {
             // Metadata indices start at 0, so the record added here is a valid target. Its name
             // index is 0, which is refused in this place although pool_string accepts 0 as the
             // empty string.
             b.f.metadata.push_back(abc::Metadata{});
             abc::Trait t = AbcBuilder::slot(b.qname("m"));
             t.metadata.emplace_back(0);
             b.f.instances[1].traits.push_back(t);
         },
         "VerifyError: Error #1032: Cpool index 0 is out of range NS."},
        {"namespace set holding the any-namespace",
         [](AbcBuilder& b) {
             abc::Multiname mn;
             mn.kind = abc::Multiname::Kind::Multiname;
             mn.name = abc::Index<abc::String>(b.str("int"));
             // Entry 0 is acceptable as a namespace by itself, but not as a member of a set. The
             // error is a TypeError, not a VerifyError.
             mn.namespace_set = abc::Index<abc::NamespaceSet>(b.ns_set({0}));
             b.f.instances[1].traits.push_back(AbcBuilder::slot(b.qname("v"), 0, b.multiname(mn)));
         },
         "TypeError: Error #1080: Illegal value for namespace."},
        {"default value past its pool",
         [](AbcBuilder& b) {
             // The pool of doubles is empty, so its range is 0 + 1 = 1 and index 9 lies outside
             // it. The declared type plays no part, as the slot has none.
             abc::Trait t = AbcBuilder::slot(b.qname("d"));
             t.kind.value = abc::DefaultValue{abc::DefaultValue::Kind::Double, 9};
             b.f.instances[1].traits.push_back(t);
         },
         "VerifyError: Error #1032: Cpool index 9 is out of range 1."},
    };
    for (const Malformed& c : cases) {
        // A new machine for each row, so classes exported by one row cannot satisfy a lookup in
        // another.
        run([&](Machine& m) {
            AbcBuilder b;
            b.add_class({.name = b.qname("Base"),
                         .super_name = b.qname("Object"),
                         .instance_traits = {b.method_trait(b.qname("f"))}});
            b.add_class({.name = b.qname("Sub"), .super_name = b.qname("Base")});
            // Must run before the sizes are put into the expected text, because many rows add
            // entries to the pools.
            c.spoil(b);
            std::string expect = c.expect;
            const auto put = [&](const std::string& key, size_t n) {
                if (auto at = expect.find(key); at != std::string::npos)
                    expect.replace(at, key.size(), std::to_string(n));
            };
            // NM2 has to be replaced before NM. In the other order NM would match the start of
            // NM2, and a count of 9 would come out as 92.
            put("NM2", b.f.methods.size());
            put("NM", b.f.constant_pool.multinames.size() + 1);
            put("NS", b.f.constant_pool.strings.size() + 1);
            put("NN", b.f.constant_pool.namespaces.size() + 1);
            // The offending name is the last entry added, so its index equals the number of
            // entries, without the plus one that the range messages use.
            if (expect.starts_with("Multiname"))
                expect = "Multiname " + std::to_string(b.f.constant_pool.multinames.size()) + " is not static";
            const auto u = m.unit(b);
            // Sub finds Base by name in the domain, so Base is loaded and exported first. Should
            // Base fail, nothing is reported here and the test goes on to class 1, whose error is
            // the one compared.
            if (!b.f.instances.empty()) {
                if (auto base = load_class(m.cx, u, 0)) domain_export_class(m.mc(), m.stage, (*base)->name, *base);
            }
            // Class 1 is requested even in the rows that removed it, where the request itself is
            // the fault under test.
            EXPECT_EQ(error_text(load_class(m.cx, u, 1)), expect) << c.what;
        });
    }
}

}  // namespace

}  // namespace loading_test
