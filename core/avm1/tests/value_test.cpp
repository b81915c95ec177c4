// Conversions and comparisons by SWF version, against the tables of the
// machine's rules (node is no oracle for the pre-SWF-7 rules).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <new>

#include "fixture.hpp"
#include "swf/types/place_object.hpp"

namespace value_test {

using namespace avm1_test;

namespace {

using pennon_wstr::WStr;

// Fixed-result natives that the tests install as toString or valueOf. They ignore receiver and
// arguments, so the outcome of a conversion shows which method ran and how its result was taken.
Result<Value> returns_5(Activation&, Object, std::span<const Value>) { return Value::number(5); }
Result<Value> returns_undefined(Activation&, Object, std::span<const Value>) { return Value(); }
Result<Value> returns_7(Activation&, Object, std::span<const Value>) { return Value::number(7); }
// The text is allocated through the activation's gc, unlike the number results above.
Result<Value> returns_text(Activation& a, Object, std::span<const Value>) {
    return Value::string(AvmString::new_utf8(a.gc(), "text"));
}
// An object result is no primitive, so as a valueOf it makes a conversion take its fallback: 0,
// NaN, or the original object, depending on the conversion and version.
Result<Value> returns_plain_object(Activation& a, Object, std::span<const Value>) {
    return Value::object(Object::new_without_proto(a.gc()));
}

// Makes a fresh activation at the given version for each call. A failed conversion comes back as
// "error", so it shows as a text mismatch instead of a dereferenced failure.
std::string str(Env& env, const Value& v, uint8_t version) {
    auto a = env.act(version);
    auto r = v.coerce_to_string(a);
    return r ? utf8(*r) : "error";
}
// The numeric counterpart of str. The failure marker is -999 because NaN is a legitimate result
// here.
double num(Env& env, const Value& v, uint8_t version) {
    auto a = env.act(version);
    auto r = v.coerce_to_f64(a);
    return r ? *r : -999;
}
// NaN matches NaN, which plain == denies. Zeros compare equal whatever their sign, so the -0.0 row
// below also accepts 0.
bool same(double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; }

TEST(Value, IsSixteenBytesAndComparesStructurally) {
    EXPECT_EQ(sizeof(Value), 16u);
    with_env([](Env& env) {
        // Structural equality differs from IEEE comparison: NaN equals itself.
        EXPECT_TRUE(Value::number(std::nan("")) == Value::number(std::nan("")));
        EXPECT_TRUE(env.s("a") == env.s("a"));
        // No conversion happens here, whereas abstract_eq holds 1 and true equal.
        EXPECT_FALSE(Value::number(1) == Value::boolean(true));
        EXPECT_FALSE(Value::undefined() == Value::null());
        Object o = env.plain();
        EXPECT_TRUE(Value::object(o) == Value::object(o));
        // Objects compare by identity, so two separate empty objects differ.
        EXPECT_FALSE(Value::object(o) == Value::object(env.plain()));
    });
}

// A call's registers are cleared as blocks of zero bytes: each must read as
// undefined however the memory was used before, at every count.
TEST(LocalRegisters, FreshRegistersAreUndefinedOverUsedMemory) {
    for (int count = 0; count <= 14; ++count) {
        SCOPED_TRACE(count);
        // Raw aligned storage lets the test choose the bytes that lie under the registers before
        // they are constructed.
        alignas(LocalRegisters) unsigned char room[sizeof(LocalRegisters)];
        // The nonzero fill stands for used memory: a slot the constructor failed to clear would
        // hold these bytes and not read as undefined.
        std::memset(room, 0xA5, sizeof room);
        auto* regs = new (room) LocalRegisters(static_cast<uint8_t>(count));
        EXPECT_EQ(regs->count(), count);
        // Only slots below count are read; at count 0 the loop body never runs and just
        // construction and destruction are exercised.
        for (int i = 0; i < count; ++i) {
            const Value& v = (*regs)[static_cast<uint8_t>(i)];
            EXPECT_TRUE(v.is_undefined()) << i;
            EXPECT_TRUE(v == Value()) << i;
        }
        // Placement new has no matching delete, so the destructor must be called by hand before
        // the storage is filled again for the next count.
        regs->~LocalRegisters();
    }
}

TEST(Value, PrimitiveConversionsByVersion) {
    with_env([](Env& env) {
        const double nan = std::nan("");
        // One value at one version with its three conversions: text for str, number for num,
        // boolean for as_bool.
        struct Case {
            Value v;
            uint8_t version;
            const char* text;
            double number;
            bool boolean;
        };
        // Rows pair a value across versions where the rules change. Undefined is "" and 0 in 6 but
        // "undefined" and NaN in 7. The text "0" is false in 6, where its number 0 decides, and
        // true in 7, where being non-empty does; "abc" turns from false to true likewise, its
        // number being NaN in both.
        const Case cases[] = {
            {Value(), 6, "", 0, false},
            {Value(), 7, "undefined", nan, false},
            {Value::null(), 6, "null", 0, false},
            {Value::null(), 7, "null", nan, false},
            {Value::boolean(true), 4, "1", 1, true},
            {Value::boolean(true), 5, "true", 1, true},
            {Value::boolean(false), 4, "0", 0, false},
            {env.s("abc"), 6, "abc", nan, false},
            {env.s("abc"), 7, "abc", nan, true},
            {env.s("abc"), 4, "abc", 0, false},
            {env.s("0.5"), 6, "0.5", 0.5, true},
            {env.s("0"), 6, "0", 0, false},
            {env.s("0"), 7, "0", 0, true},
            {env.s(""), 6, "", nan, false},
            {env.s(""), 7, "", nan, false},
            {Value::number(-0.0), 7, "0", -0.0, false},
            {Value::number(nan), 7, "NaN", nan, false},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.v.debug() + " v" + std::to_string(c.version));
            EXPECT_EQ(str(env, c.v, c.version), c.text);
            // Goes through same because EXPECT_EQ would fail on the NaN rows; the streamed value
            // shows what was actually converted.
            EXPECT_TRUE(same(num(env, c.v, c.version), c.number)) << num(env, c.v, c.version);
            EXPECT_EQ(c.v.as_bool(c.version), c.boolean);
        }
    });
}

TEST(Value, ObjectConversions) {
    with_env([](Env& env) {
        // A string wrapper whose toString was replaced still gives its text.
        Object wrapper = Object::new_impl(env.mc, std::nullopt, NativeObject::string(env.str("wrapped")));
        wrapper.define_value(env.mc, env.str("toString"), Value::object(env.native(returns_5)), 0);
        EXPECT_EQ(str(env, Value::object(wrapper), 7), "wrapped");
        // A plain object whose toString returns 5.
        Object plain = env.plain();
        plain.define_value(env.mc, env.str("toString"), Value::object(env.native(returns_5)), 0);
        // The 5 is not turned into "5": a toString result that is no string is dropped for the
        // type text.
        EXPECT_EQ(str(env, Value::object(plain), 7), "[type Object]");
        // A function whose toString returns undefined.
        Object f = env.native(returns_undefined);
        f.define_value(env.mc, env.str("toString"), Value::object(env.native(returns_undefined)), 0);
        EXPECT_EQ(str(env, Value::object(f), 7), "[type Function]");
        // valueOf drives ToNumber; an object result is 0 below 5 and NaN after.
        Object v = env.plain();
        v.define_value(env.mc, env.str("valueOf"), Value::object(env.native(returns_7)), 0);
        EXPECT_EQ(num(env, Value::object(v), 7), 7);
        Object vo = env.plain();
        vo.define_value(env.mc, env.str("valueOf"), Value::object(env.native(returns_plain_object)), 0);
        EXPECT_EQ(num(env, Value::object(vo), 4), 0);
        EXPECT_TRUE(std::isnan(num(env, Value::object(vo), 5)));
        // No valueOf at all: NaN from 7.
        EXPECT_TRUE(std::isnan(num(env, Value::object(env.plain()), 7)));
        // typeof.
        auto a = env.act(7);
        EXPECT_EQ(utf8(Value::object(f).type_name(a)), "function");
        EXPECT_EQ(utf8(Value::object(plain).type_name(a)), "object");
        // Null has a type name of its own, not "object" as in ECMAScript.
        EXPECT_EQ(utf8(Value::null().type_name(a)), "null");
        EXPECT_EQ(utf8(Value().type_name(a)), "undefined");
    });
}

TEST(Value, DatesToPrimitiveByVersion) {
    with_env([](Env& env) {
        Object date = Object::new_impl(env.mc, std::nullopt, NativeObject::date(0));
        // The two methods give different kinds of result, so "text" proves toString was used and 7
        // proves valueOf was.
        date.define_value(env.mc, env.str("toString"), Value::object(env.native(returns_text)), 0);
        date.define_value(env.mc, env.str("valueOf"), Value::object(env.native(returns_7)), 0);
        auto six = env.act(6);
        auto five = env.act(5);
        EXPECT_EQ(utf8(Value::object(date).to_primitive(six)->get_string()), "text");
        EXPECT_EQ(Value::object(date).to_primitive(five)->get_number(), 7);
        // An object whose valueOf gives an object is returned as itself.
        Object vo = env.plain();
        vo.define_value(env.mc, env.str("valueOf"), Value::object(env.native(returns_plain_object)), 0);
        // The object survives here, whereas num gives 0 or NaN for an object like this one.
        EXPECT_TRUE(Value::object(vo).to_primitive(six)->is_object());
    });
}

TEST(Value, LooseEquality) {
    with_env([](Env& env) {
        auto a = env.act(7);
        const double nan = std::nan("");
        Object vu = env.plain();
        vu.define_value(env.mc, env.str("valueOf"), Value::object(env.native(returns_undefined)), 0);
        struct Case {
            Value x, y;
            bool eq;
        };
        // NaN equals NaN here, yet "abc" does not equal NaN although its own number is NaN in 7.
        // Undefined equals null but neither 0 nor "". The object whose valueOf gives undefined
        // matches both undefined and null.
        const Case cases[] = {
            {Value::number(nan), Value::number(nan), true},
            {env.s("10"), Value::number(10), true},
            {env.s("abc"), Value::number(nan), false},
            {Value::boolean(true), Value::number(1), true},
            {Value::boolean(true), env.s("1"), true},
            {Value(), Value::null(), true},
            {Value(), Value::number(0), false},
            {Value(), env.s(""), false},
            {Value::object(vu), Value(), true},
            {Value::object(vu), Value::null(), true},
        };
        for (const Case& c : cases) {
            // Each pair is tried in both orders, since the operand kinds may be handled by
            // different branches and the answer must be symmetric.
            EXPECT_EQ(*c.x.abstract_eq(c.y, a), c.eq) << c.x.debug() << " == " << c.y.debug();
            EXPECT_EQ(*c.y.abstract_eq(c.x, a), c.eq) << c.y.debug() << " == " << c.x.debug();
        }
    });
}

TEST(Value, LessThan) {
    with_env([](Env& env) {
        auto a = env.act(7);
        Object vo = env.plain();
        vo.define_value(env.mc, env.str("valueOf"), Value::object(env.native(returns_plain_object)), 0);
        // Folds the possible outcomes into one text: a failure, undefined for an unordered pair,
        // or a boolean. Undefined must be tested before get_bool is asked.
        auto lt = [&](Value x, Value y) {
            auto r = x.abstract_lt(y, a);
            if (!r) return std::string("error");
            if (r->is_undefined()) return std::string("undefined");
            return std::string(r->get_bool() ? "true" : "false");
        };
        EXPECT_EQ(lt(env.s(""), env.s("a")), "true");
        EXPECT_EQ(lt(env.s("a"), env.s("")), "false");
        // Two texts compare character by character, not by length: "a" comes before "b", so the
        // longer "ab" is less.
        EXPECT_EQ(lt(env.s("ab"), env.s("b")), "true");
        EXPECT_EQ(lt(env.s("a"), env.s("a")), "false");
        EXPECT_EQ(lt(Value::number(1), Value::number(std::nan(""))), "undefined");
        // With a number on one side the text is converted; "x" gives NaN, so the answer is
        // undefined, not false.
        EXPECT_EQ(lt(Value::number(1), env.s("x")), "undefined");
        // An object that yields no primitive answers false, unlike the NaN cases above.
        EXPECT_EQ(lt(Value::object(vo), Value::number(1)), "false");
        EXPECT_EQ(lt(Value::boolean(false), Value::boolean(true)), "true");
    });
}

TEST(Value, IntegersBytesAndBlendModes) {
    with_env([](Env& env) {
        auto a = env.act(6);
        const Value args[] = {Value::number(300), Value::number(-1), Value::number(INFINITY),
                              Value::number(4294967295.0), Value::number(2147483648.0)};
        ParametersExt p(args);
        // The outer dereference opens the Result, the inner one the optional argument. Bytes wrap
        // modulo 256: 300 - 256 = 44, and -1 becomes 255.
        EXPECT_EQ(**p.try_get_u8(a, 0), 44);
        EXPECT_EQ(**p.try_get_u8(a, 1), 255);
        EXPECT_EQ(**p.try_get_u8(a, 2), 0);
        // Index 9 lies past the five arguments: try_get_u8 reports an empty optional without an
        // error, while get_i32 below gives 0.
        EXPECT_FALSE(*p.try_get_u8(a, 9));
        EXPECT_EQ(*p.get_i32(a, 9), 0);
        EXPECT_EQ(*p.get_i32(a, 3), -1);
        EXPECT_EQ(*p.get_i32(a, 4), INT32_MIN);
        EXPECT_EQ(*p.get_u32(a, 3), 4294967295u);
        // 1e20 is 23283064365 × 2^32 + 1661992960; the remainder is below 2^31, so it stays
        // positive.
        EXPECT_EQ(f64_to_i32(1e20), static_cast<int32_t>(1661992960));
        using swf::types::BlendMode;
        EXPECT_EQ(Value::number(1).as_blend_mode(), BlendMode::Normal);
        EXPECT_EQ(Value::number(std::nan("")).as_blend_mode(), BlendMode::Normal);
        // Numbers are reduced to a byte first: 258 - 256 = 2, which is Layer. By the same step -1
        // becomes 255, which names no mode.
        EXPECT_EQ(Value::number(258).as_blend_mode(), BlendMode::Layer);
        EXPECT_EQ(Value::number(15).as_blend_mode(), std::nullopt);
        EXPECT_EQ(Value::number(-1).as_blend_mode(), std::nullopt);
        EXPECT_EQ(env.s("hardlight").as_blend_mode(), BlendMode::HardLight);
        // Mode names match by exact case; an unknown one gives nullopt, while undefined below
        // gives Normal.
        EXPECT_EQ(env.s("HARDLIGHT").as_blend_mode(), std::nullopt);
        EXPECT_EQ(Value().as_blend_mode(), BlendMode::Normal);
    });
}

// Turns the receiver itself into a number wrapper and returns it, so the prototype it already has
// is kept. Without an argument the number is 0.
Result<Value> number_constructor(Activation& a, Object this_obj, std::span<const Value> args) {
    const double n = args.empty() ? 0 : *args[0].coerce_to_f64(a);
    this_obj.set_native(a.gc(), NativeObject::number(n));
    return Value::object(this_obj);
}

TEST(Value, BoxingThroughTheGlobalConstructors) {
    with_env([](Env& env) {
        auto a = env.act(7);
        // Without a global there is nothing to box with.
        EXPECT_FALSE(*Value::number(5).coerce_to_object(a));
        // The bare variant still gives an object where coerce_to_object gives none, but one
        // without a prototype object.
        auto bare = Value::number(5).coerce_to_object_or_bare(a);
        ASSERT_TRUE(bare);
        EXPECT_FALSE(bare->proto_value().is_object());
        Object global = env.plain();
        Object proto = env.plain();
        Object number = FunctionObject::build(env.mc, FunctionData::of_native(empty_native, number_constructor),
                                              std::nullopt, proto);
        global.define_value(env.mc, env.str("Number"), Value::object(number), 0);
        // Set after the activation was made: the same activation now boxes the number, so the
        // global is looked up at each coercion.
        env.host.global = global;
        auto boxed = Value::number(5).coerce_to_object(a);
        ASSERT_TRUE(boxed && *boxed);
        // The native kind and the 5 show that number_constructor ran with the primitive as its
        // argument.
        EXPECT_EQ((*boxed)->native().kind, NativeObject::Kind::Number);
        EXPECT_EQ((*boxed)->native().n, 5);
        // The prototype must be the very object given to the constructor function, not a copy.
        EXPECT_TRUE((*boxed)->proto_value().get_object() == proto);
        // Strings have no String class here: none.
        EXPECT_FALSE(*env.s("x").coerce_to_object(a));
        EXPECT_FALSE(*Value::null().coerce_to_object(a));
    });
}

}  // namespace

}  // namespace value_test
