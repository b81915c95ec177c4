#pragma once
// A bytecode method that one native calls over and over, as a sort calls its
// comparator. What every call shares (the verified ops, the scope, the
// receiver) is taken once; a call whose arguments enter as they are then
// only places the frame, writes the registers and runs. Any other call takes
// exec_bytecode, so both give the same outcome. A method that makes no more
// than a decision on its numbers gives its answer without entering the loop.
#include <cstdint>
#include <limits>

#include "core/avm2/run/activation.hpp"
#include "core/avm2/run/decision.hpp"

namespace pennon_core::avm2 {

class RepeatedCall {
public:
    // The scope, receiver and objects are the caller's and outlive this.
    RepeatedCall(Avm2& m, Method method, const ScopeChain& outer, Value receiver, ClassObject bound_super,
                 FunctionObject callee) noexcept
        : m_(m), method_(method), outer_(outer), receiver_(receiver), bound_super_(bound_super), callee_(callee) {}

    Result<Value> operator()(FunctionArgs args);

private:
    Result<Value> full(FunctionArgs args);

    Avm2& m_;
    Method method_;
    const ScopeChain& outer_;
    Value receiver_;
    ClassObject bound_super_;
    FunctionObject callee_;
    const verify::VerifiedInfo* info_ = nullptr;  // once the method is verified
    std::optional<Decision> decision_;
    // The deepest native stack address at which the stack check passed: it
    // answers by depth alone, so a call from no deeper passes too.
    std::uintptr_t checked_at_ = std::numeric_limits<std::uintptr_t>::max();
};

}  // namespace pennon_core::avm2
