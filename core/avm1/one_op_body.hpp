#pragma once
// A function body that is one fused op returning its answer (a closure's
// `return x + k`), answered without entering the action loop: the loop's
// PushRegisterGetArith with the Return after it, as the whole body of a
// call, through the same reads, the same entry, the same count of actions
// and the block counted as entered (apply's kept literal tells code that ran
// by it), so that nothing tells the two apart. Inline in the frames that ask
// it: a call of its own costs a sixth of it.
#include <cstddef>
#include <optional>

#include "core/avm1/constant_pool.hpp"
#include "core/avm1/decode.hpp"
#include "core/avm1/lookup_cache_hit.hpp"
#include "core/avm1/runtime.hpp"

namespace pennon_core::avm1::detail {

// The number the body of `block` (its first op a Push
// of a register and a name, GetVariable, Add2, Subtract or Multiply, then
// Return) returns in the call's activation `a`, with its four actions
// counted, where the loop's op would answer it at once (a number in the
// register, a cached variable holding a number, no clock read on the way);
// nothing (and nothing counted) otherwise: the loop runs the body.
[[gnu::always_inline]] inline std::optional<double> one_op_return(Activation& a, const DecodedBlock& block) {
    const Op* const op = block.ops().data();
    const Op& arith = op[2];
    // The loop counts the first op and the fused op's three more without
    // reading the clock below this count. (A call through another host
    // takes the general steps, as the loop's other direct paths do; the
    // rarer operations stay with the loop's op.)
    Context& context = a.context();
    if (context.action_counter >= 1995 || &a.host() != &a.avm1->host || arith.next == kNoOp ||
        op[3].handler != OpHandler::Return || (arith.byte != 0x47 && arith.byte != 0x0B && arith.byte != 0x0C))
        return std::nullopt;
    const PushValue* const v = block.values().data() + op->operand;
    // A pooled name, or a literal already made in this run.
    const Value* name;
    if (v[1].kind == PushKind::Constant) {
        const ConstantPool* const pool = a.constant_pool.get();
        if (!pool || v[1].index >= pool->values.size()) return std::nullopt;
        name = &pool->values[v[1].index];
    } else if (v[1].kind == PushKind::Literal) {
        const LiteralSlot& slot = block.literal_slots()[v[1].index];
        if (slot.run != context.serial()) return std::nullopt;
        name = &slot.value;
    } else {
        return std::nullopt;
    }
    // (The read first: where the register holds no number the loop's op
    // makes the same read next.)
    if (!name->is_string()) return std::nullopt;
    const Value* const hit = cached_variable_hit(a, name->get_string(), block.lookup_caches()[op[1].operand]);
    if (!hit || !hit->is_number()) return std::nullopt;
    const uint8_t r = v[0].small;
    LocalRegisters* const regs = a.registers;
    if (!regs || r >= regs->count() || !regs->data()[r].is_number()) return std::nullopt;
    const double x = regs->data()[r].get_number(), k = hit->get_number();
    ++a.avm1->blocks_entered;
    context.action_counter += 4;
    return arith.byte == 0x47 ? x + k : arith.byte == 0x0B ? x - k : x * k;
}

}  // namespace pennon_core::avm1::detail
