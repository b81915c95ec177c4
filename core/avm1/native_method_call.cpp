// The native method entries of CallMethod ops: what Object::call_method's
// search finds for a receiver whose reads are its own map's, kept as the
// holder and slot, so that each later call reads one slot instead of
// searching the receiver's and its prototype's maps by name.
#include "core/avm1/native_method_call.hpp"

#include "core/avm1/actions.hpp"
#include "core/avm1/array_ends.hpp"
#include "core/avm1/call_apply.hpp"
#include "core/avm1/call_plain.hpp"
#include "core/avm1/function.hpp"
#include "core/avm1/globals/array.hpp"
#include "core/avm1/globals/math.hpp"
#include "core/avm1/globals/object.hpp"
#include "core/avm1/lookup_cache.hpp"
#include "core/avm1/object_data.hpp"
#include "core/avm1/property_name.hpp"
#include "core/avm1/runtime.hpp"

namespace pennon_core::avm1::detail {

namespace {

// What a native method's entry keeps in `function` (bytecode entries keep
// their function there, and their `property`).
constexpr char kNativeMethod = 1;
// What an entry of Array.prototype.push or pop keeps in `native_work` (a
// Math method's entry keeps its NumberWork there): a mark of these two,
// told apart from the Math works by one comparison.
constexpr char kArrayEnds[2] = {0, 0};
const void* const kPushOne = &kArrayEnds[0];
const void* const kPopOne = &kArrayEnds[1];
[[gnu::always_inline]] inline bool array_end_entry(const void* work) {
    return reinterpret_cast<uintptr_t>(work) - reinterpret_cast<uintptr_t>(kArrayEnds) < 2;
}

// The Math work an entry keeps, or null.
const globals::math::NumberWork* math_work(const ScopeLookupCache& cache) {
    return array_end_entry(cache.native_work) ? nullptr
                                              : static_cast<const globals::math::NumberWork*>(cache.native_work);
}

// What an entry of `native` keeps in `native_work`.
const void* native_work_of(NativeFunction native) {
    if (native == &globals::array::push) return kPushOne;
    if (native == &globals::array::pop) return kPopOne;
    return globals::math::number_work(native);
}

constexpr uint32_t kNone = PropertyMap<Property>::NONE;

// Objects whose member reads are their own map's (no display side, no super
// level, no native getters of their own).
bool plain_reads(const ObjectData& d) {
    const auto k = d.native.kind;
    return k == NativeObject::Kind::None || k == NativeObject::Kind::Array || k == NativeObject::Kind::Function;
}

// The native function the property holds as a visible value without
// accessors, or null.
const ObjectData* native_method(const Property& p, uint8_t version) {
    if (p.getter || (p.attributes != 0 && is_hidden(p.attributes, version)) || !p.value.is_object()) return nullptr;
    const ObjectData& f = *p.value.get_object().ptr();
    if (f.native.kind != NativeObject::Kind::Function ||
        f.native.function()->body_kind == FunctionData::BodyKind::Bytecode)
        return nullptr;
    return &f;
}

// The method the entry knows `o` finds, or none. (Inline: out of line, its
// optional result is written to memory and read back on every call.)
[[gnu::always_inline]] inline std::optional<Object> hit(Activation& a, Object o, AvmString name,
                                                        ScopeLookupCache& cache) {
    if ((cache.function != &kNativeMethod && !call_apply_entry(cache)) || cache.name != name.repr().get() ||
        cache.epoch != lookup_epoch() || cache.version != a.swf_version())
        return std::nullopt;
    const ObjectData& data = *o.ptr();
    if (!plain_reads(data)) return std::nullopt;
    if (o != cache.holder) {
        // Found on the first prototype: the receiver lacks the name (the one
        // last proved to, with no entry added since, is not searched again).
        const Value proto = first_proto(o);
        if (!proto.is_object() || proto.get_object() != cache.holder) return std::nullopt;
        // (No name of a method is an element's: the fill takes none, so
        // elements appended to the run leave the proof as it was.)
        if (cache.receiver != &data || cache.receiver_adds != data.properties.named_additions()) {
            if (data.properties.find_hashed(name, cache.hash, true) != kNone) return std::nullopt;
            cache.receiver = &data;
            cache.receiver_adds = data.properties.named_additions();
        }
    }
    // The function the fill found, still there as a visible plain value
    // (the function's kind never changes).
    const Property* p = cache.holder.ptr()->properties.value_named(cache.slot, cache.slot_name);
    if (!p || p->getter || !p->value.is_object() || p->value.get_object().ptr().get() != cache.callee ||
        (p->attributes != 0 && is_hidden(p->attributes, cache.version)))
        return std::nullopt;
    return p->value.get_object();
}

// Fills the entry where the search finds a native method on `o` or its
// first prototype; the method, or none with the entry untouched.
std::optional<Object> fill(Activation& a, Object o, AvmString name, ScopeLookupCache& cache) {
    const uint8_t version = a.swf_version();
    if (version < 7 || !name.is_interned() || name.is_empty() || !plain_reads(*o.ptr()) ||
        PropertyMap<Property>::element_index(name) != kNone)
        return std::nullopt;
    const uint64_t hash = name_hash(name);
    Object holder = o;
    uint32_t pos = o.ptr()->properties.find_hashed(name, hash, true);
    if (pos == kNone) {
        const Value proto = first_proto(o);
        if (!proto.is_object() || !plain_reads(*proto.get_object().ptr())) return std::nullopt;
        holder = proto.get_object();
        pos = holder.ptr()->properties.find_hashed(name, hash, true);
        if (pos == kNone) return std::nullopt;
    }
    const auto& props = holder.ptr()->properties;
    const ObjectData* f = native_method(props.value(pos), version);
    if (!f) return std::nullopt;
    // (What the op's block proves of the literal before it holds for any entry.)
    const uint32_t literal_from = cache.apply_list_from;
    cache = ScopeLookupCache{name.repr().get(), nullptr, holder, lookup_epoch(), hash, pos, version};
    cache.apply_list_from = literal_from;
    cache.function = &kNativeMethod;
    cache.callee = f;
    cache.slot_name = props.name(pos).repr().get();
    const NativeFunction native = f->native.function()->native;
    cache.native_work = native_work_of(native);
    if (holder != o) {
        cache.receiver = o.ptr().get();
        cache.receiver_adds = o.ptr()->properties.named_additions();
    }
    return props.value(pos).value.get_object();
}

// What the entry of call or apply found for `o` keeps in `function`: a
// mark of its own where `o` is the bytecode function it last proved to lack
// the name and a plain frame takes its calls. Both maps are observed from
// the mark on, so that while the epoch holds the receiver gains no entry and
// keeps its prototype, and the holder's slot stays that visible plain entry
// (call_apply_cached then compares only the slot's value).
const void* call_apply_mark(Activation& a, Object o, const ScopeLookupCache& cache, bool is_call) {
    const ObjectData& data = *o.ptr();
    if (cache.receiver != &data || data.native.kind != NativeObject::Kind::Function) return &kNativeMethod;
    const FunctionData& fd = *data.native.function();
    if (fd.body_kind != FunctionData::BodyKind::Bytecode || !plain_callable(a.swf_version(), *fd.bytecode))
        return &kNativeMethod;
    data.properties.observe();
    cache.holder.ptr()->properties.observe();
    return is_call ? &kCallEntry : &kApplyEntry;
}

// The count of a CallMethod whose operands (count, receiver, name on top)
// are on the stack, each of the count's arguments among them, where the
// entry still holds for the receiver and name; none otherwise.
[[gnu::always_inline]] inline std::optional<uint32_t> hit_count(Activation& a, ScopeLookupCache& cache) {
    if (cache.property) return std::nullopt;
    auto& st = a.avm1->stack;
    const size_t n = st.size();
    if (n < 3 || !st[n - 1].is_string() || !st[n - 2].is_object() || !st[n - 3].is_number()) return std::nullopt;
    const auto count = static_cast<uint32_t>(int32_of(st[n - 3].get_number()));
    if (count > n - 3 || !hit(a, st[n - 2].get_object(), st[n - 1].get_string(), cache)) return std::nullopt;
    return count;
}

// number_method_call of an array's push or pop (out of line: Math's path
// keeps a frame of its own).
[[gnu::noinline]] bool array_end_call(Activation& a, ScopeLookupCache& cache, double& out) {
    const std::optional<uint32_t> hit_of = hit_count(a, cache);
    if (!hit_of) return false;
    const uint32_t count = *hit_of;
    auto& st = a.avm1->stack;
    const size_t n = st.size();
    if (cache.native_work == kPushOne) {
        if (count != 1 || !push_one_in_room(a, st[n - 2].get_object(), st[n - 4], out)) return false;
        st.drop(4);
        return true;
    }
    if (count != 0 || !pop_number(a, st[n - 2].get_object(), out)) return false;
    st.drop(3);
    return true;
}

// number_method_call of a Math method (out of line: the entry's kind is
// told before either frame is made).
[[gnu::noinline]] bool math_call(Activation& a, ScopeLookupCache& cache, double& out) {
    const std::optional<uint32_t> hit_of = hit_count(a, cache);
    if (!hit_of) return false;
    const uint32_t count = *hit_of;
    auto& st = a.avm1->stack;
    const size_t n = st.size();
    const auto r = globals::math::on_numbers(a, *static_cast<const globals::math::NumberWork*>(cache.native_work),
                                             n > 3 ? &st[n - 4] : nullptr, count);
    if (!r.ok) return false;
    st.drop(3 + count);
    out = r.n;
    return true;
}

}  // namespace

Result<Value> native_general_call(Activation& a, Object method, Object o, uint32_t count) {
    const CallArgs args = pop_call_args(a, count);
    auto called = FunctionObject::exec(method, a, Value::object(o), 1, args, CallReason::Call);
    a.context().collectable_call = false;
    return called;
}

bool number_method_call(Activation& a, ScopeLookupCache& cache, double& out) {
    if (!cache.native_work) return false;
    return array_end_entry(cache.native_work) ? array_end_call(a, cache, out) : math_call(a, cache, out);
}

std::optional<Result<Value>> native_method_call(Activation& a, ScopeLookupCache& cache) {
    if (cache.property) return std::nullopt;
    auto& st = a.avm1->stack;
    const size_t n = st.size();
    if (n < 3 || !st[n - 1].is_string() || !st[n - 2].is_object() || !st[n - 3].is_number()) return std::nullopt;
    const AvmString name = st[n - 1].get_string();
    const Object o = st[n - 2].get_object();
    std::optional<Object> method = hit(a, o, name, cache);
    if (!method && !(method = fill(a, o, name, cache))) return std::nullopt;
    const auto count = static_cast<uint32_t>(int32_of(st[n - 3].get_number()));
    const NativeFunction f = method->ptr()->native.function()->native;
    // A bytecode function's call and apply make its frame from the stack.
    if (f == &globals::function::call || f == &globals::function::apply) {
        cache.function = call_apply_mark(a, o, cache, f == &globals::function::call);
        st.drop(3);
        return bytecode_call_or_apply(a, f == &globals::function::call, *method, o, count, cache);
    }
    // Math's methods on numbers: no argument list, call or conversion.
    if (const globals::math::NumberWork* work = math_work(cache); work && count <= n - 3)
        if (const auto r = globals::math::on_numbers(a, *work, n > 3 ? &st[n - 4] : nullptr, count); r.ok) {
            st.drop(3 + count);
            return Value::number(r.n);
        }
    if (f == &globals::array::push && count == 1 && n > 3) {
        if (const auto total = push_one(a, o, st[n - 4])) {
            st.drop(4);
            return Value::number(*total);
        }
    } else if (f == &globals::array::pop && count == 0) {
        if (const auto v = pop_one(a, o)) {
            st.drop(3);
            return *v;
        }
    } else if (f == &globals::array::join && (count == 0 || (count == 1 && n > 3 && st[n - 4].is_string()))) {
        // A text separator (or none) is read before anything can run, so it
        // is join's whole list, without the general call's.
        const Value separator = count == 1 ? st[n - 4] : Value();
        st.drop(3 + count);
        if (stack_low()) return std::unexpected(Error::native_stack_low());
        auto joined = globals::array::join(a, o, std::span<const Value>(&separator, count));
        a.context().collectable_call = false;
        return joined;
    }
    st.drop(3);
    return native_general_call(a, *method, o, count);
}

}  // namespace pennon_core::avm1::detail
