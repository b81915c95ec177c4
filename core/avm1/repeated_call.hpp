#pragma once
// One bytecode function called many times by a native with the same `this`
// (a sort's comparator): the frame native_callback would give each call is
// chosen and made once, and each call binds only its arguments in it (the
// registers cleared, what a body may change in its activation set back), not
// through the operand stack and the general call's layers. The functions it
// takes define no functions, so no call's frame outlives the call.
#include <optional>
#include <span>

#include "core/avm1/activation.hpp"
#include "core/avm1/bytecode_function.hpp"
#include "core/avm1/object.hpp"
#include "core/avm1/result.hpp"
#include "core/avm1/value.hpp"

namespace pennon_core::avm1 {

class RepeatedCall {
public:
    // Calls of `callee` (any object) from `caller`'s native.
    RepeatedCall(Activation& caller, Object callee, Value this_value);
    RepeatedCall(const RepeatedCall&) = delete;
    RepeatedCall& operator=(const RepeatedCall&) = delete;

    // Whether calls take the direct frame at all.
    bool direct() const noexcept { return f_ != nullptr; }
    // The call, or nullopt when this one needs the general call (nothing
    // done): arguments a frame of this kind does not take.
    std::optional<Result<Value>> operator()(std::span<const Value> args);

private:
    // The body run in the frame bound for this call.
    std::optional<Result<Value>> run(Avm1& rt, const Avm1Function& f);

    enum class Frame : uint8_t { Plain, ScopeFree, Prepared, WaitingParams };

    Activation& caller_;
    Object callee_;
    Value this_value_;
    const Avm1Function* f_ = nullptr;
    Frame frame_ = Frame::Plain;
    LocalRegisters registers_;
    Activation act_;
    // The waiting frames' copy of the arguments and what waits on it.
    Value held_[Avm1Function::kWaitingParams];
    DeferredLocals pending_;
};

}  // namespace pennon_core::avm1
