// Function.prototype.call and apply of a bytecode function, called by a
// cached CallMethod: the arguments go back on the operand stack in a call's
// order and the function's frame is made from there, as a CallFunction of
// it makes it (its parameters waiting or in registers), instead of the
// general call's local scope object and parameters defined by name.
#include "core/avm1/call_apply.hpp"

#include <new>
#include <type_traits>

#include "core/avm1/actions.hpp"
#include "core/avm1/apply_list.hpp"
#include "core/avm1/call_plain.hpp"
#include "core/avm1/function.hpp"
#include "core/avm1/native_method_call.hpp"
#include "core/avm1/object_data.hpp"
#include "core/avm1/runtime.hpp"
#include "core/scripting/ecma_conversions.hpp"

namespace pennon_core::avm1::detail {

namespace {

// The this of call and apply (what the natives give) of a primitive: the
// value made an object, or the global.
[[gnu::noinline]] Result<Value> boxed_this(Activation& a, Value v) {
    auto o = PENNON_TRY(v.coerce_to_object(a));
    if (o) return Value::object(*o);
    // (The caller's host is the run-time's: its global is the environment's.)
    auto global = a.host().global_object(a.swf_version());
    return global ? Value::object(*global) : Value();
}

// The this of call and apply: an object itself, null and undefined the
// global, any other value boxed.
[[gnu::always_inline]] inline Result<Value> this_for_call(Activation& a, Value v) {
    if (v.is_object()) return v;
    if (v.is_nullish()) return Value::object(a.avm1->env_for(a.swf_version()).global);
    return boxed_this(a, v);
}

// Whether apply's list is read without running script before its elements:
// no list, or an object whose `length` is no value or a number of its own.
// Its length in `len` (below 0: none).
bool plain_list(Activation& a, Value list, int32_t& len) {
    len = 0;
    if (!list.is_object()) return true;
    const Object o = list.get_object();
    if (o.ptr()->native.kind == NativeObject::Kind::Super) return false;
    constexpr uint64_t kLength = folded_name_hash("length");
    const auto& props = o.ptr()->properties;
    const uint32_t pos = props.find_length(a.common().str_length, kLength, a.is_case_sensitive());
    if (pos == PropertyMap<Property>::NONE) return true;
    const Value v = props.value(pos).value;
    if (!v.is_number()) return false;
    len = pennon_core::ecma_conversions::f64_to_wrapping_i32(v.get_number());
    return true;
}

// Element i of apply's list: an own plain element of its run at once, else
// the general read.
Result<Value> list_element(Activation& a, Object list, int32_t i) {
    const auto& props = list.ptr()->properties;
    const uint32_t pos = props.run_element(i);
    if (pos != PropertyMap<Property>::NONE && !props.value(pos).getter) return props.value(pos).value;
    auto v = PENNON_TRY(list.get_opt(a.context().index_name(i), a, false));
    return v.value_or(Value());
}

// Whether each of the list's first len elements is a plain value of its
// run (read without running script, in any order).
bool run_holds(const PropertyMap<Property>& props, int32_t len) {
    for (int32_t i = 0; i < len; ++i) {
        const uint32_t pos = props.run_element(i);
        if (pos == PropertyMap<Property>::NONE || props.value(pos).getter) return false;
    }
    return true;
}

// The list's elements read in order (a getter among them may run script),
// then pushed, the first on top.
Result<void> push_read_elements(Activation& a, Object list, int32_t len) {
    union Held {
        Held() {}
        Value v[Avm1Function::kWaitingParams];
    } held;
    static_assert(std::is_trivially_destructible_v<Value>);
    for (int32_t i = 0; i < len; ++i) {
        PENNON_TRY_VOID(a.context().count_steps(1));
        new (&held.v[i]) Value(PENNON_TRY(list_element(a, list, i)));
    }
    auto& st = a.avm1->stack;
    for (int32_t i = len; i-- > 0;) st.push_back(held.v[i]);
    return {};
}

// The function's frame made here, as the native's call of it (found one
// level up), without the call of call_plain_inline's out-of-line frames.
[[gnu::always_inline]] inline Result<Value> call_frame(Activation& a, Object callee, const Avm1Function& f,
                                                       Value this_value, size_t n) {
    if (f.plain_call && !f.params_wait) return plain_frame<false, false, true>(a, callee, f, this_value, n);
    if (f.scope_free) return plain_frame<false, true, true>(a, callee, f, this_value, n);
    if (n <= Avm1Function::kWaitingParams) [[likely]] {
        if (f.waiting_frame) return call_waiting_frame<true>(a, callee, f, this_value, n, 1);
        if (f.prepared_frame) return call_waiting_frame<false>(a, callee, f, this_value, n, 1);
    }
    return call_prepared_general(a, callee, f, this_value, n, 1);
}

// What apply's operands give the frame: its `this` and the count of the
// list's elements pushed in their place; `general` where the native's
// general call takes the list instead (nothing popped).
struct ApplyArgs {
    Value this_value;
    size_t count = 0;
    bool general = false;
};

// apply's n operands (this on top, then the list) made the frame's, for any
// list (`literal`: made_for held for it with `entered` blocks started).
[[gnu::noinline]] Result<ApplyArgs> apply_args(Activation& a, size_t n, bool literal, uint64_t entered,
                                               const ScopeLookupCache& entry) {
    auto& st = a.avm1->stack;
    const Value this_arg = n > 0 ? st.back() : Value();
    const Value list = n > 1 ? st[st.size() - 2] : Value();
    const size_t list_slot = st.size() - 2;
    ApplyListState& kept = a.avm1->apply_list;
    int32_t len = 0;
    // Longer lists, and lists whose length runs script, take the native.
    if (literal ? kept.len > Avm1Function::kWaitingParams
                : !plain_list(a, list, len) || len > static_cast<int32_t>(Avm1Function::kWaitingParams))
        return ApplyArgs{Value(), 0, true};
    if (literal) len = static_cast<int32_t>(kept.len);
    st.drop(n);
    ApplyArgs out{PENNON_TRY(this_for_call(a, this_arg)), 0, false};
    if (len > 0) {
        const Object o = list.get_object();
        const auto& props = o.ptr()->properties;
        // (Making the receiver's object may have run script.)
        const bool untouched = literal && a.avm1->blocks_entered == entered;
        if (untouched || run_holds(props, len)) {
            // Nothing a read could change: the clock counted, then the
            // run pushed straight from the map (into the room of the
            // operands just dropped, where it fits).
            for (int32_t i = 0; i < len; ++i) PENNON_TRY_VOID(a.context().count_steps(1));
            if (static_cast<size_t>(len) <= n) {
                for (int32_t i = len; i-- > 0;) st.push_unchecked(props.value(props.run_element(i)).value);
            } else {
                for (int32_t i = len; i-- > 0;) st.push_back(props.value(props.run_element(i)).value);
            }
            // Nothing holds a literal made only for this call now.
            if (untouched || made_for(kept, entry, o, list_slot, a.avm1->blocks_entered)) release_list(kept);
        } else {
            PENNON_TRY_VOID(push_read_elements(a, o, len));
        }
        out.count = static_cast<size_t>(len);
    }
    return out;
}

// The clock counted for `len` elements, as one count each would count them.
[[gnu::always_inline]] inline Result<void> count_elements(Context& context, uint32_t len) {
    if (context.action_counter + len < 2000) [[likely]] {
        context.action_counter += len;
        return {};
    }
    for (uint32_t i = 0; i < len; ++i) PENNON_TRY_VOID(context.count_steps(1));
    return {};
}

// bytecode_call_or_apply once the receiver is known to be bytecode
// function f, which a plain frame takes; `depth` is the stack's size (known
// to the caller, so that it is not read back after the caller's drop).
[[gnu::always_inline]] inline Result<Value> call_or_apply(Activation& a, bool is_call, Object method, Object receiver,
                                                          const Avm1Function& f, uint32_t count, size_t depth,
                                                          const ScopeLookupCache& entry) {
    auto& st = a.avm1->stack;
    const size_t n = std::min<size_t>(count, depth);
    const Value this_arg = n > 0 ? st.back() : Value();
    Value this_value;
    size_t args = 0;
    if (is_call) {
        auto made = this_for_call(a, this_arg);
        if (!made) [[unlikely]] {
            st.drop(n);
            return std::unexpected(std::move(made.error()));
        }
        if (n > 0) st.pop_back();
        this_value = *made;
        args = n > 0 ? n - 1 : 0;
    } else {
        ApplyListState& kept = a.avm1->apply_list;
        const uint64_t entered = a.avm1->blocks_entered;
        const Value list = n > 1 ? st[depth - 2] : Value();
        // A literal made only for this call needs none of the list's tests.
        const bool literal = n > 1 && list.is_object() && made_for(kept, entry, list.get_object(), depth - 2, entered);
        if (literal && this_arg.is_nullish() && kept.len <= Avm1Function::kWaitingParams) [[likely]] {
            // What compilers write for `f.apply(null, [a, b])`: nothing runs
            // before the literal's run, as it was made, is pushed in place
            // of the operands.
            const auto len = static_cast<uint32_t>(kept.len);
            const auto& props = list.get_object().ptr()->properties;
            const uint32_t base = props.run_base();
            st.drop(n);
            PENNON_TRY_VOID(count_elements(a.context(), len));
            if (len > n) st.reserve(st.size() + len);
            for (uint32_t i = len; i-- > 0;) st.push_unchecked(props.value(base + i).value);
            release_list(kept);
            this_value = Value::object(a.avm1->env_for(a.swf_version()).global);
            args = len;
        } else {
            const ApplyArgs made = PENNON_TRY(apply_args(a, n, literal, entered, entry));
            if (made.general) return native_general_call(a, method, receiver, count);
            this_value = made.this_value;
            args = made.count;
        }
    }
    return call_frame(a, receiver, f, this_value, args);
}

}  // namespace

Result<Value> bytecode_call_or_apply(Activation& a, bool is_call, Object method, Object receiver, uint32_t count,
                                     const ScopeLookupCache& entry) {
    const ObjectData& data = *receiver.ptr();
    if (data.native.kind != NativeObject::Kind::Function || &a.host() != &a.avm1->host ||
        data.native.function()->body_kind != FunctionData::BodyKind::Bytecode ||
        !plain_callable(a.swf_version(), *data.native.function()->bytecode))
        return native_general_call(a, method, receiver, count);
    return call_or_apply(a, is_call, method, receiver, *data.native.function()->bytecode, count, a.avm1->stack.size(),
                         entry);
}

namespace {

// call_apply_cached where the entry does not hold.
[[gnu::noinline]] std::optional<Result<Value>> call_apply_missed(Activation& a, ScopeLookupCache& cache) {
    if (auto called = native_method_call(a, cache)) return called;
    // No native there now: the op's other paths take the entry from the
    // next call on.
    if (call_apply_entry(cache)) cache.function = nullptr;
    return std::nullopt;
}

}  // namespace

std::optional<Result<Value>> call_apply_cached(Activation& a, ScopeLookupCache& cache) {
    auto& st = a.avm1->stack;
    const size_t n = st.size();
    if (n >= 3 && st[n - 1].is_string() && st[n - 2].is_object() && st[n - 3].is_number()) {
        // The receiver the entry marked, in the mark's epoch: the bytecode
        // function it proved to lack the name, with the same entries and
        // prototype since, and the holder's slot the same visible plain entry
        // (both maps observed; a record's kind never changes, and none is
        // freed in the entry's epoch).
        const Object o = st[n - 2].get_object();
        const ObjectData& data = *o.ptr();
        if (cache.name == st[n - 1].get_string().repr().get() && cache.receiver == &data &&
            cache.epoch == lookup_epoch() && cache.version == a.swf_version() && &a.host() == &a.avm1->host) {
            // Its value may have been stored over: still the native.
            const Value& method = cache.holder.ptr()->properties.value(cache.slot).value;
            if (method.is_object() && method.get_object().ptr().get() == cache.callee) {
                const auto count = static_cast<uint32_t>(int32_of(st[n - 3].get_number()));
                st.drop(3);
                return call_or_apply(a, cache.function == &kCallEntry, method.get_object(), o,
                                     *data.native.function()->bytecode, count, n - 3, cache);
            }
        }
    }
    return call_apply_missed(a, cache);
}

}  // namespace pennon_core::avm1::detail
