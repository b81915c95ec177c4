// Natives that walk an array's whole length meet sparse arrays of huge
// length: the copy is refused with #1000 and the array stays, or the walk
// runs into the script time limit (#1502) on a fake clock; so does a long
// replacer list of JSON.stringify.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "core/avm2/array_object.hpp"
#include "core/avm2/builtin_natives.hpp"
#include "core/avm2/globals/array.hpp"
#include "core/avm2/globals/array_sort.hpp"
#include "core/avm2/globals/json.hpp"
#include "core/avm2/run/natives.hpp"
#include "core/avm2/run/object_calls.hpp"
#include "machine_fixture.hpp"

namespace array_walks_test {

namespace {

using namespace pennon_core::avm2;
using avm2_test::with_machine;

// "Array/join" names Array's AS3-namespace method.
NativeMethod host(const char* name) {
    std::string qualified(name);
    qualified.insert(qualified.find('/') + 1, "http://adobe.com/AS3/2006/builtin::");
    if (const auto i = builtin::native_method_index(qualified)) return machine_native_tables().methods[*i].host;
    return nullptr;
}

Value sparse_array(Avm2& m, uint64_t length) {
    ArrayStorage s;
    EXPECT_TRUE(s.set(3, Value::integer(1)));
    EXPECT_TRUE(s.set_length(length));
    const Object a = new_array(m, {});
    *array_data_mut(m.cx.mc(), a).array.borrow_mut() = std::move(s);
    return Value::object(a);
}

// Natives whose buffers grow with the length.
const char* kBuffered[] = {"Array/join", "Array/slice", "Array/sort", "Array/splice"};
// Natives that read every position.
const char* kWalkers[] = {"Array/join",        "Array/slice", "Array/indexOf",
                          "Array/lastIndexOf", "Array/sort",  "Array/splice"};

Result<Value> call(Avm2& m, const char* name, Value a) {
    const Value one[] = {Value::integer(1), Value::integer(1)};
    // A needle no position holds.
    const Value absent[] = {Value::integer(7)};
    if (std::string(name) == "Array/sort") return globals::array_sort(m.cx, a, {});
    const NativeMethod f = host(name);
    EXPECT_TRUE(f) << name;
    const std::string n(name);
    if (n == "Array/splice") return f(m.cx, a, std::span<const Value>(one));
    if (n == "Array/indexOf" || n == "Array/lastIndexOf") return f(m.cx, a, std::span<const Value>(absent));
    return f(m.cx, a, {});
}

TEST(ArrayWalks, AHugeSparseArrayIsRefusedAndStays) {
    with_machine([](Avm2& m) {
        for (const char* name : kBuffered) {
            const Value a = sparse_array(m, 4294967295u);
            auto r = call(m, name, a);
            ASSERT_FALSE(r) << name;
            EXPECT_EQ(r.error().code(), 1000u) << name;
            const auto s = array_data(a.as_object()).array.borrow();
            EXPECT_EQ(s->length(), 4294967295u) << name;
            EXPECT_EQ(s->occupied_count(), 1u) << name;
        }
    });
}

std::chrono::nanoseconds fake_now() {
    static int64_t ticks = 0;
    return std::chrono::seconds(++ticks);
}

TEST(ArrayWalks, LongWalksEndAtTheTimeLimit) {
    with_machine([](Avm2& m) {
        m.now = &fake_now;
        for (const char* name : kWalkers) {
            // Each clock reading (every 10,000 checks) is a second later.
            m.begin_run();
            const Value a = sparse_array(m, 1'000'000);
            auto r = call(m, name, a);
            ASSERT_FALSE(r) << name;
            EXPECT_EQ(r.error().code(), 1502u) << name;
            // splice keeps the holes it has already rewritten, as after any
            // failed read of a hole; the others have changed nothing.
            const uint64_t count = array_data(a.as_object()).array.borrow()->occupied_count();
            if (std::string(name) == "Array/splice") EXPECT_GT(count, 1u);
            else EXPECT_EQ(count, 1u) << name;
        }
    });
}

// A replacer list is read again for every object written: a long sparse one
// ends JSON.stringify at the time limit instead of inside the native.
TEST(ArrayWalks, ALongReplacerListEndsAtTheTimeLimit) {
    with_machine([](Avm2& m) {
        m.now = &fake_now;
        m.begin_run();
        const Value doc = std::get<Value>(globals::json_parse_text(
            m.cx, AvmString::make(m.cx.mc(), pennon_wstr::WStr::from_latin1("[{\"a\":1},{\"b\":2}]"))));
        const Value args[] = {doc, sparse_array(m, 100'000'000)};
        auto r = globals::json_stringify()(m.cx, Value::undefined(), std::span<const Value>(args));
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().code(), 1502u);
    });
}

// reverse and concat step over gaps: a huge sparse array costs its elements.
TEST(ArrayWalks, ReverseAndConcatStepOverGaps) {
    with_machine([](Avm2& m) {
        const Value a = sparse_array(m, 4294967295u);
        ASSERT_TRUE(host("Array/reverse")(m.cx, a, {}));
        {
            const auto s = array_data(a.as_object()).array.borrow();
            EXPECT_TRUE(s->is_sparse());
            EXPECT_EQ(s->length(), 4294967295u);
            EXPECT_EQ(s->next_present(0), 0u);
            EXPECT_EQ(s->occupied_count(), 1u);
        }
        const Value more[] = {a, Value::integer(9)};
        auto c = host("Array/concat")(m.cx, sparse_array(m, 10), std::span<const Value>(more));
        ASSERT_TRUE(c);
        const auto s = array_data(c->as_object()).array.borrow();
        EXPECT_EQ(s->length(), uint64_t{10} + 4294967295u + 1u);
        EXPECT_EQ(s->occupied_count(), 3u);
        EXPECT_EQ(s->next_present(4), 10u);
        EXPECT_EQ(s->get(uint64_t{10} + 4294967295u)->debug(), "Integer(9)");
    });
}

}  // namespace

}  // namespace array_walks_test
