#pragma once
// Internal to the run-time: the block being run, the action dispatch and the
// helpers the action files share.
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string_view>
#include <type_traits>
#include <vector>

#if defined(__x86_64__) || defined(_M_X64)
#include <emmintrin.h>
#endif

#include "core/avm1/activation.hpp"
#include "core/avm1/bytecode_function.hpp"
#include "core/avm1/error.hpp"
#include "core/avm1/object_data.hpp"
#include "core/avm1/runtime.hpp"
#include "core/avm1/scope.hpp"
#include "swf/avm1/types.hpp"
#include "wstr/ops.hpp"

namespace pennon_core::avm1::detail {

inline constexpr std::string_view kActivationTarget = "pennon_core::avm1::activation";

// The block a loop runs: the movie's data, the slice, and where the loop goes
// after the current action (set before dispatch; jumps and bodies move it).
struct Frame {
    const SharedBytes& data;
    size_t start;
    size_t end;
    size_t next_pos;
    // Offset of a span of the data (the bodies the reader handed out).
    size_t offset_of(std::span<const uint8_t> s) const { return static_cast<size_t>(s.data() - data->data()); }
};

// The action loop over [start, end); `hold` (given when `block` is null)
// keeps a block decoded during the run.
Result<ActionOutcome> run_ops(Activation& a, const SharedBytes& data, size_t start, size_t end,
                              const DecodedBlock* block, std::shared_ptr<const DecodedBlock>* hold);
// Runs [start, end) with the block's decoded ops where it has them (the
// caller keeps the block alive). (The holder of a block decoded on the way
// is made only for a run without one: a call's loop keeps no object to end.)
[[gnu::always_inline]] inline Result<ActionOutcome> run_code(Activation& a, const SharedBytes& data, size_t start,
                                                             size_t end, const DecodedBlock* block) {
    if (block) [[likely]]
        return run_ops(a, data, start, end, block, nullptr);
    std::shared_ptr<const DecodedBlock> held;
    return run_ops(a, data, start, end, nullptr, &held);
}
// A with body: the cache as run_actions, the carry kept.
inline Result<ActionOutcome> run_block(Activation& a, const SharedBytes& data, size_t start, size_t end) {
    const auto block = a.avm1->cache.get(data, start, end, false);
    return run_code(a, data, start, end, block.get());
}
Result<ActionOutcome> dispatch(Activation& a, const swf::avm1::types::Action& action, Frame& frame);

// The action groups; each handles its kinds.
Result<ActionOutcome> arith_action(Activation& a, swf::avm1::types::ActionKind kind);
Result<ActionOutcome> object_action(Activation& a, const swf::avm1::types::Action& action);
Result<ActionOutcome> control_action(Activation& a, const swf::avm1::types::Action& action, Frame& frame);
Result<ActionOutcome> timeline_action(Activation& a, const swf::avm1::types::Action& action, Frame& frame);
Result<ActionOutcome> movie_action(Activation& a, const swf::avm1::types::Action& action, Frame& frame);

// A clip's script object pushed becomes a clip reference (display_host.cpp).
void push_display_object(Activation& a, Value v);
// Pushes a value.
inline void stack_push(Activation& a, Value v) {
    if (v.is_object() && v.get_object().native().is_display_object()) [[unlikely]]
        push_display_object(a, v);
    else a.avm1->push(v);
}
inline Value pop(Activation& a) { return a.avm1->pop(); }
// A number result: zero is pushed as +0.
// (Adding +0 turns -0 into +0 and leaves every other number as it is.)
inline Value number(double d) { return Value::number(d + 0.0); }

// A number truncated toward zero to 32 bits, without a range check of its
// own: NaN and numbers out of range give the least integer (the processor's
// answer), which a caller tells from a real one by converting back.
[[gnu::always_inline]] inline int32_t truncated_i32(double d) {
#if defined(__x86_64__) || defined(_M_X64)
    return _mm_cvttsd_si32(_mm_set_sd(d));
#else
    return d > -2147483649.0 && d < 2147483648.0 ? static_cast<int32_t>(d) : INT32_MIN;
#endif
}

// A number's 32-bit integer (modulo 2^32, NaN and infinities 0), without a
// call for those already in range.
[[gnu::always_inline]] inline int32_t int32_of(double n) {
    if (const int32_t i = truncated_i32(n); i != INT32_MIN) [[likely]]
        return i;
    return f64_to_i32(n);
}

// Whether the If after Less2 (0x48) or Greater is taken, or after Less2 and
// Not when negated: a NaN on either side is neither less nor greater (as
// the processor's comparison answers it).
[[gnu::always_inline]] inline bool compare_taken(uint8_t byte, bool negated, double l, double r) {
    const bool less = byte == 0x48 ? l < r : r < l;
    return less != negated;
}

// The remainder of Modulo: integers that fit 32 bits by the 32-bit integer
// division (what loops compute; fmod takes a slow path in libm, and the
// 64-bit division is several times slower), the rest by fmod. Both give the
// dividend's sign, and number() folds -0. (-1 divides every integer; the
// division of the least one by it would trap.)
inline double modulo(double l, double r) {
    const int32_t li = truncated_i32(l), ri = truncated_i32(r);
    // An integer survives the round trip; NaN and numbers out of range do not.
    if (static_cast<double>(li) == l && static_cast<double>(ri) == r && static_cast<uint32_t>(ri) + 1 > 1)
        return static_cast<double>(li % ri);
    return std::fmod(l, r);
}

// The register store rule.
void store_register(Activation& a, uint8_t reg, Value v);
// Converts and pushes one Push operand.
void push_swf_value(Activation& a, const swf::avm1::types::Value& v);
// Text of an action payload (UTF-8 from SWF 6, Windows-1252 below).
AvmString payload_text(Activation& a, swf::SwfStr s);
AvmString ascii(Activation& a, std::string_view s);

// Pops `count` arguments (the first popped is the first argument).
// A call's arguments, first first; up to 8 without an allocation.
class CallArgs {
public:
    explicit CallArgs(size_t n) : n_(n) {
        if (n > kInline) heap_ = std::make_unique<Value[]>(n);
    }
    // Filled by the caller before any read.
    Value* data() noexcept { return heap_ ? heap_.get() : reinterpret_cast<Value*>(inline_); }
    const Value* data() const noexcept { return heap_ ? heap_.get() : reinterpret_cast<const Value*>(inline_); }
    size_t size() const noexcept { return n_; }
    operator std::span<const Value>() const noexcept { return {data(), n_}; }

private:
    static constexpr size_t kInline = 8;
    static_assert(std::is_trivially_destructible_v<Value> && std::is_trivially_copyable_v<Value>);
    size_t n_;
    alignas(Value) unsigned char inline_[kInline * sizeof(Value)];
    std::unique_ptr<Value[]> heap_;
};
CallArgs pop_call_args(Activation& a, uint32_t count);

// CallFunction once its name and count are off the stack: the generic
// action's steps without the action record, the name looked up through the
// op's cache.
Result<void> call_function(Activation& a, ScopeLookupCache& cache, AvmString name, uint32_t count);
// call_function where the op's entry holds no plain bytecode function (the
// action loop asked it first): String(v) and the general call.
Result<void> call_function_past_plain(Activation& a, ScopeLookupCache& cache, AvmString name, uint32_t count);
// NewObject's general steps once its name and count are off the stack
// (nothing of the call popped yet; the cached one: construct_cached).
Result<void> new_object_general(Activation& a, ScopeLookupCache& cache, AvmString name, uint32_t count);

// Variables by name or path.
// Makes the call's pending `arguments` and `super` variables and its
// waiting parameters (with the local scope, when there is none yet).
void make_deferred_locals(Activation& a);
bool may_name_deferred_local(pennon_wstr::WStr name);
// A read of `arguments` in a call whose local scope still waits: the
// arguments object alone (made once per call), the local scope left
// waiting, so the call's cached reads of its parameters keep answering
// from its frame. Null for any other name or call.
std::optional<Object> waiting_arguments(Activation& a, pennon_wstr::WStr name);
// The same for a waiting `super`: a read makes the super object alone, kept
// in the frame for the local scope made later.
std::optional<Object> waiting_super(Activation& a, pennon_wstr::WStr name);
// Whether a lookup of `name` finds the call's waiting `super` (what
// waiting_super asks of the name).
bool waiting_super_named(Activation& a, pennon_wstr::WStr name);
// The call's frame when `name` is `arguments` and that object still waits,
// unmade, in a call without a local scope; null otherwise.
DeferredLocals* arguments_waiting(Activation& a, pennon_wstr::WStr name);
// The own entry the arguments object of `args` would give for `key`, read
// from `args`: its `length`, or an element below it that is neither a
// string nor a clip (those take the general read); false for anything else.
[[gnu::always_inline]] inline bool arguments_member(std::span<const Value> args, const Value& key, Value& out) {
    const size_t n = args.size();
    uint32_t i;
    if (key.is_number()) {
        const double d = key.get_number();
        if (!(d >= 0 && d < static_cast<double>(n)) || d != static_cast<uint32_t>(d)) return false;
        i = static_cast<uint32_t>(d);
    } else if (key.is_string()) {
        const AvmString k = key.get_string();
        if (pennon_wstr::ops::str_eq(k, WStr::from_latin1("length"))) {
            out = Value::number(static_cast<double>(n));
            return true;
        }
        i = PropertyMap<Property>::element_index(k);
        if (i >= n) return false;
    } else {
        return false;
    }
    const Value& v = args[i];
    if (v.is_string() || (v.is_object() && v.get_object().ptr()->native.is_display_object())) return false;
    out = v;
    return true;
}
// A register holding a waiting `arguments` (Value::waiting_arguments): the
// object made (once per call) and put in the register, its value.
[[gnu::noinline]] Value make_waiting_arguments(Activation& a, Value& slot);
// The same for a register holding a waiting `super` (Value::waiting_super).
[[gnu::noinline]] Value make_waiting_super(Activation& a, Value& slot);
// Before a lookup of `name` in the activation's scope: the pending specials
// it may find are made first (and waiting parameters, for any name).
inline void specials_before_lookup(Activation& a, pennon_wstr::WStr name) {
    if (a.deferred_locals && (a.deferred_locals->param_count != 0 || may_name_deferred_local(name)))
        make_deferred_locals(a);
}
Result<CallableValue> get_variable(Activation& a, AvmString name);
Result<void> set_variable(Activation& a, AvmString name, Value value);
Result<void> define_local(Activation& a, AvmString name, Value value);
Result<CallableValue> resolve(Activation& a, AvmString name);
bool is_this(Activation& a, pennon_wstr::WStr name);
// The object a dotted, colon or slash path names from `start`, or none.
Result<std::optional<Object>> resolve_target_path(Activation& a, Object start, pennon_wstr::WStr path,
                                                  bool first_element);

// Defines a function from DefineFunction or DefineFunction2.
Result<ActionOutcome> define_function(Activation& a, const swf::avm1::types::Action& action, Frame& frame);

}  // namespace pennon_core::avm1::detail
