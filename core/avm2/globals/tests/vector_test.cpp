// Vector natives on small fixtures: the fixed rule, element coercion before
// any change, index normalisation, concat by movie version, the callback
// walks and the call handler (including sources whose length lies).
#include "core/avm2/globals/vector.hpp"
#include "core/avm2/builtin_natives.hpp"
#include "core/avm2/run/natives.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "core/avm2/array_object.hpp"
#include "core/avm2/native_tables.hpp"
#include "core/avm2/run/object_calls.hpp"
#include "core/avm2/vector_object.hpp"
#include "machine_fixture.hpp"

namespace vector_test {

namespace {

using namespace pennon_core::avm2;
using avm2_test::with_machine;

// Looks up natives of the int vector alone; the tests run them on vectors of strings and arrays as
// well, where the element class comes from the object itself. A name with a space, such as "set
// length", goes in without the AS3 namespace.
NativeMethod host(const std::string& name) {
    // Accessors ("get length") and private names are bound as they are.
    const std::string full = name.find(' ') == std::string::npos && name.find("::") == std::string::npos
                                 ? "__AS3__.vec::Vector$int/http://adobe.com/AS3/2006/builtin::" + name
                                 : "__AS3__.vec::Vector$int/" + name;
    if (const auto i = builtin::native_method_index(full)) return machine_native_tables().methods[*i].host;
    ADD_FAILURE() << name;
    return nullptr;
}

Value str(Avm2& m, const char* s) { return Value::string(AvmString::make(m.cx.mc(), WStr::from_latin1(s))); }

// A new vector of the element class (null: `*`) holding the values.
Value make(Avm2& m, Class t, std::vector<Value> values) {
    // Applies the Vector class to the element class, constructs an empty vector and then replaces
    // its storage directly. Nothing coerces or checks the values on this path, so the caller must
    // pass values that already fit the element class.
    auto cls = vector_application(m, m.cx.system_classes.get(SystemClass::Vector), t);
    EXPECT_TRUE(cls);
    auto made = construct_value(m, Value::object(as_object(*cls)), {});
    EXPECT_TRUE(made);
    vector_data_mut(m.cx.mc(), made->as_object()).vector.borrow_mut()->storage = std::move(values);
    return *made;
}

Value ints(Avm2& m, std::vector<int> values) {
    std::vector<Value> v;
    for (int i : values) v.push_back(Value::integer(i));
    return make(m, m.cx.class_defs.int_, v);
}

// Prints undefined as u and null as z, so neither can be mistaken for the text "null" that join
// produces. Vectors print recursively, with a "fixed" prefix when their length is locked. Strings
// carry no quotes, so the number 2 and the string "2" look alike here.
std::string text(Avm2& m, Value v) {
    if (v.is_undefined()) return "u";
    if (v.is_null()) return "z";
    if (v.is_object() && v.as_object().kind == ObjectKind::VectorObject) {
        const auto& s = *vector_data(v.as_object()).vector.borrow();
        std::string out = s.is_fixed ? "fixed[" : "[";
        for (size_t i = 0; i < s.storage.size(); ++i) out += (i ? " " : "") + text(m, s.storage[i]);
        return out + "]";
    }
    return fmt::format("{}", to_string_full(m, v)->as_wstr());
}

// Hands the arguments to the native as they are, so any coercion a test sees is done by the native
// itself.
Result<Value> call(Avm2& m, const std::string& name, Value self, std::vector<Value> args) {
    return host(name)(m.cx, self, args);
}

// Sets the flag in the vector's own data, so each Value that refers to the same object sees it,
// including the caller's.
void set_fixed(Avm2& m, Value v) { vector_data_mut(m.cx.mc(), v.as_object()).vector.borrow_mut()->is_fixed = true; }

TEST(VectorNatives, FixedVectorsKeepTheirLength) {
    with_machine([](Avm2& m) {
        const Value v = ints(m, {1, 2});
        set_fixed(m, v);
        // All four get one argument for simplicity. Each must fail before it touches the storage,
        // which the final check on the contents confirms.
        for (const char* name : {"push", "pop", "shift", "removeAt"}) {
            auto r = call(m, name, v, {Value::integer(0)});
            ASSERT_FALSE(r) << name;
            EXPECT_EQ(r.error().code(), 1126u) << name;
        }
        // The vector already has length 2, so this shows that setting the length of a fixed vector
        // fails even when nothing would change.
        auto r = call(m, "set length", v, {Value::integer(2)});
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().code(), 1126u);
        // unshift of nothing, reverse and splice pass.
        EXPECT_TRUE(call(m, "unshift", v, {}));
        // Reverse keeps the length and so is allowed. It turns 1 2 into 2 1.
        EXPECT_TRUE(call(m, "reverse", v, {}));
        // Splice is let through although it shortens the vector: it takes the 2 now at index 0 and
        // leaves 1, still fixed. Had one of the refused calls changed the contents, the last text
        // would differ.
        ASSERT_TRUE(call(m, "splice", v, {Value::integer(0), Value::integer(1)}));
        EXPECT_EQ(text(m, v), "fixed[1]");
    });
}

TEST(VectorNatives, DocumentedResults) {
    with_machine([](Avm2& m) {
        // Holds both what the method returns and what the vector looks like afterwards, so a
        // method that should leave its receiver alone, such as slice, is checked for that too.
        struct Case {
            std::vector<int> v;
            const char* method;
            std::vector<Value> args;
            const char* result;
            const char* after;
        };
        // Negative indices count from the end: removeAt(-1) on three elements takes index 2, and
        // insertAt(-1) on two inserts at index 1. insertAt(10) is clamped to the end. indexOf(1,
        // -2) on four elements starts at index 2 and so misses the 1 at index 0. splice(1, -1)
        // removes up to the last element, giving 2 3 and leaving 1 4. push coerces 2.9 to 2 and
        // "5" to 5, then returns the new length, 4.
        const Case cases[] = {
            {{1, 2, 3}, "removeAt", {Value::integer(-1)}, "3", "[1 2]"},
            {{1, 2}, "insertAt", {Value::integer(10), Value::integer(9)}, "u", "[1 2 9]"},
            {{1, 2}, "insertAt", {Value::integer(-1), Value::integer(9)}, "u", "[1 9 2]"},
            {{1, 2, 3, 4}, "indexOf", {Value::integer(1), Value::integer(-2)}, "-1", "[1 2 3 4]"},
            {{1, 2, 3, 4}, "indexOf", {Value::integer(4), Value::integer(-2)}, "3", "[1 2 3 4]"},
            {{1, 2, 3}, "lastIndexOf", {Value::integer(1), Value::number(-100)}, "0", "[1 2 3]"},
            {{1, 2, 3, 4}, "splice", {Value::integer(1), Value::integer(-1)}, "[2 3]", "[1 4]"},
            {{1, 2, 3}, "splice", {Value::integer(1), Value::integer(0), Value::integer(7)}, "[]", "[1 7 2 3]"},
            {{1, 2, 3}, "slice", {Value::integer(-2)}, "[2 3]", "[1 2 3]"},
            {{}, "pop", {}, "0", "[]"},
            {{3}, "unshift", {Value::integer(1), Value::integer(2)}, "3", "[1 2 3]"},
            {{1, 2}, "push", {Value::number(2.9), str(m, "5")}, "4", "[1 2 2 5]"},
            {{1, 2}, "join", {Value::null()}, "1null2", "[1 2]"},
        };
        for (const Case& c : cases) {
            // A fresh vector for each row, because most of these methods change their receiver.
            const Value v = ints(m, c.v);
            auto r = call(m, c.method, v, c.args);
            ASSERT_TRUE(r) << c.method;
            EXPECT_EQ(text(m, *r), c.result) << c.method;
            EXPECT_EQ(text(m, v), c.after) << c.method;
        }
        // An index equal to the length is already out of range, while insertAt takes one past the
        // end.
        auto r = call(m, "removeAt", ints(m, {1, 2}), {Value::integer(2)});
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().code(), 1125u);
        // Strings: removal of nothing is undefined, null elements print "null".
        const Value s = make(m, m.cx.class_defs.string, {Value::null(), str(m, "a")});
        EXPECT_EQ(text(m, *call(m, "join", s, {})), "null,a");
        // What pop gives on an empty vector depends on the element class: undefined for strings
        // here, 0 for int in the table above.
        const Value empty = make(m, m.cx.class_defs.string, {});
        EXPECT_EQ(text(m, *call(m, "pop", empty, {})), "u");
        // A failing coercion leaves the vector as it was.
        const Value typed = make(m, m.cx.class_defs.array, {});
        // Null fits an Array element but 3 doesn't, so the second argument fails after the first
        // was accepted. The vector must still be empty, which means all arguments are coerced
        // before the first is stored.
        auto bad = call(m, "push", typed, {Value::null(), Value::integer(3)});
        ASSERT_FALSE(bad);
        EXPECT_EQ(bad.error().code(), 1034u);
        EXPECT_EQ(text(m, typed), "[]");
    });
}

