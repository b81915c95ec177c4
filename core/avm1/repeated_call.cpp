/*
 * Runs one bytecode function again and again for a native, in a single activation and register set
 * that the constructor prepares. The frame shape is picked once from the function's own fields;
 * each call then checks its arguments, resets what the previous body may have left, fills the
 * registers for that shape and hands over to the action loop. With a null f_ each call answers
 * nullopt, so the caller must keep the general call as its other path. Registers, held_ and
 * pending_ are reused, so a call must end before the next one starts on the same object.
 */
#include "core/avm1/repeated_call.hpp"

#include <algorithm>
#include <cstddef>

#include "core/avm1/call_plain.hpp"

namespace pennon_core::avm1 {

namespace {

// The function whose calls native_callback takes, with the frame
// call_plain_inline would choose; null for any other.
const Avm1Function* direct_function(Activation& caller, Object callee) {
    const Avm1* rt = caller.avm1;
    if (!rt || &caller.host() != &rt->host || !callee) return nullptr;
    if (callee.ptr()->native.kind != NativeObject::Kind::Function) return nullptr;
    const FunctionData& fd = *callee.ptr()->native.function();
    if (fd.body_kind != FunctionData::BodyKind::Bytecode) return nullptr;
    const Avm1Function* f = fd.bytecode.get();
    if (!detail::plain_callable(caller.swf_version(), *f)) return nullptr;
    // The constructor tests the same fields in the same order: scope_free before params_wait
    // before plain_call. A change to one order must be made in the other, or a function could be
    // given a frame that was not checked for here.
    if (f->scope_free) return f;
    if (f->params_wait) return f->waiting_frame ? f : nullptr;
    if (!f->plain_call) return f->prepared_frame ? f : nullptr;
    return f;
}

}  // namespace

// f_ is declared ahead of registers_ and act_ in the class and must stay there, since both read it
// while they are initialized. Without a function they get zero registers and the caller's SWF
// version.
RepeatedCall::RepeatedCall(Activation& caller, Object callee, Value this_value)
    : caller_(caller),
      callee_(callee),
      this_value_(this_value),
      f_(direct_function(caller, callee)),
      registers_(f_ ? f_->register_count : 0),
      act_(caller.context(), f_ ? f_->swf_version : caller.swf_version()) {
    if (!f_) return;
    frame_ = f_->scope_free    ? Frame::ScopeFree
             : f_->params_wait ? Frame::WaitingParams
             : f_->plain_call  ? Frame::Plain
                               : Frame::Prepared;
    detail::enter_call(act_, caller_, callee_, *f_, this_value_, static_cast<uint16_t>(caller_.id.function_levels + 1),
                       registers_);
}

std::optional<Result<Value>> RepeatedCall::operator()(std::span<const Value> args) {
    constexpr size_t kHeld = Avm1Function::kWaitingParams;
    const size_t n = args.size();
    // held_ has kHeld slots, so a longer argument list is declined for each frame shape, even
    // those that never copy into it.
    if (!f_ || n > kHeld) return std::nullopt;
    Avm1& rt = *caller_.avm1;
    // What native_callback leaves to the general call.
    if (rt.stack.size() + n >= Avm1::kStackSoftLimit) return std::nullopt;
    // One clip among the arguments sends the whole call to the general path. The test stands
    // before the resets below, so that nullopt still means nothing was done.
    for (const Value& v : args)
        if (v.is_movie_clip() || (v.is_object() && v.get_object().native().is_display_object())) return std::nullopt;
    const Avm1Function& f = *f_;
    if (detail::stack_low()) [[unlikely]]
        return Result<Value>(std::unexpected(Error::native_stack_low()));
    if (act_.id.function_levels >= rt.max_recursion_depth) [[unlikely]]
        return Result<Value>(std::unexpected(Error::function_recursion_limit(rt.max_recursion_depth)));
    // What the last call's body may have changed, as enter_call left it.
    act_.scope = f.scope;
    act_.constant_pool = f.constant_pool;
    act_.target_object = Object();
    act_.target_set = false;
    act_.bound_text_reads.clear();
    // Only the waiting branch further down points this at pending_ again, so other calls never see
    // arguments kept from an earlier one.
    act_.deferred_locals = nullptr;
    act_.constructing = Object();
    // A native's callback never collects: its own lists hold values no
    // collection sees.
    act_.collectable.on = false;
    Value* const regs = registers_.data();
    const auto* param = f.params.data();
    const size_t params = f.params.size();
    if (frame_ == Frame::ScopeFree && f.params_in_registers) {
        // Parameter i in register i + 1 and nothing else: each written once.
        if (f.register_count > 0) regs[0] = Value();
        // With two arguments and four registers, registers 1 and 2 take args[0] and args[1] and
        // register 3 becomes undefined. Arguments past the last register are dropped.
        for (uint8_t r = 1; r < f.register_count; ++r) regs[r] = r <= n ? args[r - 1] : Value();
        return run(rt, f);
    }
    // The parameter list may name only some registers, and the others still hold the last call's
    // values.
    for (uint8_t i = 0; i < f.register_count; ++i) regs[i] = Value();
    if (frame_ == Frame::ScopeFree) {
        // No waiting variables: `this` where the flags preload it.
        if ((f.flags & Avm1Function::PRELOAD_THIS) && f.register_count > 1)
            regs[1] = (f.flags & Avm1Function::SUPPRESS_THIS) ? Value() : this_value_;
        // Written after `this`, so a parameter assigned to register 1 replaces it.
        for (size_t i = 0; i < params; ++i)
            if (param[i].second < f.register_count) regs[param[i].second] = i < n ? args[i] : Value();
    } else if (frame_ == Frame::Plain) {
        for (size_t i = 0; i < params; ++i)
            if (param[i].second < f.register_count) regs[param[i].second] = i < n ? args[i] : Value();
    } else {
        // call_waiting_frame's frame: `arguments` and `super` (and with
        // waiting parameters, those) wait on a copy of the arguments.
        const bool waiting_params = frame_ == Frame::WaitingParams;
        if ((f.flags & Avm1Function::PRELOAD_THIS) && f.register_count > 1)
            regs[1] = (f.flags & Avm1Function::SUPPRESS_THIS) ? Value() : this_value_;
        const bool arguments = (f.flags & Avm1Function::SUPPRESS_ARGUMENTS) == 0;
        const bool super_object = (f.flags & Avm1Function::SUPPRESS_SUPER) == 0 && this_value_.is_object();
        if (waiting_params || arguments || super_object) {
            // With three parameters and one argument, count is 3: held_[0] is the argument,
            // held_[1] and held_[2] are undefined. The span given to pending_ still covers one
            // value, so the padding is not counted as arguments.
            const size_t count = waiting_params ? std::max(n, params) : n;
            for (size_t i = 0; i < count; ++i) held_[i] = i < n ? args[i] : Value();
            pending_ = DeferredLocals{pennon_gc::Gc<Scope>(),
                                      caller_.callee,
                                      callee_,
                                      this_value_,
                                      std::span<const Value>(held_, n),
                                      0,
                                      arguments,
                                      super_object,
                                      waiting_params ? param : nullptr,
                                      waiting_params ? held_ : nullptr,
                                      static_cast<uint8_t>(waiting_params ? params : 0)};
            // Both pending_ and held_ are members, so what the activation points to stays in place
            // while the body runs.
            act_.deferred_locals = &pending_;
        }
        if (waiting_params && f.params_in_registers) {
            // Reads the padded copy, not args, which may be shorter than the parameter list.
            for (size_t i = 0; i < params; ++i) regs[i + 1] = held_[i];
        } else if (!waiting_params || f.register_count > 0) {
            for (size_t i = 0; i < params; ++i) {
                const uint8_t reg = param[i].second;
                // In DefineFunction2, register 0 marks a parameter kept as a variable, so it has
                // no register to fill.
                if (reg != 0 && reg < f.register_count) regs[reg] = i < n ? args[i] : Value();
            }
        }
    }
    return run(rt, f);
}

std::optional<Result<Value>> RepeatedCall::run(Avm1& rt, const Avm1Function& f) {
    detail::take_block(rt, f);
    // f.block is both the block to run and the place where run_ops stores one it fetches after a
    // backward step without a block, so later calls can start with it.
    auto ran = detail::run_ops(act_, f.data, f.start, f.end, f.block.get(), &f.block);
    // Cleared ahead of the error test, so a failed body leaves no carried scope either.
    rt.carry.scope = nullptr;
    if (!ran) return Result<Value>(std::unexpected(std::move(ran.error())));
    // A body that reaches its end without a Return gives undefined.
    return Result<Value>(ran->kind == ActionOutcome::Kind::Returned ? ran->value : Value());
}

}  // namespace pennon_core::avm1
