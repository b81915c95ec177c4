// The global functions, ASnative and ASSetPropFlags, and the Object,
// Function and broadcaster natives.
#include <gtest/gtest.h>

#include <cmath>

#include "core/avm1/array_builder.hpp"
#include "core/avm1/globals/array.hpp"
#include "core/avm1/globals/asnative.hpp"
#include "core/avm1/globals/class_bindings.hpp"
#include "core/avm1/globals/global.hpp"
#include "core/avm1/globals/object.hpp"
#include "core/avm1/property_map.hpp"
#include "fixture.hpp"
#include "platform/clock.hpp"

namespace globals_test {

using namespace avm1_test;
namespace g = pennon_core::avm1::globals;

namespace {

using pennon_wstr::WStr;
// Takes each byte as one character, so the names given here must stay ASCII; UTF-8 text goes
// through env.s instead.
WStr w(const char* s) { return WStr::from_latin1(s); }

// A global object for call and apply.
void install_global(Env& env) { env.host.global = env.plain(); }

// A failed call or a result that is not a string becomes "?", so a broken native shows as a
// mismatched string and the test does not dereference an empty result.
std::string text(const Result<Value>& r) { return r && r->is_string() ? utf8(r->get_string()) : "?"; }

// Both natives are called through the global function table, so the indices (0 escapes, 1
// unescapes) are tested along with the text they give.
TEST(GlobalFunctions, EscapeAndUnescape) {
    with_env([](Env& env) {
        auto a = env.act(8);
        auto call = [&](uint16_t index, const char* s) {
            const Value v = env.s(s);
            return text(g::native_at(g::global_functions, index)(a, env.plain(), std::span<const Value>(&v, 1)));
        };
        // Even "-", "_" and "." are escaped, unlike in the URL encoding of most libraries: they
        // become their byte values 2D, 5F and 2E.
        EXPECT_EQ(call(0, "A-Z_0.9"), "A%2DZ%5F0%2E9");
        EXPECT_EQ(call(0, "a b"), "a%20b");
        EXPECT_EQ(call(0, ""), "");
        // One character can give several escapes: the two UTF-8 bytes C3 and A9 are written
        // separately.
        EXPECT_EQ(call(0, "\xc3\xa9"), "%C3%A9");
        EXPECT_EQ(call(1, "a+b%20c"), "a b c");
        EXPECT_EQ(call(1, "%7e%7E"), "~~");
        // A wrong hex digit is swallowed with the percent sign: the first z ends the sequence and
        // the second is plain text. In the same way "%G1" leaves "1", and a sequence cut off by
        // the end of the string leaves nothing.
        EXPECT_EQ(call(1, "%zz"), "z");
        EXPECT_EQ(call(1, "%G1"), "1");
        EXPECT_EQ(call(1, "abc%4"), "abc");
        // A percent sign inside an unfinished sequence does not start a clean one: the 41 after it
        // gives no "A", and only x and y remain.
        EXPECT_EQ(call(1, "x%4%41y"), "xy");
        // The decoded bytes are joined before they are read as UTF-8, so two escapes make one
        // character.
        EXPECT_EQ(call(1, "%C3%A9"), "\xc3\xa9");
        // A decoded zero byte ends the result, and the b after it is lost.
        EXPECT_EQ(call(1, "a%00b"), "a");
        // The same character is now a single byte, E9, and byte 80 reads as the euro sign. The
        // switch stays on in this context, so the UTF-8 cases have to come before it.
        env.context.use_codepage = true;
        EXPECT_EQ(call(0, "\xc3\xa9"), "%E9");
        EXPECT_EQ(call(1, "%E9%80"), "\xc3\xa9\xe2\x82\xac");
        // Without an argument the result is undefined, not the escaped text of undefined.
        EXPECT_TRUE(g::native_at(g::global_functions, 0)(a, env.plain(), {})->is_undefined());
    });
}

// The integer cases go straight to the parser; the float cases and the undefined radix go through
// the table, where argument handling matters too.
TEST(GlobalFunctions, ParseIntAndParseFloat) {
    const double nan = std::nan("");
    struct Case {
        const char* s;
        // Empty means that no radix was given, so the prefix of the text decides. That is not the
        // same as an undefined argument, which is tested at the end.
        std::optional<int32_t> radix;
        double want;
    };
    // A leading space defeats the hex prefix, so " 0x10" stops at the x and gives 0. A leading 0
    // means octal only if all digits fit: "010" is 8, "018" is 18. An explicit radix still skips
    // "0x": "0x11" in radix 2 is 3. In radix 36 the x of "-0x10" is a digit worth 33, so 33 * 1296
    // + 36 = 42804, and the minus sign is lost. Radixes 0 and 37 give NaN.
    const Case cases[] = {
        {"  12abc", {}, 12}, {"abc", {}, nan},     {"ff", 16, 255},    {"0x1F", {}, 31},   {" 0x10", {}, 0},
        {"-0", {}, 0},       {"-0x10", 36, 42804}, {"-0x10", {}, nan}, {"+0x10", 16, nan}, {"0x11", 2, 3},
        {"0x10", 10, 10},    {"010", {}, 8},       {"-017", {}, -15},  {"0", {}, 0},       {"018", {}, 18},
        {"10", 0, nan},      {"10", 37, nan},      {"z", 36, 35},
    };
    for (const Case& c : cases) {
        const double got = g::parse_int_internal(w(c.s), c.radix);
        // NaN equals nothing, itself included, so it needs its own test. Minus zero equals zero,
        // so the sign bit is checked as well: "-0" has to give plain zero.
        EXPECT_TRUE((std::isnan(got) && std::isnan(c.want)) || (got == c.want && (got != 0 || !std::signbit(got))))
            << c.s << " -> " << got;
    }
    with_env([](Env& env) {
        auto a = env.act(8);
        const Value minus_zero = env.s("-0");
        auto r = g::native_at(g::global_functions, 3)(a, env.plain(), std::span<const Value>(&minus_zero, 1));
        EXPECT_EQ(r->get_number(), 0);
        EXPECT_FALSE(std::signbit(r->get_number()));
        const Value px = env.s("3.5e2px");
        // The exponent belongs to the number, 3.5 * 100, and parsing stops at the p without an
        // error.
        EXPECT_EQ(g::native_at(g::global_functions, 3)(a, env.plain(), std::span<const Value>(&px, 1))->get_number(),
                  350);
        // parseInt with an undefined radix argument is NaN.
        const Value ten_undef[] = {env.s("10"), Value()};
        EXPECT_TRUE(std::isnan(
            g::native_at(g::global_functions, 2)(a, env.plain(), std::span<const Value>(ten_undef))->get_number()));
    });
}

// The same call can answer differently by SWF version, so each activation here stands for one
// version.
TEST(GlobalFunctions, TestsAndConstants) {
    with_env([](Env& env) {
        auto six = env.act(6);
        auto seven = env.act(7);
        auto four = env.act(4);
        const Value undef;
        EXPECT_TRUE(g::is_nan(six, env.plain(), {})->get_bool());
        EXPECT_FALSE(g::is_finite(six, env.plain(), {})->get_bool());
        // A given undefined counts as a number in SWF 6 but is NaN from SWF 7 on. A missing
        // argument, as tested above, is NaN already in SWF 6.
        EXPECT_FALSE(g::is_nan(six, env.plain(), std::span<const Value>(&undef, 1))->get_bool());
        EXPECT_TRUE(g::is_nan(seven, env.plain(), std::span<const Value>(&undef, 1))->get_bool());
        // In SWF 4 both constants read as undefined instead of as numbers.
        EXPECT_TRUE(g::get_nan(four, env.plain(), {})->is_undefined());
        EXPECT_TRUE(g::get_infinity(four, env.plain(), {})->is_undefined());
        EXPECT_TRUE(std::isinf(g::get_infinity(six, env.plain(), {})->get_number()));
    });
}

TEST(AsNative, MakesTableNatives) {
    with_env([](Env& env) {
        auto a = env.act(8);
        const Value pair[] = {Value::number(100), Value::number(0)};
        // Class 100 with index 0 reaches the same escape function that the global table has at
        // index 0.
        auto f = g::asnative::asnative(a, env.plain(), pair);
        ASSERT_TRUE(f && f->is_object() && f->get_object().is_function());
        const Value ab = env.s("a b");
        EXPECT_EQ(text(f->get_object().call(a, Value(), std::span<const Value>(&ab, 1))), "a%20b");
        // A function made this way has no prototype property, so nothing may rely on finding one.
        EXPECT_FALSE(f->get_object().get_data(w("prototype"), 8).has_value());
        auto f2 = g::asnative::asnative(a, env.plain(), pair);
        // Each request makes a new function object, even for the same pair of numbers.
        EXPECT_FALSE(f2->get_object() == f->get_object());
        const Value one[] = {Value::number(100)};
        // Exactly two arguments are needed: one or three give undefined, though the first two of
        // the three are a valid pair.
        EXPECT_TRUE(g::asnative::asnative(a, env.plain(), one)->is_undefined());
        const Value three[] = {Value::number(100), Value::number(0), Value::number(1)};
        EXPECT_TRUE(g::asnative::asnative(a, env.plain(), three)->is_undefined());
        const Value unknown[] = {Value::number(999), Value::number(0)};
        EXPECT_TRUE(g::asnative::asnative(a, env.plain(), unknown)->is_undefined());
        // A negative index becomes 65535, which no dispatcher answers.
        const Value negative[] = {Value::number(252), Value::number(-1)};
        // The class is known, so a function is still made; the bad index shows only when it is
        // called. An unknown class, as above, gives no function at all.
        auto none = g::asnative::asnative(a, env.plain(), negative);
        EXPECT_TRUE(none->get_object().call(a, Value(), {})->is_undefined());
    });
}

TEST(AsNative, SetNativeAndAccessor) {
    with_env([](Env& env) {
        auto a = env.act(8);
        Object o = env.plain();
        // The position of a name in the list is its index in the class: esc gets 0 and unesc gets
        // 1.
        const Value args[] = {Value::object(o), Value::number(100), env.s("esc,unesc")};
        ASSERT_TRUE(g::asnative::as_set_native(a, env.plain(), args));
        const Value ab = env.s("a b");
        EXPECT_EQ(text(o.get_data(w("esc"), 8)->get_object().call(a, Value(), std::span<const Value>(&ab, 1))),
                  "a%20b");
        EXPECT_TRUE(o.get_data(w("unesc"), 8)->is_object());
        Object p = env.plain();
        const Value skip[] = {Value::object(p), Value::number(100), env.s(",,parseInt"), Value::number(0)};
        ASSERT_TRUE(g::asnative::as_set_native(a, env.plain(), skip));
        // Skipped places define no property but still count, so parseInt lands on index 2. The
        // call below proves it by reading 12 out of "12px".
        EXPECT_EQ(p.own_properties(env.mc).size(), 1u);
        const Value twelve = env.s("12px");
        EXPECT_EQ(p.get_data(w("parseInt"), 8)
                      ->get_object()
                      .call(a, Value(), std::span<const Value>(&twelve, 1))
                      ->get_number(),
                  12);
        // A version digit: new names get its bits, existing ones keep theirs.
        Object q = env.plain();
        // The member is made before the list is applied and with no attribute bits, so that the
        // "6" in "6x" has an existing property to meet.
        q.define_value(env.mc, env.str("x"), Value::number(1), 0);
        const Value versioned[] = {Value::object(q), Value::number(100), env.s("6x,7y")};
        ASSERT_TRUE(g::asnative::as_set_native(a, env.plain(), versioned));
        auto five = env.act(5);
        auto six = env.act(6);
        auto seven = env.act(7);
        // Here x has become a function but is still visible in SWF 5, as its old bits were kept.
        // The new name y got the bits of its digit 7, so SWF 6 does not see it and SWF 7 does.
        EXPECT_TRUE(q.get(env.str("x"), five)->is_object());
        EXPECT_TRUE(q.get(env.str("y"), six)->is_undefined());
        EXPECT_TRUE(q.get(env.str("y"), seven)->is_object());
        // An unknown class defines no accessor.
        Object r = env.plain();
        const Value acc[] = {Value::object(r), Value::number(999), env.s("p")};
        // The call itself succeeds; only the property is left out.
        ASSERT_TRUE(g::asnative::as_set_native_accessor(a, env.plain(), acc));
        EXPECT_FALSE(r.has_own_property(a, w("p")));
    });
}

TEST(AsNative, SetPropFlags) {
    with_env([](Env& env) {
        auto a = env.act(8);
        // Joins the enumerable names in the order in which for-in would visit them, the latest
        // defined first: a then b reads as "ba".
        auto keys = [&](Object o) {
            std::string out;
            for (auto& k : o.get_keys(a, false)) out += utf8(k);
            return out;
        };
        Object o = env.plain();
        o.define_value(env.mc, env.str("a"), Value::number(1), 0);
        o.define_value(env.mc, env.str("b"), Value::number(1), 0);
        // Null in place of the names means every member, and bit 1 hides them from enumeration.
        const Value all[] = {Value::object(o), Value::null(), Value::number(1)};
        g::object::as_set_prop_flags(a, env.plain(), all);
        EXPECT_EQ(keys(o), "");
        const Value some[] = {Value::object(o), env.s("a,B"), Value::number(0), Value::number(1)};
        // Clears the bit again. "B" finds the member b even in SWF 8, where names are otherwise
        // case-sensitive.
        g::object::as_set_prop_flags(a, env.plain(), some);
        EXPECT_EQ(keys(o), "ba");
        const Value both[] = {Value::object(o), env.s("a"), Value::number(3), Value::number(1)};
        // Bit 1 is both set and cleared here. The member ends up hidden, so setting wins over
        // clearing; bit 2 makes it undeletable.
        g::object::as_set_prop_flags(a, env.plain(), both);
        EXPECT_FALSE(o.is_property_enumerable(8, w("a")));
        EXPECT_FALSE(o.delete_property(a, w("a")));
        const Value clamp[] = {Value::object(o), env.s("a"), Value::number(-5), Value::number(70000)};
        // Both numbers are clamped, not wrapped. Wrapped to 16 bits, -5 would set bits 1 and 2,
        // and 70000 would become 4464, which clears neither. Clamped, nothing is set and both bits
        // are cleared.
        g::object::as_set_prop_flags(a, env.plain(), clamp);
        EXPECT_TRUE(o.is_property_enumerable(8, w("a")));
        EXPECT_TRUE(o.delete_property(a, w("a")));
    });
}

// Natives standing in for script functions.
Result<Value> record_this_and_args(Activation& a, Object this_obj, std::span<const Value> args) {
    // The returned array is the record: its elements are the arguments received, and its "self"
    // property is the object the call ran on.
    Object log = ArrayBuilder::make(a).with(a, std::vector<Value>(args.begin(), args.end()));
    log.define_value(a.gc(), AvmString::new_utf8(a.gc(), "self"), Value::object(this_obj), 0);
    return Value::object(log);
}
// Shared by the natives below and never reset by them, so a test that reads it has to zero it
// first.
int g_calls = 0;
Result<Value> count_call(Activation&, Object, std::span<const Value>) {
    ++g_calls;
    return Value();
}
// Removes itself (element 0) from the broadcaster's listeners.
Object g_broadcaster;
Result<Value> remove_first_listener(Activation& a, Object, std::span<const Value>) {
    ++g_calls;
    // Looks the list up at call time and splices it in place, so the array is changed while the
    // broadcast is still running.
    auto list = g_broadcaster.get(a.common().str__listeners, a);
    const Value args[] = {Value::number(0), Value::number(1)};
    auto r = g::array::splice(a, list->get_object(), args);
    PENNON_TRY_VOID(r);
    return Value();
}

TEST(ObjectNatives, WatchAddPropertyAndOwnTests) {
    with_env([](Env& env) {
        auto a = env.act(8);
        Object o = env.plain();
        const Value x_five[] = {env.s("x"), Value::number(5)};
        // Watching needs a function: a number and a missing callback are both refused with false,
        // not with an error.
        EXPECT_FALSE(g::object::watch(a, o, x_five)->get_bool());
        const Value x_only[] = {env.s("x")};
        EXPECT_FALSE(g::object::watch(a, o, x_only)->get_bool());
        const Value x_f[] = {env.s("x"), Value::object(env.native(count_call))};
        EXPECT_TRUE(g::object::watch(a, o, x_f)->get_bool());
        EXPECT_TRUE(g::object::unwatch(a, o, x_only)->get_bool());
        // The first unwatch removed the watcher, so a second finds none and says false.
        EXPECT_FALSE(g::object::unwatch(a, o, x_only)->get_bool());

        const Value getter = Value::object(env.native(count_call));
        const Value no_setter[] = {env.s("p"), getter};
        // A missing setter is refused, while an explicit null is accepted and makes the property
        // read-only.
        EXPECT_FALSE(g::object::add_property(a, o, no_setter)->get_bool());
        const Value null_setter[] = {env.s("p"), getter, Value::null()};
        EXPECT_TRUE(g::object::add_property(a, o, null_setter)->get_bool());
        EXPECT_TRUE(o.has_own_virtual(8, w("p")));
        const Value empty_name[] = {env.s(""), getter, getter};
        EXPECT_FALSE(g::object::add_property(a, o, empty_name)->get_bool());

        EXPECT_EQ(text(g::object::to_string(a, o, {})), "[object Object]");
        EXPECT_EQ(text(g::object::to_string(a, env.native(count_call), {})), "[type Function]");
        Object child = env.plain(Value::object(o));
        const Value proto_name = env.s("__proto__");
        // The prototype link is itself an own property of the object.
        EXPECT_TRUE(g::object::has_own_property(a, child, std::span<const Value>(&proto_name, 1))->get_bool());
        child.define_value(env.mc, env.str("x"), Value::number(1), 0);
        const Value big_x = env.s("X");
        auto six = env.act(6);
        // Names ignore case in SWF 6 but not in SWF 8, so the same lookup of "X" finds x only in
        // the older one.
        EXPECT_TRUE(g::object::has_own_property(six, child, std::span<const Value>(&big_x, 1))->get_bool());
        EXPECT_FALSE(g::object::has_own_property(a, child, std::span<const Value>(&big_x, 1))->get_bool());
        const Value child_v = Value::object(child);
        EXPECT_TRUE(g::object::is_prototype_of(a, o, std::span<const Value>(&child_v, 1))->get_bool());
        // Object() and Object(null) make objects without a prototype.
        auto bare = g::object::function(a, env.plain(), {});
        EXPECT_FALSE(bare->get_object().get_data(w("__proto__"), 8).has_value());
        const Value five = Value::number(5);
        // Called as a constructor, Function hands back its first argument unchanged, even a
        // number.
        EXPECT_EQ(g::function::constructor(a, env.plain(), std::span<const Value>(&five, 1))->get_number(), 5);
        EXPECT_FALSE(g::function::function(a, env.plain(), {})->get_object().get_data(w("__proto__"), 8));
        // registerClass refuses a non-function before anything else.
        const Value sym_five[] = {env.s("sym"), Value::number(5)};
        EXPECT_FALSE(g::object::register_class(a, env.plain(), sym_five)->get_bool());
        const Value sym_null[] = {env.s("sym"), Value::null()};
        // Null is the one non-function that is accepted here.
        EXPECT_TRUE(g::object::register_class(a, env.plain(), sym_null)->get_bool());
    });
}

TEST(FunctionNatives, CallAndApply) {
    pennon_platform::ManualClock clock;
    with_env([&](Env& env) {
        auto a = env.act(8);
        // Has to come before the first call: without a this argument, the function runs on the
        // host's global object.
        install_global(env);
        Object f = env.native(record_this_and_args);
        auto r = g::function::call(a, f, {});
        ASSERT_TRUE(r);
        EXPECT_TRUE(r->get_object().get_data(w("self"), 8)->get_object() == *env.host.global);
        const Value args[] = {Value::null(), Value::number(1), Value::number(2)};
        auto listed = ArrayBuilder::make(a).with(a, std::vector<Value>{Value::number(1), Value::number(2)});
        const Value apply_args[] = {Value::null(), Value::object(listed)};
        auto ap = g::function::apply(a, f, apply_args);
        EXPECT_EQ(*ap->get_object().length(a), 2);
        EXPECT_EQ(ap->get_object().get_element(a, 1).get_number(), 2);
        Object like = env.plain();
        like.define_value(env.mc, env.str("length"), Value::number(2), 0);
        like.define_value(env.mc, env.str("0"), env.s("a"), 0);
        const Value like_args[] = {Value::null(), Value::object(like)};
        // Any object with a length will do as the argument list. Only element 0 exists, but the
        // length is 2, so the second argument is filled in rather than dropped.
        auto ap2 = g::function::apply(a, f, like_args);
        EXPECT_EQ(*ap2->get_object().length(a), 2);
        EXPECT_TRUE(ap2->get_object().has_element(a, 1));
        const Value seven[] = {Value::null(), Value::number(7)};
        // A number is no argument list; the function still runs, with no arguments.
        EXPECT_EQ(*g::function::apply(a, f, seven)->get_object().length(a), 0);
        // A script-given length of two billion is refused by the admission
        // or ends on the script clock.
        like.define_value(env.mc, env.str("length"), Value::number(2e9), 0);
        env.context.script_clock = pennon_platform::now;
        // The start is taken before the clock moves, so the run is already 16 seconds old when
        // apply begins to copy the arguments.
        env.context.run_start = pennon_platform::now();
        clock.advance(std::chrono::seconds(16));
        auto huge = g::function::apply(a, f, like_args);
        ASSERT_FALSE(huge);
        EXPECT_TRUE(huge.error().is(Error::Kind::OutOfMemory) || huge.error().is(Error::Kind::ExecutionTimeout));
        // This flag is not part of the environment, so a refusal left standing would carry over
        // into later tests.
        script_storage_refused = false;
        (void)args;
    });
}

TEST(Broadcaster, BroadcastsToACopyOfTheListeners) {
    with_env([](Env& env) {
        auto a = env.act(8);
        Object b = env.plain();
        g::object::define_listeners(a, b, {}, attr::DONT_ENUM | attr::DONT_DELETE);
        const Value on_event = env.s("onEvent");
        // With no listeners the answer is undefined; true, as below, means that there was somebody
        // to send to.
        EXPECT_TRUE(g::object::broadcast_message(a, b, std::span<const Value>(&on_event, 1))->is_undefined());
        g_calls = 0;
        g_broadcaster = b;
        Object with = env.plain();
        with.define_value(env.mc, env.str("onEvent"), Value::object(env.native(remove_first_listener)), 0);
        // A listener without a method of that name is passed over and does not stop the broadcast.
        Object without = env.plain();
        Object counted = env.plain();
        counted.define_value(env.mc, env.str("onEvent"), Value::object(env.native(count_call)), 0);
        const Value members[] = {Value::object(with), Value::object(without), Value::object(counted)};
        g::object::define_listeners(a, b, members, 0);
        auto r = g::object::broadcast_message(a, b, std::span<const Value>(&on_event, 1));
        ASSERT_TRUE(r);
        EXPECT_TRUE(r->get_bool());
        // The first listener removed itself; the last was still called.
        EXPECT_EQ(g_calls, 2);
        // The stored list did shrink, from three to two; only the broadcast's own copy kept its
        // length.
        EXPECT_EQ(*b.get(env.str("_listeners"), a)->get_object().length(a), 2);
        // Lets go of the object before its environment ends, so the global does not keep a stale
        // handle.
        g_broadcaster = Object();
    });
}

TEST(GlobalFunctions, GetDepthCountsFromScriptDepthZero) {
    with_env([](Env& env) {
        auto a = env.act(8);
        Object clip =
            Object::new_impl(env.mc, std::nullopt, NativeObject::with_handle(NativeObject::Kind::MovieClip, {}));
        // Scripts count depths from 16384 below the host's, so host depth 16389 reads as 5 and
        // host depth 0 as -16384.
        env.host.depth = 16384 + 5;
        EXPECT_EQ(g::get_depth(a, clip, {})->get_number(), 5);
        env.host.depth = 0;
        EXPECT_EQ(g::get_depth(a, clip, {})->get_number(), -16384);
        // Only a movie clip has a depth; a plain object gives undefined, not an error.
        EXPECT_TRUE(g::get_depth(a, env.plain(), {})->is_undefined());
    });
}

// The clock is moved by hand, so the test controls exactly how much time a run appears to have
// used.
TEST(ScriptClock, ReadsTheClockEvery2000Steps) {
    pennon_platform::ManualClock clock;
    with_env([&](Env& env) {
        env.context.script_clock = pennon_platform::now;
        env.context.run_start = pennon_platform::now();
        env.context.max_execution_duration = std::chrono::seconds(15);
        env.context.action_counter = 0;
        // Within the limit any number of steps passes.
        EXPECT_TRUE(env.context.count_steps(1000000));
        clock.advance(std::chrono::seconds(16));
        // Past the limit, the next read of the clock ends the run: not before
        // the count passes 2,000 again.
        const uint32_t left = 2000 - env.context.action_counter;
        EXPECT_TRUE(env.context.count_steps(left - 1));
        auto r = env.context.count_steps(1);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().to_string(),
                  "A script in this movie has taken too long to execute and has been terminated.");
    });
}

TEST(ScriptClock, ARunOfExactlyTheLimitTimesOut) {
    pennon_platform::ManualClock clock;
    with_env([&](Env& env) {
        env.context.script_clock = pennon_platform::now;
        env.context.run_start = pennon_platform::now();
        env.context.max_execution_duration = std::chrono::seconds(15);
        env.context.action_counter = 0;
        // The two halves are one nanosecond apart, which pins the comparison: elapsed time equal
        // to the limit already counts as too long.
        clock.advance(std::chrono::seconds(15) - std::chrono::nanoseconds(1));
        // A full 2,000 steps are counted each time so that the clock is certain to be read; with
        // fewer, the result could pass without looking at the time.
        EXPECT_TRUE(env.context.count_steps(2000)) << "a nanosecond below the limit";
        clock.advance(std::chrono::nanoseconds(1));
        auto r = env.context.count_steps(2000);
        ASSERT_FALSE(r) << "at the limit itself";
        EXPECT_EQ(r.error().to_string(),
                  "A script in this movie has taken too long to execute and has been terminated.");
    });
}

}  // namespace

}  // namespace globals_test
