#pragma once
// The getter AS2 compilers make of `get x() { return this.m; }` answered
// without its call's frame.
#include <optional>

#include "core/avm1/bytecode_function.hpp"
#include "core/avm1/call_plain.hpp"
#include "core/avm1/constant_pool.hpp"
#include "core/avm1/decode.hpp"
#include "core/avm1/lookup_cache_hit.hpp"
#include "core/avm1/object_data.hpp"
#include "core/avm1/runtime.hpp"
#include "core/scripting/stack_guard.hpp"

namespace pennon_core::avm1::detail {

// What a getter's call on `o` (a plain object; property `id`) returns where
// its body is `Push r:1, name; GetMember; Return` with `this` preloaded in
// register 1 and nothing else, and that GetMember's entry answers the read
// as the body's run would (an own or inherited plain value, neither a string
// nor a clip's object): the read made here, the clock counted as the body counts it.
// nullopt with nothing changed where the body must run: not decoded yet,
// any other body, the entry not answering, or a call that would be refused
// (the native stack, the recursion limits) or would read the clock.
[[gnu::always_inline]] inline std::optional<Value> this_member_getter(Activation& caller, const Avm1Function& f,
                                                                      Object o, uint32_t id) {
    constexpr uint16_t kThis = Avm1Function::PRELOAD_THIS | Avm1Function::SUPPRESS_THIS;
    const DecodedBlock* block = f.block.get();
    if (!block || !f.prepared_frame || (f.flags & kThis) != Avm1Function::PRELOAD_THIS || f.register_count < 2 ||
        !f.params.empty())
        return std::nullopt;
    const auto ops = block->ops();
    if (ops.size() < 3 || ops[0].start != f.start || ops[0].handler != OpHandler::PushGetMember ||
        ops[0].operand2 != 2 || ops[0].next != 1 || ops[1].next != 2 || ops[2].handler != OpHandler::Return)
        return std::nullopt;
    const PushValue* v = block->values().data() + ops[0].operand;
    if (v[0].kind != PushKind::Register || v[0].small != 1) return std::nullopt;
    // The name as the body's Push gives it: from the function's pool, or
    // the block's literal as this run of scripts made it.
    const Value* key = nullptr;
    if (v[1].kind == PushKind::Constant) {
        const ConstantPool* pool = f.constant_pool.get();
        if (!pool || v[1].index >= pool->values.size()) return std::nullopt;
        key = &pool->values[v[1].index];
    } else if (v[1].kind == PushKind::Literal) {
        const LiteralSlot& slot = block->literal_slots()[v[1].index];
        if (slot.run != caller.context().serial()) return std::nullopt;
        key = &slot.value;
    }
    if (!key || !key->is_string()) return std::nullopt;
    const ScopeLookupCache& cache = block->lookup_cache(ops[1]);
    const AvmString name = key->get_string();
    const Property* p = cache.function == &kInheritedValue ? inherited_value_hit(o, name, cache, f.swf_version)
                                                           : member_slot_hit(o, name, cache, f.swf_version, true);
    if (!p) return std::nullopt;
    const Value& value = p->value;
    if (value.is_string() || (value.is_object() && value.get_object().ptr()->native.is_display_object()))
        return std::nullopt;
    // The body's three actions, counted at its entry and by the fused read
    // while neither reads the clock.
    Context& context = caller.context();
    Avm1& rt = *caller.avm1;
    if (context.action_counter >= 1997 || stack_guard::below_soft_line(stack_guard::position()) ||
        caller.id.function_levels + 1 >= rt.max_recursion_depth || accessor_limit_reached(caller.id, id))
        return std::nullopt;
    context.action_counter += 3;
    rt.carry.scope = nullptr;
    return value;
}

}  // namespace pennon_core::avm1::detail
