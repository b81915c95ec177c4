#include "core/avm2/run/repeated_call.hpp"

#include <bit>

#include "core/avm2/call_stack.hpp"
#include "core/avm2/verify/op.hpp"

namespace pennon_core::avm2 {

namespace {

constexpr uint8_t kSetDxns = 0x40;

// An int or a Number as a Number, without a branch: elements of a sort mix
// the two at random, and a branch on which would mispredict half the time.
[[gnu::always_inline]] inline Value widened(const Value& v) noexcept {
    const uint64_t mask = uint64_t{0} - uint64_t{v.kind() == Value::Kind::Integer};
    const uint64_t bits = (std::bit_cast<uint64_t>(static_cast<double>(v.as_integer())) & mask) |
                          (std::bit_cast<uint64_t>(v.as_number()) & ~mask);
    return Value::number(std::bit_cast<double>(bits));
}

// The arguments as the plain entry takes them unchanged, an int given for a
// Number parameter widened as its conversion would; false when one needs
// more than that.
[[gnu::always_inline]] inline bool plain_arguments(const verify::VerifiedInfo& info, FunctionArgs args,
                                                   Value* out) noexcept {
    if (!info.plain_entry || args.size() != info.param_kinds.size()) return false;
    for (size_t i = 0; i < args.size(); ++i) {
        const uint8_t want = info.param_kinds[i];
        const Value& v = args[i];
        if (want == static_cast<uint8_t>(Value::Kind::Number) && v.is_numeric()) {
            out[i] = widened(v);
        } else if (want == verify::VerifiedInfo::kAnyKind || want == static_cast<uint8_t>(v.kind())) {
            out[i] = v;
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace

Result<Value> RepeatedCall::full(FunctionArgs args) {
    auto r = exec_bytecode(m_, method_, outer_, receiver_, bound_super_, args, callee_);
    // A method setting a default XML namespace always takes the full entry,
    // which puts the caller's back.
    if (!info_ && method_->verified && !(method_->abc_flags & kSetDxns)) {
        info_ = method_->verified.downcast_unchecked<verify::VerifiedInfo>().get();
        decision_ = Decision::of(m_, *info_);
    }
    return r;
}

Result<Value> RepeatedCall::operator()(FunctionArgs args) {
    const verify::VerifiedInfo* const info = info_;
    if (!info) [[unlikely]]
        return full(args);
    if (m_.stack_check) {
        const auto here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
        if (here < checked_at_) [[unlikely]] {
            if (m_.stack_check->below_soft_line() && (!info->builtin || m_.stack_check->below_hard_line()))
                return full(args);
            checked_at_ = here;
        }
    }
    FrameWindow frame;
    Value* const regs = m_.stack.place_frame_unwritten(info->frame_slots, frame);
    if (!regs) [[unlikely]]
        return full(args);
    if (!plain_arguments(*info, args, regs + 1)) [[unlikely]] {
        m_.stack.release(frame);
        return full(args);
    }
    // Nothing of a decision's run could be seen but its time check, counted
    // here; the one that reads the clock, or that begins a run, takes the loop.
    if (decision_ && !m_.calls.empty() && m_.count_check_fast()) {
        const Value answer = decision_->answer(regs);
        m_.stack.release(frame);
        return answer;
    }
    regs[0] = receiver_;
    for (uint32_t i = static_cast<uint32_t>(args.size()) + 1; i < info->local_count; ++i) regs[i] = Value::undefined();
    const auto scope_depth = static_cast<uint32_t>(m_.scopes.size());
    const FrameGuard guard{m_, frame, scope_depth};
    Activation act{m_, outer_, method_, frame, regs, info->local_count, bound_super_, scope_depth, info->initializer};
    CallStackEntry entry(m_.calls, method_);
    if (entry.starts_run()) m_.begin_run();
    return run_actions(act, *info);
}

}  // namespace pennon_core::avm2
