// Array's natives on small fixtures: holes read through the prototype or
// kept, negative and odd arguments, the callback walks and how they treat
// changes made during the walk.
#include "core/avm2/globals/array.hpp"
#include "core/avm2/builtin_natives.hpp"
#include "core/avm2/run/natives.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/avm2/array_object.hpp"
#include "core/avm2/native_tables.hpp"
#include "core/avm2/run/object_calls.hpp"
#include "machine_fixture.hpp"

namespace array_test {

namespace {

using namespace pennon_core::avm2;
using avm2_test::with_machine;

// Array's AS3-namespace method of that name, else its public accessor.
NativeMethod host(const std::string& name) {
    if (const auto i = builtin::native_method_index("Array/http://adobe.com/AS3/2006/builtin::" + name))
        return machine_native_tables().methods[*i].host;
    // A name such as "get length" reaches this second lookup when it has no entry in the AS3
    // namespace.
    if (const auto i = builtin::native_method_index("Array/" + name)) return machine_native_tables().methods[*i].host;
    ADD_FAILURE() << name;
    return nullptr;
}

// The name is interned and placed in the public namespace with the empty URI, so it finds ordinary
// public properties such as "errorID", "join" or an index such as "1".
Multiname name_of(Avm2& m, const std::string& s) {
    const Namespace ns = Namespace::make_public(m.cx.mc(), m.cx.strings.common().empty(), ApiVersion::AllVersions);
    return Multiname::plain(ns, m.cx.strings.intern_wstr(WStr::from_latin1(s)));
}

// "1 h 'x' u z": numbers, holes, strings, undefined, null.
Value value_of(Avm2& m, const std::string& t) {
    // Reads one word, which must not be empty. Quotes are cut off, so "'x'" gives the string x,
    // and a word of any other form goes to std::stoi. The hole mark h has no value and is handled
    // by make before it gets here.
    if (t == "u") return Value::undefined();
    if (t == "z") return Value::null();
    if (t[0] == '\'') return Value::string(AvmString::make(m.cx.mc(), WStr::from_latin1(t.substr(1, t.size() - 2))));
    return Value::integer(std::stoi(t));
}

// Cuts at single spaces: "1 h 3" gives three words and an empty string gives none. Brackets mean
// nothing here, so a nested array can't be written in a spec.
std::vector<std::string> words(const std::string& s) {
    std::vector<std::string> out;
    size_t at = 0;
    while (at < s.size()) {
        const size_t end = s.find(' ', at);
        out.push_back(s.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return out;
}

// Builds the storage on its own from the notation above and then moves it into a new Array. The
// spec has no outer brackets, and an empty one leaves a length of 0.
Value make(Avm2& m, const std::string& spec) {
    ArrayStorage s;
    if (!spec.empty())
        for (const std::string& w : words(spec)) {
            // Both pushes report whether they worked. Checking them keeps a fixture from being
            // shorter than its spec says.
            if (w == "h") EXPECT_TRUE(s.push_hole());
            else EXPECT_TRUE(s.push(value_of(m, w)));
        }
    // new_array supplies the object itself, with the link to Array's prototype that the hole tests
    // depend on.
    const Object a = new_array(m, {});
    *array_data_mut(m.cx.mc(), a).array.borrow_mut() = std::move(s);
    return Value::object(a);
}

// Writes a value back in make's notation, with brackets around arrays. Arrays are caught before
// the string conversion, which would join them with commas and hide the difference between a hole,
// undefined and null.
std::string text(Avm2& m, Value v) {
    if (v.is_undefined()) return "u";
    if (v.is_null()) return "z";
    if (v.is_object() && v.as_object().kind == ObjectKind::ArrayObject) {
        // The storage is copied, so the loop and the nested calls to text work on a snapshot of
        // the elements.
        const ArrayStorage s = *array_data(v.as_object()).array.borrow();
        std::string out = "[";
        for (uint64_t i = 0; i < s.length(); ++i) {
            if (i) out += " ";
            // This reads the slot itself, without the prototype. An empty result is therefore a
            // real hole and prints h, while a stored undefined prints u.
            const auto e = s.get(i);
            out += e ? text(m, *e) : "h";
        }
        return out + "]";
    }
    // Quotes keep the string '3' apart from the number 3 in the expected texts.
    if (v.is_string()) return "'" + fmt::format("{}", to_string_full(m, v)->as_wstr()) + "'";
    return fmt::format("{}", to_string_full(m, v)->as_wstr());
}

// One call and its outcome: array is a spec for make, while result and after are in text's form,
// with brackets. after is compared for methods that leave the array alone too, so an unwanted
// change to the receiver shows up.
struct Case {
    const char* array;
    const char* method;
    std::vector<std::string> args;  // "[..]" makes an array
    const char* result;
    const char* after;
};

TEST(ArrayNatives, DocumentedResults) {
    // Negative positions count from the end: slice(-2) on three elements starts at 3 - 2 = 1 and
    // gives [2 3]. One that reaches past the start becomes 0, so lastIndexOf(5, -100) still finds
    // index 0. A negative delete count removes nothing, so splice(1, -5, 'x') only inserts. In "1
    // h 3", splice(0, 0) turns the hole into a stored undefined. pop on "1 2 h h" skips the
    // trailing holes, returns 2 and leaves a length of 3.
    const Case cases[] = {
        {"1 z u 4", "join", {}, "'1,,,4'", "[1 z u 4]"},
        {"1 2", "join", {"z"}, "'1null2'", "[1 2]"},
        {"1 2 3", "slice", {"-2"}, "[2 3]", "[1 2 3]"},
        {"1 2 3", "slice", {"2", "1"}, "[]", "[1 2 3]"},
        {"1 2 3", "slice", {"'1'"}, "[2 3]", "[1 2 3]"},
        {"1 2 3", "splice", {}, "u", "[1 2 3]"},
        {"1 2 3", "splice", {"1"}, "[2 3]", "[1]"},
        {"1 2 3", "splice", {"1", "-5", "'x'"}, "[]", "[1 'x' 2 3]"},
        {"1 2 3", "splice", {"-1", "1"}, "[3]", "[1 2]"},
        {"1 h 3", "splice", {"0", "0"}, "[]", "[1 u 3]"},
        {"1 2 h h", "reverse", {}, "[2 1 h h]", "[2 1 h h]"},
        {"h h", "reverse", {}, "[h h]", "[h h]"},
        {"1 2 3", "concat", {"4", "[5 [6]]"}, "[1 2 3 4 5 [6]]", "[1 2 3]"},
        {"1 h", "concat", {"[h 2]"}, "[1 h h 2]", "[1 h]"},
        {"5 6 7", "lastIndexOf", {"5", "-100"}, "0", "[5 6 7]"},
        {"5 6 7", "indexOf", {"5", "100"}, "-1", "[5 6 7]"},
        {"5 6 5", "indexOf", {"5", "-1"}, "2", "[5 6 5]"},
        {"5 6 5", "lastIndexOf", {"5"}, "2", "[5 6 5]"},
        {"3", "unshift", {"1", "2"}, "3", "[1 2 3]"},
        {"1 2 h h", "pop", {}, "2", "[1 h h]"},
        {"h 1", "shift", {}, "u", "[1]"},
        {"1", "push", {"2", "3"}, "3", "[1 2 3]"},
        {"", "pop", {}, "u", "[]"},
    };
    with_machine([&](Avm2& m) {
        for (const Case& c : cases) {
            const Value a = make(m, c.array);
            std::vector<Value> args;
            for (const std::string& t : c.args) {
                // This argument is assembled by hand because words would cut it at the inner
                // space.
                if (t == "[5 [6]]") {
                    // One nested array.
                    const Value outer = make(m, "5"), inner = make(m, "6");
                    // push adds the inner array as one element. The concat row then shows that
                    // only one level is opened: 5 and [6] are appended, and [6] stays an array.
                    EXPECT_TRUE(host("push")(m.cx, outer, std::span<const Value>(&inner, 1)));
                    args.push_back(outer);
                } else {
                    // The outer brackets are dropped for make, so "[h 2]" becomes the spec "h 2".
                    // Other arguments are single values.
                    args.push_back(t[0] == '[' ? make(m, t.substr(1, t.size() - 2)) : value_of(m, t));
                }
            }
            // The native is called directly, with the array as receiver. A failed call ends the
            // whole table, since ASSERT_TRUE leaves the lambda, whereas a wrong text lets the
            // later rows run.
            auto r = host(c.method)(m.cx, a, args);
            ASSERT_TRUE(r) << c.method << " " << c.array;
            EXPECT_EQ(text(m, *r), c.result) << c.method << " " << c.array;
            EXPECT_EQ(text(m, a), c.after) << c.method << " " << c.array;
        }
    });
}

// Holes read the prototype's element where the natives resolve them, and
// never in pop and shift.
TEST(ArrayNatives, HolesReadThePrototype) {
    with_machine([](Avm2& m) {
        const Value a = make(m, "0 h 2");
        // This is the prototype that the other arrays made in this test share, so the 7 stored at
        // index 1 below is visible through their holes as well.
        const Value proto = Value::object(*a.as_object().ptr->proto);
        ASSERT_TRUE(set_property_value(m, proto, name_of(m, "1"), Value::integer(7)));
        const Value dash = value_of(m, "'-'");
        EXPECT_EQ(text(m, *host("join")(m.cx, a, std::span<const Value>(&dash, 1))), "'0-7-2'");
        // The slice holds 7 as an element of its own: text reads the slots directly and would
        // print h if the hole had been copied.
        EXPECT_EQ(text(m, *host("slice")(m.cx, a, {})), "[0 7 2]");
        const Value seven = Value::integer(7);
        EXPECT_EQ(text(m, *host("indexOf")(m.cx, a, std::span<const Value>(&seven, 1))), "1");
        // The last slot is a hole at index 1, where the prototype has 7. Getting undefined here
        // shows that pop did not look there.
        const Value b = make(m, "h h");
        EXPECT_EQ(text(m, *host("pop")(m.cx, b, {})), "u");
        EXPECT_EQ(text(m, *host("shift")(m.cx, make(m, "5 h"), {})), "5");
        const Value c = make(m, "h 9");
        EXPECT_EQ(text(m, *host("shift")(m.cx, c, {})), "u");
    });
}

TEST(ArrayNatives, LengthsPastTheSignedRange) {
    with_machine([](Avm2& m) {
        const Value a = make(m, "1");
        // As an unsigned 32-bit length, -1 is 4294967295, the largest one. The getter must give
        // that back and not a negative number.
        const Value minus_one = Value::integer(-1);
        ASSERT_TRUE(host("set length")(m.cx, a, std::span<const Value>(&minus_one, 1)));
        EXPECT_EQ(text(m, *host("get length")(m.cx, a, {})), "4294967295");
        const Value x = Value::integer(8);
        // The new element lands at index 4294967295, so the new length is 4294967296. That is too
        // large for an int and has to come back as a Number, which holds it exactly.
        auto r = host("push")(m.cx, a, std::span<const Value>(&x, 1));
        ASSERT_TRUE(r);
        EXPECT_TRUE(r->kind() == Value::Kind::Number);
        EXPECT_EQ(r->as_number(), 4294967296.0);
        EXPECT_EQ(array_data(a.as_object()).array.borrow()->get(4294967295u)->as_integer(), 8);
    });
}

// The callback's calls, as text.
std::vector<std::string> g_calls;
// record answers true for indices below this number and false from there on, so a walk's outcome
// depends on position and not on the elements.
int g_answer_below = 0;
// record is given only a Context, but text needs the machine. CallbackWalks sets this before its
// first walk, and it is good only while that test's machine lives.
Avm2* g_machine = nullptr;

// Logs one call as its arguments separated by spaces, with A for an object. The walks pass
// element, index and array, so the first call on "1 h 3" logs "1 0 A".
Result<Value> record(Context&, Value, std::span<const Value> args) {
    std::string line;
    for (const Value& v : args)
        line += (line.empty() ? "" : " ") + (v.is_object() ? std::string("A") : text(*g_machine, v));
    g_calls.push_back(line);
    return Value::boolean(args.size() > 1 && args[1].numeric() < g_answer_below);
}

// Pushes onto the array walked.
Result<Value> grow(Context& cx, Value, std::span<const Value> args) {
    // args[2] is the array being walked, so each call makes it one longer. Two visits to "1 2"
    // leave [1 2 1 1].
    const Value one = Value::integer(1);
    g_calls.push_back("grow");
    return host("push")(cx, args[2], std::span<const Value>(&one, 1));
}

// A function of the three arguments the walks pass.
Value callback(Avm2& m, NativeMethod fn) {
    // Builds a native method by hand and wraps it in a function object. Each of the three
    // parameters defaults to undefined and gets an empty class entry, the two lists growing
    // together.
    MethodData d;
    d.is_native = true;
    d.native = fn;
    for (int i = 0; i < 3; ++i) {
        d.params.push_back(ParamConfig{Value::undefined(), {}});
        d.param_classes.push_back(Class());
    }
    // The parameter classes were filled in above, so the method is marked as already resolved.
    d.resolved = true;
    d.association = MethodData::Association::Free;
    const Method method = Method::make(m.cx.mc(), std::move(d));
    return Value::object(as_object(function_from_method(m.cx, method, m.builtin_outer, std::nullopt, ClassObject())));
}

TEST(ArrayNatives, CallbackWalks) {
    with_machine([](Avm2& m) {
        g_machine = &m;
        const Value f = callback(m, &record);
        // Clears the log and sets the threshold before each walk, and makes a fresh array, so no
        // run sees the calls or changes of an earlier one. A failed call gives "error" in place of
        // reading a missing value.
        auto run = [&](const char* method, const char* array, int below) {
            g_calls.clear();
            g_answer_below = below;
            const Value args[] = {f};
            auto r = host(method)(m.cx, make(m, array), std::span<const Value>(args));
            EXPECT_TRUE(r) << method;
            return r ? text(m, *r) : std::string("error");
        };
        // A null callback is no error: the methods give what they give for an empty array, so the
        // same expected text serves both checks. For map this means [] and not two holes.
        const Value null_args[] = {Value::null()};
        for (const char* method : {"every", "some", "forEach", "filter", "map"}) {
            auto r = host(method)(m.cx, make(m, "1 2"), std::span<const Value>(null_args));
            ASSERT_TRUE(r);
            const std::string want = std::string(method) == "every"     ? "true"
                                     : std::string(method) == "some"    ? "false"
                                     : std::string(method) == "forEach" ? "u"
                                                                        : "[]";
            EXPECT_EQ(text(m, *r), want) << method;
            EXPECT_EQ(run(method, "", 0), want) << method;
            EXPECT_TRUE(g_calls.empty()) << method;
        }
        // Stops at the first falsy answer: indices 0, 1 pass, 2 ends it.
        EXPECT_EQ(run("every", "1 2 3 4 5", 2), "false");
        EXPECT_EQ(g_calls.size(), 3u);
        // With a threshold of 0 no answer is true, so some has to visit all three elements before
        // it gives false.
        EXPECT_EQ(run("some", "1 2 3", 0), "false");
        EXPECT_EQ(g_calls.size(), 3u);
        // The walk does not skip holes: the callback is called with undefined at index 1, and its
        // answer fills that slot of the result.
        EXPECT_EQ(run("map", "1 h 3", 9), "[true true true]");
        EXPECT_EQ(g_calls, (std::vector<std::string>{"1 0 A", "u 1 A", "3 2 A"}));
        // Indices 0 and 1 are accepted, which keeps the elements 4 and 5 themselves and not the
        // answers.
        EXPECT_EQ(run("filter", "4 5 6", 2), "[4 5]");
        // Elements appended during the walk are not visited.
        g_calls.clear();
        const Value a = make(m, "1 2");
        const Value g[] = {callback(m, &grow)};
        ASSERT_TRUE(host("forEach")(m.cx, a, std::span<const Value>(g)));
        EXPECT_EQ(g_calls.size(), 2u);
        EXPECT_EQ(text(m, a), "[1 2 1 1]");
    });
}

}  // namespace

namespace {

// The constructor (library code): one number is a length, else elements.
TEST(ArrayNatives, ConstructorAndLocaleText) {
    with_machine([](Avm2& m) {
        auto cls = class_object_of(m, m.cx.class_defs.array);
        ASSERT_TRUE(cls);
        const Value array_class = Value::object(as_object(*cls));
        // Runs the class's constructor and gives either the array's text or "#" with the error's
        // number, so that both outcomes can be compared as strings.
        auto build = [&](std::vector<Value> args) {
            auto r = construct_value(m, array_class, args);
            if (!r) {
                // A thrown RangeError object: its errorID.
                const Value e = error_to_value(m, r.error());
                return "#" + text(m, *get_property_value(m, e, name_of(m, "errorID")));
            }
            return text(m, *r);
        };
        // A single number must be a whole, non-negative length, and gives that many holes. The
        // cases -1, 2.5 and NaN are refused, while the string '3' is not a number and becomes an
        // element.
        EXPECT_EQ(build({Value::integer(3)}), "[h h h]");
        EXPECT_EQ(build({Value::integer(-1)}), "#1005");
        EXPECT_EQ(build({Value::number(2.5)}), "#1005");
        EXPECT_EQ(build({Value::number(std::nan(""))}), "#1005");
        EXPECT_EQ(build({value_of(m, "'3'")}), "['3']");
        EXPECT_EQ(build({Value::integer(1), Value::integer(2)}), "[1 2]");
        EXPECT_EQ(build({}), "[]");
        const Value a = make(m, "1 z h 2");
        // Called by property name, since this too is library code. Null and the hole both become
        // empty text, which leaves three commas between 1 and 2.
        auto r = call_property_value(m, a, name_of(m, "toLocaleString"), {}, false);
        ASSERT_TRUE(r);
        EXPECT_EQ(text(m, *r), "'1,,,2'");
    });
}

// The prototype's functions make their receiver an Array and call the AS3
// method; they are not enumerable.
TEST(ArrayNatives, PrototypeFunctions) {
    with_machine([](Avm2& m) {
        auto cls = class_object_of(m, m.cx.class_defs.array);
        ASSERT_TRUE(cls);
        const Value proto = Value::object(*(*cls)->prototype);
        auto join = get_property_value(m, proto, name_of(m, "join"));
        ASSERT_TRUE(join);
        ASSERT_TRUE(join->is_object());
        const Value dash = value_of(m, "'-'");
        // The function is taken from the prototype and given its receiver explicitly. The hole
        // adds empty text between the two dashes.
        auto r = call_value(m, *join, make(m, "1 h 3"), std::span<const Value>(&dash, 1));
        ASSERT_TRUE(r);
        EXPECT_EQ(text(m, *r), "'1--3'");
        auto push = get_property_value(m, proto, name_of(m, "push"));
        ASSERT_TRUE(push);
        const Value a = make(m, "1");
        const Value two[] = {Value::integer(2), Value::integer(3)};
        r = call_value(m, *push, a, std::span<const Value>(two));
        ASSERT_TRUE(r);
        EXPECT_EQ(text(m, *r), "3");
        EXPECT_EQ(text(m, a), "[1 2 3]");
        // A plain object is not converted to an Array: the call ends in error 1034 before anything
        // is joined.
        r = call_value(m, *join, Value::object(new_object(m.cx, m.cx.object_class_object)), {});
        ASSERT_FALSE(r);
        EXPECT_EQ(text(m, *get_property_value(m, error_to_value(m, r.error()), name_of(m, "errorID"))), "1034");
        for (const char* name : {"join", "push", "toString", "sortOn"})
            EXPECT_FALSE(property_is_enumerable(proto.as_object(), AvmString::make(m.cx.mc(), WStr::from_latin1(name))))
                << name;
    });
}

}  // namespace

}  // namespace array_test
