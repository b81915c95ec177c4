// The top-level classes called as functions: the ones that construct, the
// conversions that give their argument back, Date's new instance whatever
// the arguments; and Math.random from the machine's generator.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/avm2/builtin_bindings.hpp"
#include "core/avm2/builtin_layout.hpp"
#include "core/avm2/class_registry.hpp"
#include "core/avm2/date_object.hpp"
#include "core/avm2/date_zone.hpp"
#include "core/avm2/globals/math.hpp"
#include "core/avm2/namespace_object.hpp"
#include "core/avm2/qname_object.hpp"
#include "core/avm2/run/object_calls.hpp"
#include "core/avm2/run/xml_object.hpp"
#include "core/common/avm_rng.hpp"
#include "machine_fixture.hpp"

namespace call_handlers_test {

namespace {

using namespace pennon_core::avm2;
using avm2_test::with_machine;

Value str(Avm2& m, const char* s) { return Value::string(AvmString::make(m.cx.mc(), WStr::from_latin1(s))); }

// Wraps a class object as a Value, the form in which call_value and construct_value take what they
// call.
Value cls(Avm2& m, SystemClass c) { return Value::object(as_object(m.cx.system_classes.get(c))); }

std::string text(Avm2& m, Value v) { return fmt::format("{}", to_string_full(m, v)->as_wstr()); }

TEST(CallHandlers, ClassesThatConstructWhenCalled) {
    with_machine([](Avm2& m) {
        // With two arguments the first is the prefix and the second the URI. The namespace's own
        // text is its URI, hence "u" below.
        const Value pu[] = {str(m, "p"), str(m, "u")};
        auto ns = call_value(m, cls(m, SystemClass::Namespace), Value::null(), pu);
        ASSERT_TRUE(ns);
        ASSERT_EQ(ns->as_object().kind, ObjectKind::NamespaceObject);
        EXPECT_EQ(to_text(*namespace_data(ns->as_object()).prefix), u"p");
        EXPECT_EQ(text(m, *ns), "u");
        const Value one[] = {str(m, "x")};
        ns = call_value(m, cls(m, SystemClass::Namespace), Value::null(), one);
        ASSERT_TRUE(ns);
        // A lone argument is the URI, and the prefix is then absent, not an empty string.
        EXPECT_FALSE(namespace_data(ns->as_object()).prefix);

        // The exact class is compared as well as the object kind, because all of these share the
        // kind ErrorObject and a plain Error would pass that check alone.
        for (SystemClass c : {SystemClass::Error, SystemClass::TypeError, SystemClass::RangeError,
                              SystemClass::ReferenceError, SystemClass::URIError, SystemClass::VerifyError}) {
            auto e = call_value(m, cls(m, c), Value::null(), one);
            ASSERT_TRUE(e) << static_cast<int>(c);
            ASSERT_EQ(e->as_object().kind, ObjectKind::ErrorObject);
            EXPECT_EQ(e->as_object().ptr->instance_class, m.cx.system_classes.get(c)->i_class);
            // The text is a name, a colon and the message. Only the end is compared because the
            // name differs from class to class.
            EXPECT_TRUE(text(m, *e).ends_with(": x")) << text(m, *e);
        }

        const Value two[] = {Value::integer(1), Value::integer(2)};
        auto a = call_value(m, cls(m, SystemClass::Array), Value::null(), two);
        ASSERT_TRUE(a);
        EXPECT_EQ(text(m, *a), "1,2");
        // Array called as a function follows its constructor: a single 3 is a length, and three
        // empty slots joined give two commas.
        const Value three[] = {Value::integer(3)};
        a = call_value(m, cls(m, SystemClass::Array), Value::null(), three);
        ASSERT_TRUE(a);
        EXPECT_EQ(text(m, *a), ",,");
    });
}

TEST(CallHandlers, ConversionsGiveTheirArgumentBack) {
    with_machine([](Avm2& m) {
        const Value markup[] = {str(m, "<a><b/></a>")};
        auto x = construct_value(m, cls(m, SystemClass::XML), markup);
        ASSERT_TRUE(x);
        const Value same[] = {*x};
        auto called = call_value(m, cls(m, SystemClass::XML), Value::null(), same);
        ASSERT_TRUE(called);
        // Compares object identity, not content, so a copy with the same markup would fail here.
        EXPECT_EQ(called->as_object(), x->as_object());
        // Called with more than the one value, XML copies.
        const Value two[] = {*x, Value::integer(1)};
        called = call_value(m, cls(m, SystemClass::XML), Value::null(), two);
        ASSERT_TRUE(called);
        EXPECT_NE(called->as_object(), x->as_object());
        // The copy still has the whole tree, written out with two spaces for each level of depth.
        EXPECT_EQ(fmt::format("{}", xml_to_xml_string(m, called->as_object())->as_wstr()), "<a>\n  <b/>\n</a>");

        // The markup serves only as some string to name the QName. What counts is that the same
        // object comes back.
        auto q = construct_value(m, cls(m, SystemClass::QName), markup);
        ASSERT_TRUE(q);
        const Value qs[] = {*q};
        called = call_value(m, cls(m, SystemClass::QName), Value::null(), qs);
        ASSERT_TRUE(called);
        EXPECT_EQ(called->as_object(), q->as_object());
    });
}

TEST(CallHandlers, MathIsNeitherFunctionNorConstructor) {
    with_machine([](Avm2& m) {
        // Math's class object is reached through its index in the builtin unit, not through the
        // system classes that cls reads.
        auto math = class_object_of(m, m.builtin_unit->classes[builtin::class_index::Math]);
        ASSERT_TRUE(math);
        const Value one[] = {Value::integer(1)};
        auto r = call_value(m, Value::object(as_object(*math)), Value::null(), one);
        ASSERT_FALSE(r);
        // Calling Math and constructing it fail with different errors, 1075 and 1076, so the two
        // paths are checked separately.
        EXPECT_EQ(r.error().code(), 1075u);
        r = construct_value(m, Value::object(as_object(*math)), {});
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().code(), 1076u);
        // Number() is the Number 0, not an int.
        auto n = call_value(m, cls(m, SystemClass::Number), Value::null(), {});
        ASSERT_TRUE(n);
        EXPECT_EQ(n->kind(), Value::Kind::Number);
    });
}

// prettyIndent is stored unclamped: an indent that would pass the longest
// string is #1000, not an abort.
TEST(XmlText, AnIndentPastTheLongestStringIsOutOfMemory) {
    with_machine([](Avm2& m) {
        const Value markup[] = {str(m, "<a><b><c/></b></a>")};
        auto x = construct_value(m, cls(m, SystemClass::XML), markup);
        ASSERT_TRUE(x);
        // The indent grows with depth: c is two levels down, so it alone would need 2 * 2147483647
        // = 4294967294 spaces. The setting belongs to the machine and is read when the text is
        // made.
        xml_state(m).pretty_indent = 2147483647;
        auto t = xml_to_xml_string(m, x->as_object());
        ASSERT_FALSE(t);
        EXPECT_EQ(t.error().code(), 1000u);
        // The same tree is written again with an indent of 1, which shows that the failed attempt
        // left it intact.
        xml_state(m).pretty_indent = 1;
        t = xml_to_xml_string(m, x->as_object());
        ASSERT_TRUE(t);
        EXPECT_EQ(fmt::format("{}", t->as_wstr()), "<a>\n <b>\n  <c/>\n </b>\n</a>");
    });
}

TEST(CallHandlers, DateCalledIsANewDateOfTheClock) {
    with_machine([](Avm2& m) {
        // Day 11000 after 1 January 1970 is 13 February 2000, and 3600 seconds make it 01:00. The
        // machine keeps a pointer to this local, so the zone must stay alive for the calls below.
        FixedDateZone zone(0, DateTime{11000, 3600, 0});
        m.date_zone = &zone;
        // As constructor arguments these would mean 1 February 2000, since months count from 0.
        // The expected text is the clock's date, so it shows that they were ignored.
        const Value args[] = {Value::integer(2000), Value::integer(1)};
        auto d = call_value(m, cls(m, SystemClass::Date), Value::null(), args);
        ASSERT_TRUE(d);
        ASSERT_TRUE(d->is_object());
        EXPECT_EQ(d->as_object().kind, ObjectKind::DateObject);
        EXPECT_EQ(text(m, *d), "Sun Feb 13 01:00:00 GMT+0000 2000");
    });
}

// The machine's generator: the first values of a fixed clock, each a 31-bit
// integer times 2^-31.
TEST(MathRandom, StepsTheMachinesGenerator) {
    with_machine([](Avm2& m) {
        FixedDateZone zone(0, DateTime{19675, 80000, 0});
        m.date_zone = &zone;
        const NativeMethod random = natives::Math::random;
        ASSERT_TRUE(random);
        // A second generator runs beside the machine's. Both are seeded from the same fixed clock,
        // so their sequences must agree from the first value on.
        pennon_core::AvmRng model;
        // The zone's time is in milliseconds and is turned into the time point that the generator
        // takes. Here it is 19675 * 86400 + 80000 = 1700000000 seconds.
        const auto seed = std::chrono::system_clock::time_point(
            std::chrono::milliseconds(static_cast<int64_t>(time_value(zone.now()))));
        for (int i = 0; i < 1000; ++i) {
            auto v = random(m.cx, Value::undefined(), {});
            ASSERT_TRUE(v);
            const double d = v->as_number();
            // Exact equality is right here: scaling a 31-bit integer by a power of two loses
            // nothing in a double.
            EXPECT_EQ(d, model.generate_random_number(seed) * 0x1p-31) << i;
            EXPECT_GE(d, 0.0);
            // The largest possible value is (2^31 - 1) / 2^31, so 1 is never reached.
            EXPECT_LT(d, 1.0);
            // Scaled back up, the value must be whole. A generator with finer steps would fail
            // here even if its range were right.
            EXPECT_EQ(d * 0x1p31, std::floor(d * 0x1p31));
        }
        // A generator the player gives is the one stepped.
        pennon_core::AvmRng players;
        // From here on the machine steps this local generator. The check looks at its state
        // directly, which one call to random must have left nonzero.
        m.rng = &players;
        ASSERT_TRUE(random(m.cx, Value::undefined(), {}));
        EXPECT_NE(players.state(), 0u);
    });
}

}  // namespace

}  // namespace call_handlers_test
