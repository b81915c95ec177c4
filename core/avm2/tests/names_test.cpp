// Namespaces, multinames and qualified names: matching, the public test, and
// the display, error and dotted text forms.
#include <gtest/gtest.h>

#include <string>

#include "arena_fixture.hpp"
#include "core/avm2/multiname.hpp"

namespace names_test {

using namespace pennon_core::avm2;
using pennon_common::avm_string::AvmAtom;
using pennon_common::avm_string::AvmString;
using pennon_wstr::WStr;

namespace {

using NamesArena = avm2_test::ArenaTest;
using Kind = Namespace::Kind;
using V = ApiVersion;

// Narrows each UTF-16 unit to one char. That is exact up to 0xFF and enough for the ASCII names
// here; a higher unit would lose its upper byte.
std::string text(AvmString s) {
    std::string out;
    for (uint16_t u : s.as_wstr()) out.push_back(static_cast<char>(u));
    return out;
}

TEST_F(NamesArena, Matching) {
    with(11, [](const ConvertContext& cx) {
        auto& mc = cx.strings.gc();
        const AvmAtom empty = cx.strings.intern_static(WStr::from_latin1(""));
        const AvmAtom pkg = cx.strings.intern_static(WStr::from_latin1("flash.events"));
        // The definition in the version cases: public and marked SWF_12. The lookups vary the
        // version on the asking side.
        const Namespace def12 = Namespace::make_public(mc, empty, V::SWF_12);
        // The a and b pairs come from separate calls with the same kind and URI. Private
        // namespaces are told apart by identity, so these two must not match, while the
        // package-internal pair must.
        const Namespace priv_a = Namespace::make(mc, Kind::Private, pkg);
        const Namespace priv_b = Namespace::make(mc, Kind::Private, pkg);
        const Namespace internal_a = Namespace::make(mc, Kind::PackageInternal, pkg);
        const Namespace internal_b = Namespace::make(mc, Kind::PackageInternal, pkg);
        const Namespace protected_a = Namespace::make(mc, Kind::Protected, pkg);
        const Namespace other_uri = Namespace::make_public(mc, pkg, V::VM_INTERNAL);
        // A public definition is found when the lookup's version is at least its own: SWF_12 is
        // hidden from FP_10_2 and seen from SWF_13. any() pairs only with any(); on one side alone
        // it is no wildcard for this function.
        const struct {
            Namespace def, lookup;
            bool match;
            const char* what;
        } cases[] = {
            {def12, Namespace::make_public(mc, empty, V::FP_10_2), false, "older version"},
            {def12, Namespace::make_public(mc, empty, V::AIR_2_6), false, "older AIR version"},
            {def12, Namespace::make_public(mc, empty, V::SWF_12), true, "same version"},
            {def12, Namespace::make_public(mc, empty, V::SWF_13), true, "newer version"},
            {def12, Namespace::make_public(mc, empty, V::VM_INTERNAL), true, "internal version"},
            {priv_a, priv_b, false, "two private namespaces, one URI"},
            {priv_a, priv_a, true, "one private namespace"},
            {internal_a, internal_b, true, "package-internal by URI"},
            {internal_a, protected_a, false, "kinds differ"},
            {def12, other_uri, false, "URIs differ"},
            {Namespace::any(), Namespace::any(), true, "both any"},
            {def12, Namespace::any(), false, "lookup in any"},
            {Namespace::any(), def12, false, "definition in any"},
        };
        for (const auto& c : cases) EXPECT_EQ(Namespace::matches(c.def, c.lookup), c.match) << c.what;
        // The debug text carries the version for a public namespace and just the URI for a private
        // one.
        EXPECT_EQ(def12.debug(), "Namespace(Some(Public(\"\", SWF_12)))");
        EXPECT_EQ(priv_a.debug(), "Namespace(Some(Private(\"flash.events\")))");
        EXPECT_EQ(Namespace::any().debug(), "Namespace(None)");
    });
}

TEST_F(NamesArena, PublicTestAndTextForms) {
    with(11, [](const ConvertContext& cx) {
        auto& mc = cx.strings.gc();
        const auto atom = [&](const char* t) { return cx.strings.intern_static(WStr::from_latin1(t)); };
        const Namespace pub = Namespace::make_public(mc, atom(""), V::AllVersions);
        const Namespace events = Namespace::make(mc, Kind::PackageInternal, atom("flash.events"));
        const Namespace vec = Namespace::make_public(mc, atom("__AS3__.vec"), V::AllVersions);
        // A set of several namespaces refers to a garbage-collected list, so the vector is moved
        // into one allocated in this arena.
        const auto set = [&](std::vector<Namespace> list) {
            return NamespaceSet::multiple(pennon_gc::Gc<std::vector<Namespace>>::make(mc, std::move(list)));
        };

        // The public namespace stands second, so includes_public has to search the whole set and
        // not stop at the first entry.
        Multiname two;
        two.ns = set({events, pub});
        two.name = atom("x");
        EXPECT_TRUE(two.includes_public());
        EXPECT_FALSE(Multiname::plain(events, atom("x")).includes_public());
        // This namespace is public in kind but has a URI. includes_public asks for the public
        // namespace with the empty URI, so it does not count.
        EXPECT_FALSE(Multiname::plain(vec, atom("x")).includes_public());

        Multiname vector_int = Multiname::plain(vec, atom("Vector"));
        vector_int.has_param = true;
        vector_int.param = pennon_gc::Gc<Multiname>::make(mc, Multiname::plain(pub, atom("int")));
        Multiname vector_any = Multiname::plain(vec, atom("Vector"));
        // has_param with param left unset is the form for Vector.<*>.
        vector_any.has_param = true;
        Multiname any_name;
        // The name stays unset here, which prints as * after the prefix.
        any_name.ns = NamespaceSet::single(events);

        // The display column is the to_qualified_name text and the error column the as_uri text.
        // They part only on type parameters, which as_uri drops. The set of two namespaces gives
        // plain x, with no prefix, and a default Multiname has neither part and prints *::*.
        const struct {
            Multiname m;
            const char* display;
            const char* error;
        } cases[] = {
            {vector_int, "__AS3__.vec::Vector.<int>", "__AS3__.vec::Vector"},
            {vector_any, "__AS3__.vec::Vector.<*>", "__AS3__.vec::Vector"},
            {two, "x", "x"},
            {Multiname::plain(pub, atom("name")), "name", "name"},
            {Multiname::plain(events, atom("name")), "flash.events::name", "flash.events::name"},
            {Multiname::plain(Namespace::any(), atom("name")), "*::name", "*::name"},
            {any_name, "flash.events::*", "flash.events::*"},
            {Multiname(), "*::*", "*::*"},
        };
        for (const auto& c : cases) {
            EXPECT_EQ(text(c.m.to_qualified_name(mc)), c.display);
            EXPECT_EQ(text(c.m.as_uri(mc)), c.error);
        }
        // A name without prefix is handed back as it is.
        const Multiname bare = Multiname::plain(pub, atom("bare"));
        // ptr_eq compares identity, so an equal but newly allocated string would fail.
        EXPECT_TRUE(AvmString::ptr_eq(bare.to_qualified_name(mc), atom("bare").as_string()));

        const AvmString sprite = AvmString::new_utf8(mc, "Sprite");
        const QName display{Namespace::make_public(mc, atom("flash.display"), V::SWF_12), sprite};
        EXPECT_EQ(text(display.to_qualified_name(mc)), "flash.display::Sprite");
        // The error form joins package and name with a dot where the qualified name has two
        // colons.
        EXPECT_EQ(text(display.to_qualified_name_err_message(mc)), "flash.display.Sprite");
        const QName global{pub, sprite};
        EXPECT_TRUE(AvmString::ptr_eq(global.to_qualified_name(mc), sprite));
        // In a QName's error form any() adds no prefix, unlike the Multiname above that prints
        // *::name.
        EXPECT_TRUE(AvmString::ptr_eq(QName{Namespace::any(), sprite}.to_qualified_name_err_message(mc), sprite));
    });
}

TEST(Names, FlagsDebugForm) {
    // Known bits print by name, joined with a bar. What is left over prints as hex at the end, as
    // 0x80 does here, and no bits at all print as 0x0.
    const struct {
        uint8_t bits;
        const char* text;
    } cases[] = {
        {0, "MultinameFlags(0x0)"},
        {MultinameFlags::ATTRIBUTE | MultinameFlags::IS_QNAME, "MultinameFlags(ATTRIBUTE | IS_QNAME)"},
        {MultinameFlags::HAS_LAZY_NS | 0x80, "MultinameFlags(HAS_LAZY_NS | 0x80)"},
    };
    for (const auto& c : cases) EXPECT_EQ(MultinameFlags{c.bits}.debug(), c.text);
    EXPECT_EQ(api_version_name(ApiVersion::SWF_40), "SWF_40");
    // Pins the number itself: a version inserted earlier that shifts the numbering fails here.
    EXPECT_EQ(static_cast<int>(ApiVersion::VM_INTERNAL), 70);
}

}  // namespace

}  // namespace names_test
