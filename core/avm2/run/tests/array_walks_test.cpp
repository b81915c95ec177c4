// Natives that walk an array's whole length meet sparse arrays of huge
// length: the copy is refused with #1000 and the array stays, or the walk
// runs into the script time limit (#1502) on a fake clock.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "core/avm2/array_object.hpp"
#include "core/avm2/globals/array_sort.hpp"
#include "core/avm2/run/natives_library.hpp"
#include "core/avm2/run/object_calls.hpp"
#include "machine_fixture.hpp"

namespace {

using namespace pennon_core::avm2;
using avm2_test::with_machine;

NativeMethod host(const char* name) {
    for (const HostMethod& h : library_host_methods())
        if (h.name == name) return h.host;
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

const char* kWalkers[] = {"Array/join",    "Array/slice",  "Array/indexOf", "Array/lastIndexOf",
                          "Array/reverse", "Array/concat", "Array/sort",    "Array/splice"};

Result<Value> call(Avm2& m, const char* name, Value a) {
    const Value one[] = {Value::integer(1), Value::integer(1)};
    if (std::string(name) == "Array/sort") return globals::array_sort(m.cx, a, {});
    const NativeMethod f = host(name);
    EXPECT_TRUE(f) << name;
    return f(m.cx, a, std::string(name) == "Array/splice" ? std::span<const Value>(one) : std::span<const Value>());
}

TEST(ArrayWalks, AHugeSparseArrayIsRefusedAndStays) {
    with_machine([](Avm2& m) {
        for (const char* name : kWalkers) {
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
            EXPECT_EQ(array_data(a.as_object()).array.borrow()->occupied_count(), 1u) << name;
        }
    });
}

}  // namespace
