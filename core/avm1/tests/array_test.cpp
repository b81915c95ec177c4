// Array elements, holes, enumeration order, the bulk moves, and the Array
// natives, with the length mend: loops over a script length run on the
// script clock.
#include <gtest/gtest.h>

#include <functional>

#include "core/avm1/array_builder.hpp"
#include "core/avm1/globals/array.hpp"
#include "core/avm1/globals/class_bindings.hpp"
#include "core/avm1/globals/elements.hpp"
#include "core/avm1/object_data.hpp"
#include "core/avm1/property_map.hpp"
#include "fixture.hpp"
#include "platform/clock.hpp"

namespace array_test {

using namespace avm1_test;
namespace arr = pennon_core::avm1::globals::array;

namespace {

using pennon_wstr::WStr;
// Wraps a byte literal for the lookups that take a WStr. The bytes are read as Latin-1, so the
// ASCII names used here stay as they are.
WStr w(const char* s) { return WStr::from_latin1(s); }

// A global object with an Array class, so that built arrays get the
// prototype and constructor.
Object install_array(Env& env) {
    // The same proto goes into the constructor and so reaches built arrays, which is why PopEdges
    // can plant an element on it through the constructor's "prototype". The global has to be in
    // env.host before a test builds its first array, so the tests that build arrays through from()
    // call install_array ahead of it.
    Object global = env.plain();
    Object proto = env.plain();
    Object ctor =
        FunctionObject::build(env.mc, FunctionData::of_native(arr::array, arr::constructor), std::nullopt, proto);
    global.define_value(env.mc, env.str("Array"), Value::object(ctor), attr::DONT_ENUM);
    env.host.global = global;
    return ctor;
}

// "a,b,,d" style text of elements 0..length-1 with holes empty, plus the
// length, e.g. "[1,,3] 3".
std::string dump(Env& env, Activation& a, Object o) {
    // A stored undefined prints as "u" and a hole as nothing, so the text tells the two apart:
    // elements 1, hole, undefined give "[1,,u] 3". Many expectations below rest on that
    // difference.
    std::string out = "[";
    const int32_t len = *o.length(a);
    // The cap of 64 keeps a huge script length from running the loop for long. A negative length
    // skips the loop, so an array of length -3 reads "[] -3". The length printed at the end is the
    // full one in both cases.
    for (int32_t i = 0; i < len && i < 64; ++i) {
        if (i) out += ",";
        // The comma is already written when a hole is skipped, so a hole still takes its place
        // between separators.
        if (!o.has_element(a, i)) continue;
        const Value v = o.get_element(a, i);
        out += v.is_undefined() ? "u" : utf8(*v.coerce_to_string(a));
    }
    return out + "] " + std::to_string(len);
}

Object from(Env& env, Activation& a, std::vector<Value> values) { return ArrayBuilder::make(a).with(a, values); }

std::vector<Value> nums(std::initializer_list<double> l) {
    std::vector<Value> v;
    for (double d : l) v.push_back(Value::number(d));
    return v;
}

// Follows the link between elements and length from both sides: writing an element may raise the
// length, and assigning a smaller length deletes elements. Each step starts from the state the one
// before left, so the numbers depend on the order.
TEST(ArrayElements, LengthAndHoles) {
    with_env([](Env& env) {
        install_array(env);
        auto a = env.act(8);
        Object arr = from(env, a, nums({1, 2, 3}));
        // set_element past the end grows the length and leaves holes.
        ASSERT_TRUE(arr.set_element(a, 10, Value::number(9)));
        // The length is the highest index plus one: 10 + 1 = 11, with indices 3 to 9 left as
        // holes.
        EXPECT_EQ(*arr.length(a), 11);
        EXPECT_FALSE(arr.has_element(a, 5));
        // Assignment keeps the length in step.
        ASSERT_TRUE(arr.set(env.str("length"), Value::number(2), a));
        // Going from 11 to 2 removes both the third element and the one at index 10, which the
        // check on has_element confirms.
        EXPECT_EQ(dump(env, a, arr), "[1,2] 2");
        EXPECT_FALSE(arr.has_element(a, 10));
        ASSERT_TRUE(arr.set(env.str("5"), Value::number(6), a));
        EXPECT_EQ(*arr.length(a), 6);
        // A name with a leading space still counts as index 7 for the length, which becomes 8, yet
        // the property can be looked up under its spelling with the space.
        ASSERT_TRUE(arr.set(env.str(" 7"), Value::number(8), a));
        EXPECT_EQ(*arr.length(a), 8);
        EXPECT_TRUE(arr.get_data(w(" 7"), 8).has_value());
        // "-1" is stored as an ordinary property; no index comes of it, so the length stays 8.
        ASSERT_TRUE(arr.set(env.str("-1"), Value::number(0), a));
        EXPECT_EQ(*arr.length(a), 8);
        // set_length on a String length deletes nothing.
        Object s = env.array();
        // The length is replaced by the String "3" while an element sits at index 1. Calling
        // set_length with 0 would delete that element if the old length were a Number; here the
        // element survives and the length still becomes the Number 0.
        s.define_value(env.mc, env.str("length"), env.s("3"), 0);
        s.define_value(env.mc, env.str("1"), Value::number(1), 0);
        s.set_length(env.mc, 8, 0);
        EXPECT_TRUE(s.has_element(a, 1));
        EXPECT_EQ(s.get_data(w("length"), 8)->get_number(), 0);
    });
}

// Covers the two ways delete_array_elements_in_range can work, chosen by how the range compares
// with what the array holds: a range of a million over two elements, and a range of four over
// four. Both must leave an element marked DONT_DELETE in place.
TEST(ArrayElements, RangeDeleteBothWaysKeepsDontDelete) {
    with_env([](Env& env) {
        install_array(env);
        auto a = env.act(8);
        Object arr = from(env, a, nums({1, 2}));
        arr.set_attributes(env.mc, w("1"), attr::DONT_DELETE, 0);
        arr.delete_array_elements_in_range(a, 0, 1000000);  // through the map
        EXPECT_FALSE(arr.has_element(a, 0));
        EXPECT_TRUE(arr.has_element(a, 1));
        Object dense = from(env, a, nums({1, 2, 3, 4}));
        dense.set_attributes(env.mc, w("2"), attr::DONT_DELETE, 0);
        dense.delete_array_elements_in_range(a, 0, 4);  // index by index
        // The element holding 3 stays at index 2 and the other three become holes. The range
        // deletion removes elements without shortening the array, so the length is still 4.
        EXPECT_EQ(dump(env, a, dense), "[,,3,] 4");
    });
}

// move_array_elements answers in two layers: the outer result fails when the script fails, and the
// inner optional is empty when the fast path declines. That is why the checks test both first and
// *first before reading the removed value.
TEST(ArrayElements, ShiftAndUnshiftMoves) {
    with_env([](Env& env) {
        install_array(env);
        auto a = env.act(8);
        Object arr = from(env, a, {env.s("a"), Value(), env.s("c")});
        arr.delete_element(a, 1);
        auto first = arr.move_array_elements(a, true, {});
        ASSERT_TRUE(first && *first);
        EXPECT_EQ(utf8((*first)->get_string()), "a");
        // The hole at index 1 is read as undefined while moving down and is then stored at index 0
        // as a real element, so the text shows "u" where the source had nothing.
        EXPECT_EQ(dump(env, a, arr), "[u,c] 2");
        // unshift appends the moved elements 2, 1, 0 in that order.
        Object ab = from(env, a, {env.s("a"), env.s("b")});
        // The span passed below points at this local, so the value has to be a named variable that
        // outlives the call.
        const Value x = env.s("x");
        auto r = ab.move_array_elements(a, false, std::span<const Value>(&x, 1));
        ASSERT_TRUE(r && *r);
        EXPECT_EQ(dump(env, a, ab), "[x,a,b] 3");
        std::vector<std::string> order;
        // own_properties lists the newest entry first, so elements appended as 2, 1, 0 come back
        // as 0, 1, 2. The order is visible to scripts through enumeration, which makes it part of
        // the result.
        for (auto& [n, v] : ab.own_properties(env.mc)) order.push_back(utf8(n));
        EXPECT_EQ(order, (std::vector<std::string>{"0", "1", "2"}));  // newest first
        // A DONT_ENUM element declines the fast path.
        Object odd = from(env, a, nums({1, 2}));
        odd.set_attributes(env.mc, w("0"), attr::DONT_ENUM, 0);
        auto declined = odd.move_array_elements(a, true, {});
        // Declining is no error: the outer result holds a value and the optional inside is empty,
        // which leaves the move to the caller.
        ASSERT_TRUE(declined);
        EXPECT_FALSE(*declined);
    });
}

// A plain array's shift moves its run's values in place: the run stays
// whole (the element-by-element move scatters it), and what shift gives
// and leaves are as before.
TEST(ArrayElements, ShiftKeepsAPlainArraysRun) {
    with_env([](Env& env) {
        install_array(env);
        auto a = env.act(8);
        std::vector<Value> values;
        for (int i = 0; i < 2000; ++i) values.push_back(Value::number(i));
        Object big = from(env, a, values);
        for (int i = 0; i < 1500; ++i) {
            // Element i holds the number i, so the shift of round i must give i. After 1,500
            // rounds the values 1500 to 1999 remain at indices 0 to 499.
            auto first = arr::shift(a, big, {});
            ASSERT_TRUE(first);
            ASSERT_EQ(first->get_number(), i);
        }
        const auto& props = big.ptr()->properties;
        EXPECT_EQ(props.run_len(), 500u);
        EXPECT_TRUE(props.run_whole());
        EXPECT_EQ(*big.length(a), 500);
        EXPECT_EQ(big.get_element(a, 0).get_number(), 1500);
        EXPECT_EQ(big.get_element(a, 499).get_number(), 1999);
        EXPECT_FALSE(big.has_element(a, 500));
        // The ids are fresh, in element order, as the moves defining them
        // one by one gave.
        const uint32_t id0 = props.value(props.find(w("0"), true)).id;
        EXPECT_EQ(props.value(props.find(w("499"), true)).id, id0 + 499);
        // Pushes, pops and shifts mixed (a tail after the run, a run that
        // empties) give what a queue gives.
        Object queue = from(env, a, nums({0, 1, 2}));
        std::vector<double> model = {0, 1, 2};
        double next = 3;
        for (int step = 0; step < 300; ++step) {
            // In a block of five steps the term step * 7 reaches each of the five remainders once,
            // and step / 5 shifts the order from block to block. That gives two pushes, one pop
            // and two shifts per block, so the queue drains by one while it has enough: starting
            // from three values it is emptied by the pop at step 10, and the shift at step 11
            // meets an empty array.
            const int op = (step * 7 + step / 5) % 5;
            if (op < 2) {
                // The value is taken before next++ in the model's push, so the array and the model
                // receive the same number.
                const Value v = Value::number(next);
                ASSERT_TRUE(arr::push(a, queue, std::span<const Value>(&v, 1)));
                model.push_back(next++);
            } else if (op == 2) {
                const Value got = *arr::pop(a, queue, {});
                if (model.empty()) {
                    EXPECT_TRUE(got.is_undefined());
                } else {
                    EXPECT_EQ(got.get_number(), model.back());
                    model.pop_back();
                }
            } else {
                const Value got = *arr::shift(a, queue, {});
                if (model.empty()) {
                    EXPECT_TRUE(got.is_undefined());
                } else {
                    EXPECT_EQ(got.get_number(), model.front());
                    model.erase(model.begin());
                }
            }
            ASSERT_EQ(*queue.length(a), static_cast<int32_t>(model.size()));
            for (size_t i = 0; i < model.size(); ++i)
                ASSERT_EQ(queue.get_element(a, static_cast<int32_t>(i)).get_number(), model[i]) << step;
            // Nothing may be left behind at the index just past the end, where a removed or moved
            // value would show up.
            ASSERT_FALSE(queue.has_element(a, static_cast<int32_t>(model.size()))) << step;
        }
        // Names after the elements (enough for a hash index) come before
        // them after, as defining the elements again puts them last.
        Object named = from(env, a, nums({1, 2, 3}));
        for (int i = 0; i < 12; ++i) named.define_value(env.mc, env.str("p" + std::to_string(i)), Value::number(i), 0);
        ASSERT_TRUE(arr::shift(a, named, {}));
        EXPECT_EQ(dump(env, a, named), "[2,3] 2");
        // The two remaining elements still form a run although twelve names were defined after the
        // original ones.
        EXPECT_EQ(named.ptr()->properties.run_len(), 2u);
        std::vector<std::string> order;
        for (auto& [n, v] : named.own_properties(env.mc)) order.push_back(utf8(n));
        // After the shift the elements count as defined last, in the order 0, 1. Listed newest
        // first that reads "1", "0", "p11", which puts the newest of the older names at position
        // 2.
        EXPECT_EQ(order.front(), "1");  // newest first
        EXPECT_EQ(order[2], "p11");
        for (int i = 0; i < 12; ++i)
            EXPECT_EQ(named.get_data(w(("p" + std::to_string(i)).c_str()), 8)->get_number(), i);
    });
}

// Inherited names are listed ahead of own names, and within one object the newest comes first. The
// name "q" exists on both objects so that the test can show which of the two decides.
TEST(ArrayElements, EnumerationOrder) {
    with_env([](Env& env) {
        auto a = env.act(8);
        Object proto = env.plain();
        proto.define_value(env.mc, env.str("r"), Value::number(1), 0);
        proto.define_value(env.mc, env.str("q"), Value::number(1), 0);
        Object o = env.plain(Value::object(proto));
        o.define_value(env.mc, env.str("p"), Value::number(1), 0);
        o.define_value(env.mc, env.str("q"), Value::number(1), attr::DONT_ENUM);
        std::vector<std::string> keys;
        for (auto& k : o.get_keys(a, false)) keys.push_back(utf8(k));
        // The own "q" is hidden from enumeration and it also hides the prototype's enumerable "q",
        // so neither is listed.
        EXPECT_EQ(keys, (std::vector<std::string>{"r", "p"}));
        // The third argument sets flags and the fourth clears them. The name is given as "Q" on
        // purpose: it must reach the property "q" regardless of case. Once enumerable, "q" is
        // listed once, ahead of the older "p".
        o.set_attributes(env.mc, w("Q"), 0, attr::DONT_ENUM);
        keys.clear();
        for (auto& k : o.get_keys(a, false)) keys.push_back(utf8(k));
        EXPECT_EQ(keys, (std::vector<std::string>{"r", "q", "p"}));
        // A builder-made array lists only its elements.
        install_array(env);
        Object arr = from(env, a, nums({1, 2}));
        keys.clear();
        for (auto& k : arr.get_keys(a, false)) keys.push_back(utf8(k));
        // Had "length", "constructor" or "__proto__" been left enumerable, a script's for-in over
        // an array would list them too.
        EXPECT_EQ(keys, (std::vector<std::string>{"1", "0"}));
    });
}

// Runs the same argument through new Array(x) and through a plain call of the native, which must
// build the same array.
TEST(ArrayClass, ConstructAndCall) {
    with_env([](Env& env) {
        Object ctor = install_array(env);
        auto a = env.act(8);
        struct Case {
            Value arg;
            const char* want;
        };
        // One Number argument is a length, converted to a 32-bit integer: 2.9 loses its fraction
        // and NaN becomes 0. 1e10 is out of range and gives the lowest value, -2147483648, where
        // wrapping modulo 2^32 would have given 1410065408. Negative lengths are kept. The String
        // "3" is an element, not a length, although it looks like a number.
        const Case cases[] = {
            {Value::number(3), "[,,] 3"},
            {Value::number(-3), "[] -3"},
            {Value::number(1e10), "[] -2147483648"},
            {Value::number(2.9), "[,] 2"},
            {Value::number(std::nan("")), "[] 0"},
            {env.s("3"), "[3] 1"},
        };
        for (const Case& c : cases) {
            auto made = FunctionObject::construct(ctor, a, std::span<const Value>(&c.arg, 1));
            ASSERT_TRUE(made && made->is_object());
            EXPECT_EQ(dump(env, a, made->get_object()), c.want);
            auto called = arr::array(a, env.plain(), std::span<const Value>(&c.arg, 1));
            EXPECT_EQ(dump(env, a, called->get_object()), c.want);
        }
        // With two arguments both are elements, even though the first is a Number.
        const auto two = nums({1, 2});
        EXPECT_EQ(dump(env, a, FunctionObject::construct(ctor, a, two)->get_object()), "[1,2] 2");
        Object built = from(env, a, two);
        EXPECT_TRUE(built.get_data(w("constructor"), 8).has_value());
        EXPECT_TRUE(built.get_data(w("__proto__"), 8).has_value());
        EXPECT_FALSE(built.is_property_enumerable(8, w("length")));
    });
}

TEST(ArrayClass, Methods) {
    with_env([](Env& env) {
        install_array(env);
        auto a = env.act(8);
        auto s = [&](Result<Value> r) {
            // A failed call or a result that is no object turns into "?", which matches no
            // expected text, so the check reports a mismatch and nothing is dereferenced.
            return r && r->is_object() ? dump(env, a, r->get_object()) : std::string("?");
        };
        // -999 plays the same part for Numbers: none of the natives checked through it is expected
        // to return it.
        auto num = [](Result<Value> r) { return r && r->is_number() ? r->get_number() : -999; };

        Object empty = from(env, a, {});
        EXPECT_TRUE(arr::pop(a, empty, {})->is_undefined());
        EXPECT_TRUE(arr::shift(a, empty, {})->is_undefined());
        EXPECT_EQ(*empty.length(a), 0);

        // push and pop on a plain object.
        Object plain = env.plain();
        const Value x = env.s("x");
        // The plain object has no "length" yet; push treats that as 0, stores "x" at index 0 and
        // writes length 1.
        EXPECT_EQ(num(arr::push(a, plain, std::span<const Value>(&x, 1))), 1);
        EXPECT_EQ(utf8(arr::pop(a, plain, {})->get_string()), "x");
        EXPECT_FALSE(plain.has_element(a, 0));
        // On an object that is no array, pop removes the element but doesn't write the length
        // back.
        EXPECT_EQ(*plain.length(a), 1);

        // shift on a plain object keeps its length and last element.
        Object ab = env.plain();
        ab.define_value(env.mc, env.str("0"), env.s("a"), 0);
        ab.define_value(env.mc, env.str("1"), env.s("b"), 0);
        ab.define_value(env.mc, env.str("length"), Value::number(2), 0);
        EXPECT_EQ(utf8(arr::shift(a, ab, {})->get_string()), "a");
        // The move copies "b" down to index 0, and since neither the length nor the last slot is
        // cleaned up on a plain object, "b" is seen twice.
        EXPECT_EQ(dump(env, a, ab), "[b,b] 2");

        Object three = from(env, a, nums({1, 2, 3}));
        // With nothing to insert, unshift leaves the array alone and returns its present length.
        EXPECT_EQ(num(arr::unshift(a, three, {})), 3);
        const Value zero = Value::number(0);
        Object two = from(env, a, nums({1, 2}));
        EXPECT_EQ(num(arr::unshift(a, two, std::span<const Value>(&zero, 1))), 3);
        EXPECT_EQ(dump(env, a, two), "[0,1,2] 3");

        Object four = from(env, a, nums({1, 2, 3, 4}));
        const Value minus2 = Value::number(-2);
        // A negative start counts from the end: 4 - 2 = 2, so elements 2 and 3 are copied.
        EXPECT_EQ(s(arr::slice(a, four, std::span<const Value>(&minus2, 1))), "[3,4] 2");
        // An undefined end acts as if it had been left out, so the slice runs to the end. Null is
        // converted to 0 instead, which lies before the start of 1 and gives an empty array.
        const Value one_undef[] = {Value::number(1), Value()};
        EXPECT_EQ(s(arr::slice(a, four, one_undef)), "[2,3,4] 3");
        const Value one_null[] = {Value::number(1), Value::null()};
        EXPECT_EQ(s(arr::slice(a, four, one_null)), "[] 0");

        EXPECT_EQ(utf8(arr::join(a, two, {})->get_string()), "0,1,2");
        const Value undef;
        // A separator that is passed but undefined is converted to text, unlike a missing one,
        // which means a comma. What the text is depends on the SWF version: "undefined" in version
        // 8 and the empty string in version 6, hence the second activation.
        EXPECT_EQ(utf8(arr::join(a, two, std::span<const Value>(&undef, 1))->get_string()), "0undefined1undefined2");
        auto six = env.act(6);
        EXPECT_EQ(utf8(arr::join(six, two, std::span<const Value>(&undef, 1))->get_string()), "012");
        const Value dash = env.s("-");
        EXPECT_EQ(utf8(arr::join(a, empty, std::span<const Value>(&dash, 1))->get_string()), "");

        Object sp = from(env, a, nums({1, 2, 3}));
        const Value one = Value::number(1);
        // With a start and no count, splice removes everything from the start on and returns it.
        EXPECT_EQ(s(arr::splice(a, sp, std::span<const Value>(&one, 1))), "[2,3] 2");
        EXPECT_EQ(dump(env, a, sp), "[1] 1");
        Object sp2 = from(env, a, nums({1, 2, 3}));
        // A negative count, or an undefined start given alone, makes splice return undefined
        // without touching the array. The insertion below relies on that: it still finds 1, 2, 3.
        const Value bad[] = {Value::number(0), Value::number(-1)};
        EXPECT_TRUE(arr::splice(a, sp2, bad)->is_undefined());
        EXPECT_TRUE(arr::splice(a, sp2, std::span<const Value>(&undef, 1))->is_undefined());
        const Value ins[] = {Value::number(1), Value::number(1), env.s("a"), env.s("b")};
        EXPECT_EQ(s(arr::splice(a, sp2, ins)), "[2] 1");
        EXPECT_EQ(dump(env, a, sp2), "[1,a,b,3] 4");

        Object nested_inner = from(env, a, nums({3}));
        Object nested = from(env, a, {Value::number(2), Value::object(nested_inner)});
        Object base = from(env, a, {Value::number(1), Value::object(nested)});
        Object four_arr = from(env, a, nums({4}));
        // concat opens up an array argument by one level only. The result is 1, the nested array
        // as a single element, 4 and 5, so its length is 4 and index 1 is the very same nested
        // object.
        const Value cargs[] = {Value::object(four_arr), Value::number(5)};
        auto c = arr::concat(a, base, cargs);
        ASSERT_TRUE(c);
        EXPECT_EQ(*c->get_object().length(a), 4);
        EXPECT_TRUE(c->get_object().get_element(a, 1).get_object() == nested);
        EXPECT_EQ(c->get_object().get_element(a, 3).get_number(), 5);
        // The receiver here is a String object and no array, so concat places the object itself at
        // index 0.
        Object str_obj = Object::new_impl(env.mc, std::nullopt, NativeObject::string(env.str("s")));
        auto cs = arr::concat(a, str_obj, {});
        EXPECT_TRUE(cs->get_object().get_element(a, 0).get_object() == str_obj);

        Object holes = from(env, a, nums({1, 2, 3, 4}));
        holes.delete_element(a, 1);
        arr::reverse(a, holes, {});
        // The swap of indices 1 and 2 meets one hole. It is read as undefined and written back as
        // an element, so index 2 shows "u".
        EXPECT_EQ(dump(env, a, holes), "[4,3,u,1] 4");
        Object hole3 = from(env, a, nums({1, 2, 3}));
        hole3.delete_element(a, 1);
        arr::reverse(a, hole3, {});
        // With three elements the middle one is its own partner and isn't rewritten, so the hole
        // at index 1 stays a hole.
        EXPECT_EQ(dump(env, a, hole3), "[3,,1] 3");

        // ASnative(252, n) reaches the same natives.
        EXPECT_EQ(utf8(pennon_core::avm1::globals::native_at(arr::binding, 9)(a, two, {})->get_string()), "0,1,2");
        // A number without a native must still give something that can be called, and calling it
        // gives undefined.
        EXPECT_TRUE(pennon_core::avm1::globals::native_at(arr::binding, 99)(a, two, {})->is_undefined());
    });
}

// Gives natives an array whose length is 2,000,000,000 while it holds two elements. Each of them
// has to end with an error; a loop that doesn't consult the clock would show as a test that hangs.
TEST(ArrayClass, HugeScriptLengthsEndTheScript) {
    pennon_platform::ManualClock clock;
    with_env([&](Env& env) {
        install_array(env);
        auto a = env.act(8);
        env.context.max_execution_duration = std::chrono::seconds(15);
        env.context.script_clock = pennon_platform::now;
        // The start of the run is taken before the clock moves. Advancing by 16 seconds against a
        // limit of 15 means the time is already used up when a native begins, so its first look at
        // the clock must stop it.
        env.context.run_start = pennon_platform::now();
        clock.advance(std::chrono::seconds(16));
        using Native = Result<Value> (*)(Activation&, Object, std::span<const Value>);
        const std::pair<const char*, Native> natives[] = {
            {"reverse", arr::reverse}, {"join", arr::join},       {"slice", arr::slice},   {"splice", arr::splice},
            {"shift", arr::shift},     {"unshift", arr::unshift}, {"concat", arr::concat},
        };
        for (auto [name, f] : natives) {
            Object big = from(env, a, nums({1, 2}));
            ASSERT_TRUE(big.set(env.str("length"), Value::number(2e9), a));
            // For slice and splice the first two values cover the whole length. unshift gets the
            // last value alone, one item to put in front, so that it has to move everything. 2e9
            // still fits a signed 32-bit length.
            const Value args[] = {Value::number(0), Value::number(2e9), Value::number(1)};
            const bool unshift = f == arr::unshift;
            auto r = f(a, big, unshift ? std::span<const Value>(args + 2, 1) : std::span<const Value>(args, 2));
            ASSERT_FALSE(r) << name;
            // The admission refuses the whole result at once where the
            // machine's ceiling is below it, else the script clock ends it.
            EXPECT_TRUE(r.error().is(Error::Kind::OutOfMemory) || r.error().is(Error::Kind::ExecutionTimeout)) << name;
            // The flag is shared between passes, so it is lowered here to keep a refusal for one
            // native from affecting the next.
            script_storage_refused = false;
        }
    });
}

// Shortening to 0 deletes all 300,000 elements through one assignment. The checks concern
// correctness; the cost shows in how long the test runs.
TEST(ArrayElements, ClearingABigArrayIsLinear) {
    with_env([](Env& env) {
        install_array(env);
        auto a = env.act(8);
        // Deleting from the front of 300,000 elements: a map that shifted
        // its tail per deletion would move about 4.5e10 entries here.
        std::vector<Value> values(300000, Value::number(1));
        Object big = ArrayBuilder::make(a).with(a, values);
        ASSERT_TRUE(big.set(env.str("length"), Value::number(0), a));
        EXPECT_EQ(*big.length(a), 0);
        EXPECT_FALSE(big.has_element(a, 0));
        EXPECT_FALSE(big.has_element(a, 299999));
        // The map still works after so many holes.
        ASSERT_TRUE(big.set_element(a, 5, Value::number(2)));
        EXPECT_EQ(big.get_element(a, 5).get_number(), 2);
        EXPECT_EQ(*big.length(a), 6);
        std::vector<std::string> keys;
        for (auto& k : big.get_keys(a, false)) keys.push_back(utf8(k));
        // None of the deleted names may come back in enumeration, even after the map is written to
        // again.
        EXPECT_EQ(keys, (std::vector<std::string>{"5"}));
    });
}

// Elements kept as a run (an array made whole, then pushed to) and the same
// elements as ordinary entries (an array whose first entries are other
// names, so no run starts) answer alike through reads, holes, writes, the
// bulk moves, enumeration, join and the dense reads and writes of sorting.
TEST(ArrayElements, ARunOfElementsAnswersAsOrdinaryEntriesDo) {
    // The two arrays go through the same steps and are compared after each, so a difference points
    // to the step that caused it. The expected content is whatever both agree on, with the final
    // text fixed separately.
    with_env([](Env& env) {
        install_array(env);
        auto a = env.act(8);
        Object run = from(env, a, {});
        Object plain = from(env, a, {});
        // These names come before the first element, which keeps a run from starting. They are
        // DONT_ENUM so that the key lists of both arrays can still be equal.
        for (const char* hidden : {"h1", "h2", "h3"})
            plain.define_value(env.mc, env.str(hidden), Value(), attr::DONT_ENUM);
        for (const char* t : {"a", "b", "c"}) {
            const Value v = env.s(t);
            ASSERT_TRUE(arr::push(a, run, std::span<const Value>(&v, 1)));
            ASSERT_TRUE(arr::push(a, plain, std::span<const Value>(&v, 1)));
        }
        EXPECT_EQ(run.ptr()->properties.run_len(), 3u);
        EXPECT_EQ(from(env, a, {env.s("x"), env.s("y")}).ptr()->properties.run_len(), 2u);
        EXPECT_EQ(plain.ptr()->properties.run_len(), 0u);
        const auto keys = [&](Object o) {
            std::string out;
            for (auto& k : o.get_keys(a, false)) out += utf8(k) + " ";
            return out;
        };
        const auto joined = [&](Object o) {
            auto r = arr::join(a, o, {});
            return r && r->is_string() ? utf8(r->get_string()) : std::string("?");
        };
        // dense_elements may decline, and then the text stays empty. Comparing the texts therefore
        // also checks that both arrays are accepted or declined alike.
        const auto dense = [&](Object o) {
            std::string out;
            if (auto d = pennon_core::avm1::globals::dense_elements(o, *o.length(a)))
                for (const Value& v : *d) out += v.is_undefined() ? "u" : utf8(*v.coerce_to_string(a));
            return out;
        };
        // Each step on both arrays, then both must read the same.
        const std::vector<std::function<void(Object)>> steps = {
            [&](Object o) {
                const Value more[] = {env.s("d"), env.s("e")};
                ASSERT_TRUE(arr::push(a, o, more));
            },
            [&](Object o) {
                const std::vector<Value> sorted = {env.s("1"), env.s("2"), env.s("3"), env.s("4")};
                EXPECT_TRUE(pennon_core::avm1::globals::store_elements(env.mc, o, sorted).empty());
            },
            [&](Object o) { o.delete_element(a, 1); },
            [&](Object o) { ASSERT_TRUE(o.set_element(a, 1, env.s("B"))); },
            [&](Object o) { ASSERT_TRUE(o.set_element(a, 7, env.s("h"))); },
            [&](Object o) { ASSERT_TRUE(arr::pop(a, o, {})); },
            [&](Object o) { ASSERT_TRUE(arr::shift(a, o, {})); },
            [&](Object o) { o.set_attributes(env.mc, w("2"), attr::DONT_ENUM, 0); },
            [&](Object o) {
                const Value front = env.s("z");
                ASSERT_TRUE(arr::unshift(a, o, std::span<const Value>(&front, 1)));
            },
            [&](Object o) { ASSERT_TRUE(o.set(env.str("length"), Value::number(2), a)); },
        };
        for (size_t i = 0; i < steps.size(); ++i) {
            steps[i](run);
            steps[i](plain);
            EXPECT_EQ(dump(env, a, run), dump(env, a, plain)) << i;
            EXPECT_EQ(keys(run), keys(plain)) << i;
            EXPECT_EQ(joined(run), joined(plain)) << i;
            EXPECT_EQ(dense(run), dense(plain)) << i;
            // The first two steps append and overwrite, so all five elements must still be in the
            // run. The next step makes a hole, after which the run's length is no longer checked.
            if (i < 2) {
                EXPECT_EQ(run.ptr()->properties.run_len(), 5u) << i;
            }
        }
        EXPECT_EQ(dump(env, a, run), "[z,B] 2");
    });
}

// The ways a script empties an array from its end, each step as the script
// takes it.
using Shorten = std::function<void(Env&, Activation&, Object)>;
// Every entry takes exactly one element off the end, so that the loop using them makes the same
// number of steps whichever way is chosen.
const std::pair<const char*, Shorten> kShortenings[] = {
    {"pop", [](Env&, Activation& a, Object o) { ASSERT_TRUE(arr::pop(a, o, {})); }},
    {"splice",
     [](Env&, Activation& a, Object o) {
         // A start of length - 1 without a count removes just the last element.
         const Value last = Value::number(*o.length(a) - 1);
         ASSERT_TRUE(arr::splice(a, o, std::span<const Value>(&last, 1)));
     }},
    {"length", [](Env& env, Activation& a,
                  Object o) { ASSERT_TRUE(o.set(env.str("length"), Value::number(*o.length(a) - 1), a)); }},
    {"delete",
     [](Env& env, Activation& a, Object o) {
         // The index is read before anything changes. The deletion comes ahead of the assignment
         // because shortening the length would already take the element away.
         const int32_t last = *o.length(a) - 1;
         EXPECT_TRUE(o.delete_property(a, w(std::to_string(last).c_str())));
         ASSERT_TRUE(o.set(env.str("length"), Value::number(last), a));
     }},
};

// The layouts an array of n elements comes in: pushed one by one onto [] or
// onto new Array() (the elements after "length"), or made whole (a literal,
// slice, concat: "length" after the elements).
Object array_of(Env& env, Activation& a, Object ctor, const char* layout, int n) {
    const std::string l = layout;
    // The built layout fills the array with ones while the pushed layouts store 0, 1, 2 and so on.
    // A caller that checks contents has to allow for it.
    if (l == "built") return from(env, a, std::vector<Value>(static_cast<size_t>(n), Value::number(1)));
    Object o = l == "pushed" ? from(env, a, {}) : FunctionObject::construct(ctor, a, {})->get_object();
    for (int i = 0; i < n; ++i) {
        const Value v = Value::number(i);
        // The function returns a value, and GoogleTest's ASSERT macros need a void function, so
        // EXPECT is used.
        EXPECT_TRUE(arr::push(a, o, std::span<const Value>(&v, 1)));
    }
    return o;
}

// Emptying an array from its end costs each step the same at any length: the
// slots a lookup that misses walks (each step looks up its method, "length"
// and the element) stay as few after 1,000 steps as after 4,000.
TEST(ArrayElements, EmptyingFromTheEndWalksNoMoreSlotsOnALongerArray) {
    with_env([](Env& env) {
        const Object ctor = install_array(env);
        auto a = env.act(8);
        for (const char* layout : {"pushed", "constructed", "built"}) {
            for (const auto& [way, shorten] : kShortenings) {
                std::vector<uint32_t> walked;
                // Two lengths a factor of four apart show growth without timing: if slots of
                // removed elements stayed in the way of lookups, the second count would be larger
                // than the first.
                for (const int n : {1000, 4000}) {
                    Object o = array_of(env, a, ctor, layout, n);
                    while (*o.length(a) > 1) shorten(env, a, o);
                    walked.push_back(o.ptr()->properties.walked_slots());
                    // The survivor is the element at index 0: 1 in the built layout, 0 in the two
                    // that were pushed.
                    EXPECT_EQ(dump(env, a, o), std::string(std::string(layout) == "built" ? "[1] 1" : "[0] 1"))
                        << layout << " " << way;
                    std::vector<std::string> keys;
                    for (auto& k : o.get_keys(a, false)) keys.push_back(utf8(k));
                    EXPECT_EQ(keys, (std::vector<std::string>{"0"})) << layout << " " << way;
                }
                EXPECT_EQ(walked[0], walked[1]) << layout << " " << way;
                // Equal counts alone could both be large; the bound of 8 also keeps them small.
                EXPECT_LE(walked[1], 8u) << layout << " " << way;
            }
        }
    });
}

// An array used as a stack (pushes and pops in turns) keeps its elements in
// one run and its slots as many as its elements.
TEST(ArrayElements, PushAndPopInTurnsKeepTheSlotsFew) {
    with_env([](Env& env) {
        install_array(env);
        auto a = env.act(8);
        Object o = from(env, a, {});
        for (int round = 0; round < 200; ++round) {
            for (int i = 0; i < 50; ++i) {
                const Value v = Value::number(round * 100 + i);
                ASSERT_TRUE(arr::push(a, o, std::span<const Value>(&v, 1)));
            }
            // Each round pushes 50 values and pops 40, newest first, so 10 stay: round * 100 + 0
            // to + 9. After 200 rounds that makes 2,000 elements.
            for (int i = 49; i >= 10; --i) EXPECT_EQ(arr::pop(a, o, {})->get_number(), round * 100 + i);
        }
        EXPECT_EQ(*o.length(a), 2000);
        const auto& props = o.ptr()->properties;
        EXPECT_EQ(props.run_len(), 2000u);
        // 10,000 values are pushed in all. Slots that weren't given back by pop would put the
        // count far above the 2,000 elements plus one round's 50.
        EXPECT_LE(props.slot_count(), 2000u + 50u);
        EXPECT_EQ(o.get_element(a, 1999).get_number(), 199 * 100 + 9);
        EXPECT_FALSE(o.has_element(a, 2000));
    });
}

// Serves as getter and as watcher. It leaves the property "called" on the object it runs for and
// returns 42, so a call that should not happen shows twice: in the mark and in the value.
Result<Value> note_call(Activation& a, Object this_obj, std::span<const Value>) {
    this_obj.define_value(a.gc(), AvmString::new_utf8(a.gc(), "called"), Value::boolean(true), 0);
    return Value::number(42);
}

// pop reads the own element at length - 1 (no prototype, getter or watcher),
// deletes it, and shortens only an array; in either layout of the elements.
TEST(ArrayClass, PopEdges) {
    with_env([](Env& env) {
        const Object ctor = install_array(env);
        auto a = env.act(8);
        const Object proto = ctor.get_data(w("prototype"), 8)->get_object();
        struct Case {
            const char* name;
            std::function<void(Object)> setup;
            const char* popped;  // "u" for undefined
            const char* after;
        };
        // The cases start from 0, 1, 2 and fix both the returned value and what is left. With the
        // length set to 5, pop looks at index 4, finds nothing and returns undefined, and the
        // length drops to 4. With it set to 2, element 2 is already gone and pop returns 1. The
        // prototype's 7 and the getter's 42 must not be returned.
        const Case cases[] = {
            {"a hole at the end", [&](Object o) { o.delete_element(a, 2); }, "u", "[0,1] 2"},
            {"the length set past the elements",
             [&](Object o) { ASSERT_TRUE(o.set(env.str("length"), Value::number(5), a)); }, "u", "[0,1,2,] 4"},
            {"the length set short", [&](Object o) { ASSERT_TRUE(o.set(env.str("length"), Value::number(2), a)); }, "1",
             "[0] 1"},
            {"a prototype element at the hole",
             [&](Object o) {
                 o.delete_element(a, 2);
                 proto.define_value(env.mc, env.str("2"), Value::number(7), 0);
             },
             "u", "[0,1] 2"},
            {"a getter at the last index",
             [&](Object o) {
                 o.delete_element(a, 2);
                 o.add_property(env.mc, env.str("2"), env.native(note_call), std::nullopt, 0);
             },
             "u", "[0,1] 2"},
            {"a watcher on the last index and on length",
             [&](Object o) {
                 o.watch(a, env.str("2"), env.native(note_call), Value());
                 o.watch(a, env.str("length"), env.native(note_call), Value());
             },
             "2", "[0,1] 2"},
            {"an undeletable last element", [&](Object o) { o.set_attributes(env.mc, w("2"), attr::DONT_DELETE, 0); },
             "2", "[0,1] 2"},
        };
        for (const char* layout : {"pushed", "built"}) {
            for (const Case& c : cases) {
                // array_of would fill its built layout with ones, so that layout is made from 0,
                // 1, 2 here and both layouts can share the expected texts.
                Object o =
                    std::string(layout) == "built" ? from(env, a, nums({0, 1, 2})) : array_of(env, a, ctor, layout, 3);
                c.setup(o);
                auto r = arr::pop(a, o, {});
                ASSERT_TRUE(r) << c.name;
                EXPECT_EQ(r->is_undefined() ? std::string("u") : utf8(*r->coerce_to_string(a)), c.popped)
                    << layout << ": " << c.name;
                EXPECT_EQ(dump(env, a, o), c.after) << layout << ": " << c.name;
                // The mark is absent in all cases, which shows that pop ran neither the getter nor
                // the watchers.
                EXPECT_FALSE(o.get_data(w("called"), 8).has_value()) << layout << ": " << c.name;
                // One case puts an element on the shared prototype. It is removed after each case,
                // since the following ones use the same prototype.
                proto.delete_property(a, w("2"));
            }
        }
        // Array.prototype.pop.call on objects that are no arrays: the last
        // element goes, "length" stays.
        Object like = env.plain();
        like.define_value(env.mc, env.str("0"), env.s("a"), 0);
        like.define_value(env.mc, env.str("1"), env.s("b"), 0);
        like.define_value(env.mc, env.str("length"), Value::number(2), 0);
        EXPECT_EQ(utf8(arr::pop(a, like, {})->get_string()), "b");
        EXPECT_EQ(dump(env, a, like), "[a,] 2");
        // The length stayed 2, so the second pop looks at index 1 again, finds it empty and
        // returns undefined without going on to "a".
        EXPECT_TRUE(arr::pop(a, like, {})->is_undefined());
        EXPECT_EQ(dump(env, a, like), "[a,] 2");
    });
}

}  // namespace

}  // namespace array_test
