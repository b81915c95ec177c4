// Ops on hand-assembled bodies: each body runs as a script initialiser and
// its returned value is checked, with the optimiser on and off.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "core/avm2/error_messages.hpp"
#include "core/avm2/run/activation.hpp"
#include "core/avm2/run/object_calls.hpp"
#include "core/avm2/run/tests/script_body.hpp"
#include "core/avm2/tests/abc_builder.hpp"
#include "core/common/string_context.hpp"
#include "gc/arena.hpp"
#include "swfbuild/abc_code.hpp"
#include "swfbuild/abc_ops.hpp"
#include "wstr/utf8.hpp"

namespace ops_test {

namespace {

using namespace pennon_core::avm2;
using avm2_test::AbcBuilder;
using pennon_common::avm_string::AvmStringInterner;
using pennon_common::avm_string::StringContext;
using swfbuild::CodeWriter;
namespace abc = swf::avm2::types;

using namespace swfbuild::abc_ops;

// Assembles small method bodies op by op, runs each through run_script_body and compares a text
// form of the outcome with the one in a table. The suite crosses the table with the optimiser
// flag, so a fused or inlined op has to give the same text as the separate ops. A row's body
// receives both the ABC builder and the code writer, because a constant has to be in the pool
// before an op can name its index. The last test stands apart: it builds a script with a class and
// does its own loading and execution, since it looks at the class after the failure.
struct Root {
    AvmStringInterner interner;
    void trace(pennon_gc::Tracer& t) const { interner.trace(t); }
};

// One table row. The exceptions come last and have a default, so rows without a handler leave them
// out; their offsets are byte positions in the code that body writes.
struct Case {
    const char* name;
    std::function<void(AbcBuilder&, CodeWriter&)> body;
    std::string expected;  // the value's debug form, or the error text
    std::vector<abc::Exception> exceptions = {};
};

// Folds a returned value and a thrown error into one string, so a row states either in the same
// field. The text is made inside the callback, where the machine is at hand to describe the error.
std::string run_body(const Case& c, bool optimize) {
    return avm2_test::run_script_body(
        optimize, {.exceptions = c.exceptions}, c.body, [](Avm2& m, Result<Value>& r) -> std::string {
            if (!r) {
                std::string out = avm2_test::error_first_line(m, r.error());
                // The suffix appears only for errors that carry a call stack: a thrown 9 reads "9
                // (thrown in 1 calls)", while the RangeError and VerifyError rows expect the bare
                // line.
                if (!r.error().call_stack().empty())
                    out += " (thrown in " + std::to_string(r.error().call_stack().size()) + " calls)";
                return out;
            }
            // -0.0 == 0 is true, so the sign bit is what tells the zeros apart. A positive zero
            // goes on to debug() and reads Number(0).
            if (r->kind() == Value::Kind::Number && r->as_number() == 0 && std::signbit(r->as_number()))
                return "Number(-0)";
            return r->debug();
        });
}

// Returns the size after the push as the index, because ABC constant pools count from 1 and keep 0
// as a special entry: the element at vector position 0 has index 1. Equal values are not merged;
// adding 65536 twice makes two entries.
uint32_t int_const(AbcBuilder& b, int32_t v) {
    b.f.constant_pool.ints.push_back(v);
    return static_cast<uint32_t>(b.f.constant_pool.ints.size());
}

// pushbyte extends the sign of its operand, so bytes from 0x80 up are negative: 0xFB is -5, 0xF9
// is -7 and 0xFF is -1. A row's name becomes part of a test name, so it must be unique and hold
// only letters, digits and underscores.
const Case kCases[] = {
    {"IntegerAddOverflowsToNumber",
     [](AbcBuilder& b, CodeWriter& w) {
         // The sum leaves the int range and widens to 2147483648 instead of wrapping to
         // -2147483648.
         w.op(kPushInt, int_const(b, 2147483647)).op(kPushByte).u8(1).op(kAdd).op(kReturnValue);
     },
     "Number(2147483648)"},
    {"IntegerSubtract",
     [](AbcBuilder&, CodeWriter& w) { w.op(kPushByte).u8(5).op(kPushByte).u8(7).op(kSubtract).op(kReturnValue); },
     "Integer(-2)"},
    {"ZeroTimesNegativeIsMinusZero",
     [](AbcBuilder&, CodeWriter& w) { w.op(kPushByte).u8(0).op(kPushByte).u8(0xFB).op(kMultiply).op(kReturnValue); },
     "Number(-0)"},
    {"ExactDivisionIsInteger",
     [](AbcBuilder&, CodeWriter& w) { w.op(kPushByte).u8(6).op(kPushByte).u8(3).op(kDivide).op(kReturnValue); },
     "Integer(2)"},
    {"FractionalDivisionIsNumber",
     [](AbcBuilder&, CodeWriter& w) { w.op(kPushByte).u8(1).op(kPushByte).u8(2).op(kDivide).op(kReturnValue); },
     "Number(0.5)"},
    {"ZeroByMinusOneIsMinusZero",
     [](AbcBuilder&, CodeWriter& w) { w.op(kPushByte).u8(0).op(kPushByte).u8(0xFF).op(kDivide).op(kReturnValue); },
     "Number(-0)"},
    {"NegateZeroIsMinusZero", [](AbcBuilder&, CodeWriter& w) { w.op(kPushByte).u8(0).op(kNegate).op(kReturnValue); },
     "Number(-0)"},
    {"ModuloKeepsSignOfDividend",
     [](AbcBuilder&, CodeWriter& w) { w.op(kPushByte).u8(0xF9).op(kPushByte).u8(3).op(kModulo).op(kReturnValue); },
     "Number(-1)"},
    // Two ints take the inline remainder; its result is always a Number.
    {"ModuloOfIntsIsANumber",
     [](AbcBuilder&, CodeWriter& w) { w.op(kPushByte).u8(7).op(kPushByte).u8(3).op(kModulo).op(kReturnValue); },
     "Number(1)"},
    {"ModuloToZeroOfANegativeIntIsMinusZero",
     [](AbcBuilder&, CodeWriter& w) { w.op(kPushByte).u8(0xFA).op(kPushByte).u8(3).op(kModulo).op(kReturnValue); },
     "Number(-0)"},
    {"ModuloOfIntMinByMinusOneIsMinusZero",
     [](AbcBuilder& b, CodeWriter& w) {
         // The quotient of this pair, 2147483648, does not fit an int, so in C++ a plain int
         // remainder is undefined and on x86 it traps. The answer is a zero with the dividend's
         // sign.
         w.op(kPushInt, int_const(b, INT32_MIN)).op(kPushByte).u8(0xFF).op(kModulo).op(kReturnValue);
     },
     "Number(-0)"},
    {"ModuloByMinusOne",
     [](AbcBuilder&, CodeWriter& w) { w.op(kPushByte).u8(7).op(kPushByte).u8(0xFF).op(kModulo).op(kReturnValue); },
     "Number(0)"},
    {"ModuloByZeroIsNaN",
     [](AbcBuilder&, CodeWriter& w) {
         // The same remainder is computed twice and compared with itself: only NaN is unequal to
         // itself, so false proves both were NaN without relying on how NaN is printed.
         w.op(kPushByte).u8(7).op(kPushByte).u8(0).op(kModulo).op(kPushByte).u8(7).op(kPushByte).u8(0);
         w.op(kModulo).op(kStrictEquals).op(kReturnValue);
     },
     "Bool(false)"},
    {"ModuloOfNumbers",
     [](AbcBuilder& b, CodeWriter& w) {
         b.f.constant_pool.doubles.push_back(-7.5);
         // Doubles count from 1 as well, so the size after the push is the index of the value just
         // added.
         const uint32_t d = static_cast<uint32_t>(b.f.constant_pool.doubles.size());
         w.op(kPushDouble, d).op(kPushByte).u8(2).op(kModulo).op(kReturnValue);
     },
     "Number(-1.5)"},
    {"IntProductPastIntMaxIsANumber",
     [](AbcBuilder& b, CodeWriter& w) {
         // The product is 2^32, whose low 32 bits are all zero: wrapping int arithmetic would give
         // 0 here.
         w.op(kPushInt, int_const(b, 65536)).op(kPushInt, int_const(b, 65536)).op(kMultiply).op(kReturnValue);
     },
     "Number(4294967296)"},
    {"NumberTimesIntIsANumber",
     [](AbcBuilder& b, CodeWriter& w) {
         b.f.constant_pool.doubles.push_back(0.5);
         const uint32_t d = static_cast<uint32_t>(b.f.constant_pool.doubles.size());
         // 0.5 * 4 is whole but stays a Number, as one operand is a Number; an exact division, by
         // contrast, gives an Integer even from two Numbers.
         w.op(kPushDouble, d).op(kPushByte).u8(4).op(kMultiply).op(kReturnValue);
     },
     "Number(2)"},
    {"ExactDivisionOfNumbersIsInteger",
     [](AbcBuilder& b, CodeWriter& w) {
         b.f.constant_pool.doubles.push_back(7.5);
         const uint32_t d = static_cast<uint32_t>(b.f.constant_pool.doubles.size());
         w.op(kPushDouble, d).op(kPushDouble, d).op(kDivide).op(kReturnValue);
     },
     "Integer(1)"},
    // A remainder by a constant made an int: one fused op when optimised.
    {"IntRemainderByAConstant",
     [](AbcBuilder&, CodeWriter& w) {
         // 0xFA is -6, and -6 % 4 is -2 with the dividend's sign.
         w.op(kPushByte).u8(0xFA).op(kPushByte).u8(4).op(kModulo).op(kConvertI).op(kReturnValue);
     },
     "Integer(-2)"},
    {"IntRemainderByAConstantOfANegativeMultipleIsZero",
     [](AbcBuilder&, CodeWriter& w) {
         // -8 % 4 is -0 as a Number. An int has no minus zero, so the conversion leaves plain 0.
         w.op(kPushByte).u8(0xF8).op(kPushByte).u8(4).op(kModulo).op(kConvertI).op(kReturnValue);
     },
     "Integer(0)"},
    {"IntRemainderByZeroIsZero",
     [](AbcBuilder&, CodeWriter& w) {
         // 9 % 0 is NaN and ToInt32 makes NaN 0, so a fused op cannot simply divide by its
         // constant.
         w.op(kPushByte).u8(9).op(kPushByte).u8(0).op(kModulo).op(kConvertI).op(kReturnValue);
     },
     "Integer(0)"},
    {"IntRemainderOfANumberAndOfAString",
     [](AbcBuilder& b, CodeWriter& w) {
         b.f.constant_pool.doubles.push_back(-7.5);
         const uint32_t d = static_cast<uint32_t>(b.f.constant_pool.doubles.size());
         const uint32_t s = b.str("9");
         // -7.5 % 2 is -1.5, which truncates to -1.
         w.op(kPushDouble, d).op(kPushByte).u8(2).op(kModulo).op(kConvertI);
         // "9" % 4 is 1, so the sum with the -1 before it is 0. Neither left operand is an int, so
         // both need converting before the remainder.
         w.op(kPushString, s).op(kPushByte).u8(4).op(kModulo).op(kConvertI).op(kAdd).op(kReturnValue);
     },
     "Integer(0)"},
    // ToInt32 of Numbers at and past the int range's ends.
    {"ConvertIntOfNumbersWraps",
     [](AbcBuilder& b, CodeWriter& w) {
         // ToInt32 truncates before it wraps: 2147483647.9 still fits as 2147483647, while
         // 2147483648.0 wraps to the minimum and 3e9 becomes 3000000000 - 4294967296 =
         // -1294967296. The loop leaves the values at indices n - 4 to n, in this order.
         for (double v : {2147483647.9, -2147483648.9, 2147483648.0, 3e9, -3e9}) b.f.constant_pool.doubles.push_back(v);
         const auto n = static_cast<uint32_t>(b.f.constant_pool.doubles.size());
         // (2147483647 + -2147483648 + -2147483648 + -1294967296 + 1294967296) as int arithmetic.
         w.op(kPushDouble, n - 4).op(kConvertI).op(kPushDouble, n - 3).op(kConvertI).op(kAdd);
         // The running sum goes from -1 to -2147483649 with the first of these, already below the
         // int range, so the total is a Number. The last two addends cancel out.
         w.op(kPushDouble, n - 2).op(kConvertI).op(kAdd).op(kPushDouble, n - 1).op(kConvertI).op(kAdd);
         w.op(kPushDouble, n).op(kConvertI).op(kAdd).op(kReturnValue);
     },
     "Number(-2147483649)"},
    {"IncrementPastIntMax",
     [](AbcBuilder& b, CodeWriter& w) { w.op(kPushInt, int_const(b, 2147483647)).op(kIncrement).op(kReturnValue); },
     "Number(2147483648)"},
    {"UnsignedShiftGivesUint",
     [](AbcBuilder&, CodeWriter& w) { w.op(kPushByte).u8(0xFF).op(kPushByte).u8(0).op(kURShift).op(kReturnValue); },
     "Number(4294967295)"},
    {"StringPlusInteger",
     [](AbcBuilder& b, CodeWriter& w) { w.op(kPushString, b.str("1")).op(kPushByte).u8(2).op(kAdd).op(kReturnValue); },
     "String(\"12\")"},
    {"IntegerPlusString",
     [](AbcBuilder& b, CodeWriter& w) { w.op(kPushByte).u8(1).op(kPushString, b.str("2")).op(kAdd).op(kReturnValue); },
     "String(\"12\")"},
    {"TruePlusOne", [](AbcBuilder&, CodeWriter& w) { w.op(kPushTrue).op(kPushByte).u8(1).op(kAdd).op(kReturnValue); },
     "Number(2)"},
    {"NaNLessEqualsIsFalse",
     [](AbcBuilder&, CodeWriter& w) { w.op(kPushNaN).op(kPushByte).u8(1).op(kLessEquals).op(kReturnValue); },
     "Bool(false)"},
    {"NaNGreaterEqualsIsFalse",
     [](AbcBuilder&, CodeWriter& w) { w.op(kPushByte).u8(1).op(kPushNaN).op(kGreaterEquals).op(kReturnValue); },
     "Bool(false)"},
    {"TypeOfNumber", [](AbcBuilder&, CodeWriter& w) { w.op(kPushByte).u8(1).op(kTypeOf).op(kReturnValue); },
     "String(\"number\")"},
    {"LookupSwitchMinusOneTakesDefault",
     [](AbcBuilder&, CodeWriter& w) {
         // switch (-1) { case 0: return 1 } default: return 7
         w.op(kPushByte).u8(0xFF);
         // Offsets count from the switch op itself. It is 8 bytes long (1 + 3 + 1 + 3), so the
         // 3-byte blocks after it start at 8, 11 and 14: case 0 goes to 11 and the default to 14.
         // The u30 is the case count less one, so 0 means one case.
         w.op(kLookupSwitch).s24(14).u30(0).s24(11);
         w.op(kPushByte).u8(1).op(kReturnValue);
         w.op(kPushByte).u8(1).op(kReturnValue);
         w.op(kPushByte).u8(7).op(kReturnValue);
     },
     "Integer(7)"},
    {"LookupSwitchCaseZero",
     [](AbcBuilder&, CodeWriter& w) {
         w.op(kPushByte).u8(0);
         // The same layout, but each block returns its own value: 3 proves the jump to offset 11,
         // while 1 would mean running on past the switch and 7 taking the default.
         w.op(kLookupSwitch).s24(14).u30(0).s24(11);
         w.op(kPushByte).u8(1).op(kReturnValue);
         w.op(kPushByte).u8(3).op(kReturnValue);
         w.op(kPushByte).u8(7).op(kReturnValue);
     },
     "Integer(3)"},
    {"ThrownValueCaughtByHandler",
     [](AbcBuilder&, CodeWriter& w) {
         // 0: pushbyte 9; 2: throw; 3: nop, returnvalue (the handler: the caught value)
         w.op(kPushByte).u8(9).op(kThrow).op(kNop).op(kReturnValue);
     },
     "Integer(9)",
     {abc::Exception{0, 3, 3, {}, {}}}},
    {"RangeExcludesItsEnd",
     [](AbcBuilder&, CodeWriter& w) {
         // The throw at 2 lies at the range's end: not caught.
         w.op(kPushByte).u8(9).op(kThrow).op(kNop).op(kReturnValue);
     },
     "9 (thrown in 1 calls)",
     {abc::Exception{0, 2, 3, {}, {}}}},
    {"CallWithRunTimeNamespace",
     [](AbcBuilder& b, CodeWriter& w) {
         // "abc".AS3::[toUpperCase]() with the namespace pushed at run time.
         abc::Multiname rt;
         // This kind of name holds only the local part. The namespace comes from the stack at the
         // call, so it is pushed after the receiver, where any arguments would follow it.
         rt.kind = abc::Multiname::Kind::RTQName;
         rt.name = abc::Index<abc::String>(b.str("toUpperCase"));
         const uint32_t name = b.multiname(rt);
         const uint32_t as3 = b.ns(abc::Namespace::Kind::Namespace, "http://adobe.com/AS3/2006/builtin");
         w.op(kPushString, b.str("abc")).op(kPushNamespace, as3).op(kCallProperty, name).u30(0).op(kReturnValue);
     },
     "String(\"ABC\")"},
    // A bit op or shift right after an int push is one op when optimised:
    // each left operand below gives what the two plain ops give.
    {"ConstantShiftOfNegativeInt",
     [](AbcBuilder& b, CodeWriter& w) {
         // An arithmetic shift keeps the sign: -8 >> 1 is -4, where a logical one would give
         // 2147483644.
         w.op(kPushInt, int_const(b, -8)).op(kPushByte).u8(1).op(kRShift).op(kReturnValue);
     },
     "Integer(-4)"},
    {"ConstantShiftCountTakenModulo32",
     [](AbcBuilder&, CodeWriter& w) { w.op(kPushByte).u8(1).op(kPushByte).u8(33).op(kLShift).op(kReturnValue); },
     "Integer(2)"},
    {"ConstantShiftIntoTheSignBit",
     [](AbcBuilder&, CodeWriter& w) { w.op(kPushByte).u8(3).op(kPushByte).u8(31).op(kLShift).op(kReturnValue); },
     "Integer(-2147483648)"},
    {"ConstantOrOfNumberWrapsToInt",
     [](AbcBuilder& b, CodeWriter& w) {
         b.f.constant_pool.doubles.push_back(2.5e9);
         const auto d = static_cast<uint32_t>(b.f.constant_pool.doubles.size());
         // The double is taken modulo 2^32 into the int range: 2500000000 - 4294967296 =
         // -1794967296.
         w.op(kPushDouble, d).op(kPushByte).u8(0).op(kBitOr).op(kReturnValue);
     },
     "Integer(-1794967296)"},
    {"ConstantAndOfString",
     [](AbcBuilder& b, CodeWriter& w) {
         // The string converts as hexadecimal, 31, and 31 & 6 is 6.
         w.op(kPushString, b.str("0x1F")).op(kPushByte).u8(6).op(kBitAnd).op(kReturnValue);
     },
     "Integer(6)"},
    {"ConstantXorOfNaN",
     [](AbcBuilder&, CodeWriter& w) { w.op(kPushNaN).op(kPushByte).u8(5).op(kBitXor).op(kReturnValue); }, "Integer(5)"},
    {"ConstantUnsignedShiftOfNumber",
     [](AbcBuilder& b, CodeWriter& w) {
         b.f.constant_pool.doubles.push_back(-1.5);
         const auto d = static_cast<uint32_t>(b.f.constant_pool.doubles.size());
         // -1.5 truncates to -1, whose bits read as unsigned are 4294967295. Shifted by one they
         // give 2147483647, which fits an int, so this is an Integer where the shift by 0 further
         // up gives a Number.
         w.op(kPushDouble, d).op(kPushByte).u8(1).op(kURShift).op(kReturnValue);
     },
     "Integer(2147483647)"},
    {"ConstantShiftOfObjectWhoseValueOfThrows",
     [](AbcBuilder& b, CodeWriter& w) {
         // valueOf is a function that throws 9; the handler returns the caught value.
         const uint32_t f = b.method();
         abc::MethodBody fb;
         fb.method = abc::Index<abc::Method>(f);
         fb.max_stack = 1;
         fb.num_locals = 1;
         fb.init_scope_depth = 0;
         fb.max_scope_depth = 1;
         fb.code = CodeWriter().op(kPushByte).u8(9).op(kThrow).take();
         b.f.method_bodies.push_back(fb);
         // The link runs both ways: the body names its method and the method its body. Bodies
         // count from 0, unlike the constant pools, so the last one is size - 1.
         b.f.methods[f].body = abc::Index<abc::MethodBody>(static_cast<uint32_t>(b.f.method_bodies.size() - 1));
         // 0: pushstring, 2: newfunction, 4: newobject, 6: pushbyte 3, 8: lshift, 9: returnvalue; 10: handler
         w.op(kPushString, b.str("valueOf")).op(kNewFunction, f).op(kNewObject, 1);
         // The shift calls valueOf to convert its left operand, and the 9 thrown in there has to
         // reach this body's handler even when push and shift are one op. The range 0 to 9 takes
         // in the shift at 8; the second returnvalue, at 10, is the handler.
         w.op(kPushByte).u8(3).op(kLShift).op(kReturnValue).op(kReturnValue);
     },
     "Integer(9)",
     {abc::Exception{0, 9, 10, {}, {}}}},
    // Domain memory: 1024 bytes, little-endian, ranges checked in 64 bits.
    {"DomainMemoryStoresAndLoadsLittleEndian",
     [](AbcBuilder& b, CodeWriter& w) {
         // A store takes the value first and the address on top. The word lies from address 8 as
         // the bytes 78 56 34 12.
         w.op(kPushInt, int_const(b, 0x12345678)).op(kPushByte).u8(8).op(kSi32);
         // Byte 8 is 0x78, or 120, and the two bytes from 9 are 0x3456, or 13398: together 13518.
         w.op(kPushByte).u8(8).op(kLi8).op(kPushByte).u8(9).op(kLi16).op(kAdd);   // 0x78 + 0x3456
         // 1020 is the last address where four bytes fit in 1024; nothing was stored there, so it
         // reads as 0.
         w.op(kPushInt, int_const(b, 1020)).op(kLi32).op(kAdd).op(kReturnValue);  // + 0
     },
     "Integer(13518)"},
    {"DomainMemoryStoresLowBitsAndReadsUnsigned",
     [](AbcBuilder& b, CodeWriter& w) {
         // Only the low 16 bits of -1 are kept, and the load fills with zeros above them: 65535,
         // not -1.
         w.op(kPushInt, int_const(b, -1)).op(kPushByte).u8(0).op(kSi16);
         w.op(kPushByte).u8(0).op(kLi16).op(kReturnValue);
     },
     "Integer(65535)"},
    {"DomainMemorySignedWord",
     [](AbcBuilder& b, CodeWriter& w) {
         w.op(kPushInt, int_const(b, -5)).op(kPushByte).u8(4).op(kSi32).op(kPushByte).u8(4).op(kLi32).op(kReturnValue);
     },
     "Integer(-5)"},
    {"DomainMemoryDoubles",
     [](AbcBuilder& b, CodeWriter& w) {
         b.f.constant_pool.doubles.push_back(0.1);
         const uint32_t d = static_cast<uint32_t>(b.f.constant_pool.doubles.size());
         // 1016 is the last address where eight bytes fit.
         w.op(kPushDouble, d).op(kPushInt, int_const(b, 1016)).op(kSf64);
         w.op(kPushDouble, d).op(kPushByte).u8(0).op(kSf32);
         // The double comes back unchanged, while the float copy was rounded to 24 significant
         // bits. The difference is that rounding error, so a result of 0 would mean sf32 had not
         // narrowed the value.
         w.op(kPushInt, int_const(b, 1016)).op(kLf64).op(kPushByte).u8(0).op(kLf32).op(kSubtract).op(kReturnValue);
     },
     "Number(-1.4901161138336505e-09)"},
    {"DomainMemoryLastByte",
     [](AbcBuilder& b, CodeWriter& w) {
         w.op(kPushByte).u8(7).op(kPushInt, int_const(b, 1023)).op(kSi8);
         w.op(kPushInt, int_const(b, 1023)).op(kLi8).op(kReturnValue);
     },
     "Integer(7)"},
    {"DomainMemoryWordPastTheEnd",
     [](AbcBuilder& b, CodeWriter& w) { w.op(kPushInt, int_const(b, 1021)).op(kLi32).op(kReturnValue); },
     "RangeError: Error #1506: The specified range is invalid."},
    {"DomainMemoryAddressNearTwoToThe31",
     [](AbcBuilder& b, CodeWriter& w) { w.op(kPushInt, int_const(b, 2147483647)).op(kLi32).op(kReturnValue); },
     "RangeError: Error #1506: The specified range is invalid."},
    {"DomainMemoryNegativeAddress",
     [](AbcBuilder& b, CodeWriter& w) {
         // The push and return after the store are there for the case that it goes through: the
         // row would then see Integer(0) instead of the error.
         w.op(kPushByte).u8(1).op(kPushInt, int_const(b, -1)).op(kSi8).op(kPushByte).u8(0).op(kReturnValue);
     },
     "RangeError: Error #1506: The specified range is invalid."},
    // A store past the global's slots: the verifier refuses it where it knows
    // the global's class, the store itself where it does not.
    {"SetGlobalSlotPastTheScriptGlobal",
     [](AbcBuilder&, CodeWriter& w) {
         // Local 0 is the script's global, and pushing it first makes it the bottom scope, the
         // object that setglobalslot writes to.
         w.op(kGetLocal0).op(kPushScope).op(kPushByte).u8(7).op(kSetGlobalSlot).u30(3).op(kPushByte).u8(1);
         w.op(kReturnValue);
     },
     "VerifyError: Error #1026: Slot 3 exceeds slotCount=0 of global."},
    {"SetGlobalSlotPastAPlainObjectGlobal",
     [](AbcBuilder&, CodeWriter& w) {
         // A new plain object is the bottom scope here, so the refusal names Object where the row
         // above names global.
         w.op(kNewObject).u30(0).op(kPushScope).op(kPushByte).u8(7).op(kSetGlobalSlot).u30(3).op(kPushByte).u8(1);
         w.op(kReturnValue);
     },
     "VerifyError: Error #1026: Slot 3 exceeds slotCount=0 of Object."},
};

class Ops : public ::testing::TestWithParam<std::tuple<Case, bool>> {};

TEST_P(Ops, GiveTheirValue) {
    const auto& [c, optimize] = GetParam();
    EXPECT_EQ(run_body(c, optimize), c.expected) << c.name;
}

// Each row runs with the flag false and true, and the suffix keeps the two names apart:
// IntegerSubtractPlain and IntegerSubtractOptimized.
INSTANTIATE_TEST_SUITE_P(Table, Ops, ::testing::Combine(::testing::ValuesIn(kCases), ::testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "Optimized" : "Plain");
                         });

// NewClass over a class whose methods can't be bound (a method the script
// made a closure of first): the op fails with the binding's error, and the
// class keeps no object of it. A timeline object
// of that class was once made of such an object, its initialiser unbound,
// and the process ended ("Association should be initialized").
TEST(NewClass, AClassWhoseMethodCantBeBoundKeepsNoObject) {
    set_error_message_table(&error_message_text);
    pennon_gc::Arena<Root> arena([](pennon_gc::Mutation& mc) { return Root{AvmStringInterner::make(mc)}; });
    arena.mutate([&](pennon_gc::Mutation& mc, Root& root) {
        StringContext strings(mc, root.interner);
        Context cx{strings};
        Avm2 m(cx);
        AbcBuilder b;
        const uint32_t object = b.qname("Object");
        // A's method f is a closure the script made first: a free function,
        // it can't be bound to A.
        const uint32_t a = b.add_class({b.qname("A"), object, {b.method_trait(b.qname("f"))}});
        // The trait names its method by index. newfunction below gets this same index, so the
        // closure and the class ask for one and the same method.
        const uint32_t f = b.f.instances[a].traits[0].kind.method.value;
        b.add_script({AbcBuilder::class_trait(b.qname("A"), a)});
        CodeWriter w;
        w.op(kGetLocal0).op(kPushScope);
        // This has to come before newclass, as the closure is what makes the method free and so
        // unfit for binding. The closure itself is not needed and is dropped.
        w.op(kNewFunction, f).op(kPop);
        // newclass takes the base class from the stack, hence the getlex of Object. The op fails,
        // so the pop and the return after it are not reached.
        w.op(kGetLex, object).op(kNewClass, a).op(kPop).op(kReturnVoid);
        const uint32_t init = b.f.scripts.back().init_method.value;
        abc::MethodBody body;
        body.method = abc::Index<abc::Method>(init);
        body.max_stack = 2;
        body.num_locals = 1;
        body.init_scope_depth = 0;
        body.max_scope_depth = 1;
        body.code = w.take();
        b.f.method_bodies.push_back(body);
        b.f.methods[init].body = abc::Index<abc::MethodBody>(static_cast<uint32_t>(b.f.method_bodies.size() - 1));
        // Every other method returns at once.
        for (uint32_t i = 0; i < b.f.methods.size(); ++i) {
            // Methods with a body are passed over, among them the script initialiser just written,
            // which would otherwise lose its code.
            if (b.f.methods[i].body) continue;
            abc::MethodBody empty;
            empty.method = abc::Index<abc::Method>(i);
            empty.max_stack = 1;
            empty.num_locals = 1;
            empty.init_scope_depth = 0;
            empty.max_scope_depth = 1;
            CodeWriter r;
            r.op(kReturnVoid);
            empty.code = r.take();
            b.f.method_bodies.push_back(empty);
            b.f.methods[i].body = abc::Index<abc::MethodBody>(static_cast<uint32_t>(b.f.method_bodies.size() - 1));
        }
        const Domain stage = movie_domain(mc, cx.builtin_domain);
        const TranslationUnit u = unit_from_abc(mc, b.file(), stage, std::nullopt, false);
        auto s = load_script(cx, u, 0);
        ASSERT_TRUE(s);
        // Runs the initialiser's code directly, with the global as this, so the failure comes back
        // as a result to inspect. The scope chain starts out empty, which is why the body pushes
        // its own global first.
        auto r = exec_bytecode(m, (*s)->init, ScopeChain{stage, {}}, Value::object((*s)->global),
                               cx.object_class_object, {}, FunctionObject());
        // An assertion that stops the test, since there is an error to read below only if the run
        // failed.
        ASSERT_FALSE(r);
        const std::string text = describe_error(m, r.error());
        EXPECT_NE(text.find("Error #1107"), std::string::npos) << text;
        // Asks for A by its index again after the failure. Loading succeeds, as the class itself
        // exists; the empty list shows that the failed op left no class object behind for later
        // code to pick up.
        const auto made = load_class(cx, u, a);
        ASSERT_TRUE(made);
        EXPECT_TRUE((*made)->class_objects.empty());
    });
}

}  // namespace

}  // namespace ops_test