TEST(VectorNatives, ConcatByVersionAndClass) {
    with_machine([](Avm2& m) {
        const Value a = ints(m, {1}), b = ints(m, {2, 3}), c = ints(m, {4, 5});
        // From 11 on, the arguments are appended in the order given. Under 10 the last argument
        // comes first, 4 5 before 2 3, though the elements within one argument keep their order.
        m.cx.swf_version = 11;
        EXPECT_EQ(text(m, *call(m, "concat", a, {b, c})), "[1 2 3 4 5]");
        m.cx.swf_version = 10;
        EXPECT_EQ(text(m, *call(m, "concat", a, {b, c})), "[1 4 5 2 3]");
        m.cx.swf_version = 11;
        auto r = call(m, "concat", a, {Value::null()});
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().code(), 1009u);
        // The element class has to match, not just the values: a uint vector holding 1 is refused
        // although 1 would fit an int.
        r = call(m, "concat", a, {make(m, m.cx.class_defs.uint_, {Value::integer(1)})});
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().code(), 1034u);
        const Value f = ints(m, {1});
        set_fixed(m, f);
        // Appending nothing to a fixed vector works and the result is fixed as well. Two more
        // elements, as in the next call, fail with 1126.
        EXPECT_EQ(text(m, *call(m, "concat", f, {ints(m, {})})), "fixed[1]");
        r = call(m, "concat", f, {b});
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().code(), 1126u);
    });
}

