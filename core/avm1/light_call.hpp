#pragma once
// A call the action loop runs without a native call of its own: the
// callee's activation, registers and waiting variables, and the place the
// caller goes on from. The run-time keeps them (Avm1::light_calls) for
// reuse, one per level of such calls.
#include <cstddef>
#include <cstdint>
#include <new>

#include "core/avm1/activation.hpp"
#include "core/avm1/bytecode_function.hpp"
#include "core/avm1/runtime.hpp"

namespace pennon_core::avm1 {

struct LightCall {
    // At most this many arguments (and waiting parameters) are held here;
    // a call with more is run by a native call of its own.
    static constexpr size_t kHeld = Avm1Function::kWaitingParams;

    LightCall() noexcept {}
    LightCall(const LightCall&) = delete;
    LightCall& operator=(const LightCall&) = delete;

    // Made for each call (placement), the registers undone when it ends.
    Activation& act() noexcept { return *std::launder(reinterpret_cast<Activation*>(act_room)); }
    LocalRegisters& registers() noexcept { return *std::launder(reinterpret_cast<LocalRegisters*>(registers_room)); }
    Value* held() noexcept { return std::launder(reinterpret_cast<Value*>(held_room)); }

    alignas(Activation) unsigned char act_room[sizeof(Activation)];
    alignas(LocalRegisters) unsigned char registers_room[sizeof(LocalRegisters)];
    alignas(Value) unsigned char held_room[kHeld * sizeof(Value)];
    DeferredLocals pending;
    Avm1::RunningBlock running{};
    bool linked = false;

    // The caller's activation and body, and where it goes on.
    Activation* caller = nullptr;
    const SharedBytes* data = nullptr;
    size_t start = 0;
    size_t end = 0;
    const DecodedBlock* block = nullptr;
    size_t resume_pos = 0;
    uint32_t resume_k = 0;
    // A method's result: a clip's object goes on the stack as its reference.
    bool method_result = false;
};

static_assert(std::is_trivially_destructible_v<Activation>);

}  // namespace pennon_core::avm1
