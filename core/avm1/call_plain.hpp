#pragma once
// The call of a plain bytecode function (see plain_callable): chosen inline
// in the action loop, each frame made in a function of its own (inside the
// loop, a frame's values would crowd the loop's registers on every path).
#include <algorithm>
#include <new>
#include <optional>
#include <type_traits>

#include "core/avm1/actions.hpp"
#include "core/avm1/bytecode_function.hpp"
#include "core/avm1/function.hpp"
#include "core/avm1/lookup_cache_hit.hpp"
#include "core/avm1/object_data.hpp"
#include "core/avm1/one_op_body.hpp"
#include "core/avm1/runtime.hpp"
#include "core/scripting/stack_guard.hpp"

namespace pennon_core::avm1::detail {

[[gnu::always_inline]] inline bool stack_low() {
    if (!stack_guard::below_soft_line(stack_guard::position())) [[likely]]
        return false;
    stack_guard::log_avm1_overflow();
    return true;
}

// The function the op's cached lookup of `name` finds, when it is a plain
// bytecode function run by this run-time; its object in `callee`.
[[gnu::always_inline]] inline const Avm1Function* cached_plain_callee(Activation& a, AvmString name,
                                                                      ScopeLookupCache& cache, Object& callee) {
    // (A function in a waiting parameter is called with the local scope as
    // its this: the general call makes it.)
    const Value* v = cached_variable_hit(a, name, cache, false);
    if (!v || !v->is_object() || &a.host() != &a.avm1->host) return nullptr;
    const Object o = v->get_object();
    // The function the entry found last time, without walking to it again.
    if (o.ptr().get() == cache.callee && a.swf_version() >= 6) {
        callee = o;
        return static_cast<const Avm1Function*>(cache.function);
    }
    if (o.ptr()->native.kind != NativeObject::Kind::Function) return nullptr;
    const FunctionData& fd = *o.ptr()->native.function();
    if (fd.body_kind != FunctionData::BodyKind::Bytecode) return nullptr;
    const Avm1Function* fn = fd.bytecode.get();
    if (!plain_callable(a.swf_version(), *fn)) return nullptr;
    cache.callee = o.ptr().get();
    cache.function = fn;
    callee = o;
    return fn;
}

// Whether a call of the accessor of property `id` from the frame `caller`
// would be the 65th of it running (each frame but the root counted).
inline bool accessor_limit_reached(const CallFrameId& caller, uint32_t id) noexcept {
    int matches = 0;
    for (const CallFrameId* f = &caller; f && f->parent; f = f->parent)
        if (f->reason == CallReason::Accessor && f->property_id == id && ++matches >= 65) return true;
    return false;
}

// The limits a call checks first: past them its arguments are popped and
// the error is the call's. An accessor's frame has had its native stack
// checked already (before the accessor limit, as the general call orders
// them).
template <bool kAccessor = false>
[[gnu::always_inline]] inline std::optional<Error> call_refused(Activation& caller, size_t n, uint16_t levels) {
    Avm1& rt = *caller.avm1;
    if (!kAccessor && stack_low()) [[unlikely]] {
        rt.stack.truncate(rt.stack.size() - n);
        return Error::native_stack_low();
    }
    if (levels >= rt.max_recursion_depth) [[unlikely]] {
        rt.stack.truncate(rt.stack.size() - n);
        return Error::function_recursion_limit(rt.max_recursion_depth);
    }
    return std::nullopt;
}

// The called activation's identity, scope, receivers and registers; with
// kAccessor, a getter's or setter's of property `property_id`.
template <bool kAccessor = false>
[[gnu::always_inline]] inline void enter_call(Activation& act, const Activation& caller, Object callee,
                                              const Avm1Function& f, Value this_value, uint16_t levels,
                                              LocalRegisters& local_registers, uint32_t property_id = 0) {
    act.id.name = "[Anonymous]";
    act.id.parent = &caller.id;
    act.id.reason = kAccessor ? CallReason::Accessor : CallReason::Call;
    if (kAccessor) act.id.property_id = property_id;
    act.id.depth = static_cast<uint16_t>(caller.id.depth + 1);
    act.id.function_levels = levels;
    act.id.special_levels = caller.id.special_levels;
    act.avm1 = caller.avm1;
    act.scope = f.scope;
    act.constant_pool = f.constant_pool;
    act.this_value =
        (f.flags & (Avm1Function::PRELOAD_THIS | Avm1Function::SUPPRESS_THIS)) ? caller.this_value : this_value;
    act.callee = callee;
    act.registers = f.register_count > 0 ? &local_registers : nullptr;
    act.base_object = f.base_object ? f.base_object : caller.base_object;
    // A call from the caller's loop may collect as that loop may; an
    // accessor's never does (its receiver may be held by a native alone).
    act.collectable.on = kAccessor ? false : caller.collectable.on;
}

// The function's decoded block once it has one: the cache's (from the
// body's second run, or from its first call where its parameters are
// registers too).
[[gnu::always_inline]] inline void take_block(Avm1& rt, const Avm1Function& f) {
    if (!f.block) [[unlikely]]
        f.block =
            f.params_in_registers ? param_register_block(rt.cache, f) : rt.cache.get(f.data, f.start, f.end, false);
}

// The end every call frame shares: the arguments popped, the body run
// (decoded once), what it returned. With kOneOp (the frames of CallFunction
// and of call and apply, where closures are called), a closure's `return x +
// k` is answered without the action loop (the other frames, inline in larger
// callers, keep their code as it was).
template <bool kOneOp = false>
[[gnu::always_inline]] inline Result<Value> run_call_body(Avm1& rt, Activation& act, const Avm1Function& f, size_t n) {
    rt.stack.drop(n);
    take_block(rt, f);
    if (kOneOp && f.block && f.block->ops().data()->handler == OpHandler::PushRegisterGetArith) [[unlikely]]
        if (const std::optional<double> r = one_op_return(act, *f.block)) {
            rt.carry.scope = nullptr;
            return number(*r);
        }
    // A body decoded during its run is the function's block from then on.
    auto ran = run_ops(act, f.data, f.start, f.end, f.block.get(), &f.block);
    rt.carry.scope = nullptr;
    PENNON_TRY_VOID(ran);
    // (A body that ends without Return finishes with undefined.)
    return ran->value;
}

// The parameters' registers from the n arguments (the first on top): one
// run of registers where they are (see Avm1Function::params_from).
[[gnu::always_inline]] inline void put_params(const Avm1Function& f, Value* regs, const Value* top, size_t n) {
    const size_t params = f.params.size();
    if (f.params_from) [[likely]] {
        Value* const to = regs + f.params_from;
        for (size_t i = 0; i < params; ++i) to[i] = i < n ? top[-1 - static_cast<ptrdiff_t>(i)] : Value();
        return;
    }
    const auto* param = f.params.data();
    const uint8_t count = f.register_count;
    for (size_t i = 0; i < params; ++i) {
        const uint8_t reg = param[i].second;
        if (reg != 0 && reg < count) regs[reg] = i < n ? top[-1 - static_cast<ptrdiff_t>(i)] : Value();
    }
}

// (call_waiting_frame, below.)
template <bool kParams, bool kAccessor = false, bool kPreloads = false>
[[gnu::always_inline]] inline Result<Value> call_waiting_frame(Activation& caller, Object callee, const Avm1Function& f,
                                                               Value this_value, size_t n, uint8_t depth,
                                                               uint32_t property_id = 0);

// The registers the flags preload after `this` (a preloaded frame's), in
// the order preload_registers gives them: `arguments` and `super` waiting
// over `pending` (their register only: it is constructed, unless neither
// is preloaded), the clips and the global out of line.
[[gnu::always_inline]] inline void preload_after_this(Activation& act, const Avm1Function& f, Value this_value,
                                                      DeferredLocals* pending) {
    using F = Avm1Function;
    const uint16_t flags = f.flags;
    Value* const regs = act.registers ? act.registers->data() : nullptr;
    const uint8_t count = f.register_count;
    uint8_t next = (flags & F::PRELOAD_THIS) ? 2 : 1;
    if (flags & F::PRELOAD_ARGUMENTS) {
        if (next < count) regs[next] = Value::waiting_arguments(pending);
        ++next;
    }
    if (flags & F::PRELOAD_SUPER) {
        if (next < count)
            regs[next] =
                !(flags & F::SUPPRESS_SUPER) && this_value.is_object() ? Value::waiting_super(pending) : Value();
        ++next;
    }
    if (flags & (F::PRELOAD_ROOT | F::PRELOAD_PARENT | F::PRELOAD_GLOBAL)) [[unlikely]]
        preload_places(act, f, next);
}

// The frame of a constructor as compilers write AS2 classes (see
// Avm1Function::super_frame): `this` where the flags put it, `super`
// waiting over this frame in the register after it, the parameters.
[[gnu::always_inline]] inline Result<Value> super_frame(Activation& caller, Object callee, const Avm1Function& f,
                                                        Value this_value, size_t n, uint8_t depth) {
    using F = Avm1Function;
    Avm1& rt = *caller.avm1;
    const uint16_t levels = static_cast<uint16_t>(caller.id.function_levels + 1);
    if (auto refused = call_refused(caller, n, levels)) [[unlikely]]
        return std::unexpected(std::move(*refused));
    const uint8_t count = f.register_count;
    // The registers first: the activation's fields are then written once.
    LocalRegisters local_registers(count, f.registers_filled);
    Activation act(caller.context(), f.swf_version);
    enter_call(act, caller, callee, f, this_value, levels, local_registers);
    // The first argument is on top.
    const Value* top = rt.stack.end();
    // What `super` is made of while it waits (no `arguments`: suppressed).
    union Pending {
        Pending() {}
        DeferredLocals locals;
    } pending;
    Value* const regs = local_registers.data();
    const uint16_t flags = f.flags;
    uint8_t next = 1;
    if (flags & F::PRELOAD_THIS) {
        if (count > 1) regs[1] = (flags & F::SUPPRESS_THIS) ? Value() : this_value;
        next = 2;
    }
    if (next < count) {
        if (!(flags & F::SUPPRESS_SUPER) && this_value.is_object()) {
            new (&pending.locals) DeferredLocals{pennon_gc::Gc<Scope>(), caller.callee, callee, this_value, {}, depth};
            regs[next] = Value::waiting_super(&pending.locals);
        } else {
            regs[next] = Value();
        }
    }
    put_params(f, regs, top, n);
    return run_call_body(rt, act, f, n);
}

// The frame of a function whose flags preload more than `this` (see
// Avm1Function::preloaded_frame), at most kWaitingParams arguments.
[[gnu::always_inline]] inline Result<Value> preloaded_frame(Activation& caller, Object callee, const Avm1Function& f,
                                                            Value this_value, size_t n, uint8_t depth) {
    if (f.super_frame) return super_frame(caller, callee, f, this_value, n, depth);
    return call_waiting_frame<false, false, true>(caller, callee, f, this_value, n, depth);
}

// call_prepared for any function: with preloads, or with named
// parameters waiting in the call's frame, or many arguments.
[[gnu::noinline]] inline Result<Value> call_prepared_general(Activation& caller, Object callee, const Avm1Function& f,
                                                             Value this_value, size_t n, uint8_t depth) {
    // The flags' preloads (a constructor's `super`, a method's `_global`)
    // in a frame of its own size, as the waiting frames make theirs.
    if (f.preloaded_frame && n <= Avm1Function::kWaitingParams) [[likely]]
        return preloaded_frame(caller, callee, f, this_value, n, depth);
    Avm1& rt = *caller.avm1;
    auto& st = rt.stack;
    const uint16_t levels = static_cast<uint16_t>(caller.id.function_levels + 1);
    if (auto refused = call_refused(caller, n, levels)) [[unlikely]]
        return std::unexpected(std::move(*refused));
    // The registers first: the activation's fields are then written once.
    LocalRegisters local_registers(f.register_count, f.registers_filled);
    Activation act(caller.context(), f.swf_version);
    // Called from the caller's loop as the plain calls are: the preloads are
    // in the registers, and what waits in this frame (the arguments' copy,
    // the parameters) is linked from the activation's deferred locals, or
    // is never read again.
    enter_call(act, caller, callee, f, this_value, levels, local_registers);
    // The first argument is on top.
    const Value* top = st.end();
    // Preloads and waiting `arguments` and `super` come before the
    // parameters; the arguments those are made of are kept for the call.
    DeferredLocals pending;
    CallArgs kept(f.plain_call ? 0 : n);
    if (!f.plain_call) [[unlikely]] {
        Value* const args = kept.data();
        for (size_t i = 0; i < n; ++i) args[i] = top[-1 - static_cast<ptrdiff_t>(i)];
        if (f.specials_wait_only) {
            // Nothing preloaded but `this`: `arguments` and `super` only
            // wait, and are made when a lookup names them (what
            // preload_registers decides for these flags, without its general
            // walk).
            if ((f.flags & Avm1Function::PRELOAD_THIS) && f.register_count > 1)
                local_registers[1] = (f.flags & Avm1Function::SUPPRESS_THIS) ? Value() : this_value;
            pending.caller_callee = caller.callee;
            pending.callee = callee;
            pending.this_value = this_value;
            pending.args = kept;
            pending.depth = depth;
            pending.arguments = (f.flags & Avm1Function::SUPPRESS_ARGUMENTS) == 0;
            pending.super_object = (f.flags & Avm1Function::SUPPRESS_SUPER) == 0 && this_value.is_object();
            if (pending.arguments || pending.super_object) act.deferred_locals = &pending;
        } else {
            preload_registers(act, pennon_gc::Gc<Scope>(), caller.callee, callee, this_value, depth, kept, pending);
        }
    }
    const size_t params = f.params.size();
    const auto* param = f.params.data();
    Value* const regs = local_registers.data();
    // The waiting parameters' room, filled only by the calls that have them
    // (at most kWaitingParams, each of them).
    union Waiting {
        Waiting() {}
        Value v[Avm1Function::kWaitingParams];
    } waiting;
    const bool wait = f.params_wait;
    for (size_t i = 0; i < params; ++i) {
        const uint8_t reg = param_register(f, i);
        const Value v = i < n ? top[-1 - static_cast<ptrdiff_t>(i)] : Value();
        if (wait) new (&waiting.v[i]) Value(v);
        if (reg != 0 && reg < f.register_count) regs[reg] = v;
    }
    if (wait) {
        pending.param_names = param;
        pending.params = waiting.v;
        pending.param_count = static_cast<uint8_t>(params);
        act.deferred_locals = &pending;
    }
    return run_call_body(rt, act, f, n);
}

// The frame of a call whose `arguments` and `super` only wait (nothing
// preloaded but `this`), at most kWaitingParams arguments; with `kParams`,
// its named parameters wait too. The arguments are copied once: the copy is
// what `arguments` is made of and, padded with undefined to the parameters'
// count, the waiting parameters' values (neither is written while they
// wait: a store makes the local scope first).
// With `kPreloads`, the flags may preload any register (see preloaded_frame):
// `arguments` and `super` in theirs wait in this frame as well.
template <bool kParams, bool kAccessor, bool kPreloads>
[[gnu::always_inline]] inline Result<Value> call_waiting_frame(Activation& caller, Object callee, const Avm1Function& f,
                                                               Value this_value, size_t n, uint8_t depth,
                                                               uint32_t property_id) {
    static_assert(!kPreloads || (!kParams && !kAccessor));
    constexpr size_t kHeld = Avm1Function::kWaitingParams;
    Avm1& rt = *caller.avm1;
    auto& st = rt.stack;
    const uint16_t levels = static_cast<uint16_t>(caller.id.function_levels + 1);
    if (auto refused = call_refused<kAccessor>(caller, n, levels)) [[unlikely]]
        return std::unexpected(std::move(*refused));
    const size_t params = f.params.size();
    // Parameter i in register i + 1, and no other register but the first:
    // each is written once below, not cleared first.
    const bool params_fill = kParams && f.params_in_registers && f.register_count == params + 1;
    // The registers first: the activation's fields are then written once.
    LocalRegisters local_registers(f.register_count, f.registers_filled || params_fill);
    Activation act(caller.context(), f.swf_version);
    // Called from the caller's loop as the plain calls are; what waits in
    // this frame is traced through the activation's deferred locals.
    enter_call<kAccessor>(act, caller, callee, f, this_value, levels, local_registers, property_id);
    // The first argument is on top.
    const Value* top = st.end();
    if ((f.flags & Avm1Function::PRELOAD_THIS) && f.register_count > 1)
        local_registers[1] = (f.flags & Avm1Function::SUPPRESS_THIS) ? Value() : this_value;
    // A preloaded `arguments` or `super` is its register's alone, never a
    // variable.
    const bool arguments = (f.flags & Avm1Function::SUPPRESS_ARGUMENTS) == 0 &&
                           (!kPreloads || (f.flags & Avm1Function::PRELOAD_ARGUMENTS) == 0);
    const bool super_object = (f.flags & Avm1Function::SUPPRESS_SUPER) == 0 && this_value.is_object() &&
                              (!kPreloads || (f.flags & Avm1Function::PRELOAD_SUPER) == 0);
    union Held {
        Held() {}
        Value v[kHeld];
    } held;
    union Pending {
        Pending() {}
        DeferredLocals locals;
    } pending;
    static_assert(std::is_trivially_destructible_v<DeferredLocals>);
    // (A register's waiting `arguments` or `super` is made of this frame's.)
    constexpr uint16_t kWaitingRegisters = Avm1Function::PRELOAD_ARGUMENTS | Avm1Function::PRELOAD_SUPER;
    if (kParams || arguments || super_object || (kPreloads && (f.flags & kWaitingRegisters))) {
        // One pass over the arguments and the parameters past them (none
        // when no `arguments` can be made of them: `super` needs no copy).
        const bool copied = kParams || arguments || (kPreloads && (f.flags & Avm1Function::PRELOAD_ARGUMENTS));
        const size_t count = kParams ? std::max(n, params) : copied ? n : 0;
        for (size_t i = 0; i < count; ++i)
            new (&held.v[i]) Value(i < n ? top[-1 - static_cast<ptrdiff_t>(i)] : Value());
        // Every field written once.
        act.deferred_locals = new (&pending.locals) DeferredLocals{pennon_gc::Gc<Scope>(),
                                                                   caller.callee,
                                                                   callee,
                                                                   this_value,
                                                                   std::span<const Value>(held.v, copied ? n : 0),
                                                                   depth,
                                                                   arguments,
                                                                   super_object,
                                                                   kParams ? f.params.data() : nullptr,
                                                                   kParams ? held.v : nullptr,
                                                                   static_cast<uint8_t>(kParams ? params : 0)};
        if (kPreloads && !arguments && !super_object) act.deferred_locals = nullptr;
    }
    if constexpr (kPreloads) preload_after_this(act, f, this_value, &pending.locals);
    // (A DefineFunction's have no registers but those holding its
    // parameters, whose values are the waiting ones.)
    if (kParams && f.params_in_registers) {
        Value* const regs = local_registers.data();
        for (size_t i = 0; i < params; ++i) new (&regs[i + 1]) Value(held.v[i]);
    } else if (!kParams || f.register_count > 0) {
        const auto* param = f.params.data();
        Value* const regs = local_registers.data();
        for (size_t i = 0; i < params; ++i) {
            const uint8_t reg = param[i].second;
            if (reg != 0 && reg < f.register_count) regs[reg] = i < n ? top[-1 - static_cast<ptrdiff_t>(i)] : Value();
        }
    }
    return run_call_body(rt, act, f, n);
}

// call_plain_inline out of line (the plain calls keep a small frame), for
// any function it takes. The shapes compilers give functions and methods
// that use `arguments`, `super` or `this` (nothing preloaded but `this`; or
// the preloads of a constructor calling its super constructor), with no
// parameter waiting and at most kWaitingParams arguments, in a frame of
// their own size; any other through call_prepared_general.
[[gnu::noinline]] inline Result<Value> call_prepared(Activation& caller, Object callee, const Avm1Function& f,
                                                     Value this_value, size_t n, uint8_t depth) {
    if (n <= Avm1Function::kWaitingParams) [[likely]] {
        if (f.prepared_frame) return call_waiting_frame<false>(caller, callee, f, this_value, n, depth);
        if (f.preloaded_frame) return preloaded_frame(caller, callee, f, this_value, n, depth);
    }
    return call_prepared_general(caller, callee, f, this_value, n, depth);
}

// The same frame for a function whose named parameters wait as well (what
// DefineFunction gives a body that defines nothing).
[[gnu::noinline]] inline Result<Value> call_waiting_params(Activation& caller, Object callee, const Avm1Function& f,
                                                           Value this_value, size_t n, uint8_t depth) {
    if (!f.waiting_frame || n > Avm1Function::kWaitingParams) [[unlikely]]
        return call_prepared_general(caller, callee, f, this_value, n, depth);
    return call_waiting_frame<true>(caller, callee, f, this_value, n, depth);
}

// The frame of a plain call (see call_plain_inline); with kScopeFree, a
// scope-free function's (see Avm1Function::scope_free): `this` preloaded
// where the flags ask, or parameter i in register i + 1. (kOneOp: see
// run_call_body.)
template <bool kAccessor = false, bool kScopeFree = false, bool kOneOp = false>
[[gnu::always_inline]] inline Result<Value> plain_frame(Activation& caller, Object callee, const Avm1Function& f,
                                                        Value this_value, size_t n, uint32_t property_id = 0) {
    Avm1& rt = *caller.avm1;
    auto& st = rt.stack;
    const uint16_t levels = static_cast<uint16_t>(caller.id.function_levels + 1);
    if (auto refused = call_refused<kAccessor>(caller, n, levels)) [[unlikely]]
        return std::unexpected(std::move(*refused));
    // Parameter i in register i + 1 and nothing else: every register but
    // the first is written once below, not cleared first.
    const bool in_order = kScopeFree && f.params_in_registers;
    const uint8_t count = f.register_count;
    // The registers first: the activation's fields are then written once.
    LocalRegisters local_registers(count, in_order || f.registers_filled);
    Activation act(caller.context(), f.swf_version);
    // Called from the caller's loop, which holds nothing else.
    enter_call<kAccessor>(act, caller, callee, f, this_value, levels, local_registers, property_id);
    // The first argument is on top.
    const Value* top = st.end();
    Value* const regs = local_registers.data();
    if (in_order) {
        for (uint8_t r = 1; r < count; ++r) new (&regs[r]) Value(r <= n ? top[-static_cast<ptrdiff_t>(r)] : Value());
    } else {
        if ((f.flags & Avm1Function::PRELOAD_THIS) && count > 1)
            regs[1] = (f.flags & Avm1Function::SUPPRESS_THIS) ? Value() : this_value;
        const size_t params = f.params.size();
        if (kScopeFree && f.params_from) [[likely]] {
            // One run of registers (what compilers give methods and
            // constructors): no register number read per parameter.
            Value* const to = regs + f.params_from;
            for (size_t i = 0; i < params; ++i) to[i] = i < n ? top[-1 - static_cast<ptrdiff_t>(i)] : Value();
        } else {
            const auto* param = f.params.data();
            for (size_t i = 0; i < params; ++i) {
                const uint8_t reg = param[i].second;
                if (reg < count) regs[reg] = i < n ? top[-1 - static_cast<ptrdiff_t>(i)] : Value();
            }
        }
    }
    return run_call_body<kOneOp>(rt, act, f, n);
}

// plain_frame for a scope-free function (see Avm1Function::scope_free).
[[gnu::noinline]] inline Result<Value> call_scope_free_frame(Activation& caller, Object callee, const Avm1Function& f,
                                                             Value this_value, size_t n) {
    return plain_frame<false, true, true>(caller, callee, f, this_value, n);
}

// plain_frame out of the action loop.
[[gnu::noinline]] inline Result<Value> call_plain_frame(Activation& caller, Object callee, const Avm1Function& f,
                                                        Value this_value, size_t n) {
    return plain_frame<false, false, true>(caller, callee, f, this_value, n);
}

// What RuntimeHost::exec_bytecode does for such a call (reason Call, the
// method found `depth` prototypes up), with the n arguments as the top of
// the operand stack (the first on top); pops them.
[[gnu::always_inline]] inline Result<Value> call_plain_inline(Activation& caller, Object callee, const Avm1Function& f,
                                                              Value this_value, size_t n, uint8_t depth = 0) {
    if (!f.plain_call || f.params_wait) [[unlikely]] {
        if (f.scope_free) return call_scope_free_frame(caller, callee, f, this_value, n);
        if (f.params_wait) return call_waiting_params(caller, callee, f, this_value, n, depth);
        return call_prepared(caller, callee, f, this_value, n, depth);
    }
    return call_plain_frame(caller, callee, f, this_value, n);
}

// call_plain_inline's frames made in place, for a caller already out of
// the action loop (a method's call, a super constructor's): no call of the
// out-of-line frames between it and the body.
[[gnu::always_inline]] inline Result<Value> call_in_place(Activation& caller, Object callee, const Avm1Function& f,
                                                          Value this_value, size_t n, uint8_t depth) {
    if (f.plain_call && !f.params_wait) return plain_frame(caller, callee, f, this_value, n);
    if (f.scope_free) return plain_frame<false, true>(caller, callee, f, this_value, n);
    if (n <= Avm1Function::kWaitingParams) [[likely]] {
        if (f.prepared_frame) return call_waiting_frame<false>(caller, callee, f, this_value, n, depth);
        if (f.waiting_frame) return call_waiting_frame<true>(caller, callee, f, this_value, n, depth);
        if (f.preloaded_frame) return preloaded_frame(caller, callee, f, this_value, n, depth);
    }
    return call_prepared_general(caller, callee, f, this_value, n, depth);
}

// What RuntimeHost::exec_bytecode does for a getter's or setter's call
// (reason Accessor, property `id`, the method found one prototype up) in the
// frame a call of the function's shape takes, the n arguments on top of the
// operand stack; nullopt for a function no such frame takes, whose general
// call is then made (nothing popped).
[[gnu::noinline]] inline std::optional<Result<Value>> call_accessor_frame(Activation& caller, Object callee,
                                                                          const Avm1Function& f, Value this_value,
                                                                          size_t n, uint32_t id) {
    if (n > Avm1Function::kWaitingParams) return std::nullopt;
    const bool plain = f.plain_call && !f.params_wait;
    if (!plain && !f.scope_free && !f.prepared_frame && !f.waiting_frame) return std::nullopt;
    // The general call's order: the native stack, this property's
    // accessors, then the function levels (the frame checks those).
    if (stack_low()) [[unlikely]] {
        caller.avm1->stack.truncate(caller.avm1->stack.size() - n);
        return Result<Value>(std::unexpected(Error::native_stack_low()));
    }
    if (accessor_limit_reached(caller.id, id)) [[unlikely]] {
        caller.avm1->stack.truncate(caller.avm1->stack.size() - n);
        return Result<Value>(std::unexpected(Error::property_recursion_limit()));
    }
    if (plain) return plain_frame<true>(caller, callee, f, this_value, n, id);
    if (f.scope_free) return plain_frame<true, true>(caller, callee, f, this_value, n, id);
    if (f.prepared_frame) return call_waiting_frame<false, true>(caller, callee, f, this_value, n, 1, id);
    return call_waiting_frame<true, true>(caller, callee, f, this_value, n, 1, id);
}

}  // namespace pennon_core::avm1::detail