TEST(VectorNatives, NullCallbacks) {
    with_machine([](Avm2& m) {
        const Value v = make(m, m.cx.class_defs.number, {Value::number(1), Value::number(2), Value::number(3)});
        // A lookup of its own, since this test uses the natives bound for Vector$double and host
        // searches those of Vector$int.
        auto host_of = [](const char* name) {
            if (const auto i = builtin::native_method_index(
                    std::string("__AS3__.vec::Vector$double/http://adobe.com/AS3/2006/builtin::") + name))
                return machine_native_tables().methods[*i].host;
            return NativeMethod{};
        };
        // Null in place of a function is no error. map gives a vector of the same length filled
        // with the element default 0, filter keeps nothing, and every answers true.
        const Value none[] = {Value::null()};
        EXPECT_EQ(text(m, *host_of("map")(m.cx, v, std::span<const Value>(none))), "[0 0 0]");
        EXPECT_EQ(text(m, *host_of("filter")(m.cx, v, std::span<const Value>(none))), "[]");
        EXPECT_EQ(text(m, *host_of("every")(m.cx, v, std::span<const Value>(none))), "true");
    });
}

// Moves one second forward at each reading, so a time limit is reached after a few readings and
// the test needn't wait. The counter is static and so never goes back between runs.
std::chrono::nanoseconds fake_now() {
    static int64_t ticks = 0;
    return std::chrono::seconds(++ticks);
}

TEST(VectorCall, ConvertsAndRefuses) {
    with_machine([](Avm2& m) {
        auto cls = vector_application(m, m.cx.system_classes.get(SystemClass::Vector), m.cx.class_defs.int_);
        ASSERT_TRUE(cls);
        const Value vint = Value::object(as_object(*cls));
        const NativeCallHandler call_handler = globals::vector_call_handler();
        const Value same = ints(m, {1});
        const Value one[] = {same};
        // Calling the class on a vector of that same class returns the very same object, not a
        // copy.
        EXPECT_EQ(call_handler(m.cx, vint, std::span<const Value>(one))->as_object(), same.as_object());
        // An array is converted element by element to the vector's class: the string "2" becomes 2
        // and 3.7 is cut to 3.
        const Value source[] = {Value::object(new_array(m, {Value::integer(1), str(m, "2"), Value::number(3.7)}))};
        EXPECT_EQ(text(m, *call_handler(m.cx, vint, std::span<const Value>(source))), "[1 2 3]");
        // The call takes exactly one argument; two give 1112 even though both are vectors of the
        // right class.
        const Value two[] = {same, same};
        auto r = call_handler(m.cx, vint, std::span<const Value>(two));
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().code(), 1112u);
        // A plain number is no source of elements and is refused with 1034. It isn't read as a
        // length, as a constructor argument would be.
        const Value five[] = {Value::integer(5)};
        r = call_handler(m.cx, vint, std::span<const Value>(five));
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().code(), 1034u);

        // An object claiming 2^31 - 1 elements: nothing is reserved for the
        // claim, and the walk ends at the time limit.
        m.now = &fake_now;
        // Starts the run after the clock is replaced, so the time limit is measured on the fake
        // clock.
        m.begin_run();
        const Object liar = new_array(m, {});
        // Gives the array a huge length without storing an element. If the handler reserved space
        // for the claimed length, it would ask for about two thousand million values.
        ASSERT_TRUE(array_data_mut(m.cx.mc(), liar).array.borrow_mut()->set_length(0x7fffffff));
        const Value claim[] = {Value::object(liar)};
        r = call_handler(m.cx, vint, std::span<const Value>(claim));
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().code(), 1502u);
        // The same for a plain object {length: 0x7fffffff}.
        m.begin_run();
        // Here the length is an ordinary property and not array storage, so the handler reaches it
        // by another path. The run is started anew because the walk before used up its time.
        const Object plain = new_object(m.cx, m.cx.object_class_object);
        const Namespace pub = Namespace::make_public(m.cx.mc(), m.cx.strings.common().empty(), ApiVersion::AllVersions);
        ASSERT_TRUE(set_property_value(m, Value::object(plain),
                                       Multiname::plain(pub, m.cx.strings.intern_wstr(WStr::from_latin1("length"))),
                                       Value::integer(0x7fffffff)));
        const Value object_claim[] = {Value::object(plain)};
        r = call_handler(m.cx, vint, std::span<const Value>(object_claim));
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().code(), 1502u);
    });
}

}  // namespace

}  // namespace vector_test
