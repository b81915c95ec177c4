/*
 * Answers questions about single op codes for the verifier's passes and shows the collector which
 * references a verified method holds. The name and reference tables expand from the same op list
 * as the enum, so the numeric value of an op indexes its own entry. The target functions hide
 * where an op keeps its branch target, which lets passes collect and renumber targets without
 * knowing each layout. Tracing relies on the reference table to tell pointers from plain numbers
 * in the 64-bit word.
 */
#include "core/avm2/verify/op.hpp"

#include "core/avm2/namespace.hpp"
#include "core/avm2/translation_unit.hpp"

namespace pennon_core::avm2::verify {

namespace {

constexpr std::string_view kNames[] = {
#define PENNON_VERIFY_X(name, ref) #name,
    PENNON_VERIFY_OPS(PENNON_VERIFY_X)
#undef PENNON_VERIFY_X
};

// A fused op that keeps a pointer in its word must be listed with that pointer's kind: None would
// leave the object untraced, and a wrong kind would trace it as another type.
constexpr OpRef kRefs[] = {
#define PENNON_VERIFY_X(name, ref) OpRef::ref,
    PENNON_VERIFY_OPS(PENNON_VERIFY_X)
#undef PENNON_VERIFY_X
};

}  // namespace

std::string_view op_name(OpCode code) noexcept { return kNames[static_cast<size_t>(code)]; }
OpRef op_ref(OpCode code) noexcept { return kRefs[static_cast<size_t>(code)]; }

// LookupSwitch answers false because its targets sit in a separate list; a caller that walks
// branches has to handle it apart, as for_each_target does.
bool op_has_target(OpCode code) noexcept {
    switch (code) {
        case OpCode::IfTrue:
        case OpCode::IfFalse:
        case OpCode::IfOrPop:
        case OpCode::IfCompare:
        case OpCode::IfCompareLocalInt:
        case OpCode::IfCompareLocals:
        case OpCode::Jump:
        case OpCode::PopJump: return true;
        default: return false;
    }
}

// Meaningful for ops that op_has_target accepts; for others it returns whatever the word holds.
// The two fused local compares need the low half for a constant or second register, so their
// target is in the high half.
uint64_t op_target(const Op& op) noexcept {
    switch (op.code) {
        case OpCode::IfCompareLocalInt:
        case OpCode::IfCompareLocals: return op.b_hi();
        default: return op.b;
    }
}

// The low half of a fused compare must survive: with 5 in it, setting target 12 gives the pair (5,
// 12). The target is cut to 32 bits there.
void set_op_target(Op& op, uint64_t target) noexcept {
    switch (op.code) {
        case OpCode::IfCompareLocalInt:
        case OpCode::IfCompareLocals: op.set_b_pair(op.b_lo(), static_cast<uint32_t>(target)); break;
        default: op.b = target;
    }
}

bool op_can_throw(OpCode code, bool branches_forward) noexcept {
    switch (code) {
        case OpCode::AsType:
        case OpCode::Bkpt:
        case OpCode::BkptLine:
        case OpCode::CoerceO:
        case OpCode::Dup:
        case OpCode::GetLocal:
        case OpCode::GetOuterScope:
        case OpCode::GetScopeObject:
        case OpCode::IsType:
        case OpCode::Kill:
        case OpCode::Nop:
        case OpCode::Not:
        case OpCode::Pop:
        case OpCode::PopScope:
        case OpCode::PushDouble:
        case OpCode::PushFalse:
        case OpCode::PushInt:
        case OpCode::PushNamespace:
        case OpCode::PushNull:
        case OpCode::PushString:
        case OpCode::PushTrue:
        case OpCode::PushUint:
        case OpCode::PushUndefined:
        case OpCode::ReturnVoid:
        case OpCode::SetLocal:
        case OpCode::StrictEquals:
        case OpCode::Swap:
        case OpCode::Timestamp:
        case OpCode::TypeOf: return false;
        case OpCode::IfTrue:
        case OpCode::IfFalse:
        case OpCode::Jump:
        case OpCode::LookupSwitch: return !branches_forward;
        // An op not listed counts as raising, which at worst keeps a handler reachable that need
        // not be.
        default: return true;
    }
}

void VerifiedInfo::trace(pennon_gc::Tracer& t) const {
    using pennon_gc::Gc;
    for (const Op& op : code) {
        // A zero word is a null reference or a plain zero, so there is nothing to visit.
        if (op.b == 0) continue;
        switch (op_ref(op.code)) {
            case OpRef::None: break;
            case OpRef::Multiname: t.visit(Gc<Multiname>::from_ptr(op.ref<Multiname>())); break;
            case OpRef::Class: t.visit(Gc<ClassData>::from_ptr(op.ref<ClassData>())); break;
            case OpRef::Method: t.visit(Gc<MethodData>::from_ptr(op.ref<MethodData>())); break;
            case OpRef::String:
                t.visit(Gc<pennon_common::avm_string::AvmStringRepr>::from_ptr(
                    op.ref<pennon_common::avm_string::AvmStringRepr>()));
                break;
            case OpRef::Namespace: t.visit(Gc<Namespace>::from_ptr(op.ref<Namespace>())); break;
            case OpRef::Script: t.visit(Gc<ScriptData>::from_ptr(op.ref<ScriptData>())); break;
            case OpRef::Switch: t.visit(Gc<LookupSwitchData>::from_ptr(op.ref<LookupSwitchData>())); break;
            case OpRef::NativeDefaults:
                t.visit(Gc<NativeCallWithDefaultsData>::from_ptr(op.ref<NativeCallWithDefaultsData>()));
                break;
        }
    }
    t.visit(exceptions);
}

}  // namespace pennon_core::avm2::verify
