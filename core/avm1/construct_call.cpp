// Construction and super calls in the plain call frames.
#include "core/avm1/construct_call.hpp"

#include <algorithm>
#include <utility>

#include "core/avm1/actions.hpp"
#include "core/avm1/call_plain.hpp"
#include "core/avm1/function.hpp"
#include "core/avm1/lookup_cache.hpp"
#include "core/avm1/lookup_cache_hit.hpp"
#include "core/avm1/new_instance.hpp"
#include "core/avm1/object_data.hpp"

namespace pennon_core::avm1::detail {

Result<void> construct_cached(Activation& a, const AvmString& name, ScopeLookupCache& cache, uint32_t count) {
    Object callee;
    const Avm1Function* fn = cached_plain_callee(a, name, cache, callee);
    // (A native constructor runs instead of the body.)
    if (!fn || callee.ptr()->native.function()->constructor) [[unlikely]]
        return new_object_general(a, cache, name, count);
    const FunctionData& d = *callee.ptr()->native.function();
    // Finding the prototype runs no code: what the general steps make, with
    // the arguments still on the stack.
    const Object made = new_instance_inline(callee, d, a);
    const size_t n = std::min<size_t>(count, a.avm1->stack.size());
    const Object outer = std::exchange(a.constructing, made);
    // As the general `new` gives it: one prototype up.
    auto ran = call_in_place(a, callee, *fn, Value::object(made), n, 1);
    a.constructing = outer;
    if (!ran) [[unlikely]]
        return std::unexpected(std::move(ran.error()));
    FunctionObject::note_instance(d, made.ptr()->properties.len());
    // As stack_push pushes it: the new object is no super object, so its
    // own payload tells whether it is a clip's.
    if (made.ptr()->native.is_display_object()) [[unlikely]]
        stack_push(a, Value::object(made));
    else a.avm1->push(Value::object(made));
    return {};
}

namespace {

// The super constructor of `sup` when a plain frame takes it (found without
// running code), then its call on the arguments below `drop` values on top
// of the stack (taken off first), the count `c` read there. (Inside each
// caller: a call between them cost each super call a second frame.)
[[gnu::always_inline]] inline std::optional<Result<Value>> call_super_constructor(Activation& a, const SuperObject& sup,
                                                                                  double c, size_t drop) {
    if (&a.host() != &a.avm1->host) return std::nullopt;
    Object ctor;
    const Avm1Function* fn = SuperObjectOps::plain_constructor(sup, a, ctor);
    if (!fn || !plain_callable(a.swf_version(), *fn)) return std::nullopt;
    auto& st = a.avm1->stack;
    // (A count a compiler writes is a small whole number.)
    const uint32_t count = c >= 0 && c <= 255 ? static_cast<uint32_t>(c) : static_cast<uint32_t>(f64_to_i32(c));
    st.drop(drop);
    const size_t args = std::min<size_t>(count, st.size());
    return call_in_place(a, ctor, *fn, Value::object(sup.this_obj), args,
                         static_cast<uint8_t>(std::min<uint32_t>(sup.depth + 1u, 255u)));
}

}  // namespace

std::optional<Result<Value>> super_call_plain(Activation& a) {
    auto& st = a.avm1->stack;
    const size_t n = st.size();
    if (n < 3 || !st[n - 2].is_object() || !st[n - 3].is_number()) return std::nullopt;
    const Value& name = st[n - 1];
    if (!name.is_undefined() && !(name.is_string() && name.get_string().len() == 0)) return std::nullopt;
    const Object s = st[n - 2].get_object();
    if (s.ptr()->native.kind != NativeObject::Kind::Super) return std::nullopt;
    return call_super_constructor(a, s.ptr()->native.super_data(), st[n - 3].get_number(), 3);
}

std::optional<Result<Value>> waiting_super_call(Activation& a, const DeferredLocals& frame) {
    auto& st = a.avm1->stack;
    if (st.empty() || !st.back().is_number()) return std::nullopt;
    return call_super_constructor(a, SuperObject{frame.this_value.get_object(), frame.depth}, st.back().get_number(),
                                  1);
}

}  // namespace pennon_core::avm1::detail
