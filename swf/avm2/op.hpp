/*
 * Describes a decoded instruction as a kind plus a variant holding its operands. One macro list
 * drives the enum, the kind count and the name table, so a row added there updates all three
 * together. The shape column names the operand struct that belongs to a kind, and code that reads
 * an instruction looks at the kind first and then asks for that struct. Constants, names and
 * methods are held as indices into the ABC file's tables, so an instruction means something only
 * beside its file.
 */
#pragma once
// One decoded AVM2 instruction. Small and cheap to copy: the one variable-length
// operand list (lookupswitch) lives in a record of its own.
#include <fmt/core.h>

#include <cstdint>
#include <memory>
#include <string_view>
#include <variant>
#include <vector>

#include "swf/avm2/types.hpp"

// Every instruction kind: opcode byte, mnemonic, kind, operand shape. The short
// forms getlocal_0..3 and setlocal_0..3 decode to GetLocal and SetLocal.
// clang-format off
#define SWF_AVM2_OPS(X) \
    X(0x01, bkpt, Bkpt, None) \
    X(0x02, nop, Nop, None) \
    X(0x03, throw, Throw, None) \
    X(0x07, dxnslate, DxnsLate, None) \
    X(0x09, label, Label, None) \
    X(0x1C, pushwith, PushWith, None) \
    X(0x1D, popscope, PopScope, None) \
    X(0x1E, nextname, NextName, None) \
    X(0x1F, hasnext, HasNext, None) \
    X(0x20, pushnull, PushNull, None) \
    X(0x21, pushundefined, PushUndefined, None) \
    X(0x23, nextvalue, NextValue, None) \
    X(0x26, pushtrue, PushTrue, None) \
    X(0x27, pushfalse, PushFalse, None) \
    X(0x28, pushnan, PushNaN, None) \
    X(0x29, pop, Pop, None) \
    X(0x2A, dup, Dup, None) \
    X(0x2B, swap, Swap, None) \
    X(0x30, pushscope, PushScope, None) \
    X(0x35, li8, Li8, None) \
    X(0x36, li16, Li16, None) \
    X(0x37, li32, Li32, None) \
    X(0x38, lf32, Lf32, None) \
    X(0x39, lf64, Lf64, None) \
    X(0x3A, si8, Si8, None) \
    X(0x3B, si16, Si16, None) \
    X(0x3C, si32, Si32, None) \
    X(0x3D, sf32, Sf32, None) \
    X(0x3E, sf64, Sf64, None) \
    X(0x47, returnvoid, ReturnVoid, None) \
    X(0x48, returnvalue, ReturnValue, None) \
    X(0x50, sxi1, Sxi1, None) \
    X(0x51, sxi8, Sxi8, None) \
    X(0x52, sxi16, Sxi16, None) \
    X(0x57, newactivation, NewActivation, None) \
    X(0x64, getglobalscope, GetGlobalScope, None) \
    X(0x70, convert_s, ConvertS, None) \
    X(0x71, esc_xelem, EscXElem, None) \
    X(0x72, esc_xattr, EscXAttr, None) \
    X(0x73, convert_i, ConvertI, None) \
    X(0x74, convert_u, ConvertU, None) \
    X(0x75, convert_d, ConvertD, None) \
    X(0x76, convert_b, ConvertB, None) \
    X(0x77, convert_o, ConvertO, None) \
    X(0x78, checkfilter, CheckFilter, None) \
    X(0x81, coerce_b, CoerceB, None) \
    X(0x82, coerce_a, CoerceA, None) \
    X(0x83, coerce_i, CoerceI, None) \
    X(0x84, coerce_d, CoerceD, None) \
    X(0x85, coerce_s, CoerceS, None) \
    X(0x87, astypelate, AsTypeLate, None) \
    X(0x88, coerce_u, CoerceU, None) \
    X(0x89, coerce_o, CoerceO, None) \
    X(0x90, negate, Negate, None) \
    X(0x91, increment, Increment, None) \
    X(0x93, decrement, Decrement, None) \
    X(0x95, typeof, TypeOf, None) \
    X(0x96, not, Not, None) \
    X(0x97, bitnot, BitNot, None) \
    X(0xA0, add, Add, None) \
    X(0xA1, subtract, Subtract, None) \
    X(0xA2, multiply, Multiply, None) \
    X(0xA3, divide, Divide, None) \
    X(0xA4, modulo, Modulo, None) \
    X(0xA5, lshift, LShift, None) \
    X(0xA6, rshift, RShift, None) \
    X(0xA7, urshift, URShift, None) \
    X(0xA8, bitand, BitAnd, None) \
    X(0xA9, bitor, BitOr, None) \
    X(0xAA, bitxor, BitXor, None) \
    X(0xAB, equals, Equals, None) \
    X(0xAC, strictequals, StrictEquals, None) \
    X(0xAD, lessthan, LessThan, None) \
    X(0xAE, lessequals, LessEquals, None) \
    X(0xAF, greaterthan, GreaterThan, None) \
    X(0xB0, greaterequals, GreaterEquals, None) \
    X(0xB1, instanceof, InstanceOf, None) \
    X(0xB3, istypelate, IsTypeLate, None) \
    X(0xB4, in, In, None) \
    X(0xC0, increment_i, IncrementI, None) \
    X(0xC1, decrement_i, DecrementI, None) \
    X(0xC4, negate_i, NegateI, None) \
    X(0xC5, add_i, AddI, None) \
    X(0xC6, subtract_i, SubtractI, None) \
    X(0xC7, multiply_i, MultiplyI, None) \
    X(0xF3, timestamp, Timestamp, None) \
    X(0x04, getsuper, GetSuper, MultinameIndex) \
    X(0x05, setsuper, SetSuper, MultinameIndex) \
    X(0x59, getdescendants, GetDescendants, MultinameIndex) \
    X(0x5D, findpropstrict, FindPropStrict, MultinameIndex) \
    X(0x5E, findproperty, FindProperty, MultinameIndex) \
    X(0x5F, finddef, FindDef, MultinameIndex) \
    X(0x60, getlex, GetLex, MultinameIndex) \
    X(0x61, setproperty, SetProperty, MultinameIndex) \
    X(0x66, getproperty, GetProperty, MultinameIndex) \
    X(0x68, initproperty, InitProperty, MultinameIndex) \
    X(0x6A, deleteproperty, DeleteProperty, MultinameIndex) \
    X(0x80, coerce, Coerce, MultinameIndex) \
    X(0x86, astype, AsType, MultinameIndex) \
    X(0xB2, istype, IsType, MultinameIndex) \
    X(0x06, dxns, Dxns, StringIndex) \
    X(0x2C, pushstring, PushString, PushString) \
    X(0xF1, debugfile, DebugFile, DebugFile) \
    X(0x2D, pushint, PushInt, PushInt) \
    X(0x2E, pushuint, PushUint, PushUint) \
    X(0x2F, pushdouble, PushDouble, PushDouble) \
    X(0x31, pushnamespace, PushNamespace, PushNamespace) \
    X(0x40, newfunction, NewFunction, MethodIndex) \
    X(0x58, newclass, NewClass, ClassIndex) \
    X(0x5A, newcatch, NewCatch, ExceptionIndex) \
    X(0x08, kill, Kill, U32Index) \
    X(0x41, call, Call, Args) \
    X(0x42, construct, Construct, Args) \
    X(0x49, constructsuper, ConstructSuper, Args) \
    X(0x53, applytype, ApplyType, Args) \
    X(0x55, newobject, NewObject, Args) \
    X(0x56, newarray, NewArray, Args) \
    X(0x62, getlocal, GetLocal, U32Index) \
    X(0x63, setlocal, SetLocal, U32Index) \
    X(0x67, getouterscope, GetOuterScope, U32Index) \
    X(0x6C, getslot, GetSlot, U32Index) \
    X(0x6D, setslot, SetSlot, U32Index) \
    X(0x6E, getglobalslot, GetGlobalSlot, U32Index) \
    X(0x6F, setglobalslot, SetGlobalSlot, U32Index) \
    X(0x92, inclocal, IncLocal, U32Index) \
    X(0x94, declocal, DecLocal, U32Index) \
    X(0xC2, inclocal_i, IncLocalI, U32Index) \
    X(0xC3, declocal_i, DecLocalI, U32Index) \
    X(0xF0, debugline, DebugLine, Line) \
    X(0xF2, bkptline, BkptLine, Line) \
    X(0x43, callmethod, CallMethod, MethodCall) \
    X(0x44, callstatic, CallStatic, StaticCall) \
    X(0x45, callsuper, CallSuper, MultinameCall) \
    X(0x46, callproperty, CallProperty, MultinameCall) \
    X(0x4A, constructprop, ConstructProp, MultinameCall) \
    X(0x4C, callproplex, CallPropLex, MultinameCall) \
    X(0x4E, callsupervoid, CallSuperVoid, MultinameCall) \
    X(0x4F, callpropvoid, CallPropVoid, MultinameCall) \
    X(0x0C, ifnlt, IfNlt, Branch) \
    X(0x0D, ifnle, IfNle, Branch) \
    X(0x0E, ifngt, IfNgt, Branch) \
    X(0x0F, ifnge, IfNge, Branch) \
    X(0x10, jump, Jump, Branch) \
    X(0x11, iftrue, IfTrue, Branch) \
    X(0x12, iffalse, IfFalse, Branch) \
    X(0x13, ifeq, IfEq, Branch) \
    X(0x14, ifne, IfNe, Branch) \
    X(0x15, iflt, IfLt, Branch) \
    X(0x16, ifle, IfLe, Branch) \
    X(0x17, ifgt, IfGt, Branch) \
    X(0x18, ifge, IfGe, Branch) \
    X(0x19, ifstricteq, IfStrictEq, Branch) \
    X(0x1A, ifstrictne, IfStrictNe, Branch) \
    X(0x1B, lookupswitch, LookupSwitch, LookupSwitch) \
    X(0x24, pushbyte, PushByte, PushByte) \
    X(0x25, pushshort, PushShort, PushShort) \
    X(0x32, hasnext2, HasNext2, HasNext2) \
    X(0x65, getscopeobject, GetScopeObject, ScopeObject) \
    X(0xEF, debug, Debug, Debug)
