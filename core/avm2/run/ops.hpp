#pragma once
// The ops the loop runs out of line, by group: values and arithmetic
// (ops_value.cpp), properties, scopes, slots and types (ops_property.cpp),
// calls and object creation (ops_call.cpp). Each works on the operand stack
// through `sp`, the first free slot. Internal to the interpreter.
#include "core/avm2/run/activation.hpp"
#include "core/avm2/run/object_calls.hpp"
#include "core/avm2/verify/op.hpp"

namespace pennon_core::avm2::ops {

using verify::CompareKind;
using verify::Op;
using Status = Result<void>;

// --- values (ops_value.cpp) ---
Status add(Activation& a, Value*& sp);
Status arith(Activation& a, Value*& sp, const Op& op);
Status unary(Activation& a, Value*& sp, const Op& op);
Status convert(Activation& a, Value*& sp, const Op& op);
// Pops the run-time parts of a name (the name on top, then the namespace).
Result<Multiname> complete_name(Activation& a, Value*& sp, const Multiname& m);
// The general comparison of a and b.
Result<bool> compare(Activation& a, CompareKind kind, Value x, Value y);
// CompareNumbers and the fused compares: numbers inline, else `compare`.
// The operands are read in place: the fast paths need only their kinds and
// payloads.
inline Result<bool> compare_numbers(Activation& a, CompareKind kind, bool both_int, const Value& x, const Value& y) {
    if (both_int && x.kind() == Value::Kind::Integer && y.kind() == Value::Kind::Integer) {
        const int32_t l = x.as_integer(), r = y.as_integer();
        switch (kind) {
            case CompareKind::LessThan: return l < r;
            case CompareKind::LessEquals: return l <= r;
            case CompareKind::GreaterThan: return l > r;
            case CompareKind::GreaterEquals: return l >= r;
            default: return l == r;
        }
    }
    if (x.is_numeric() && y.is_numeric()) {
        const double l = x.numeric(), r = y.numeric();
        switch (kind) {
            case CompareKind::LessThan: return l < r;
            case CompareKind::LessEquals: return l <= r;
            case CompareKind::GreaterThan: return l > r;
            case CompareKind::GreaterEquals: return l >= r;
            default: return l == r;
        }
    }
    return compare(a, kind, x, y);
}
Value type_of(Activation& a, Value v);
Status domain_memory(Activation& a, Value*& sp, const Op& op);
// The value a `ReturnVoid` gives for the return class.
Value return_void_value(const ClassData* cls);

// --- properties, scopes, slots, types (ops_property.cpp) ---
Status get_property(Activation& a, Value*& sp, const Op& op);
Status set_property(Activation& a, Value*& sp, const Op& op);
Status init_property(Activation& a, Value*& sp, const Op& op);
Status delete_property(Activation& a, Value*& sp, const Op& op);
Status get_super(Activation& a, Value*& sp, const Op& op);
Status set_super(Activation& a, Value*& sp, const Op& op);
Status find(Activation& a, Value*& sp, const Op& op);
Status get_script_global(Activation& a, Value*& sp, const Op& op);
Status slot_op(Activation& a, Value*& sp, const Op& op);
Status type_op(Activation& a, Value*& sp, const Op& op);
Status enumerate(Activation& a, Value*& sp, const Op& op);
Status push_scope(Activation& a, Value*& sp, bool with);
Status misc(Activation& a, Value*& sp, const Op& op);

// --- calls and object creation (ops_call.cpp) ---
Status call(Activation& a, Value*& sp, const Op& op);
Status construct(Activation& a, Value*& sp, const Op& op);
Status create(Activation& a, Value*& sp, const Op& op);

}  // namespace pennon_core::avm2::ops
