#pragma once
// The verified form of a method: a flat list of fixed-size ops whose operands
// are resolved (pool entries become arena references, branch targets become op
// indices), and the exception table in op indices. This is what the
// interpreter runs; nothing of the ABC bytes is read again.
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "core/avm2/class.hpp"
#include "core/avm2/method.hpp"

namespace pennon_core::avm2 {
struct ScriptData;
}

namespace pennon_core::avm2::verify {

// clang-format off
// Every op with the kind of arena reference its 64-bit word holds.
#define PENNON_VERIFY_OPS(X) \
    X(Add, None) X(AddI, None) X(AddIntI, None) X(ApplyType, None) X(AsType, Class) X(AsTypeLate, None) \
    X(BitAnd, None) X(BitNot, None) X(BitOpInt, None) X(BitOr, None) X(BitXor, None) X(Bkpt, None) X(BkptLine, None) \
    X(Call, None) X(CallMethod, None) X(CallNative, None) X(CallNativeWithDefaults, NativeDefaults) \
    X(CallProperty, Multiname) X(CallPropLex, Multiname) X(CallPropVoid, Multiname) X(CallStatic, Method) \
    X(CallSuper, Multiname) X(CheckFilter, None) X(Coerce, Class) X(CoerceA, None) X(CoerceB, None) \
    X(CoerceBSwapPop, None) X(CoerceD, None) X(CoerceDSwapPop, None) X(CoerceI, None) X(CoerceISwapPop, None) \
    X(CoerceO, None) X(CoerceS, None) X(CoerceSwapPop, Class) X(CoerceU, None) X(CoerceUSwapPop, None) \
    X(CompareLocalInt, None) X(CompareNumbers, None) X(Construct, None) X(ConstructProp, Multiname) \
    X(ConstructSlot, None) X(ConstructSuper, None) X(ConvertO, None) X(ConvertS, None) X(ConvertSSwapPop, None) \
    X(Debug, String) X(DebugFile, String) X(DebugLine, None) X(DecLocal, None) X(DecLocalI, None) \
    X(Decrement, None) X(DecrementI, None) X(DeleteProperty, Multiname) X(Divide, None) X(Dup, None) \
    X(Dxns, String) X(DxnsLate, None) X(Equals, None) X(EscXAttr, None) X(EscXElem, None) \
    X(FindDef, Multiname) X(FindProperty, Multiname) X(FindPropStrict, Multiname) \
    X(GetDescendants, Multiname) X(GetLocal, None) X(GetLocalPair, None) X(GetLocalSlot, None) \
    X(GetOuterScope, None) X(GetProperty, Multiname) X(GetPropertyDynamic, Multiname) \
    X(GetPropertyLate, Multiname) X(GetScopeObject, None) X(GetScriptGlobal, Script) \
    X(GetScriptGlobalSlot, Script) X(GetSlot, None) X(GlobalSlotLocalAddIntI, Script) \
    X(GetSuper, Multiname) X(GreaterEquals, None) X(GreaterThan, None) X(HasNext, None) X(HasNext2, None) \
    X(IfCompare, None) X(IfCompareLocalInt, None) X(IfCompareLocals, None) X(IfFalse, None) X(IfOrPop, None) \
    X(IfTrue, None) X(In, None) X(IncLocal, None) X(IncLocalI, None) X(Increment, None) X(IncrementI, None) \
    X(InitProperty, Multiname) X(InstanceOf, None) X(IsType, Class) X(IsTypeLate, None) X(Jump, None) \
    X(Kill, None) X(LessEquals, None) X(LessThan, None) X(Lf32, None) X(Lf64, None) X(Li16, None) \
    X(LocalAddIntI, None) \
    X(Li32, None) X(Li8, None) X(LookupSwitch, Switch) X(LShift, None) X(Modulo, None) X(ModuloIntI, None) X(Multiply, None) \
    X(MultiplyByDouble, None) X(MultiplyByInt, None) X(MultiplyI, None) X(Negate, None) X(NegateI, None) \
    X(NewActivation, Class) X(NewArray, None) X(NewCatch, None) X(NewClass, Class) X(NewFunction, Method) \
    X(NewObject, None) X(NextName, None) X(NextValue, None) X(Nop, None) X(Not, None) X(Pop, None) \
    X(PopJump, None) X(PopScope, None) X(PushDouble, None) X(PushFalse, None) X(PushInt, None) \
    X(PushNamespace, Namespace) X(PushNull, None) X(PushScope, None) X(PushString, String) X(PushTrue, None) \
    X(PushUint, None) X(PushUndefined, None) X(PushWith, None) X(ReturnAddI, Class) X(ReturnLocal, Class) \
    X(ReturnValue, Class) X(ReturnVoid, Class) \
    X(RShift, None) X(SetGlobalSlot, None) X(SetLocal, None) X(SetProperty, Multiname) \
    X(SetPropertyDynamic, Multiname) X(SetPropertyLate, Multiname) X(SetSlot, None) X(SetSlotCoerceI, None) \
    X(SetSlotNoCoerce, None) X(SetSuper, Multiname) X(Sf32, None) X(Sf64, None) X(Si16, None) X(Si32, None) \
    X(Si8, None) X(StoreLocal, None) X(StrictEquals, None) X(Subtract, None) X(SubtractI, None) X(Swap, None) \
    X(Sxi1, None) X(Sxi16, None) X(Sxi8, None) X(Throw, None) X(Timestamp, None) X(TypeOf, None) \
    X(URShift, None)
// clang-format on

enum class OpCode : uint8_t {
#define PENNON_VERIFY_X(name, ref) name,
    PENNON_VERIFY_OPS(PENNON_VERIFY_X)
#undef PENNON_VERIFY_X
};

std::string_view op_name(OpCode code) noexcept;

// What the 64-bit word of an op refers to, for tracing.
enum class OpRef : uint8_t { None, Multiname, Class, Method, String, Namespace, Script, Switch, NativeDefaults };
OpRef op_ref(OpCode code) noexcept;

// Comparison codes of the fused comparisons.
enum class CompareKind : uint8_t { LessThan, LessEquals, GreaterThan, GreaterEquals, Equals, StrictEquals };

// One op: a tag, three 8-bit flags or codes, a 32-bit number and a 64-bit word
// (a reference, a constant, an index, or two more 32-bit numbers). Operand
// places by op:
// - flag f0: int hint of Add/Subtract, removable of PushScope, result used of
//   the Call* ops with a result flag, register number of Debug;
// - f0 comparison kind, f1 both-int, f2 jump-if-true for the fused compares
//   (IfOrPop uses f2 alone; IfCompareLocalInt's f1 has the outcomes of an
//   int compare that jump, bit 0 below, 1 equal, 2 above); f1 is the
//   local-register flag of Debug;
// - a: register, count, argument count, line, i32/u32 constant;
// - b: reference (see op_ref), target, index, f64 bits, disp id, native
//   function; b_lo/b_hi for the second register, constant and 32-bit target.
// AddIntI adds the constant in a (f0: subtracts it) as AddI or SubtractI
// would; BitOpInt applies the bit op or shift whose code is f0 with the
// constant in a as its right operand; ModuloIntI is Modulo by the int
// constant in a followed by CoerceI; GetScriptGlobalSlot reads slot a of
// the script global in b. LocalAddIntI is GetLocal a then AddIntI of the
// constant b_lo (f0: subtracts it; b_hi: the constant or its negation, as
// the int sum adds it); ReturnLocal is GetLocal a then
// ReturnValue and ReturnAddI is AddI then ReturnValue (b: the return class);
// GlobalSlotLocalAddIntI is GetScriptGlobalSlot (a, b) then LocalAddIntI of
// register f0 and a constant up to 127 (f2: subtracts it; f1: the signed
// 8-bit addend, the constant or its negation).
struct Op {
    OpCode code = OpCode::Nop;
    uint8_t f0 = 0, f1 = 0, f2 = 0;
    uint32_t a = 0;
    uint64_t b = 0;

