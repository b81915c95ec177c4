// Object's natives: the prototype test from the value itself and through the
// primitives' classes, own properties of primitives, the object texts by
// kind, and setPropertyIsEnumerable on a primitive.
#include "core/avm2/globals/object.hpp"
#include "core/avm2/builtin_natives.hpp"
#include "core/avm2/run/natives.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>

#include "core/avm2/native_tables.hpp"
#include "core/avm2/run/object_calls.hpp"
#include "machine_fixture.hpp"

namespace object_test {

namespace {

using namespace pennon_core::avm2;
using avm2_test::with_machine;

// The name's index in the builtin list also picks the entry in the machine's native table, so a
// test can call the native directly without running script. An unknown name records a failure that
// shows the name and yields null.
NativeMethod host(const std::string& name) {
    if (const auto i = builtin::native_method_index(name)) return machine_native_tables().methods[*i].host;
    ADD_FAILURE() << name;
    return nullptr;
}

Value str(Avm2& m, const char* s) { return Value::string(AvmString::make(m.cx.mc(), WStr::from_latin1(s))); }

// Errors come back as "#" and their code, such as "#1056", so one string comparison checks both
// outcomes.
std::string show(Avm2& m, Result<Value> r) {
    if (!r) return fmt::format("#{}", r.error().code());
    return fmt::format("{}", to_string_full(m, *r)->as_wstr());
}

TEST(ObjectNatives, PrototypeTestOwnPropertiesAndTexts) {
    with_machine([](Avm2& m) {
        const NativeMethod is_proto = host("Object/http://adobe.com/AS3/2006/builtin::isPrototypeOf");
        const NativeMethod has_own = host("Object/http://adobe.com/AS3/2006/builtin::hasOwnProperty");
        const NativeMethod text = host("Object$/private::_toString");
        const Value object_proto = Value::object(*m.cx.object_class_object->prototype);
        const Value plain = Value::object(new_array(m, {}));
        const Value five = Value::integer(5);
        // An array counts as its own prototype here, because the test starts at the value and not
        // one step up its chain.
        EXPECT_EQ(show(m, is_proto(m.cx, plain, std::span<const Value>(&plain, 1))), "true");
        // The primitive 5 has no chain of its own; the walk goes through its class's prototype and
        // ends at Object's.
        EXPECT_EQ(show(m, is_proto(m.cx, object_proto, std::span<const Value>(&five, 1))), "true");
        const Value nothing[] = {Value::null()};
        // Null has no chain to walk, and in the next check a primitive receiver is no object's
        // prototype. Both give false, not an error.
        EXPECT_EQ(show(m, is_proto(m.cx, object_proto, std::span<const Value>(nothing))), "false");
        EXPECT_EQ(show(m, is_proto(m.cx, five, std::span<const Value>(&plain, 1))), "false");

        const Value length = str(m, "length"), other = str(m, "nothing");
        EXPECT_EQ(show(m, has_own(m.cx, str(m, "abc"), std::span<const Value>(&length, 1))), "true");
        EXPECT_EQ(show(m, has_own(m.cx, str(m, "abc"), std::span<const Value>(&other, 1))), "false");

        const Value values[] = {Value::boolean(true), five, plain, str(m, "s")};
        // The integer 5 is named by the common Number, not by its own integer kind.
        const char* texts[] = {"[object Boolean]", "[object Number]", "[object Array]", "[object String]"};
        for (size_t i = 0; i < std::size(values); ++i)
            EXPECT_EQ(show(m, text(m.cx, Value::undefined(), std::span<const Value>(&values[i], 1))), texts[i]);
        auto cls = class_object_of(m, m.cx.class_defs.array);
        ASSERT_TRUE(cls);
        // A class object has its own form of text, different from that of an instance such as
        // plain above.
        const Value array_class = Value::object(as_object(*cls));
        EXPECT_EQ(show(m, text(m.cx, Value::undefined(), std::span<const Value>(&array_class, 1))), "[class Array]");
        const Value fn = Value::object(avm2_test::native_function(m, text));
        const std::string f = show(m, text(m.cx, Value::undefined(), std::span<const Value>(&fn, 1)));
        // rfind with position 0 matches only at the start, so the number after the dash is left
        // open. The next check rules out 0.
        EXPECT_EQ(f.rfind("[object Function-", 0), 0u) << f;
        EXPECT_NE(f, "[object Function-0]");

        // The arguments are the value, the property name and the flag. The value 5 can hold no
        // dynamic property, so the call fails with 1056.
        const Value name_and_flag[] = {five, str(m, "x"), Value::boolean(false)};
        EXPECT_EQ(show(m, host("Object$/private::_setPropertyIsEnumerable")(m.cx, Value::undefined(),
                                                                            std::span<const Value>(name_and_flag))),
                  "#1056");
    });
}

// new Object(x) gives x itself unless it is undefined or null.
TEST(ObjectNatives, ConstructorKeepsValues) {
    with_machine([](Avm2& m) {
        const Value object_class = Value::object(as_object(m.cx.object_class_object));
        const Value five = Value::integer(5);
        auto r = construct_value(m, object_class, std::span<const Value>(&five, 1));
        ASSERT_TRUE(r);
        // The debug text shows the kind as well as the value, so a wrapper object around 5 would
        // not pass.
        EXPECT_EQ(r->debug(), "Integer(5)");
        const Value null = Value::null();
        r = construct_value(m, object_class, std::span<const Value>(&null, 1));
        ASSERT_TRUE(r);
        ASSERT_TRUE(r->is_object());
        // For null the constructor makes a fresh plain object.
        EXPECT_EQ(r->as_object().kind, ObjectKind::ScriptObject);
        // Calling the class as a function, with null as receiver, keeps 5 just as construction
        // does.
        r = call_value(m, object_class, Value::null(), std::span<const Value>(&five, 1));
        ASSERT_TRUE(r);
        EXPECT_EQ(r->debug(), "Integer(5)");
    });
}

}  // namespace

}  // namespace object_test