// clang-format on

namespace swf::avm2::types {

// Values count up from 0 in list order and are not opcode bytes: Bkpt is 0 although its byte is
// 0x01, and GetSuper follows Timestamp although its byte is 0x04. Converting between byte and kind
// therefore needs a mapping, not a cast. The underlying type leaves room for 256 kinds.
enum class OpKind : std::uint8_t {
#define SWF_AVM2_X(byte, mnemonic, kind, shape) kind,
    SWF_AVM2_OPS(SWF_AVM2_X)
#undef SWF_AVM2_X
};

// Each row expands to "+1", so the sum is the number of rows and also one past the largest enum
// value. The name table takes its size from it.
inline constexpr std::size_t kOpKindCount = 0
#define SWF_AVM2_X(byte, mnemonic, kind, shape) +1
    SWF_AVM2_OPS(SWF_AVM2_X)
#undef SWF_AVM2_X
    ;

// The variant name and the standard mnemonic of a kind.
std::string_view op_kind_name(OpKind kind);
// Made by stringizing the mnemonic column, which is how C++ keywords such as throw and typeof can
// appear there.
std::string_view op_mnemonic(OpKind kind);

// Instructions reach this record through op::LookupSwitch, a shared pointer to const. Copying an
// instruction then shares the offsets instead of copying the vector, and no holder can change them
// for the others.
struct LookupSwitch {
    // Taken when the switch value selects none of the cases. Offsets are signed, so a target may
    // lie before the switch.
    std::int32_t default_offset = 0;
    std::vector<std::int32_t> case_offsets;  // at least one entry
};

// Operands, one struct per operand shape; field names as the instructions name them.
namespace op {
// For kinds with no operands in the code. It is the first alternative of Operands, so a
// default-constructed variant holds it.
struct None {};
// Index 0 is the implicit pool entry; index 5 is element 4 of the stored multiname list.
struct MultinameIndex {
    Index<Multiname> index;
};
struct StringIndex {
    Index<String> index;
};  // Dxns
// Holds the same index type as StringIndex and DebugFile but is a distinct struct. The variant
// tells shapes apart by type, so asking for the wrong one of the three fails even though the
// contents look alike.
struct PushString {
    Index<String> value;
};
// The constant itself is in the int pool; small values may instead be carried directly by PushByte
// or PushShort.
struct PushInt {
    Index<std::int32_t> value;
};
struct PushUint {
    Index<std::uint32_t> value;
};
struct PushDouble {
    Index<double> value;
};
struct PushNamespace {
    Index<Namespace> value;
};
struct DebugFile {
    Index<String> file_name;
};
// The method table is not a constant pool, so index 0 is its first real entry and no 1 is
// subtracted.
struct MethodIndex {
    Index<Method> index;
};
// Selects the same position in both the instance list and the class list, which the reader fills
// with equal counts.
struct ClassIndex {
    Index<Class> index;
};
struct ExceptionIndex {
    Index<Exception> index;
};  // into the body's exception list
// A plain number rather than a tagged Index, because what it counts depends on the kind: a
// register for GetLocal, a slot for GetSlot, a scope for GetOuterScope.
struct U32Index {
    std::uint32_t index;
};  // a local register, a slot or an outer scope
struct Line {
    std::uint32_t line_num;
};
// Only the count is in the instruction; the values themselves are on the operand stack at run
// time. For newobject it counts name and value pairs, so 2 means four stack values.
struct Args {
    std::uint32_t num_args;
};
// The argument count does not include the receiver, nor any name or namespace parts that a runtime
// multiname takes from the stack.
struct MultinameCall {
    Index<Multiname> index;
    std::uint32_t num_args;
};
// Here the index is tagged as an entry of the file's method table, unlike the untagged one in
// MethodCall.
struct StaticCall {
    Index<Method> index;
    std::uint32_t num_args;
};
struct MethodCall {
    std::uint32_t index;
    std::uint32_t num_args;
};  // dispatch id
// Signed: a negative offset jumps backwards, as loops do. It is a distance in code bytes, not a
// count of instructions.
struct Branch {
    std::int32_t offset;
};
using LookupSwitch = std::shared_ptr<const types::LookupSwitch>;
// Signed, so the range is -128 to 127.
struct PushByte {
    std::int8_t value;
};
// Signed, so the range is -32768 to 32767.
struct PushShort {
    std::int16_t value;
};
struct ScopeObject {
    std::uint8_t index;
};
// Both are numbers of local registers, not the object and index themselves; the instruction reads
// and updates those registers.
struct HasNext2 {
    std::uint32_t object_register;
    std::uint32_t index_register;
};
// The trailing underscore in register_ avoids the reserved word register.
struct Debug {
    bool is_local_register;
    Index<String> register_name;
    std::uint8_t register_;
};
}  // namespace op

using Operands =
    std::variant<op::None, op::MultinameIndex, op::StringIndex, op::PushString, op::PushInt, op::PushUint,
                 op::PushDouble, op::PushNamespace, op::DebugFile, op::MethodIndex, op::ClassIndex, op::ExceptionIndex,
                 op::U32Index, op::Line, op::Args, op::MultinameCall, op::StaticCall, op::MethodCall, op::Branch,
                 op::LookupSwitch, op::PushByte, op::PushShort, op::ScopeObject, op::HasNext2, op::Debug>;

// Whoever builds an instruction must set both fields together: the operands have to be of the
// shape listed for the kind, as the two are separate members.
struct Op {
    // Nop pairs with the default None operands, so a default-constructed instruction is already
    // consistent.
    OpKind kind = OpKind::Nop;
    Operands operands;

    // The operands of the shape this kind has (see SWF_AVM2_OPS).
    template <class T>
    const T& as() const {
        // Throws std::bad_variant_access if another shape is held. For kind PushInt ask for
        // op::PushInt, for kind GetLocal ask for op::U32Index.
        return std::get<T>(operands);
    }
    template <class T>
    const T* get() const {
        // Null when another shape is held, so this one suits code that has not checked the kind.
        // The pointer refers into this instruction.
        return std::get_if<T>(&operands);
    }
};

}  // namespace swf::avm2::types

template <>
struct fmt::formatter<swf::avm2::types::OpKind> {
    constexpr auto parse(fmt::format_parse_context& ctx) { return ctx.begin(); }
    template <class Ctx>
    auto format(swf::avm2::types::OpKind kind, Ctx& ctx) const {
        // Prints the enum name, such as GetLocal, not the mnemonic getlocal.
        return fmt::format_to(ctx.out(), "{}", swf::avm2::types::op_kind_name(kind));
    }
};