    static Op make(OpCode c, uint32_t a = 0, uint64_t b = 0) noexcept {
        Op op;
        op.code = c;
        op.a = a;
        op.b = b;
        return op;
    }
    template <class T>
    static Op with_ref(OpCode c, const T* p, uint32_t a = 0) noexcept {
        return make(c, a, reinterpret_cast<uint64_t>(p));
    }
    template <class T>
    const T* ref() const noexcept {
        return reinterpret_cast<const T*>(b);
    }
    int32_t i32() const noexcept { return static_cast<int32_t>(a); }
    double f64() const noexcept {
        double d;
        std::memcpy(&d, &b, sizeof d);
        return d;
    }
    static uint64_t f64_bits(double d) noexcept {
        uint64_t u;
        std::memcpy(&u, &d, sizeof u);
        return u;
    }
    uint32_t b_lo() const noexcept { return static_cast<uint32_t>(b); }
    uint32_t b_hi() const noexcept { return static_cast<uint32_t>(b >> 32); }
    void set_b_pair(uint32_t lo, uint32_t hi) noexcept { b = uint64_t{lo} | (uint64_t{hi} << 32); }
};
static_assert(sizeof(Op) == 16);

// The remainder of a by a constant d (both below 2^32) by two multiplies:
// `magic` is remainder_magic(d), taken once when the op is made.
constexpr uint64_t remainder_magic(uint32_t d) noexcept { return ~uint64_t{0} / d + 1; }
inline uint32_t remainder_by_magic(uint32_t a, uint64_t magic, uint32_t d) noexcept {
    const uint64_t low = magic * a;
    return static_cast<uint32_t>((static_cast<unsigned __int128>(low) * d) >> 64);
}
// The magnitude of an int, 2^31 for the least.
inline uint32_t int_magnitude(int32_t v) noexcept {
    return v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
}

// The cases of a `LookupSwitch`; rewritten in place as offsets become op indices.
struct LookupSwitchData {
    mutable uint64_t default_target = 0;
    mutable std::vector<uint64_t> cases;
    static constexpr bool gc_leaf = true;
};

// A native call whose omitted trailing arguments are the coerced defaults.
struct NativeCallWithDefaultsData {
    NativeMethod native = nullptr;
    std::vector<Value> defaults;
    void trace(pennon_gc::Tracer& t) const { t.visit(defaults); }
};

// Where an op branches to: none, one target, or a switch's list.
bool op_has_target(OpCode code) noexcept;
uint64_t op_target(const Op& op) noexcept;
void set_op_target(Op& op, uint64_t target) noexcept;

// Whether an op may raise, so that the handlers covering it are reachable
// from it. One table serves decoding and analysis alike, so both see the same
// handlers. Branches raise only backwards (the time check runs there):
// `branches_forward` says whether every target of the op lies after it.
bool op_can_throw(OpCode code, bool branches_forward) noexcept;

struct Exception {
    uint32_t from = 0;
    uint32_t to = 0;
    uint32_t target = 0;
    Class catch_class;   // the scope class holding the caught value, when named
    Class target_class;  // null: catches everything
    void trace(pennon_gc::Tracer& t) const {
        t.visit(catch_class);
        t.visit(target_class);
    }
};

struct VerifiedInfo {
    std::vector<Op> code;
    std::vector<Exception> exceptions;
    // Set by the machine when it keeps the result, so later calls read the
    // frame's shape here instead of from the body.
    uint32_t frame_slots = 0;  // max stack + locals
    uint32_t local_count = 0;
    bool builtin = false;
    bool initializer = false;
    // The common entry: exactly the declared parameters passed, no rest or
    // arguments object. Each parameter's kind that passes unchanged
    // (kAnyKind: every value), else kSlowKind: the full coercion decides.
    static constexpr uint8_t kAnyKind = 0xFF;
    static constexpr uint8_t kSlowKind = 0xFE;
    bool plain_entry = false;
    std::vector<uint8_t> param_kinds;
    // The argument count of a plain entry (param_kinds' size), else one no
    // call passes: one compare tells a call whether the plain entry fits.
    uint32_t plain_argc = UINT32_MAX;
    // Whether the ops push scopes: a call of a method that pushes none ends
    // with the scope stack as it began.
    bool pushes_scopes = true;
    void trace(pennon_gc::Tracer& t) const;
};

}  // namespace pennon_core::avm2::verify
