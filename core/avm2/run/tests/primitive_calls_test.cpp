// Calls on primitive receivers (String, Number, int, uint, Boolean values):
// one call op in a loop meets the receivers of a list in turn, so a method
// the site kept for one kind must not answer for another, a prototype
// function replaced between two calls must be seen by the next public call,
// and null or undefined must still raise their errors after the site has
// kept a method. The library's prototype functions that only call the AS3
// method of their name keep calling that method when copied under another
// name. Each case runs with the optimiser on and off.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/avm2/run/object_calls.hpp"
#include "core/avm2/run/tests/script_body.hpp"
#include "core/avm2/tests/abc_builder.hpp"
#include "swfbuild/abc_code.hpp"
#include "swfbuild/abc_ops.hpp"

namespace primitive_calls_test {

namespace {

using namespace pennon_core::avm2;
using avm2_test::AbcBuilder;
using swfbuild::CodeWriter;
namespace abc = swf::avm2::types;

using namespace swfbuild::abc_ops;

constexpr const char* kAs3 = "http://adobe.com/AS3/2006/builtin";

using Emit = std::function<void(AbcBuilder&, CodeWriter&)>;

struct Case {
    const char* name;
    Emit receivers;  // pushes the receivers, one after another
    uint8_t count;   // how many it pushes
    bool as3;        // the call's name is in the AS3 namespace, else public
    const char* method;
    Emit args;  // pushes the call's arguments
    uint8_t argc;
    Emit after = {};  // runs after each call
    std::string expected;
    Emit before = {};  // runs before the loop
};

// acc = ""; for (i = 0; i < count; i++) acc = acc + receivers[i].method(args) + "|";
void emit_loop(AbcBuilder& b, CodeWriter& w, const Case& c) {
    w.op(kGetLocal0).op(kPushScope);
    if (c.before) c.before(b, w);
    c.receivers(b, w);
    w.op(kNewArray, c.count).op(kSetLocal3);
    w.op(kPushString, b.str("")).op(kSetLocal1);
    w.op(kPushByte).u8(0).op(kSetLocal2);
    const auto cond = w.label();
    const auto body = w.label();
    w.branch(kJump, cond);
    w.bind(body).op(kLabel);
    w.op(kGetLocal1);
    abc::Multiname element;
    element.kind = abc::Multiname::Kind::MultinameL;
    element.namespace_set = abc::Index<abc::NamespaceSet>(b.ns_set({b.pub()}));
    w.op(kGetLocal3).op(kGetLocal2).op(kGetProperty, b.multiname(element));
    c.args(b, w);
    const uint32_t ns = c.as3 ? b.ns(abc::Namespace::Kind::Namespace, kAs3) : b.pub();
    w.op(kCallProperty, b.qname(ns, c.method)).u30(c.argc);
    w.op(kAdd).op(kPushString, b.str("|")).op(kAdd).op(kSetLocal1);
    if (c.after) c.after(b, w);
    w.op(kIncLocalI, 2);
    w.bind(cond).op(kGetLocal2).op(kPushByte).u8(c.count).branch(kIfLt, body);
    w.op(kGetLocal1).op(kReturnValue);
}

std::string run_case(const Case& c, bool optimize) {
    return avm2_test::run_script_body(
        optimize, {.max_stack = 8, .num_locals = 4}, [&](AbcBuilder& b, CodeWriter& w) { emit_loop(b, w, c); },
        [](Avm2& m, Result<Value>& r) -> std::string {
            return r ? r->debug() : avm2_test::error_first_line(m, r.error());
        });
}

uint32_t int_const(AbcBuilder& b, int32_t v) {
    b.f.constant_pool.ints.push_back(v);
    return static_cast<uint32_t>(b.f.constant_pool.ints.size());
}

uint32_t uint_const(AbcBuilder& b, uint32_t v) {
    b.f.constant_pool.uints.push_back(v);
    return static_cast<uint32_t>(b.f.constant_pool.uints.size());
}

uint32_t double_const(AbcBuilder& b, double v) {
    b.f.constant_pool.doubles.push_back(v);
    return static_cast<uint32_t>(b.f.constant_pool.doubles.size());
}

void no_args(AbcBuilder&, CodeWriter&) {}

Emit push_byte(uint8_t v) {
    return [v](AbcBuilder&, CodeWriter& w) { w.op(kPushByte).u8(v); };
}

// CLASS.prototype.NAME = CLASS.prototype.FROM
void copy_prototype_function(AbcBuilder& b, CodeWriter& w, const char* cls, const char* name, const char* from) {
    w.op(kGetLex, b.qname(cls)).op(kGetProperty, b.qname("prototype"));
    w.op(kGetLex, b.qname(cls)).op(kGetProperty, b.qname("prototype"));
    w.op(kGetProperty, b.qname(from));
    w.op(kSetProperty, b.qname(name));
}

void replace_prototype_function(AbcBuilder& b, CodeWriter& w, const char* name) {
    copy_prototype_function(b, w, "String", name, "toUpperCase");
}

Emit two_args(uint8_t x, uint8_t y) {
    return [x, y](AbcBuilder&, CodeWriter& w) { w.op(kPushByte).u8(x).op(kPushByte).u8(y); };
}

void push_two_strings(AbcBuilder& b, CodeWriter& w) { w.op(kPushString, b.str("abc")).op(kPushString, b.str("abc")); }

const Case kCases[] = {
    {"EachKindAtOneSiteTakesItsOwnMethod",
     [](AbcBuilder& b, CodeWriter& w) {
         w.op(kPushString, b.str("ab")).op(kPushDouble, double_const(b, 2.5)).op(kPushInt, int_const(b, 7));
         w.op(kPushUint, uint_const(b, 4294967295u)).op(kPushTrue);
         w.op(kPushString, b.str("cd"));
     },
     6,
     true,
     "toString",
     no_args,
     0,
     {},
     R"(String("ab|2.5|7|4294967295|true|cd|"))"},
    {"RadixOnNumberIntAndUint",
     [](AbcBuilder& b, CodeWriter& w) {
         w.op(kPushInt, int_const(b, 255)).op(kPushDouble, double_const(b, 4096.0));
         w.op(kPushUint, uint_const(b, 4294967295u)).op(kPushInt, int_const(b, -16));
     },
     4,
     true,
     "toString",
     push_byte(16),
     1,
     {},
     R"(String("ff|1000|ffffffff|-10|"))"},
    {"PublicCallOnEachKind",
     [](AbcBuilder& b, CodeWriter& w) {
         w.op(kPushString, b.str("ab")).op(kPushDouble, double_const(b, 0.5)).op(kPushInt, int_const(b, 3));
         w.op(kPushTrue);
     },
     4,
     false,
     "toString",
     no_args,
     0,
     {},
     R"(String("ab|0.5|3|true|"))"},
    {"StringMethodsWithArguments",
     [](AbcBuilder& b, CodeWriter& w) { w.op(kPushString, b.str("abc")).op(kPushString, b.str("xyz")); },
     2,
     true,
     "charCodeAt",
     push_byte(1),
     1,
     {},
     R"(String("98|121|"))"},
    {"PublicCallSeesAReplacedPrototypeFunction",
     [](AbcBuilder& b, CodeWriter& w) { w.op(kPushString, b.str("abc")).op(kPushString, b.str("abc")); }, 2, false,
     "charCodeAt", push_byte(1), 1,
     [](AbcBuilder& b, CodeWriter& w) { replace_prototype_function(b, w, "charCodeAt"); }, R"(String("98|ABC|"))"},
    {"As3CallKeepsTheBuiltinAfterAReplacement",
     [](AbcBuilder& b, CodeWriter& w) { w.op(kPushString, b.str("abc")).op(kPushString, b.str("abc")); }, 2, true,
     "charCodeAt", push_byte(1), 1,
     [](AbcBuilder& b, CodeWriter& w) { replace_prototype_function(b, w, "charCodeAt"); }, R"(String("98|98|"))"},
    {"NullAfterAKeptMethod",
     [](AbcBuilder& b, CodeWriter& w) { w.op(kPushString, b.str("abc")).op(kPushNull); },
     2,
     true,
     "charCodeAt",
     push_byte(0),
     1,
     {},
     "TypeError: Error #1009: Cannot access a property or method of a null object reference. (accessing field: "
     "http://adobe.com/AS3/2006/builtin::charCodeAt)"},
    {"UndefinedAfterAKeptMethod",
     [](AbcBuilder& b, CodeWriter& w) { w.op(kPushString, b.str("abc")).op(kPushUndefined); },
     2,
     true,
     "charCodeAt",
     push_byte(0),
     1,
     {},
     "TypeError: Error #1010: A term is undefined and has no properties. (accessing field: "
     "http://adobe.com/AS3/2006/builtin::charCodeAt)"},
    // A forwarder copied under another name calls its own method, and one
    // copied over another's name calls its own.
    {"ForwarderCopiedUnderANewName",
     push_two_strings,
     2,
     false,
     "code",
     push_byte(1),
     1,
     {},
     R"(String("98|98|"))",
     [](AbcBuilder& b, CodeWriter& w) { copy_prototype_function(b, w, "String", "code", "charCodeAt"); }},
    {"ForwarderCopiedOverAnotherName",
     push_two_strings,
     2,
     false,
     "charCodeAt",
     push_byte(1),
     1,
     {},
     R"(String("b|b|"))",
     [](AbcBuilder& b, CodeWriter& w) { copy_prototype_function(b, w, "String", "charCodeAt", "charAt"); }},
    {"NumberForwarderReplacedBetweenCalls",
     [](AbcBuilder& b, CodeWriter& w) { w.op(kPushInt, int_const(b, 255)).op(kPushDouble, double_const(b, 2500)); }, 2,
     false, "toFixed", push_byte(1), 1,
     [](AbcBuilder& b, CodeWriter& w) { copy_prototype_function(b, w, "Number", "toFixed", "toExponential"); },
     R"(String("255.0|2.5e+3|"))"},
    // Too many arguments: the prototype function's own count error.
    {"ForwarderGivenTooManyArguments",
     push_two_strings,
     2,
     false,
     "charCodeAt",
     two_args(1, 2),
     2,
     {},
     "ArgumentError: Error #1063: Argument count mismatch on Function/String.as$2:anonymous(). Expected 0, got 2."},
    // A name that is a trait of the class (length's getter) is no
    // prototype function's, whatever the prototype holds under it.
    {"TraitNameBeforePrototypeFunction",
     push_two_strings,
     2,
     false,
     "length",
     no_args,
     0,
     {},
     "TypeError: Error #1006: value is not a function.",
     [](AbcBuilder& b, CodeWriter& w) { copy_prototype_function(b, w, "String", "length", "toUpperCase"); }},
    {"MethodOfAnotherKindIsNoMethod",
     [](AbcBuilder& b, CodeWriter& w) { w.op(kPushString, b.str("abc")).op(kPushInt, int_const(b, 5)); },
     2,
     true,
     "charAt",
     push_byte(0),
     1,
     {},
     "TypeError: Error #1006: value is not a function."},
};

class PrimitiveCalls : public ::testing::TestWithParam<std::tuple<Case, bool>> {};

TEST_P(PrimitiveCalls, ReachWhatTheirReceiverHoldsNow) {
    const auto& [c, optimize] = GetParam();
    EXPECT_EQ(run_case(c, optimize), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, PrimitiveCalls, ::testing::Combine(::testing::ValuesIn(kCases), ::testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "_Optimized" : "_Plain");
                         });

}  // namespace

}  // namespace primitive_calls_test
