// Function's natives: Function() gives an empty function and refuses a body,
// apply's argument list, length and prototype of non-functions, and Error's
// message texts.
#include "core/avm2/globals/function.hpp"
#include "core/avm2/builtin_natives.hpp"
#include "core/avm2/run/natives.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>

#include "core/avm2/globals/error.hpp"
#include "core/avm2/native_tables.hpp"
#include "core/avm2/run/object_calls.hpp"
#include "machine_fixture.hpp"

namespace function_test {

namespace {

using namespace pennon_core::avm2;
using avm2_test::with_machine;

// Takes the full table key, class part included, because the tests below reach into Function,
// Class and Error$.
NativeMethod host(const std::string& name) {
    if (const auto i = builtin::native_method_index(name)) return machine_native_tables().methods[*i].host;
    ADD_FAILURE() << name;
    return nullptr;
}

// Folds the outcomes into one string: "#1066" for an error with that code, "u" for undefined, and
// otherwise the value's text. A thrown error and a returned value can then be checked in the same
// way.
std::string show(Avm2& m, Result<Value> r) {
    if (!r) return fmt::format("#{}", r.error().code());
    if (r->is_undefined()) return "u";
    return fmt::format("{}", to_string_full(m, *r)->as_wstr());
}

// Set by count_args: how often it ran, and how many arguments the last call received. The fixed
// answer 7 shows that apply passes the function's result on.
int g_calls = 0;
size_t g_count = 0;
Result<Value> count_args(Context&, Value, std::span<const Value> args) {
    ++g_calls;
    g_count = args.size();
    return Value::integer(7);
}

TEST(FunctionNatives, EmptyFunctionApplyAndAccessors) {
    with_machine([](Avm2& m) {
        // This handler is what runs when Function itself is called. Without arguments it gives a
        // function that can be called and returns undefined, while a body text ends in error 1066.
        const NativeCallHandler ctor = globals::function_call_handler();
        auto empty = ctor(m.cx, Value::undefined(), {});
        ASSERT_TRUE(empty);
        ASSERT_TRUE(empty->is_object());
        EXPECT_EQ(show(m, call_value(m, *empty, Value::null(), {})), "u");
        const Value body = Value::string(AvmString::make(m.cx.mc(), WStr::from_latin1("return 1")));
        EXPECT_EQ(show(m, ctor(m.cx, Value::undefined(), std::span<const Value>(&body, 1))), "#1066");

        const Value f = Value::object(avm2_test::native_function(m, &count_args));
        const NativeMethod apply = host("Function/http://adobe.com/AS3/2006/builtin::apply");
        // apply takes the receiver first and the argument list second. A null list means no
        // arguments and is not an error.
        const Value with_null[] = {Value::null(), Value::null()};
        g_calls = 0;
        EXPECT_EQ(show(m, apply(m.cx, f, std::span<const Value>(with_null))), "7");
        // No arguments: the declared default fills the one parameter.
        EXPECT_EQ(g_calls, 1);
        // The count is 1 although nothing was passed, because defaults are filled in before the
        // native runs.
        EXPECT_EQ(g_count, 1u);
        // The function f stands in as a list that is an object but not an array, which apply
        // refuses with error 1116.
        const Value with_object[] = {Value::null(), f};
        EXPECT_EQ(show(m, apply(m.cx, f, std::span<const Value>(with_object))), "#1116");

        // The receiver 3 is neither a function nor a class. Both getters answer undefined for it
        // and raise no error.
        EXPECT_EQ(show(m, host("Function/get length")(m.cx, Value::integer(3), {})), "u");
        EXPECT_EQ(show(m, host("Class/get prototype")(m.cx, Value::integer(3), {})), "u");
        auto cls = class_object_of(m, m.cx.class_defs.array);
        ASSERT_TRUE(cls);
        auto proto = host("Class/get prototype")(m.cx, Value::object(as_object(*cls)), {});
        ASSERT_TRUE(proto);
        EXPECT_TRUE(proto->is_object());
    });
}

// The library's class initialisers leave Function's prototype an empty
// function and Error's an Error, each naming its class as a hidden
// constructor.
TEST(FunctionNatives, PrototypesOfFunctionAndError) {
    with_machine([](Avm2& m) {
        // Interned because the own-property lookup and the enumerability check below both take the
        // name as a string object.
        const AvmString constructor = m.cx.strings.intern_wstr(WStr::from_latin1("constructor"));
        const ClassObject error = m.cx.system_classes.get(SystemClass::Error);
        ASSERT_TRUE(error);
        const std::pair<ClassObject, ObjectKind> cases[] = {{m.cx.function_class_object, ObjectKind::FunctionObject},
                                                            {error, ObjectKind::ErrorObject}};
        for (const auto& [cls, kind] : cases) {
            const Object proto = *cls->prototype;
            EXPECT_EQ(proto.kind, kind);
            // Both prototypes link straight to Object's prototype, although they are themselves a
            // function and an Error.
            EXPECT_EQ(proto.ptr->proto, m.cx.object_class_object->prototype);
            // Only the object's own properties are searched, so a constructor inherited from
            // Object's prototype would not satisfy the check.
            const auto c = get_own_dynamic_property(proto, constructor);
            ASSERT_TRUE(c);
            EXPECT_TRUE(c->is_object() && c->as_object() == as_object(cls));
            EXPECT_FALSE(property_is_enumerable(proto, constructor));
        }
        // Calling the prototype of Function gives undefined.
        EXPECT_EQ(show(m, call_value(m, Value::object(*m.cx.function_class_object->prototype), Value::null(), {})),
                  "u");
    });
}

TEST(ErrorNatives, MessageTexts) {
    with_machine([](Avm2& m) {
        // The method is called with undefined as its receiver and needs only the code in its
        // argument.
        const NativeMethod message = host("Error$/getErrorMessage");
        // A known code gives its number, a colon and the message. The codes -1 and 99999 have no
        // message, so the text stops after the number, with the sign kept.
        const std::pair<int32_t, const char*> cases[] = {
            {1009, "Error #1009: Cannot access a property or method of a null object reference."},
            {-1, "Error #-1"},
            {99999, "Error #99999"},
        };
        for (const auto& [code, want] : cases) {
            const Value v = Value::integer(code);
            EXPECT_EQ(show(m, message(m.cx, Value::undefined(), std::span<const Value>(&v, 1))), want);
        }
    });
}

}  // namespace

}  // namespace function_test
