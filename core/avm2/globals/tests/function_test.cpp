// Function's natives: Function() gives an empty function and refuses a body,
// apply's argument list, length and prototype of non-functions, and Error's
// message texts.
#include "core/avm2/globals/function.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>

#include "core/avm2/globals/error.hpp"
#include "core/avm2/native_tables.hpp"
#include "core/avm2/run/object_calls.hpp"
#include "machine_fixture.hpp"

namespace {

using namespace pennon_core::avm2;
using avm2_test::with_machine;

NativeMethod host(std::span<const HostMethod> hosts, const std::string& name) {
    for (const HostMethod& h : hosts)
        if (h.name == name) return h.host;
    ADD_FAILURE() << name;
    return nullptr;
}

std::string show(Avm2& m, Result<Value> r) {
    if (!r) return fmt::format("#{}", r.error().code());
    if (r->is_undefined()) return "u";
    return fmt::format("{}", to_string_full(m, *r)->as_wstr());
}

int g_calls = 0;
size_t g_count = 0;
Result<Value> count_args(Context&, Value, std::span<const Value> args) {
    ++g_calls;
    g_count = args.size();
    return Value::integer(7);
}

TEST(FunctionNatives, EmptyFunctionApplyAndAccessors) {
    with_machine([](Avm2& m) {
        const auto fns = globals::function_host_methods();
        const NativeCallHandler ctor = globals::function_call_handler();
        auto empty = ctor(m.cx, Value::undefined(), {});
        ASSERT_TRUE(empty);
        ASSERT_TRUE(empty->is_object());
        EXPECT_EQ(show(m, call_value(m, *empty, Value::null(), {})), "u");
        const Value body = Value::string(AvmString::make(m.cx.mc(), WStr::from_latin1("return 1")));
        EXPECT_EQ(show(m, ctor(m.cx, Value::undefined(), std::span<const Value>(&body, 1))), "#1066");

        const Value f = Value::object(avm2_test::native_function(m, &count_args));
        const NativeMethod apply = host(fns, "Function/apply");
        const Value with_null[] = {Value::null(), Value::null()};
        g_calls = 0;
        EXPECT_EQ(show(m, apply(m.cx, f, std::span<const Value>(with_null))), "7");
        // No arguments: the declared default fills the one parameter.
        EXPECT_EQ(g_calls, 1);
        EXPECT_EQ(g_count, 1u);
        const Value with_object[] = {Value::null(), f};
        EXPECT_EQ(show(m, apply(m.cx, f, std::span<const Value>(with_object))), "#1116");

        EXPECT_EQ(show(m, host(fns, "Function/get length")(m.cx, Value::integer(3), {})), "u");
        EXPECT_EQ(show(m, host(fns, "Class/get prototype")(m.cx, Value::integer(3), {})), "u");
        auto cls = class_object_of(m, m.cx.class_defs.array);
        ASSERT_TRUE(cls);
        auto proto = host(fns, "Class/get prototype")(m.cx, Value::object(as_object(*cls)), {});
        ASSERT_TRUE(proto);
        EXPECT_TRUE(proto->is_object());
    });
}

TEST(ErrorNatives, MessageTexts) {
    with_machine([](Avm2& m) {
        const NativeMethod message = host(globals::error_host_methods(), "Error$/getErrorMessage");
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
