#pragma once
// The getter AS2 compilers make of `get x() { return this.m; }` answered
// without its call's frame.
#include <optional>

#include "core/avm1/bytecode_function.hpp"
#include "core/avm1/call_plain.hpp"
#include "core/avm1/constant_pool.hpp"
#include "core/avm1/decode.hpp"
#include "core/avm1/function.hpp"
#include "core/avm1/lookup_cache_hit.hpp"
#include "core/avm1/object_data.hpp"
#include "core/avm1/runtime.hpp"
#include "core/scripting/stack_guard.hpp"

namespace pennon_core::avm1::detail {

// The member a call of `f` as the getter of `o` (a plain object) returns
// where its body is `Push r:1, name; GetMember; Return` with `this`
// preloaded in register 1 and nothing else, and that GetMember's entry
// answers the read as the body's run would (an own or inherited plain value,
// neither a string nor a clip's object); null where the body must run: not
// decoded yet, any other body, the entry not answering. Reads only.
// (`serial`: the run of scripts the block's literals must be from.)
[[gnu::always_inline]] inline const Value* this_member_value(const Avm1Function& f, Object o, uint64_t serial) {
    constexpr uint16_t kThis = Avm1Function::PRELOAD_THIS | Avm1Function::SUPPRESS_THIS;
    const DecodedBlock* block = f.block.get();
    if (!block || !f.prepared_frame || (f.flags & kThis) != Avm1Function::PRELOAD_THIS || f.register_count < 2 ||
        !f.params.empty())
        return nullptr;
    const auto ops = block->ops();
    if (ops.size() < 3 || ops[0].start != f.start || ops[0].handler != OpHandler::PushGetMember ||
        ops[0].operand2 != 2 || ops[0].next != 1 || ops[1].next != 2 || ops[2].handler != OpHandler::Return)
        return nullptr;
    const PushValue* v = block->values().data() + ops[0].operand;
    if (v[0].kind != PushKind::Register || v[0].small != 1) return nullptr;
    // The name as the body's Push gives it: from the function's pool, or
    // the block's literal as this run of scripts made it.
    const Value* key = nullptr;
    if (v[1].kind == PushKind::Constant) {
        const ConstantPool* pool = f.constant_pool.get();
        if (!pool || v[1].index >= pool->values.size()) return nullptr;
        key = &pool->values[v[1].index];
    } else if (v[1].kind == PushKind::Literal) {
        const LiteralSlot& slot = block->literal_slots()[v[1].index];
        if (slot.run != serial) return nullptr;
        key = &slot.value;
    }
    if (!key || !key->is_string()) return nullptr;
    const ScopeLookupCache& cache = block->lookup_cache(ops[1]);
    const AvmString name = key->get_string();
    const Property* p = cache.function == &kInheritedValue ? inherited_value_hit(o, name, cache, f.swf_version)
                                                           : member_slot_hit(o, name, cache, f.swf_version, true);
    if (!p) return nullptr;
    const Value& value = p->value;
    if (value.is_string() || (value.is_object() && value.get_object().ptr()->native.is_display_object()))
        return nullptr;
    return &value;
}

// Whether a getter's call of property `id` from the frame `caller` would be
// made: the native stack, the function levels and this property's accessors
// within their limits.
[[gnu::always_inline]] inline bool getter_call_allowed(const CallFrameId& caller, const Avm1& rt, uint32_t id) {
    return !stack_guard::below_soft_line(stack_guard::position()) &&
           caller.function_levels + 1 < rt.max_recursion_depth && !accessor_limit_reached(caller, id);
}

// The value the getter the GetMember entry `cache` knows for `name` on `o`
// returns where this_member_value reads it and its call from `caller` would
// be made (a function of this run-time's, the caller's version `version`);
// null for anything else. Reads only: the caller counts the body's three
// actions and clears the with carry, as the body's run does.
[[gnu::always_inline]] inline const Value* known_this_member(Object o, AvmString name, const ScopeLookupCache& cache,
                                                             uint8_t version, uint64_t serial,
                                                             const CallFrameId& caller, const Avm1& rt) {
    bool none = false;
    const Property* g = cached_getter(o, name, cache, version, none);
    if (!g || g->getter.ptr()->native.kind != NativeObject::Kind::Function) return nullptr;
    const FunctionData& fd = *g->getter.ptr()->native.function();
    if (fd.body_kind != FunctionData::BodyKind::Bytecode || !plain_callable(version, *fd.bytecode)) return nullptr;
    const Value* v = this_member_value(*fd.bytecode, o, serial);
    return v && getter_call_allowed(caller, rt, g->id) ? v : nullptr;
}

// What such a getter's call from `caller` returns, read without the call's
// frame, the clock counted as the body counts it (its three actions, at its
// entry and by the fused read, while neither reads the clock); nullopt with
// nothing changed where the call must be made (see this_member_value, and
// a call that would be refused or would read the clock).
[[gnu::always_inline]] inline std::optional<Value> this_member_getter(Activation& caller, const Avm1Function& f,
                                                                      Object o, uint32_t id) {
    Context& context = caller.context();
    Avm1& rt = *caller.avm1;
    if (context.action_counter >= 1997) return std::nullopt;
    const Value* value = this_member_value(f, o, context.serial());
    if (!value || !getter_call_allowed(caller.id, rt, id)) return std::nullopt;
    context.action_counter += 3;
    rt.carry.scope = nullptr;
    return *value;
}

}  // namespace pennon_core::avm1::detail
