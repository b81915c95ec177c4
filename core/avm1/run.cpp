// The action loop: decoded ops where the block has them, the action reader
// everywhere else; one step of the script clock per action.
#include <algorithm>
#include <bit>
#include <cmath>
#include <iterator>

#include "base/log.hpp"
#include "core/avm1/actions.hpp"
#include "core/avm1/apply_list.hpp"
#include "core/avm1/bound_text.hpp"
#include "core/avm1/bytecode_function.hpp"
#include "core/avm1/call_plain.hpp"
#include "core/avm1/constant_pool.hpp"
#include "core/avm1/construct_call.hpp"
#include "core/avm1/decode.hpp"
#include "core/avm1/display_members.hpp"
#include "core/avm1/expression_numbers.hpp"
#include "core/avm1/for_in.hpp"
#include "core/avm1/function.hpp"
#include "core/avm1/globals/string.hpp"
#include "core/avm1/instance_of_cached.hpp"
#include "core/avm1/lookup_cache_hit.hpp"
#include "core/avm1/made_keys.hpp"
#include "core/avm1/native_method_call.hpp"
#include "core/avm1/new_member_store.hpp"
#include "core/avm1/object_data.hpp"
#include "core/avm1/property_map.hpp"
#include "core/avm1/quick_actions.hpp"
#include "core/avm1/text_sums.hpp"
#include "core/avm1/this_member_getter.hpp"
#include "swf/avm1/read.hpp"

namespace pennon_core::avm1 {

using detail::Frame;
namespace types = swf::avm1::types;

namespace detail {

AvmString ascii(Activation& a, std::string_view s) { return AvmString::new_utf8(a.gc(), s); }

AvmString payload_text(Activation& a, swf::SwfStr s) {
    if (a.swf_version() >= 6) return AvmString::new_utf8_bytes(a.gc(), s.bytes());
    return AvmString::make(a.gc(), pennon_wstr::WStr::from_bytes(s.bytes()));
}

void store_register(Activation& a, uint8_t reg, Value v) {
    a.bound_text_reads.clear();
    if (a.registers && reg < a.registers->count()) {
        (*a.registers)[reg] = v;
    } else if (reg < 4 && (!a.registers || a.context().player_version >= 11)) {
        a.avm1->registers[reg] = v;
    }
}

namespace {

Value read_register(Activation& a, uint8_t reg) {
    if (a.registers && reg < a.registers->count()) {
        Value& v = (*a.registers)[reg];
        if (v.is_waiting()) [[unlikely]]
            return v.is_waiting_super() ? make_waiting_super(a, v) : make_waiting_arguments(a, v);
        return v;
    }
    if (reg < 4 && (!a.registers || a.context().player_version >= 11)) return a.avm1->registers[reg];
    return Value();
}

Value constant(Activation& a, uint16_t index) {
    const size_t len = a.constant_pool ? a.constant_pool->values.size() : 0;
    if (index < len) return a.constant_pool->values[index];
    PENNON_WARN(kActivationTarget, "ActionPush: Constant pool index {} out of range (len = {})", index, len);
    return Value();
}

// Pushed names and short texts come again on every pass of a loop: interned,
// they are made once.
constexpr size_t kInternedLiteral = 64;

Value string_value(Activation& a, std::span<const uint8_t> bytes) {
    if (bytes.size() <= kInternedLiteral && std::all_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b < 0x80; }))
        return Value::string(a.strings().intern_wstr(pennon_wstr::WStr::from_bytes(bytes)));
    if (a.swf_version() > 5) return Value::string(AvmString::new_utf8_bytes(a.gc(), bytes));
    return Value::string(AvmString::make(a.gc(), pennon_wstr::WStr::from_bytes(bytes)));
}

}  // namespace

void push_swf_value(Activation& a, const types::Value& v) {
    struct Visitor {
        Activation& a;
        Value operator()(types::value::Undefined) const { return Value(); }
        Value operator()(types::value::Null) const { return Value::null(); }
        Value operator()(bool b) const { return Value::boolean(b); }
        Value operator()(int32_t i) const { return Value::number(i); }
        Value operator()(float f) const { return number(f); }
        Value operator()(double d) const { return number(d); }
        Value operator()(swf::SwfStr s) const { return string_value(a, s.bytes()); }
        Value operator()(types::value::Register r) const { return read_register(a, r.index); }
        Value operator()(types::value::ConstantPool c) const { return constant(a, c.index); }
    };
    stack_push(a, std::visit(Visitor{a}, v));
}

namespace {

// The general check of a cached lookup, out of the loop's way.
[[gnu::noinline]] const Value* cached_variable_hit_apart(Activation& a, AvmString name, const ScopeLookupCache& cache) {
    return cached_variable_hit(a, name, cache);
}

[[gnu::noinline]] bool cached_store_hit_apart(Activation& a, AvmString name, const ScopeLookupCache& cache) {
    return cached_store_hit(a, name, cache);
}

void push_decoded(Activation& a, const PushValue& v, std::span<const uint8_t> data) {
    Value out;
    switch (v.kind) {
        case PushKind::Undefined: break;
        case PushKind::Null: out = Value::null(); break;
        case PushKind::Bool: out = Value::boolean(v.small != 0); break;
        case PushKind::Int: out = Value::number(static_cast<int32_t>(v.word)); break;
        case PushKind::Float: out = number(std::bit_cast<float>(v.word)); break;
        case PushKind::Double: out = number(std::bit_cast<double>(v.wide)); break;
        case PushKind::String:
        case PushKind::Literal: out = string_value(a, data.subspan(v.word, v.wide)); break;
        case PushKind::Register: out = read_register(a, v.small); break;
        case PushKind::Constant: out = constant(a, v.index); break;
    }
    stack_push(a, out);
}

// A display object's own object, which a parameter's read by name pushes
// as its reference (push_decoded's stack_push).
[[gnu::always_inline]] inline bool is_clip_object(const Value& v) {
    return v.is_object() && v.get_object().native().is_display_object();
}

// A Push operand read without pushing it, as push_decoded would push it;
// false for the kinds (and cases) left to push_decoded.
[[gnu::always_inline]] inline bool operand_value(const PushValue& v, const Value* regs, uint8_t reg_count,
                                                 const Value* pool, uint32_t pool_len, Value& out) {
    // Registers and integers first: what loops and recursions push most.
    if (v.kind == PushKind::Register) {
        if (v.small >= reg_count || regs[v.small].is_waiting()) return false;
        out = regs[v.small];
        return v.index == 0 || !is_clip_object(out);
    }
    if (v.kind == PushKind::Int) {
        out = Value::number(static_cast<int32_t>(v.word));
        return true;
    }
    switch (v.kind) {
        case PushKind::Double: out = number(std::bit_cast<double>(v.wide)); return true;
        case PushKind::Constant:
            if (v.index >= pool_len) return false;
            out = pool[v.index];
            return true;
        default: return false;
    }
}

// operand_value's value where it already lies (a register, a pooled
// value), else made in `local`; null where operand_value declines it.
[[gnu::always_inline]] inline const Value* operand_in_place(const PushValue& v, const Value* regs, uint8_t reg_count,
                                                            const Value* pool, uint32_t pool_len, Value& local) {
    if (v.kind == PushKind::Register) {
        if (v.small >= reg_count || regs[v.small].is_waiting()) return nullptr;
        return v.index == 0 || !is_clip_object(regs[v.small]) ? regs + v.small : nullptr;
    }
    if (v.kind == PushKind::Constant) return v.index < pool_len ? pool + v.index : nullptr;
    return operand_value(v, regs, reg_count, pool, pool_len, local) ? &local : nullptr;
}

// A Push operand that is a number, read as operand_value reads it, as the
// number alone (no value is made in memory); false for anything else.
[[gnu::always_inline]] inline bool operand_number(const PushValue& v, const Value* regs, uint8_t reg_count,
                                                  const Value* pool, uint32_t pool_len, double& out) {
    switch (v.kind) {
        case PushKind::Register:
            if (v.small >= reg_count || !regs[v.small].is_number()) return false;
            out = regs[v.small].get_number();
            return true;
        case PushKind::Int: out = static_cast<int32_t>(v.word); return true;
        case PushKind::Double: out = std::bit_cast<double>(v.wide) + 0.0; return true;
        case PushKind::Constant:
            if (v.index >= pool_len || !pool[v.index].is_number()) return false;
            out = pool[v.index].get_number();
            return true;
        default: return false;
    }
}

// A two-number operation of a fused op but Add (0x47), Subtract (0x0B) and
// Multiply: Modulo and the bitwise ones.
[[gnu::noinline]] double other_arith_number(uint8_t byte, double l, double r) {
    switch (byte) {
        case 0x3F: return modulo(l, r);
        case 0x60: return int32_of(l) & int32_of(r);
        case 0x61: return int32_of(l) | int32_of(r);
        case 0x62: return int32_of(l) ^ int32_of(r);
        case 0x63:
            return static_cast<int32_t>(static_cast<uint32_t>(int32_of(l))
                                        << (static_cast<uint32_t>(int32_of(r)) & 31));
        default: return int32_of(l) >> (static_cast<uint32_t>(int32_of(r)) & 31);  // BitRShift
    }
}

// A fused op's two-number operation; the rarer ones out of line, so that
// the loop's code stays small.
[[gnu::always_inline]] inline double arith_number(uint8_t byte, double l, double r) {
    return byte == 0x47 ? l + r : byte == 0x0B ? l - r : byte == 0x0C ? l * r : other_arith_number(byte, l, r);
}

// Op k of the ops, or (kNoOp) the stop op.
inline const Op* op_or_stop(const Op* ops, uint32_t k, const Op* stop) { return k == kNoOp ? stop : ops + k; }

// Where a fused If goes: its target, or the op after it.
[[gnu::always_inline]] inline void branch(const Op& if_op, bool taken, const Op*& to) {
    to = taken ? target_of(if_op) : next_of(if_op);
}

// A variable of an expression through its lookup cache: the entry of the
// running scope checked against what the statement's lookups share (read
// once), the others by the general check.
[[gnu::always_inline]] inline const Value* expression_variable(Activation& a, const Value* name,
                                                               const ScopeLookupCache& cache, uint64_t epoch,
                                                               uint8_t version, const Scope* scope,
                                                               bool* apart = nullptr) {
    if (!name || !name->is_string()) return nullptr;
    const AvmString n = name->get_string();
    if (cache.name == n.repr().get() && cache.epoch == epoch && cache.version == version && cache.scope == scope &&
        !cache.through_local) [[likely]]
        return &cache.property->value;
    if (apart) *apart = true;
    return cached_variable_hit_apart(a, n, cache);
}

// (The scope and the pool first: an entry never resolved is passed by
// without reading the counters.)
[[gnu::always_inline]] inline bool resolved_at(const ScopeLookupCache& cache, const Scope* scope, const Value* pool,
                                               uint8_t version) {
    return cache.resolved_scope == scope && cache.resolved_pool == pool &&
           cache.resolved_key == resolution_key(version);
}

[[gnu::always_inline]] inline void mark_resolved(ScopeLookupCache& cache, const Scope* scope, const Value* pool,
                                                 uint8_t version) {
    cache.resolved_key = resolution_key(version);
    cache.resolved_scope = scope;
    cache.resolved_pool = pool;
}

// Whether an expression's result may be stored through the entry: as
// cached_store_hit decides, the entry of the running scope checked against
// what the statement's lookups share.
[[gnu::always_inline]] inline bool expression_store_hit(Activation& a, AvmString name, const ScopeLookupCache& cache,
                                                        uint64_t epoch, uint8_t version, const Scope* scope,
                                                        bool* apart = nullptr) {
    if (cache.name == name.repr().get() && cache.epoch == epoch && cache.version == version && cache.scope == scope &&
        !cache.through_local) [[likely]]
        return entry_takes_store(cache);
    if (apart) *apart = true;
    return cached_store_hit_apart(a, name, cache);
}

// A literal's string in this run: made (interned) at its first use.
[[gnu::always_inline]] inline Value literal(Activation& a, LiteralSlot& slot, const PushValue& v,
                                            std::span<const uint8_t> data, uint64_t run) {
    if (slot.run != run) [[unlikely]] {
        slot.value = string_value(a, data.subspan(v.word, v.wide));
        slot.run = run;
    }
    return slot.value;
}

// The pooled or literal name a fused op reads (null: past the pool).
[[gnu::always_inline]] inline const Value* name_value(Activation& a, const PushValue& v, const Value* pool,
                                                      uint32_t pool_len, const DecodedBlock* block,
                                                      std::span<const uint8_t> data) {
    if (v.kind == PushKind::Constant) return v.index < pool_len ? pool + v.index : nullptr;
    LiteralSlot& slot = block->literal_slots()[v.index];
    (void)literal(a, slot, v, data, a.context().serial());
    return &slot.value;
}

// A Push operand a compare chain reads without pushing it: as
// operand_value reads it, or a literal text, null, undefined, or a global
// register where the body has none of its own.
[[gnu::always_inline]] inline bool equality_operand(Activation& a, const PushValue& v, const Value* regs,
                                                    uint8_t reg_count, const Value* pool, uint32_t pool_len,
                                                    const DecodedBlock* block, std::span<const uint8_t> data,
                                                    Value& out) {
    if (operand_value(v, regs, reg_count, pool, pool_len, out)) return true;
    switch (v.kind) {
        case PushKind::Register:
            if (a.registers || v.small >= 4) return false;
            out = a.avm1->registers[v.small];
            return true;
        case PushKind::Literal:
            out = literal(a, block->literal_slots()[v.index], v, data, a.context().serial());
            return true;
        case PushKind::Null: out = Value::null(); return true;
        case PushKind::Undefined: out = Value(); return true;
        default: return false;
    }
}

// A compare chain's operands (the Push's last value, and the one before it
// or the top of the stack) compared when both are primitives: 1 equal, 0
// not, -1 for anything else. (Out of line: the loop keeps its registers.)
[[gnu::noinline]] int chain_operands_equal(Activation& a, const PushValue* v, uint32_t count, const Value* regs,
                                           uint8_t reg_count, const Value* pool, uint32_t pool_len,
                                           const DecodedBlock* block, std::span<const uint8_t> data, uint8_t opcode) {
    Value l, r;
    auto& st = a.avm1->stack;
    if (!equality_operand(a, v[count - 1], regs, reg_count, pool, pool_len, block, data, r) || !r.is_primitive())
        return -1;
    if (count == 1) {
        if (st.empty()) return -1;
        l = st.back();
    } else if (!equality_operand(a, v[count - 2], regs, reg_count, pool, pool_len, block, data, l)) {
        return -1;
    }
    if (!l.is_primitive()) return -1;
    const std::optional<bool> equal = chain_equals(a, opcode, l, r);
    return equal ? *equal : -1;
}

// One Push operand: locals, pooled values and integers without the general
// conversion. `steps` is the action loop's count, written back around
// anything that may refuse a growth of the stack (which ends the count).
[[gnu::always_inline]] inline void push_operand(Activation& a, Avm1& rt, const PushValue& v, const Value* regs,
                                                uint8_t reg_count, const Value* pool, uint32_t pool_len,
                                                const DecodedBlock* block, std::span<const uint8_t> data,
                                                uint32_t& steps) {
    Value out;
    const bool plain = (v.kind == PushKind::Register && v.small < reg_count && !regs[v.small].is_waiting() &&
                        (out = regs[v.small], v.index == 0 || !is_clip_object(out))) ||
                       (v.kind == PushKind::Constant && v.index < pool_len && (out = pool[v.index], true)) ||
                       (v.kind == PushKind::Literal &&
                        (out = literal(a, block->literal_slots()[v.index], v, data, a.context().serial()), true)) ||
                       (v.kind == PushKind::Int && (out = Value::number(static_cast<int32_t>(v.word)), true)) ||
                       (v.kind == PushKind::Null && (out = Value::null(), true));  // a for-in loop's test
    if (plain && !rt.stack.full()) [[likely]] {
        rt.stack.push_unchecked(out);
        return;
    }
    Context& context = a.context();
    context.action_counter = steps;
    if (plain) rt.push(out);
    else push_decoded(a, v, data);
    steps = context.action_counter;
}

// A Push operand read without calling anything, as push_operand pushes it:
// a constant, a local (but a clip's object read by name), a pooled value or
// a literal made in this run; false for anything else.
[[gnu::always_inline]] inline bool plain_operand(const PushValue& v, const Value* regs, uint8_t reg_count,
                                                 const Value* pool, uint32_t pool_len, const DecodedBlock* block,
                                                 const Context& context, Value& out) {
    if (v.kind == PushKind::Register) {
        if (v.small >= reg_count) return false;
        const Value& r = regs[v.small];
        if (r.is_waiting() || (v.index != 0 && r.is_object() && r.get_object().ptr()->native.is_display_object()))
            return false;
        out = r;
        return true;
    }
    if (v.is_ready()) {
        out = v.ready;
        return true;
    }
    if (v.kind == PushKind::Constant && v.index < pool_len) {
        out = pool[v.index];
        return true;
    }
    if (v.kind == PushKind::Literal) {
        const LiteralSlot& slot = block->literal_slots()[v.index];
        if (slot.run != context.serial()) return false;
        out = slot.value;
        return true;
    }
    return false;
}

// The operands of a Push of one to four written above the top at once,
// where the stack holds four more and each is a plain operand; else false
// with nothing pushed. (Each written in its place, with no loop: the action
// loop's registers stay where its other handlers want them.)
[[gnu::always_inline]] inline bool push_in_place(OperandStack& st, const PushValue* v, uint32_t count,
                                                 const Value* regs, uint8_t reg_count, const Value* pool,
                                                 uint32_t pool_len, const DecodedBlock* block, const Context& context) {
    if (!st.holds(4) || count - 1 > 3) return false;
    Value* const out = st.top();
#define AVM1_PLAIN(I) plain_operand(v[I], regs, reg_count, pool, pool_len, block, context, out[I])
    if (!AVM1_PLAIN(0)) return false;
    if (count > 1) {
        if (!AVM1_PLAIN(1)) return false;
        if (count > 2) {
            if (!AVM1_PLAIN(2)) return false;
            if (count > 3 && !AVM1_PLAIN(3)) return false;
        }
    }
#undef AVM1_PLAIN
    st.filled_to(out + count);
    return true;
}

// A member's value in the place of the two values it was read by (so there
// is room): a clip's object goes on the stack as its reference, as the
// general read pushes it.
[[gnu::always_inline]] inline void push_member_value(Activation& a, Value v, uint32_t& steps) {
    if (v.is_object() && v.get_object().ptr()->native.is_display_object()) [[unlikely]] {
        Context& context = a.context();
        context.action_counter = steps;
        stack_push(a, v);
        steps = context.action_counter;
        return;
    }
    a.avm1->stack.push_unchecked(v);
}

// GetMember on the decoded path of what is not an own property of a plain
// object: an element of an array's run by its number, a display property
// of a clip or its reference; true when taken (the value in the place of
// the two operands).
// (The clip's object, pushed as its reference, out of line: the element's
// own path calls nothing.)
[[gnu::noinline]] bool push_clip_element(Activation& a, Value v, uint32_t& steps) {
    auto& st = a.avm1->stack;
    st.truncate(st.size() - 2);
    push_member_value(a, v, steps);
    return true;
}

[[gnu::noinline]] bool other_member_get(Activation& a, ScopeLookupCache& cache, uint32_t& steps) {
    auto& st = a.avm1->stack;
    const size_t n = st.size();
    // Read in place: copies of the values the pushes just stored would wait
    // on those stores.
    const Value& receiver = st[n - 2];
    const Value& key = st[n - 1];
    // A text's length, as the general read gives it without boxing the text.
    if (receiver.is_string() && key.is_string()) {
        const auto length = string_length(a, receiver.get_string(), key.get_string());
        if (!length) return false;
        st[n - 2] = *length;
        st.pop_back();
        return true;
    }
    if (key.is_number() && receiver.is_object()) {
        // (A text is noted for bound fields only when a clip holds it.)
        const Property* p = element_hit(receiver.get_object(), key.get_number(), a.swf_version());
        if (!p) return false;
        const Value& v = p->value;
        if (v.is_object()) return push_clip_element(a, v, steps);
        st[n - 2] = v;
        st.pop_back();
        return true;
    }
    if (receiver.is_object() && receiver.get_object().ptr()->native.is_display_object())
        return display_member_get_top(a, cache);
    return false;
}

// GetMember on a plain object of a name whose read calls a getter the op's
// entry knows (or finds now): the two operands popped, the getter called
// and its result pushed as the general read does; false with nothing
// changed where the read calls none (`none`: the entry knows there is none,
// and no own entry either).
// call_getter, a bytecode getter of this run-time's in the frame a call of
// its shape takes (none for one that only returns a member of `this`).
Result<Value> getter_value(Activation& a, Object getter, Object o, Value stored, uint32_t id) {
    if (getter.ptr()->native.kind != NativeObject::Kind::Function) return call_getter(a, getter, o, stored, id);
    const FunctionData& fd = *getter.ptr()->native.function();
    if (fd.body_kind == FunctionData::BodyKind::Bytecode && &a.host() == &a.avm1->host &&
        plain_callable(a.swf_version(), *fd.bytecode)) {
        if (const auto v = this_member_getter(a, *fd.bytecode, o, id)) return *v;
        if (auto r = call_accessor_frame(a, getter, *fd.bytecode, Value::object(o), 0, id)) {
            if (*r) [[likely]]
                return **r;
            return getter_outcome(std::move(*r), stored);
        }
    }
    return call_getter(a, getter, o, stored, id);
}

// The read of `name` on `o` through accessor `p`: the getter's result pushed.
[[gnu::noinline]] Result<void> getter_pushed(Activation& a, Object o, AvmString name, const Property& p) {
    const Object getter = p.getter;
    const Value stored = p.value;
    const uint32_t id = p.id;
    const Value v = PENNON_TRY(getter_value(a, getter, o, stored, id));
    if (v.is_string()) note_bound_text_read(a, o, name, v);
    stack_push(a, v);
    return {};
}

[[gnu::noinline]] Result<bool> getter_member_get(Activation& a, ScopeLookupCache& cache, bool& none) {
    auto& st = a.avm1->stack;
    const size_t n = st.size();
    const Object o = st[n - 2].get_object();
    const AvmString name = st[n - 1].get_string();
    const uint8_t version = a.swf_version();
    const Property* p = cached_getter(o, name, cache, version, none);
    if (!p && !none) p = fill_getter(o, name, cache, version);
    if (!p) return false;
    st.truncate(n - 2);
    PENNON_TRY_VOID(getter_pushed(a, o, name, *p));
    return true;
}

// The accessor whose getter a GetMember of `key` on `base` calls, where the
// op's entry knows it (filled by the GetMember itself), else null. Runs no
// code and changes nothing.
[[gnu::noinline]] const Property* known_getter(Activation& a, const Value& base, const Value& key,
                                               ScopeLookupCache& cache) {
    if (!key.is_string() || !base.is_object()) return nullptr;
    bool none = false;
    return cached_getter(base.get_object(), key.get_string(), cache, a.swf_version(), none);
}

// GetMember of `key` on the `arguments` that GetVariable of `name` reads in
// a call whose arguments object waits, not made yet: its `length` or an
// element below it, what that object would hold as its own entry, read from
// the call's copy of its arguments (nothing made: the object would be
// reachable from nowhere else); false for any other key or value.
[[gnu::noinline]] bool waiting_arguments_member(Activation& a, AvmString name, const Value* key, Value& out) {
    const DeferredLocals* p = key ? arguments_waiting(a, name) : nullptr;
    return p && !p->arguments_made && arguments_member(p->args, *key, out);
}

// The same read on a register that holds a waiting arguments object.
[[gnu::noinline]] bool waiting_register_member(const Value& base, const Value& key, Value& out) {
    return arguments_member(base.waiting_frame()->args, key, out);
}

// A Push of undefined alone, then CallMethod: what follows `super` in a
// super(...) call.
bool super_call_follows(const Op& push, const PushValue* values) {
    return push.kind == OpKind::Push && push.operand2 == 1 && values[push.operand].kind == PushKind::Undefined &&
           push.next != kNoOp && (&push)[1].handler == OpHandler::CallMethod;
}

// The value on a prototype a GetMember entry found (out of line: the action
// loop's other paths keep their registers).
[[gnu::noinline]] const Property* inherited_value(Object o, AvmString name, const ScopeLookupCache& cache,
                                                  uint8_t version) {
    return inherited_value_hit(o, name, cache, version);
}

// member_read past an own plain slot and an element of the run: values on
// prototypes, entries the library's tables named, a clip's members (out of
// line: the loop keeps its registers whatever is added here).
[[gnu::noinline]] bool member_read_rest(Activation& a, const Value& base, const Value& key,
                                        const ScopeLookupCache& cache, Value& out) {
    if (!key.is_string()) return false;
    if (base.is_object()) {
        const Object o = base.get_object();
        const AvmString name = key.get_string();
        const Property* p = cache.function == &kInheritedValue ? inherited_value_hit(o, name, cache, a.swf_version())
                                                               : table_named_slot_hit(o, name, cache, a.swf_version());
        if (!p) return false;
        out = p->value;
        return true;
    }
    return base.is_movie_clip() && display_member_read(a, base, key.get_string(), cache, out);
}

// GetMember of `key` on `base`, neither pushed, where the op's entry or an
// array's run answers as the get_member handler's paths would: the value
// where it is (an own slot, an element), or in `rest` (what member_read_rest
// reads); null with nothing changed. (The value is not copied out first: a
// copy made here would go through memory.)
[[gnu::always_inline]] inline const Value* member_value(Activation& a, const Value& base, const Value& key,
                                                        const ScopeLookupCache& cache, Value& rest) {
    if (base.is_object()) {
        const Property* p = nullptr;
        // (Texts too: only a clip's are noted for bound fields.)
        if (key.is_string()) {
            if (cache.function != &kInheritedValue) {
                p = member_slot_hit(base.get_object(), key.get_string(), cache, a.swf_version(), true);
                // (A for-in's keys miss here: no call for them.)
                if (!p && cache.function != &kTableNamedSlot) return nullptr;
            }
        } else if (key.is_number()) {
            p = element_hit(base.get_object(), key.get_number(), a.swf_version());
            if (!p) return nullptr;
        }
        if (p) return &p->value;
    }
    return member_read_rest(a, base, key, cache, rest) ? &rest : nullptr;
}

// member_value's answer in `out`; false with nothing changed.
[[gnu::always_inline]] inline bool member_read(Activation& a, const Value& base, const Value& key,
                                               const ScopeLookupCache& cache, Value& out) {
    const Value* v = member_value(a, base, key, cache, out);
    if (!v) return false;
    out = *v;
    return true;
}

// A number on a prototype the entry found, read in place (a tail call of
// expression_member's: its other paths keep their registers).
[[gnu::noinline]] bool inherited_number(Activation& a, Object o, AvmString name, const ScopeLookupCache& cache,
                                        double& out) {
    const Property* p = inherited_value_hit(o, name, cache, a.swf_version());
    if (!p || !p->value.is_number()) return false;
    out = p->value.get_number();
    return true;
}

// The number a getter the entry knows returns where it only returns a member
// of `this` (known_this_member), its body's actions added to `getters` (the
// caller has made sure they stay below the clock's next reading with the
// statement's).
[[gnu::noinline]] bool getter_member_number(Activation& a, const Value& base, const Value* key,
                                            const ScopeLookupCache& cache, double& out, uint32_t& getters) {
    if (!base.is_object() || !key || !key->is_string() || &a.host() != &a.avm1->host) return false;
    const Object o = base.get_object();
    const AvmString name = key->get_string();
    const Value* v = known_this_member(o, name, cache, a.swf_version(), a.context().serial(), a.id, *a.avm1);
    if (!v || !v->is_number()) return false;
    getters += 3;
    a.avm1->carry.scope = nullptr;
    out = v->get_number();
    return true;
}

// An expression's member `key` of `base`: the number the fused Push and
// GetMember would push, in `out`; false with nothing changed for anything
// else.
[[gnu::always_inline]] inline bool member_number(Activation& a, const Value& base, const Value* key,
                                                 const ScopeLookupCache& cache, double& out) {
    if (!key || !key->is_string()) return false;
    // (A clip's number comes back in a register, not through a value just
    // stored.)
    if (base.is_movie_clip()) {
        const auto n = display_member_number(a, base, key->get_string(), cache);
        if (!n.ok) return false;
        out = n.n;
        return true;
    }
    if (base.is_object() && cache.function == &kInheritedValue)
        return inherited_number(a, base.get_object(), key->get_string(), cache, out);
    Value got;
    if (!member_read(a, base, *key, cache, got) || !got.is_number()) return false;
    out = got.get_number();
    return true;
}
// (Out of line: the action loop's registers stay as its other paths want them.)
[[gnu::noinline]] bool expression_member(Activation& a, const Value& base, const Value* key,
                                         const ScopeLookupCache& cache, double& out) {
    return member_number(a, base, key, cache, out);
}

// A statement's member step past its clips' and prototypes' own reads: what
// expression_member reads, else, with `getters`, what getter_member_number
// reads (one call from the action loop, whose registers stay as they were).
[[gnu::noinline]] bool statement_member(Activation& a, const Value& base, const Value* key,
                                        const ScopeLookupCache& cache, double& out, uint32_t* getters) {
    return member_number(a, base, key, cache, out) ||
           (getters && getter_member_number(a, base, key, cache, out, *getters));
}

// The store of an expression's number into member `key` of `base` through
// the SetMember's entry, where that op would store it there running no
// script (a clip's position, an own plain property of a plain object); false
// with nothing changed.
[[gnu::noinline]] bool expression_member_store(Activation& a, const Value& base, const Value* key,
                                               ScopeLookupCache& cache, double n) {
    if (!key || !key->is_string()) return false;
    const AvmString name = key->get_string();
    if (base.is_movie_clip()) return display_member_store_number(a, base, name, cache, n);
    if (!base.is_object()) return false;
    const Object o = base.get_object();
    const Property* p = member_slot_hit(o, name, cache, a.swf_version(), false);
    if (!p || (p->attributes & attr::READ_ONLY) != 0 || o.ptr()->has_watchers()) return false;
    a.bound_text_reads.clear();
    auto& props = o.ptr().write(a.gc()).properties;
    store_value(props, cache.slot, props.value_mut_quiet(cache.slot), number(n));
    return true;
}

// CallMethod of a plain object's bytecode method, or of a native method,
// through the op's entry: the call's outcome (the operands gone), or none
// for the action to take (the entry filled for the next time).
[[gnu::noinline]] std::optional<Result<Value>> cached_method_call(Activation& a, ScopeLookupCache& cache) {
    auto& st = a.avm1->stack;
    const size_t n = st.size();
    // super(...): no name (asked here first, so that other calls pay no call).
    if (n >= 1 && (st[n - 1].is_undefined() || (st[n - 1].is_string() && st[n - 1].get_string().len() == 0)))
        if (auto called = super_call_plain(a)) return called;
    // (A bytecode method's entry keeps its property.)
    if (!cache.property)
        if (auto called = native_method_call(a, cache)) return called;
    if (n < 3 || !st[n - 1].is_string() || !st[n - 2].is_object() || !st[n - 3].is_number()) return std::nullopt;
    const AvmString name = st[n - 1].get_string();
    const Object o = st[n - 2].get_object();
    Object callee;
    const Avm1Function* fn = cached_method(a, o, name, cache, callee);
    if (!fn) {
        fill_method(a, o, name, cache);
        return std::nullopt;
    }
    const uint32_t count = static_cast<uint32_t>(int32_of(st[n - 3].get_number()));
    st.drop(3);
    const size_t args = std::min<size_t>(count, st.size());
    const auto depth = static_cast<uint8_t>(std::min<uint32_t>(cache.slot, 255));
    // The method's frame made here, without the call of another.
    return call_in_place(a, callee, *fn, Value::object(o), args, depth);
}

// A return's outcome made in the result itself: a temporary copied in
// would be read back whole right after its parts were written.
[[gnu::always_inline]] inline Result<ActionOutcome> returned_in_place(Value v) {
    return Result<ActionOutcome>(std::in_place, ActionOutcome::Kind::Returned, v);
}

Error invalid(uint8_t opcode) { return Error::invalid_bytecode(swf::error::Avm1ParseError{opcode, {}}); }

// Push read from the bytes, each operand pushed as soon as it is read.
Result<void> stream_push(Activation& a, std::span<const uint8_t> d, size_t pos, size_t& next) {
    if (pos + 3 > d.size()) return std::unexpected(invalid(0));
    const size_t declared_end = pos + 3 + (d[pos + 1] | (d[pos + 2] << 8));
    const size_t noted = a.avm1->stack_len();
    size_t p = pos + 3;
    auto cut = [&]() -> Result<void> {
        a.avm1->truncate_stack(noted);
        return std::unexpected(invalid(0x96));
    };
    while (p < declared_end) {
        if (p >= d.size()) return cut();
        const uint8_t type = d[p++];
        auto need = [&](size_t n) { return p + n <= d.size(); };
        auto u32 = [&](size_t at) {
            return static_cast<uint32_t>(d[at]) | (static_cast<uint32_t>(d[at + 1]) << 8) |
                   (static_cast<uint32_t>(d[at + 2]) << 16) | (static_cast<uint32_t>(d[at + 3]) << 24);
        };
        switch (type) {
            case 0: {
                size_t q = p;
                while (q < d.size() && d[q] != 0) ++q;
                if (q >= d.size()) return cut();
                stack_push(a, string_value(a, d.subspan(p, q - p)));
                p = q + 1;
                break;
            }
            case 1:
                if (!need(4)) return cut();
                stack_push(a, number(std::bit_cast<float>(u32(p))));
                p += 4;
                break;
            case 2: stack_push(a, Value::null()); break;
            case 3: stack_push(a, Value()); break;
            case 4:
                if (!need(1)) return cut();
                stack_push(a, read_register(a, d[p++]));
                break;
            case 5:
                if (!need(1)) return cut();
                stack_push(a, Value::boolean(d[p++] != 0));
                break;
            case 6:
                if (!need(8)) return cut();
                stack_push(a, number(std::bit_cast<double>((uint64_t{u32(p)} << 32) | u32(p + 4))));
                p += 8;
                break;
            case 7:
                if (!need(4)) return cut();
                stack_push(a, Value::number(static_cast<int32_t>(u32(p))));
                p += 4;
                break;
            case 8:
                if (!need(1)) return cut();
                stack_push(a, constant(a, d[p++]));
                break;
            case 9:
                if (!need(2)) return cut();
                stack_push(a, constant(a, static_cast<uint16_t>(d[p] | (d[p + 1] << 8))));
                p += 2;
                break;
            default: PENNON_WARN("swf::avm1::read", "Invalid value type in ActionPush: {}", type); break;
        }
    }
    next = p;
    if (p > declared_end) {
        next = std::min(declared_end, d.size());
        PENNON_WARN("swf::avm1::read", "Length mismatch in AVM1 action: {}", "Push");
    }
    return {};
}

}  // namespace

CallArgs pop_call_args(Activation& a, uint32_t count) {
    auto& stack = a.avm1->stack;
    const size_t n = std::min<size_t>(count, stack.size());
    CallArgs args(n);
    // The first argument is on top.
    Value* out = args.data();
    const Value* top = stack.data() + stack.size();
    for (size_t i = 0; i < n; ++i) out[i] = top[-1 - static_cast<ptrdiff_t>(i)];
    stack.truncate(stack.size() - n);
    return args;
}

Result<ActionOutcome> dispatch(Activation& a, const types::Action& action, Frame& frame) {
    using K = types::ActionKind;
    switch (action.kind) {
        case K::Add:
        case K::Add2:
        case K::And:
        case K::AsciiToChar:
        case K::BitAnd:
        case K::BitLShift:
        case K::BitOr:
        case K::BitRShift:
        case K::BitURShift:
        case K::BitXor:
        case K::CharToAscii:
        case K::Decrement:
        case K::Divide:
        case K::Equals:
        case K::Equals2:
        case K::Greater:
        case K::Increment:
        case K::Less:
        case K::Less2:
        case K::MBAsciiToChar:
        case K::MBCharToAscii:
        case K::MBStringExtract:
        case K::MBStringLength:
        case K::Modulo:
        case K::Multiply:
        case K::Not:
        case K::Or:
        case K::Pop:
        case K::PushDuplicate:
        case K::RandomNumber:
        case K::StackSwap:
        case K::StrictEquals:
        case K::StringAdd:
        case K::StringEquals:
        case K::StringExtract:
        case K::StringGreater:
        case K::StringLength:
        case K::StringLess:
        case K::Subtract:
        case K::ToInteger:
        case K::ToNumber:
        case K::ToString: return arith_action(a, action.kind);
        case K::Push:
            for (const auto& v : action.get<types::Push>()->values) push_swf_value(a, v);
            return ActionOutcome::cont();
        case K::End:
        case K::Return:
        case K::Throw:
        case K::Jump:
        case K::If:
        case K::With:
        case K::Try:
        case K::DefineFunction:
        case K::DefineFunction2:
        case K::Unknown: return control_action(a, action, frame);
        case K::GotoFrame:
        case K::GotoFrame2:
        case K::GotoLabel:
        case K::NextFrame:
        case K::PreviousFrame:
        case K::Play:
        case K::Stop:
        case K::StopSounds:
        case K::ToggleQuality:
        case K::SetTarget:
        case K::SetTarget2:
        case K::CloneSprite:
        case K::RemoveSprite:
        case K::StartDrag:
        case K::EndDrag:
        case K::Trace:
        case K::GetTime:
        case K::GetProperty:
        case K::SetProperty: return timeline_action(a, action, frame);
        case K::Call:
        case K::GetUrl:
        case K::GetUrl2:
        case K::WaitForFrame:
        case K::WaitForFrame2: return movie_action(a, action, frame);
        default: return object_action(a, action);
    }
}

namespace {}  // namespace

Result<ActionOutcome> run_ops(Activation& a, const SharedBytes& data, size_t start, size_t end,
                              const DecodedBlock* block, std::shared_ptr<const DecodedBlock>* hold) {
    // (The bytes are there: no test of the holder.)
    const std::span<const uint8_t> d(*data.get());
    const size_t len = d.size();
    size_t pos = start;
    Context& context = a.context();
    // Taken once: stores into objects pass it to the collector's barrier.
    pennon_gc::Mutation& mc = a.gc();
    Avm1& rt = *a.avm1;
    auto& st = rt.stack;
    // The block is running: collections inside it trace its activation if
    // it is collectable. (Every block is linked, so that entry and exit
    // test nothing.)
    struct Running {
        Avm1& rt;
        Avm1::RunningBlock block;
        Running(Avm1& r, const Activation& act) : rt(r), block{&act, r.running, act.collectable.on} {
            ++rt.blocks_entered;
            rt.running = &block;
        }
        ~Running() { rt.running = block.outer; }
        Running(const Running&) = delete;
        Running& operator=(const Running&) = delete;
    } running(rt, a);
    const Op* ops = block ? block->ops().data() : nullptr;
    const PushValue* values = block ? block->values().data() : nullptr;
    // The ops' lookup caches, held here as the ops and values are.
    ScopeLookupCache* lookups = block ? block->lookup_caches() : nullptr;
#define cache_of(o) (lookups[(o).operand])
    // Where ops with none after them lead (with no block, every op).
    static const Op kNoBlock{};
    const Op* stop = block ? block->stop() : &kNoBlock;
    // The op to run next. A function body's first op is the block's first.
    // (The ops end in stop ops, so there is a first one; a stop op that
    // holds `pos` leads where op_at's answer would.)
    const Op* to = !block ? stop : ops->start == pos ? ops : op_or_stop(ops, block->op_at(pos), stop);
    const Op* op = nullptr;
    Value* const regs = a.registers ? a.registers->data() : nullptr;
    const uint8_t reg_count = a.registers ? a.registers->count() : 0;
    // The constant pool as read after anything that may have set a new one
    // (every action taken out of the loop and every call but a plain one,
    // whose body sets only its own activation's pool).
    // (A macro, not a lambda: a lambda out of line would take the two by
    // reference and keep them in memory for the whole loop.)
    const Value* pool = nullptr;
    uint32_t pool_len = 0;
#define AVM1_RELOAD_POOL()                                            \
    do {                                                              \
        const ConstantPool* const cp = a.constant_pool.get();         \
        pool = cp ? cp->values.data() : nullptr;                      \
        pool_len = cp ? static_cast<uint32_t>(cp->values.size()) : 0; \
    } while (0)
    AVM1_RELOAD_POOL();
    // The pooled or literal name a fused op reads (null: past the pool).
    const Value* name_p;  // written by each fused op before it reads it
#define name_at(v) name_value(a, v, pool, pool_len, block, d)
    // The script clock's action count, held here and written back before
    // anything that may run script or read it (and read again after).
    uint32_t steps = context.action_counter;
#define AVM1_SYNC_STEPS() (context.action_counter = steps)
#define AVM1_LOAD_STEPS() (steps = context.action_counter)
// A push; growing the stack may be refused, which ends the count.
#define AVM1_PUSH(v)                 \
    do {                             \
        if (!st.full()) [[likely]] { \
            st.push_unchecked(v);    \
        } else {                     \
            AVM1_SYNC_STEPS();       \
            rt.push(v);              \
            AVM1_LOAD_STEPS();       \
        }                            \
    } while (0)

    // Each handler ends with its own jump to the next op's handler.
    static const void* const kHandlers[] = {&&generic,
                                            &&store_register,
                                            &&push,
                                            &&jump,
                                            &&if_op,
                                            &&simple,
                                            &&add2,
                                            &&number2,
                                            &&number2,
                                            &&number2,
                                            &&number2,
                                            &&inc_dec,
                                            &&inc_dec,
                                            &&not_op,
                                            &&pop_op,
                                            &&push_duplicate,
                                            &&return_op,
                                            &&call_fn,
                                            &&get_variable_op,
                                            &&compare_not_if,
                                            &&compare_if,
                                            &&push_call,
                                            &&push_arith,
                                            &&push_branch,
                                            &&push_return,
                                            &&set_variable_op,
                                            &&push_get,
                                            &&store_register_pop,
                                            &&register_step,
                                            &&variable_step,
                                            &&push_get_arith,
                                            &&push_get_branch,
                                            &&variable_arith,
                                            &&number_op,
                                            &&get_member,
                                            &&set_member,
                                            &&call_method,
                                            &&expression,
                                            &&push_get_member,
                                            &&new_object_op,
                                            &&push_name_member,
                                            &&store_register_global,
                                            &&push_equals_if,
                                            &&push_super_call,
                                            &&push_register_get_arith,
                                            &&push_set_member,
                                            &&push_set_member_top};
    static_assert(std::size(kHandlers) == kOpHandlers);

// The op is done; the next follows its link. A fused op, having checked
// that the counter stays below the clock's reading, counts all its actions
// and goes to `counted` itself. (Ops lie in the order of their
// actions, so an op's successor, where it has one, is the op after it: the
// fused handlers read theirs as such, with no chain of loads.)
#define AVM1_NEXT_OP()     \
    do {                   \
        to = next_of(*op); \
        goto next_op;      \
    } while (0)
// A call as a statement (`o.m(x);`): where the Pop after the call op CALL
// takes its result, both are done and the result is never pushed.
#define AVM1_SKIP_STATEMENT_POP(CALL)                                                     \
    do {                                                                                  \
        const Op* const call_ = &(CALL);                                                  \
        if (call_->next != kNoOp && call_[1].handler == OpHandler::Pop && steps < 1999) { \
            ++steps;                                                                      \
            to = next_of(call_[1]);                                                       \
            goto next_op;                                                                 \
        }                                                                                 \
    } while (0)

// A fused step ending at the op LAST, then a loop's Jump back, taken here.
// (A macro, each use at its own place: a pointer kept for one shared label
// went through memory.)
#define AVM1_AFTER_STEP(LAST)                                                                    \
    do {                                                                                         \
        const Op* const stepped_ = &(LAST);                                                      \
        if (stepped_->next != kNoOp && stepped_[1].handler == OpHandler::Jump && steps < 1999) { \
            ++steps;                                                                             \
            to = target_of(stepped_[1]);                                                         \
            goto counted;                                                                        \
        }                                                                                        \
        to = next_of(*stepped_);                                                                 \
        goto counted;                                                                            \
    } while (0)

// The values of a fused Push before its last two pushed, those two read
// again after: no number read before lives across the pushes' calls (it
// would be kept in memory on every path).
#define push_leading_operands(V, COUNT, LN, RN)                                          \
    do {                                                                                 \
        for (const PushValue* const v_end_ = (V) + (COUNT)-2; (V) != v_end_; ++(V))      \
            push_operand(a, rt, *(V), regs, reg_count, pool, pool_len, block, d, steps); \
        operand_number((V)[0], regs, reg_count, pool, pool_len, LN);                     \
        operand_number((V)[1], regs, reg_count, pool, pool_len, RN);                     \
    } while (0)

    // The first op is counted as the ops after it are: in the loop's own
    // count, the clock left to the loop's top.
    if (steps < 1999) [[likely]] {
        ++steps;
        goto counted;
    }
    for (;;) {
        AVM1_SYNC_STEPS();
        PENNON_TRY_VOID(context.count_steps(1));
        AVM1_LOAD_STEPS();
        // The clock was read (once in 2,000 actions): between two actions
        // every value is where a collection finds it.
        if (steps == 0 && a.collectable.on) [[unlikely]] {
            rt.collect_within(a);
            AVM1_RELOAD_POOL();
        }
    counted:
        op = to;
        goto* kHandlers[static_cast<uint8_t>(op->handler)];
    generic:
        // An op left to the reader, or a stop op (at the end: done). Each
        // holds its position as its start; the block's last stop op (and
        // the one without a block) leaves it to `pos`.
        if (op != stop) pos = op->start;
        if (pos >= end) {
            AVM1_SYNC_STEPS();
            return ActionOutcome::finished();
        }
        {
            // From the bytes.
            const bool had_block = block != nullptr;
            size_t next = pos;
            AVM1_SYNC_STEPS();
            if (pos < len && d[pos] == 0x96) {
                PENNON_TRY_VOID(stream_push(a, d, pos, next));
            } else {
                swf::avm1::read::Reader reader(d.subspan(std::min(pos, len)), a.swf_version());
                auto action = reader.read_action();
                if (!action) return std::unexpected(Error::invalid_bytecode(action.error()));
                // (Made here, not at entry: a call whose ops are all decoded
                // never needs one.)
                Frame frame{data, start, end, len - reader.remaining()};
                const ActionOutcome r = PENNON_TRY(dispatch(a, *action, frame));
                if (r.kind != ActionOutcome::Kind::Continue) return r;
                next = frame.next_pos;
            }
            AVM1_LOAD_STEPS();
            AVM1_RELOAD_POOL();
            if (!had_block && next < pos) {
                *hold = rt.cache.get(data, start, end, true);
                block = hold->get();
                ops = block->ops().data();
                values = block->values().data();
                lookups = block->lookup_caches();
                stop = block->stop();
            }
            pos = next;
            to = block ? op_or_stop(ops, block->op_at(pos), stop) : stop;
            continue;
        }

    next_op:
        if (steps < 1999) {
            ++steps;
            goto counted;
        }
        continue;  // the clock is read at the loop's top

    store_register:
        if (!st.empty()) {
            store_register(a, op->byte, st.back());
        } else {
            const Value top = pop(a);
            AVM1_SYNC_STEPS();
            stack_push(a, top);
            AVM1_LOAD_STEPS();
            store_register(a, op->byte, top);
        }
        AVM1_NEXT_OP();

    store_register_global:
        if (!st.empty() && op->byte < reg_count) {
            a.bound_text_reads.clear();
            regs[op->byte] = rt.registers[op->operand] = st.back();
            AVM1_NEXT_OP();
        }
        rt.registers[op->operand] = st.empty() ? Value() : st.back();
        goto store_register;

    store_register_pop:
        // A local register takes the top, which goes.
        if (!st.empty() && op->byte < reg_count && steps < 1998) {
            a.bound_text_reads.clear();
            regs[op->byte] = st.back();
            st.pop_back();
            steps += 2;
            const Op& pop_op = op[1];
            to = next_of(pop_op);
            goto counted;
        }
        goto store_register;

    register_step : {
        // r = r + 1 (or - 1) of a number in a local register.
        const uint8_t r = values[op->operand].small;
        if (r < reg_count && regs[r].is_number() && steps < 1996) {
            const Op& step = op[1];
            const double v = regs[r].get_number();
            a.bound_text_reads.clear();
            regs[r] = number(step.handler == OpHandler::Increment ? v + 1 : v - 1);
            steps += 4;
            AVM1_AFTER_STEP((&step)[2]);
        }
        goto push;
    }

    push : {
        // In place where they fit and the loop takes them all, else one by
        // one.
        const PushValue* v = values + op->operand;
        if (!push_in_place(st, v, op->operand2, regs, reg_count, pool, pool_len, block, context))
            for (const PushValue* const v_end = v + op->operand2; v != v_end; ++v)
                push_operand(a, rt, *v, regs, reg_count, pool, pool_len, block, d, steps);
        AVM1_NEXT_OP();
    }

    jump:
        to = target_of(*op);
        goto next_op;

    if_op : {
        const Value c = pop(a);
        if (c.is_bool() ? c.get_bool() : c.as_bool(a.swf_version())) {
            to = target_of(*op);
        } else {
            to = next_of(*op);
        }
        goto next_op;
    }

    add2 : {
        // Numbers, or two strings; anything else takes the generic action.
        const size_t n = st.size();
        if (n >= 2) {
            Value& l = st[n - 2];
            const Value& r = st[n - 1];
            if (l.is_number() && r.is_number()) {
                const Value sum = number(l.get_number() + r.get_number());
                // return a + b;
                if (op->next != kNoOp && op[1].handler == OpHandler::Return && steps < 1999) {
                    st.truncate(n - 2);
                    ++steps;
                    AVM1_SYNC_STEPS();
                    return returned_in_place(sum);
                }
                l = sum;
                st.pop_back();
                AVM1_NEXT_OP();
            }
            // Texts, out of line: the loop keeps its registers for the rest.
            if (l.is_string() || r.is_string()) {
                const bool sum_follows = op->next != kNoOp && op[1].handler == OpHandler::Add2 && steps < 1998;
                const uint32_t done = text_add(a, sum_follows);
                if (done == 2) {
                    ++steps;
                    to = next_of(op[1]);
                    goto next_op;
                }
                if (done == 1) AVM1_NEXT_OP();
            }
        }
        goto simple;
    }

    number2 : {
        // Subtract, Multiply, Less2, Greater on two numbers.
        const size_t n = st.size();
        if (n >= 2 && st[n - 1].is_number() && st[n - 2].is_number()) {
            const double l = st[n - 2].get_number(), r = st[n - 1].get_number();
            Value out;
            switch (op->byte) {
                case 0x0B: out = number(l - r); break;                                                     // Subtract
                case 0x0C: out = number(l * r); break;                                                     // Multiply
                case 0x48: out = std::isnan(l) || std::isnan(r) ? Value() : Value::boolean(l < r); break;  // Less2
                default: out = std::isnan(l) || std::isnan(r) ? Value() : Value::boolean(r < l); break;    // Greater
            }
            st[n - 2] = out;
            st.pop_back();
            AVM1_NEXT_OP();
        }
        goto simple;
    }

    number_op : {
        // Modulo, Divide (from SWF 5: no "#ERROR#" text) and the bitwise
        // operations but the unsigned shift, on two numbers.
        const size_t n = st.size();
        if (n >= 2 && st[n - 1].is_number() && st[n - 2].is_number() && (op->byte != 0x0D || a.swf_version() >= 5)) {
            const double l = st[n - 2].get_number(), r = st[n - 1].get_number();
            Value out;
            switch (op->byte) {
                case 0x3F: out = number(modulo(l, r)); break;
                case 0x0D: out = number(l / r); break;
                case 0x60: out = Value::number(int32_of(l) & int32_of(r)); break;
                case 0x61: out = Value::number(int32_of(l) | int32_of(r)); break;
                case 0x62: out = Value::number(int32_of(l) ^ int32_of(r)); break;
                case 0x63: {
                    const uint32_t shift = static_cast<uint32_t>(int32_of(r)) & 31;
                    out = Value::number(static_cast<int32_t>(static_cast<uint32_t>(int32_of(l)) << shift));
                    break;
                }
                default: out = Value::number(int32_of(l) >> (static_cast<uint32_t>(int32_of(r)) & 31)); break;
            }
            st[n - 2] = out;
            st.pop_back();
            AVM1_NEXT_OP();
        }
        goto simple;
    }

    get_member : {
        // An own plain property of a plain object (texts too); everything
        // else takes the action, but for the other members the op's entry
        // knows.
        const size_t n = st.size();
        if (n >= 2 && st[n - 1].is_string() && st[n - 2].is_object()) {
            const AvmString name = st[n - 1].get_string();
            const Object o = st[n - 2].get_object();
            ScopeLookupCache& cache = cache_of(*op);
            // Or a plain value on a prototype, where the entry found one.
            const Property* p = cache.function == &kInheritedValue
                                    ? inherited_value(o, name, cache, a.swf_version())
                                    : member_slot_hit(o, name, cache, a.swf_version(), true);
            if (!p) p = table_named_slot_hit(o, name, cache, a.swf_version());
            if (!p) p = moved_member_slot(o, name, cache, a.swf_version());
            // (Texts too: the receiver is no clip, whose texts alone are
            // noted for bound fields.)
            if (p) {
                const Value v = p->value;
                st.truncate(n - 2);
                push_member_value(a, v, steps);
                AVM1_NEXT_OP();
            }
            if (Value v; !p && !name.is_interned() && made_key_member(a, o, name, v)) {
                st.truncate(n - 2);
                push_member_value(a, v, steps);
                AVM1_NEXT_OP();
            }
            // An accessor, own or inherited: its getter called from here.
            bool none = false;
            if (!p) [[unlikely]] {
                AVM1_SYNC_STEPS();
                const bool got = PENNON_TRY(getter_member_get(a, cache, none));
                AVM1_LOAD_STEPS();
                if (got) {
                    AVM1_RELOAD_POOL();
                    AVM1_NEXT_OP();
                }
            }
            if (!none) fill_member_slot(o, name, cache, a.swf_version(), true);
        }
        // A clip's reference: its display properties straight from the clip.
        if (n >= 2 && st[n - 2].is_movie_clip()) {
            if (display_member_get_top(a, cache_of(*op))) AVM1_NEXT_OP();
            goto simple;
        }
        // (A copy of the count goes out: the loop's own never has its
        // address taken, so it stays in a register.)
        if (uint32_t out_steps = steps; n >= 2 && other_member_get(a, cache_of(*op), out_steps)) {
            steps = out_steps;
            AVM1_NEXT_OP();
        }
        goto simple;
    }

    set_member : {
        // A store into an own plain property of a plain object without
        // watchers, as the general assignment makes it there, into an
        // element an array's run holds, or into a display property of a clip.
        const size_t n = st.size();
        if (n >= 3 && st[n - 2].is_string() && st[n - 3].is_object()) {
            const AvmString name = st[n - 2].get_string();
            const Object o = st[n - 3].get_object();
            ScopeLookupCache& cache = cache_of(*op);
            if (const Property* p = member_slot_hit(o, name, cache, a.swf_version(), false);
                p && (p->attributes & attr::READ_ONLY) == 0 && !o.ptr()->has_watchers()) {
                a.bound_text_reads.clear();
                auto& props = o.ptr().write(mc).properties;
                store_value(props, cache.slot, props.value_mut_quiet(cache.slot), st[n - 1]);
                st.truncate(n - 3);
                AVM1_NEXT_OP();
            }
            if (!name.is_interned() && store_made_key(a, o, name, st[n - 1])) {
                st.truncate(n - 3);
                AVM1_NEXT_OP();
            }
            if (store_new_member(a, o, name, st[n - 1], cache)) {
                st.truncate(n - 3);
                AVM1_NEXT_OP();
            }
            fill_member_slot(o, name, cache, a.swf_version(), false);
        }
        if (n >= 3 && st[n - 2].is_number() && st[n - 3].is_object()) {
            const Object o = st[n - 3].get_object();
            if (const uint32_t at = element_store_hit(a, o, st[n - 2].get_number());
                at != PropertyMap<Property>::NONE) {
                a.bound_text_reads.clear();
                auto& props = o.ptr().write(mc).properties;
                store_value(props, at, props.value_mut_quiet(at), st[n - 1]);
                st.truncate(n - 3);
                AVM1_NEXT_OP();
            }
            if (o.assign_run_end(a, st[n - 2].get_number(), st[n - 1])) {
                a.bound_text_reads.clear();
                st.truncate(n - 3);
                AVM1_NEXT_OP();
            }
        }
        if (n >= 3 && st[n - 2].is_string() &&
            (st[n - 3].is_movie_clip() ||
             (st[n - 3].is_object() && st[n - 3].get_object().ptr()->native.is_display_object()))) {
            // A number into a plain clip's position runs no script.
            if (display_member_set_plain(a, cache_of(*op))) AVM1_NEXT_OP();
            AVM1_SYNC_STEPS();
            if (PENNON_TRY(display_member_set_top(a, cache_of(*op)))) {
                AVM1_LOAD_STEPS();
                AVM1_RELOAD_POOL();
                AVM1_NEXT_OP();
            }
        }
        goto simple;
    }

    call_method : {
        // A native method or a plain object's method found on its
        // prototypes through the op's entry; anything else takes the action
        // (the entry filled first). A primitive string's methods are
        // String's, which the entry never holds.
        if (st.size() >= 2 && st[st.size() - 2].is_string()) {
            AVM1_SYNC_STEPS();
            if (auto r = string_method_call(a)) {
                PENNON_TRY_VOID(std::move(*r));
                AVM1_LOAD_STEPS();
                AVM1_RELOAD_POOL();
                AVM1_NEXT_OP();
            }
            goto simple;
        }
        // Math's methods on numbers, an array's push and pop: a number,
        // nothing called. (Other entries pay one load here.)
        if (double r; cache_of(*op).native_work && number_method_call(a, cache_of(*op), r)) {
            AVM1_SKIP_STATEMENT_POP(*op);
            AVM1_PUSH(Value::number(r));
            AVM1_NEXT_OP();
        }
        AVM1_SYNC_STEPS();
        // (call and apply of a bytecode function its entry knows: its frame at once.)
        if (auto ret = call_apply_entry(cache_of(*op)) ? call_apply_cached(a, cache_of(*op))
                                                       : cached_method_call(a, cache_of(*op))) {
            const Value v = PENNON_TRY(std::move(*ret));
            AVM1_LOAD_STEPS();
            AVM1_SKIP_STATEMENT_POP(*op);
            // A clip's object goes on the stack as its reference.
            if (v.is_object()) [[unlikely]] {
                AVM1_SYNC_STEPS();
                stack_push(a, v);
                AVM1_LOAD_STEPS();
            } else {
                AVM1_PUSH(v);
            }
            AVM1_NEXT_OP();
        }
        goto simple;
    }

    inc_dec:
        if (!st.empty() && st.back().is_number()) {
            const double v = st.back().get_number();
            st.back() = number(op->handler == OpHandler::Increment ? v + 1 : v - 1);
            AVM1_NEXT_OP();
        }
        goto simple;

    not_op:
        if (!st.empty()) {
            const Value& v = st.back();
            st.back() = Value::boolean(!(v.is_bool() ? v.get_bool() : v.as_bool(a.swf_version())));
            AVM1_NEXT_OP();
        }
        goto simple;

    pop_op:
        if (!st.empty()) {
            st.pop_back();
            AVM1_NEXT_OP();
        }
        goto simple;

    push_duplicate:
        if (!st.empty()) {
            AVM1_PUSH(Value(st.back()));
            AVM1_NEXT_OP();
        }
        goto simple;

    return_op:
        AVM1_SYNC_STEPS();
        return returned_in_place(pop(a));

    call_fn : {
        const size_t n = st.size();
        if (n >= 2 && st[n - 1].is_string() && st[n - 2].is_number()) {
            const AvmString name = st[n - 1].get_string();
            const double count_f = st[n - 2].get_number();
            st.truncate(n - 2);
            const uint32_t count = static_cast<uint32_t>(int32_of(count_f));
            ScopeLookupCache& cache = cache_of(*op);
            Object callee;
            if (const Avm1Function* fn = cached_plain_callee(a, name, cache, callee)) {
                AVM1_SYNC_STEPS();
                const Value ret = PENNON_TRY(
                    call_plain_inline(a, callee, *fn, Value::object(cache.holder), std::min<size_t>(count, st.size())));
                AVM1_LOAD_STEPS();
                AVM1_PUSH(ret);
            } else {
                AVM1_SYNC_STEPS();
                PENNON_TRY_VOID(call_function_past_plain(a, cache, name, count));
                AVM1_LOAD_STEPS();
                AVM1_RELOAD_POOL();
            }
            AVM1_NEXT_OP();
        }
        goto simple;
    }

    get_variable_op:
        if (!st.empty() && st.back().is_string()) {
            const AvmString name = st.back().get_string();
            // A cached answer replaces the name in place.
            // (Cached reads are of SWF 5 and later.)
            if (const Value* v = cached_variable_hit(a, name, cache_of(*op))) {
                const Value found = *v;
                if (found.is_string()) [[unlikely]]
                    note_bound_text_read(a, cache_of(*op).holder, name, found);
                st.back() = found;
                AVM1_NEXT_OP();
            }
            if (const Value* t = this_hit(a, name, cache_of(*op))) {
                st.back() = *t;
                AVM1_NEXT_OP();
            }
            // `arguments.length`, `arguments[0]`: a Push of the key, then
            // GetMember, answered from the call's frame (the two and the
            // next op counted here).
            if (a.deferred_locals && steps < 1997 && op->next != kNoOp) [[unlikely]] {
                const Op& key_op = ops[op->next];
                const Op* member_op = key_op.next != kNoOp ? &ops[key_op.next] : nullptr;
                if (key_op.kind == OpKind::Push && key_op.operand2 == 1 && member_op &&
                    member_op->handler == OpHandler::GetMember) {
                    const PushValue& key_v = values[key_op.operand];
                    Value key;
                    const Value* key_p = key_v.kind == PushKind::Constant || key_v.kind == PushKind::Literal
                                             ? name_at(key_v)
                                         : operand_value(key_v, regs, reg_count, pool, pool_len, key) ? &key
                                                                                                      : nullptr;
                    if (waiting_arguments_member(a, name, key_p, st.back())) {
                        steps += 3;
                        to = next_of(*member_op);
                        goto counted;
                    }
                }
            }
            st.pop_back();
            AVM1_SYNC_STEPS();
            const CallableValue found = PENNON_TRY(get_variable_cached(a, name, cache_of(*op)));
            if (found.value.is_string()) [[unlikely]]
                note_bound_text_read(a, found.bound, name, found.value);
            AVM1_RELOAD_POOL();
            stack_push(a, a.swf_version() < 5 ? found.value.as_swf4_variable() : found.value);
            AVM1_LOAD_STEPS();
            AVM1_NEXT_OP();
        }
        goto simple;

    push_get : {
        // A Push whose last value is a pooled name, then GetVariable: a
        // cached answer is pushed in the name's place.
        const PushValue* v = values + op->operand;
        const PushValue& name_v = v[op->operand2 - 1];
        if (steps < 1998 && (name_p = name_at(name_v)) && name_p->is_string()) {
            const AvmString name = name_p->get_string();
            const Op& get_op = op[1];
            ScopeLookupCache& cache = cache_of(get_op);
            const Value* hit = cached_variable_hit(a, name, cache);
            if (!hit) hit = this_hit(a, name, cache);
            if (hit) {
                const Value found = *hit;
                for (const PushValue* const v_end = v + op->operand2 - 1; v != v_end; ++v)
                    push_operand(a, rt, *v, regs, reg_count, pool, pool_len, block, d, steps);
                if (found.is_string()) [[unlikely]]
                    note_bound_text_read(a, cache.holder, name, found);
                AVM1_PUSH(found);
                steps += 2;
                to = next_of(get_op);
                goto counted;
            }
            // super(...) by name while `super` waits in the call's frame:
            // then Push undefined and CallMethod, the constructor called
            // from the frame.
            if (const DeferredLocals* frame = a.deferred_locals;
                frame && !frame->local && frame->super_object && !frame->super_made && get_op.next != kNoOp &&
                steps < 1995 && super_call_follows(op[2], values) && waiting_super_named(a, name)) {
                for (const PushValue* const v_end = v + op->operand2 - 1; v != v_end; ++v)
                    push_operand(a, rt, *v, regs, reg_count, pool, pool_len, block, d, steps);
                AVM1_SYNC_STEPS();
                if (auto ret = waiting_super_call(a, *frame)) {
                    context.action_counter += 3;
                    const Value r = PENNON_TRY(std::move(*ret));
                    AVM1_LOAD_STEPS();
                    const Op& call_op = op[3];
                    AVM1_SKIP_STATEMENT_POP(call_op);
                    stack_push(a, r);
                    AVM1_LOAD_STEPS();
                    to = next_of(call_op);
                    goto next_op;
                }
                // The general steps from the GetVariable on.
                stack_push(a, Value::string(name));
                AVM1_LOAD_STEPS();
                AVM1_NEXT_OP();
            }
        }
        goto push;
    }

    variable_step : {
        // name = name + 1 (or - 1) of a number, both the read and the store
        // cached.
        const PushValue& name_v = values[op->operand + 1];
        const Op& get_op = op[1];
        const Op& step = (&get_op)[1];
        const Op& set_op = (&step)[1];
        ScopeLookupCache& read = cache_of(get_op);
        ScopeLookupCache& store = cache_of(set_op);
        const uint8_t version = a.swf_version();
        const Scope* const scope = a.scope.get();
        // Both entries held together last time, and still do: the read's
        // entry says so.
        if (steps < 1996 && resolved_at(read, scope, pool, version)) {
            const Value& v = read.property->value;
            if (v.is_number() && !store.bound_fields && entry_takes_store(store)) {
                const double x = v.get_number();
                a.bound_text_reads.clear();
                cached_store(mc, store, number(step.handler == OpHandler::Increment ? x + 1 : x - 1));
                steps += 4;
                AVM1_AFTER_STEP(set_op);
            }
        } else if (steps < 1996 && (name_p = name_at(name_v)) && name_p->is_string()) {
            const AvmString name = name_p->get_string();
            // What both lookups compare, read once.
            const uint64_t epoch = lookup_epoch();
            bool apart = false;
            const Value* hit = expression_variable(a, name_p, read, epoch, version, scope, &apart);
            if (hit && hit->is_number() && !store.bound_fields &&
                expression_store_hit(a, name, store, epoch, version, scope, &apart)) {
                if (!apart) mark_resolved(read, scope, pool, version);
                const double x = hit->get_number();
                a.bound_text_reads.clear();
                cached_store(mc, store, number(step.handler == OpHandler::Increment ? x + 1 : x - 1));
                steps += 4;
                AVM1_AFTER_STEP(set_op);
            }
        }
        goto push_get;
    }

    push_get_arith : {
        // The top of the stack and a timeline variable's number as the
        // operands of the arithmetic; a SetVariable after it takes the
        // result from its place.
        const PushValue& name_v = values[op->operand];
        if (steps < 1996 && (name_p = name_at(name_v)) && name_p->is_string() && !st.empty() && st.back().is_number()) {
            const AvmString name = name_p->get_string();
            const Op& get_op = op[1];
            const Value* hit = cached_variable_hit(a, name, cache_of(get_op));
            if (hit && hit->is_number()) {
                const Op& arith = (&get_op)[1];
                const double l = st.back().get_number(), r = hit->get_number();
                const Value out = number(arith_number(arith.byte, l, r));
                const size_t n = st.size();
                if (arith.next != kNoOp && (&arith)[1].handler == OpHandler::SetVariable && n >= 2 &&
                    st[n - 2].is_string()) {
                    const Op& set_op = (&arith)[1];
                    const AvmString target = st[n - 2].get_string();
                    ScopeLookupCache& store = cache_of(set_op);
                    if (!store.bound_fields && cached_store_hit(a, target, store)) {
                        st.truncate(n - 2);
                        a.bound_text_reads.clear();
                        cached_store(mc, store, out);
                        steps += 4;
                        to = next_of(set_op);
                        goto counted;
                    }
                }
                st.back() = out;
                steps += 3;
                to = next_of(arith);
                goto counted;
            }
        }
        goto push_get;
    }

    push_register_get_arith : {
        // A register's number and a variable's (a closure's `x + k`) as the
        // operands of the arithmetic, neither pushed; a Return after it
        // takes the result.
        const PushValue* v = values + op->operand;
        const uint8_t r = v[0].small;
        if (steps < 1996 && r < reg_count && regs[r].is_number() && (name_p = name_at(v[1])) && name_p->is_string()) {
            const Op& get_op = op[1];
            const Value* hit = cached_variable_hit(a, name_p->get_string(), cache_of(get_op));
            if (hit && hit->is_number()) {
                const Op& arith = (&get_op)[1];
                const Value out = number(arith_number(arith.byte, regs[r].get_number(), hit->get_number()));
                if (arith.next != kNoOp && (&arith)[1].handler == OpHandler::Return) {
                    steps += 3;
                    AVM1_SYNC_STEPS();
                    return returned_in_place(out);
                }
                AVM1_PUSH(out);
                steps += 3;
                to = next_of(arith);
                goto counted;
            }
        }
        goto push_get;
    }

    variable_arith : {
        // a = b + c (or -, *) on numbers in timeline variables: both reads
        // and the store cached.
        const PushValue* v = values + op->operand;
        const Op& get_b = op[1];
        const Op& push_c = (&get_b)[1];
        const Op& get_c = (&push_c)[1];
        const Op& arith = (&get_c)[1];
        const Op& set_op = (&arith)[1];
        const Value* na = name_at(v[0]);
        const Value* nb = name_at(v[1]);
        const Value* nc = name_at(values[push_c.operand]);
        if (steps < 1994 && na && nb && nc && na->is_string() && nb->is_string() && nc->is_string()) {
            const Value* b = cached_variable_hit(a, nb->get_string(), cache_of(get_b));
            const Value* c = b && b->is_number() ? cached_variable_hit(a, nc->get_string(), cache_of(get_c)) : nullptr;
            ScopeLookupCache& store = cache_of(set_op);
            if (c && c->is_number() && !store.bound_fields && cached_store_hit(a, na->get_string(), store)) {
                const double l = b->get_number(), r = c->get_number();
                a.bound_text_reads.clear();
                cached_store(mc, store, number(arith_number(arith.byte, l, r)));
                steps += 6;
                to = next_of(set_op);
                goto counted;
            }
        }
        goto push_get;
    }

    push_get_branch : {
        // A timeline variable's number compared with the next Push's operand
        // by the fused comparison and branch after it.
        const PushValue& name_v = values[op->operand];
        const Op& get_op = op[1];
        const Op& push_op = (&get_op)[1];
        const Op& cmp = (&push_op)[1];
        const bool negated = cmp.handler == OpHandler::CompareNotIf;
        double rn;
        ScopeLookupCache& read = cache_of(get_op);
        const uint8_t version = a.swf_version();
        const Scope* const scope = a.scope.get();
        const bool held = resolved_at(read, scope, pool, version);
        if (steps < (negated ? 1994u : 1995u) && (held || ((name_p = name_at(name_v)) && name_p->is_string())) &&
            operand_number(values[push_op.operand], regs, reg_count, pool, pool_len, rn)) {
            const Value* hit;
            if (held) {
                hit = &read.property->value;
            } else {
                hit = cached_variable_hit(a, name_p->get_string(), read);
                // The entry's own slot for the running scope (not a call's
                // waiting parameter, not a chain checked past a local).
                if (hit && hit == &read.property->value && read.scope == scope && !read.through_local)
                    mark_resolved(read, scope, pool, version);
            }
            if (hit && hit->is_number()) {
                const double ln = hit->get_number();
                const bool taken = compare_taken(cmp.byte, negated, ln, rn);
                const Op& if_op = negated ? (&cmp)[2] : (&cmp)[1];
                steps += negated ? 6 : 5;
                branch(if_op, taken, to);
                goto counted;
            }
        }
        goto push_get;
    }

    set_variable_op:
        if (st.size() >= 2 && st[st.size() - 2].is_string()) {
            const AvmString name = st[st.size() - 2].get_string();
            const Value value = st.back();
            st.truncate(st.size() - 2);
            a.bound_text_reads.clear();
            ScopeLookupCache& cache = cache_of(*op);
            if (!cache.bound_fields && cached_store_hit(a, name, cache)) {
                cached_store(mc, cache, value);
                AVM1_NEXT_OP();
            }
            AVM1_SYNC_STEPS();
            PENNON_TRY_VOID(set_variable_cached(a, name, value, cache));
            AVM1_LOAD_STEPS();
            AVM1_RELOAD_POOL();
            AVM1_NEXT_OP();
        }
        goto simple;

    compare_not_if:
    compare_if : {
        // Two numbers compared, the result (negated) taken by If: one step
        // per action, while none of them reads the clock.
        const size_t n = st.size();
        const bool negated = op->handler == OpHandler::CompareNotIf;
        if (n >= 2 && st[n - 1].is_number() && st[n - 2].is_number() && steps < (negated ? 1997u : 1998u)) {
            const double l = st[n - 2].get_number(), r = st[n - 1].get_number();
            const bool taken = compare_taken(op->byte, negated, l, r);
            st.truncate(n - 2);
            const Op& if_op = negated ? op[2] : op[1];
            steps += negated ? 3 : 2;
            branch(if_op, taken, to);
            goto counted;
        }
        goto number2;
    }

    push_get_member : {
        // A Push ending in a register and a name (or a second register), then
        // GetMember: the member read from the register's value without
        // pushing the two, where the op's entry answers.
        const PushValue* v = values + op->operand;
        const uint32_t count = op->operand2;
        const PushValue& base_v = v[count - 2];
        const PushValue& key_v = v[count - 1];
        if (steps < 1998 && base_v.small < reg_count) {
            // (A waiting `arguments` as the key or the base reads as
            // undefined: member_read declines it.)
            const Value* key = key_v.kind != PushKind::Register ? name_at(key_v)
                               : key_v.small < reg_count        ? regs + key_v.small
                                                                : nullptr;
            const Op& get_op = op[1];
            const Value& base = regs[base_v.small];
            Value rest;
            const Value* found = key ? member_value(a, base, *key, cache_of(get_op), rest) : nullptr;
            // `arguments.length`, `arguments[i]` of a waiting arguments object
            // from the call's frame, nothing made.
            if (key && !found &&
                ((base.is_waiting_arguments() && waiting_register_member(base, *key, rest)) ||
                 moved_member_read(base, *key, cache_of(get_op), a.swf_version(), rest)))
                found = &rest;
            if (found) {
                if (count > 2) [[unlikely]] {
                    // (Kept apart from the slot while the values before are pushed.)
                    rest = *found;
                    found = &rest;
                    for (const PushValue* const v_end = v + count - 2; v != v_end; ++v)
                        push_operand(a, rt, *v, regs, reg_count, pool, pool_len, block, d, steps);
                }
                // A clip's object goes on the stack as its reference.
                if (found->is_object() && found->get_object().ptr()->native.is_display_object()) [[unlikely]] {
                    const Value clip = *found;
                    AVM1_SYNC_STEPS();
                    stack_push(a, clip);
                    AVM1_LOAD_STEPS();
                } else {
                    AVM1_PUSH(*found);
                }
                steps += 2;
                to = next_of(get_op);
                goto counted;
            }
            // An accessor: its getter called from here, the two operands
            // never pushed (GetMember pops them before the call).
            if (key) {
                if (const Property* p = known_getter(a, base, *key, cache_of(get_op))) {
                    const Object o = base.get_object();
                    const AvmString name = key->get_string();
                    for (const PushValue* const v_end = v + count - 2; v != v_end; ++v)
                        push_operand(a, rt, *v, regs, reg_count, pool, pool_len, block, d, steps);
                    ++steps;
                    AVM1_SYNC_STEPS();
                    PENNON_TRY_VOID(getter_pushed(a, o, name, *p));
                    AVM1_LOAD_STEPS();
                    AVM1_RELOAD_POOL();
                    to = next_of(get_op);
                    goto next_op;
                }
            }
        }
        goto push;
    }

    push_name_member : {
        // A Push of a name alone, then GetMember: the member of the value on
        // top read in its place where the GetMember's entry answers (the
        // name never pushed); else the two run apart, the entry filled.
        const PushValue& key_v = values[op->operand];
        if (steps < 1998 && !st.empty() && (st.back().is_object() || st.back().is_movie_clip()) &&
            (name_p = name_at(key_v)) && name_p->is_string()) {
            const Op& get_op = op[1];
            Value rest;
            const Value* found = member_value(a, st.back(), *name_p, cache_of(get_op), rest);
            if (!found && moved_member_read(st.back(), *name_p, cache_of(get_op), a.swf_version(), rest)) found = &rest;
            if (found) {
                // A clip's object goes on the stack as its reference.
                if (found->is_object() && found->get_object().ptr()->native.is_display_object()) [[unlikely]] {
                    const Value clip = *found;
                    st.pop_back();
                    AVM1_SYNC_STEPS();
                    stack_push(a, clip);
                    AVM1_LOAD_STEPS();
                } else {
                    st.back() = *found;
                }
                steps += 2;
                to = next_of(get_op);
                goto counted;
            }
        }
        goto push;
    }

    push_call : {
        // A Push whose last values are a count and a pooled name, then
        // CallFunction: the call without pushing those two.
        const PushValue* v = values + op->operand;
        const PushValue& name_v = v[op->operand2 - 1];
        const PushValue& count_v = v[op->operand2 - 2];
        if (steps < 1999 && (name_p = name_at(name_v)) && name_p->is_string()) {
            const AvmString name = name_p->get_string();
            for (const PushValue* const v_end = v + op->operand2 - 2; v != v_end; ++v)
                push_operand(a, rt, *v, regs, reg_count, pool, pool_len, block, d, steps);
            ++steps;
            const Op& call_op = op[1];
            const uint32_t count = static_cast<uint32_t>(static_cast<int32_t>(count_v.word));
            ScopeLookupCache& cache = cache_of(call_op);
            Object callee;
            if (const Avm1Function* fn = cached_plain_callee(a, name, cache, callee)) {
                AVM1_SYNC_STEPS();
                const Value ret = PENNON_TRY(
                    call_plain_inline(a, callee, *fn, Value::object(cache.holder), std::min<size_t>(count, st.size())));
                AVM1_LOAD_STEPS();
                AVM1_PUSH(ret);
            } else {
                AVM1_SYNC_STEPS();
                PENNON_TRY_VOID(call_function_past_plain(a, cache, name, count));
                AVM1_LOAD_STEPS();
                AVM1_RELOAD_POOL();
            }
            to = next_of(call_op);
            goto next_op;
        }
        goto push;
    }

    // A Push of a register, a name and a value (or of a name and a value over
    // the receiver on top of the stack), then SetMember: the store SetMember
    // makes through its entry (an own plain property of a plain object, or a
    // new member of one) without pushing them; anything else runs the two
    // ops.
#define AVM1_PUSH_SET_MEMBER(BASE, KEY_V, POPPED)                                                          \
    do {                                                                                                   \
        const Value* const base_ = (BASE);                                                                 \
        const PushValue* const v_ = (KEY_V);                                                               \
        Value local_;                                                                                      \
        const Value* key_;                                                                                 \
        const Value* value_;                                                                               \
        if (steps < 1998 && base_ && base_->is_object() && (key_ = name_at(v_[0])) && key_->is_string() && \
            (value_ = operand_in_place(v_[1], regs, reg_count, pool, pool_len, local_))) {                 \
            const Object o_ = base_->get_object();                                                         \
            const AvmString name_ = key_->get_string();                                                    \
            const Op& set_op_ = op[1];                                                                     \
            ScopeLookupCache& cache_ = cache_of(set_op_);                                                  \
            if (const Property* p_ = member_slot_hit(o_, name_, cache_, a.swf_version(), false);           \
                p_ && (p_->attributes & attr::READ_ONLY) == 0 && !o_.ptr()->has_watchers()) {              \
                a.bound_text_reads.clear();                                                                \
                auto& props_ = o_.ptr().write(mc).properties;                                              \
                store_value(props_, cache_.slot, props_.value_mut_quiet(cache_.slot), *value_);            \
            } else if (!store_new_member(a, o_, name_, *value_, cache_)) {                                 \
                goto push;                                                                                 \
            }                                                                                              \
            if (POPPED) st.pop_back();                                                                     \
            steps += 2;                                                                                    \
            to = next_of(set_op_);                                                                         \
            goto counted;                                                                                  \
        }                                                                                                  \
        goto push;                                                                                         \
    } while (0)

    push_set_member : {
        const PushValue* v = values + op->operand;
        AVM1_PUSH_SET_MEMBER(v[0].small < reg_count ? regs + v[0].small : nullptr, v + 1, 0);
    }

    push_set_member_top:
        AVM1_PUSH_SET_MEMBER(st.empty() ? nullptr : &st.back(), values + op->operand, 1);
#undef AVM1_PUSH_SET_MEMBER

    push_super_call : {
        // super(...) with `super` still waiting in its register: the
        // arguments and count pushed, the constructor called from the frame;
        // where it cannot be, the object is made and CallMethod takes it.
        const PushValue* v = values + op->operand;
        const uint32_t count = op->operand2;
        const PushValue& base_v = v[count - 2];
        if (steps < 1998 && base_v.small < reg_count && regs[base_v.small].is_waiting_super()) {
            for (const PushValue* const v_end = v + count - 2; v != v_end; ++v)
                push_operand(a, rt, *v, regs, reg_count, pool, pool_len, block, d, steps);
            const Op& call_op = op[1];
            AVM1_SYNC_STEPS();
            if (auto ret = waiting_super_call(a, *regs[base_v.small].waiting_frame())) {
                ++context.action_counter;
                const Value r = PENNON_TRY(std::move(*ret));
                AVM1_LOAD_STEPS();
                AVM1_SKIP_STATEMENT_POP(call_op);
                stack_push(a, r);
                AVM1_LOAD_STEPS();
                to = next_of(call_op);
                goto next_op;
            }
            stack_push(a, read_register(a, base_v.small));
            stack_push(a, Value());
            AVM1_LOAD_STEPS();
            AVM1_NEXT_OP();
        }
        goto push;
    }

    push_arith : {
        // The Push's last two values as the operands of the arithmetic that
        // follows, when both are numbers; the rest are pushed.
        const PushValue* v = values + op->operand;
        const uint32_t count = op->operand2;
        double ln, rn;
        // A Push of one value takes the top of the stack as the left operand.
        const bool left_on_stack = count == 1;
        if (steps < 1998 &&
            (left_on_stack ? !st.empty() && st.back().is_number() && (ln = st.back().get_number(), true)
                           : operand_number(v[count - 2], regs, reg_count, pool, pool_len, ln)) &&
            operand_number(v[count - 1], regs, reg_count, pool, pool_len, rn)) {
            if (left_on_stack) st.pop_back();
            for (const PushValue* const v_end = v + (left_on_stack ? 0 : count - 2); v != v_end; ++v)
                push_operand(a, rt, *v, regs, reg_count, pool, pool_len, block, d, steps);
            const Op& arith = op[1];
            const Value out = number(arith_number(arith.byte, ln, rn));
            // A StoreRegister and Pop after it put the result in a local
            // register straight away.
            if (arith.next != kNoOp && steps < 1996) {
                const Op& store = (&arith)[1];
                if (store.handler == OpHandler::StoreRegisterPop && store.byte < reg_count) {
                    a.bound_text_reads.clear();
                    regs[store.byte] = out;
                    steps += 4;
                    const Op& pop_op = (&store)[1];
                    to = next_of(pop_op);
                    goto counted;
                }
            }
            AVM1_PUSH(out);
            steps += 2;
            to = next_of(arith);
            goto counted;
        }
        goto push;
    }

    push_branch : {
        // The Push's last two values compared by the fused comparison and
        // branch that follows.
        const PushValue* v = values + op->operand;
        const uint32_t count = op->operand2;
        const Op& cmp = op[1];
        const bool negated = cmp.handler == OpHandler::CompareNotIf;
        double ln, rn;
        // A Push of one value compares the top of the stack with it.
        const bool left_on_stack = count == 1;
        if (steps < (negated ? 1996u : 1997u) &&
            (left_on_stack ? !st.empty() && st.back().is_number() && (ln = st.back().get_number(), true)
                           : operand_number(v[count - 2], regs, reg_count, pool, pool_len, ln)) &&
            operand_number(v[count - 1], regs, reg_count, pool, pool_len, rn)) {
            bool taken;
            if (count > 2) [[unlikely]] {
                double l, r;
                push_leading_operands(v, count, l, r);
                taken = compare_taken(cmp.byte, cmp.handler == OpHandler::CompareNotIf, l, r);
            } else {
                if (left_on_stack) st.pop_back();
                taken = compare_taken(cmp.byte, negated, ln, rn);
            }
            // (Asked again, not kept: nothing of this op lives across a
            // push's call.)
            const bool not_if = cmp.handler == OpHandler::CompareNotIf;
            const Op& if_op = not_if ? (&cmp)[2] : (&cmp)[1];
            steps += not_if ? 4 : 3;
            branch(if_op, taken, to);
            goto counted;
        }
        goto push;
    }

    push_equals_if : {
        // A switch's compare chain: the case's value (and the register the
        // switch's value is in) compared at once, and the If taken (past
        // the Jump to the default after the last case, when it is not).
        const PushValue* v = values + op->operand;
        const uint32_t count = op->operand2;
        const PushValue& right = v[count - 1];
        const Op& eq = op[1];
        const Value* left = count == 1 ? (st.empty() ? nullptr : &st.back())
                            : count == 2 && v[0].kind == PushKind::Register && v[0].small < reg_count
                                ? regs + v[0].small
                                : nullptr;
        // 1 equal, 0 not, -1 left to the Push and the generic compare.
        int equal = -1;
        // StrictEquals of any value and an integer or a text, and either
        // equality of null or undefined with a primitive (a for-in's end):
        // nothing made and no code run.
        if (left && !left->is_waiting()) {
            const bool strict = eq.byte == 0x66;
            if (right.kind == PushKind::Null || right.kind == PushKind::Undefined) {
                if (strict) equal = left->is_nullish() && left->is_null() == (right.kind == PushKind::Null);
                else if (left->is_primitive()) equal = left->is_nullish();
            } else if (strict && right.kind == PushKind::Int) {
                equal =
                    left->is_number() && left->get_number() == static_cast<double>(static_cast<int32_t>(right.word));
            } else if (strict && (right.kind == PushKind::Constant || right.kind == PushKind::Literal)) {
                if ((name_p = name_at(right)) && name_p->is_string())
                    equal = left->is_string() && same_text(left->get_string(), name_p->get_string());
            }
        }
        if (equal < 0) equal = chain_operands_equal(a, v, count, regs, reg_count, pool, pool_len, block, d, eq.byte);
        if (equal >= 0 && steps < 1995) {
            if (count == 1) st.pop_back();
            for (const PushValue* const v_end = v + (count == 1 ? 0 : count - 2); v != v_end; ++v)
                push_operand(a, rt, *v, regs, reg_count, pool, pool_len, block, d, steps);
            const bool negated = (&eq)[1].handler == OpHandler::Not;
            const Op& if_op = negated ? (&eq)[2] : (&eq)[1];
            const bool taken = (equal == 1) != negated;
            steps += negated ? 4 : 3;
            branch(if_op, taken, to);
            if (!taken && to->handler == OpHandler::Jump) {
                ++steps;
                to = target_of(*to);
            }
            goto counted;
        }
        goto push;
    }

    push_return:
        if (steps < 1999) {
            const PushValue* v = values + op->operand;
            // return x; the operand never goes on the stack.
            if (Value out; op->operand2 == 1 && operand_value(*v, regs, reg_count, pool, pool_len, out)) {
                ++steps;
                AVM1_SYNC_STEPS();
                return returned_in_place(out);
            }
            for (const PushValue* const v_end = v + op->operand2; v != v_end; ++v)
                push_operand(a, rt, *v, regs, reg_count, pool, pool_len, block, d, steps);
            ++steps;
            AVM1_SYNC_STEPS();
            return returned_in_place(pop(a));
        }
        goto push;

    expression : {
        // A statement on numbers, its values on a stack of its own: nothing
        // is pushed, and until the store nothing is changed, so that a value
        // of another kind or a lookup not cached leaves it to its ops.
        // (The statements are read from the block here: a call whose body
        // has none takes nothing of them at entry.)
        const Expression* const expressions = block->expressions().data();
        const ExpressionStep* const expression_steps = block->expression_steps().data();
        const Expression& e = expressions[op->expression];
        // A member read that missed (a getter, a text) is left to the ops
        // for a while before it is tried again.
        if (e.member_rest != 0) [[unlikely]] {
            --e.member_rest;
            goto expression_apart;
        }
        // r.name = s.name + k: one read, one operation, one store, no steps
        // between.
        if (e.to_member) {
            if (steps >= 2000u - e.actions || e.registers > reg_count) goto expression_apart;
            const ExpressionStep* const x = expression_steps + e.first_step;
            double by;
            if (x[1].kind == ExpressionStepKind::Number) by = x[1].number;
            else if (regs[x[1].value].is_number()) by = regs[x[1].value].get_number();
            else goto expression_apart;
            double n;
            if (!expression_member(a, regs[x[0].base], name_at(values[x[0].value]), lookups[x[0].cache], n)) {
                e.member_rest = Expression::kMemberRest;
                goto expression_apart;
            }
            n = (x[2].kind == ExpressionStepKind::Add ? n + by : n - by) + 0.0;
            const Value& base = regs[e.reg];
            const Value* key = name_at(values[e.target]);
            if (!(base.is_movie_clip() && key && key->is_string()
                      ? display_member_store_number(a, base, key->get_string(), lookups[e.target_cache], n)
                      : expression_member_store(a, base, key, lookups[e.target_cache], n))) {
                e.member_rest = Expression::kMemberRest;
                goto expression_apart;
            }
            steps += e.actions;
            const Op& last = ops[e.last];
            to = next_of(last);
            goto counted;
        }
        // (Every register it reads is one of the call's: checked once.)
        if (steps < 2000u - e.actions && e.registers <= reg_count) {
            double nums[Expression::kMaxDepth];
            // The actions of the getters its members called.
            uint32_t getters = 0;
            // What every lookup of the statement compares, read once.
            const uint64_t epoch = e.names ? lookup_epoch() : 0;
            const uint8_t version = a.swf_version();
            const Scope* const scope = a.scope.get();
            // Each step ends with its own jump to the next one's.
            static const void* const kSteps[] = {
                &&x_pooled_variable, &&x_literal_variable, &&x_number,    &&x_register,  &&x_pooled, &&x_add,
                &&x_subtract,        &&x_multiply,         &&x_modulo,    &&x_bit_and,   &&x_bit_or, &&x_bit_xor,
                &&x_bit_lshift,      &&x_bit_rshift,       &&x_increment, &&x_decrement, &&x_member, &&x_end};
            static_assert(std::size(kSteps) == static_cast<size_t>(ExpressionStepKind::End) + 1);
            // The epoch and the count of refills only grow: their sum moves
            // when either does. (A statement of registers and operands alone
            // has nothing to resolve.)
            const uint64_t key = e.names ? ((epoch + lookup_fills()) << 8) | version : 0;
            const Expression::Resolved& held = e.resolved;
            const bool resolved = e.names && held.scope == scope && held.pool == pool && held.key == key;
            // Some lookup took the general check (so their answers may not
            // hold together).
            bool apart = false;
            const ExpressionStep* step = expression_steps + e.first_step;
            // A loop of statements whose lookups hold (or that have none):
            // this statement and the held ones after it, out of the loop's
            // body.
            if (e.cycle && !e.members && (resolved || !e.names)) {
                HeldPlace at{steps, op->start, static_cast<uint32_t>(op - ops)};
                const HeldStatements in{ops,
                                        expressions,
                                        expression_steps,
                                        lookups,
                                        pool,
                                        pool_len,
                                        regs,
                                        reg_count,
                                        {e.names ? key : resolution_key(version), scope, pool},
                                        &a.bound_text_reads,
                                        values,
                                        block->literal_slots(),
                                        a.context().serial(),
                                        version,
                                        &a.host() == &a.avm1->host ? &a.id : nullptr,
                                        a.avm1};
                if (!run_held_statements(in, at)) goto expression_apart;
                // Ended at a member the runs do not read (a clip's, a getter's):
                // this statement's own op for a while, not a run each pass.
                if (at.missed) [[unlikely]]
                    e.member_rest = Expression::kMemberRest;
                steps = at.steps;
                pos = at.pos;
                to = op_or_stop(ops, at.k, stop);
                goto counted;
            }
// (One table, its address a constant: a variable step itself takes the
// resolved read, so the loop keeps no table of its own in memory.)
#define AVM1_NEXT_STEP() goto* kSteps[static_cast<uint8_t>((++step)->kind)]
            goto* kSteps[static_cast<uint8_t>(step->kind)];
        x_resolved_variable : {
            const Value& v = lookups[step->cache].property->value;
            if (!v.is_number()) goto expression_apart;
            nums[step->slot] = v.get_number();
            AVM1_NEXT_STEP();
        }
        x_pooled_variable : {
            // Once the statement's lookups are known to hold together, each
            // variable is its entry's value.
            if (resolved) goto x_resolved_variable;
            const Value* hit = step->value < pool_len ? expression_variable(a, pool + step->value, lookups[step->cache],
                                                                            epoch, version, scope, &apart)
                                                      : nullptr;
            if (!hit || !hit->is_number()) goto expression_apart;
            nums[step->slot] = hit->get_number();
            AVM1_NEXT_STEP();
        }
        x_literal_variable : {
            if (resolved) goto x_resolved_variable;
            const Value* hit = expression_variable(a, name_at(values[step->value]), lookups[step->cache], epoch,
                                                   version, scope, &apart);
            if (!hit || !hit->is_number()) goto expression_apart;
            nums[step->slot] = hit->get_number();
            AVM1_NEXT_STEP();
        }
        x_number:
            nums[step->slot] = step->number;
            AVM1_NEXT_STEP();
        x_register:
            if (!regs[step->value].is_number()) goto expression_apart;
            nums[step->slot] = regs[step->value].get_number();
            AVM1_NEXT_STEP();
        x_pooled:
            if (step->value >= pool_len || !pool[step->value].is_number()) goto expression_apart;
            nums[step->slot] = pool[step->value].get_number();
            AVM1_NEXT_STEP();
        x_add : {
            double* const x = nums + step->slot;
            x[0] = x[0] + x[1] + 0.0;
            AVM1_NEXT_STEP();
        }
        x_subtract : {
            double* const x = nums + step->slot;
            x[0] = x[0] - x[1] + 0.0;
            AVM1_NEXT_STEP();
        }
        x_multiply : {
            double* const x = nums + step->slot;
            x[0] = x[0] * x[1] + 0.0;
            AVM1_NEXT_STEP();
        }
        x_modulo : {
            double* const x = nums + step->slot;
            x[0] = modulo(x[0], x[1]) + 0.0;
            AVM1_NEXT_STEP();
        }
        x_bit_and : {
            double* const x = nums + step->slot;
            x[0] = int32_of(x[0]) & int32_of(x[1]);
            AVM1_NEXT_STEP();
        }
        x_bit_or : {
            double* const x = nums + step->slot;
            x[0] = int32_of(x[0]) | int32_of(x[1]);
            AVM1_NEXT_STEP();
        }
        x_bit_xor : {
            double* const x = nums + step->slot;
            x[0] = int32_of(x[0]) ^ int32_of(x[1]);
            AVM1_NEXT_STEP();
        }
        x_bit_lshift : {
            double* const x = nums + step->slot;
            x[0] = static_cast<int32_t>(static_cast<uint32_t>(int32_of(x[0]))
                                        << (static_cast<uint32_t>(int32_of(x[1])) & 31));
            AVM1_NEXT_STEP();
        }
        x_bit_rshift : {
            double* const x = nums + step->slot;
            x[0] = int32_of(x[0]) >> (static_cast<uint32_t>(int32_of(x[1])) & 31);
            AVM1_NEXT_STEP();
        }
        x_increment:
            nums[step->slot] = nums[step->slot] + 1 + 0.0;
            AVM1_NEXT_STEP();
        x_decrement:
            nums[step->slot] = nums[step->slot] - 1 + 0.0;
            AVM1_NEXT_STEP();
        x_member : {
            // A clip's number, or a prototype's, straight from the entry,
            // without the general member step between.
            const Value& base = regs[step->base];
            const Value* key = name_at(values[step->value]);
            const ScopeLookupCache& cache = lookups[step->cache];
            if (base.is_movie_clip() && key && key->is_string()) {
                if (const auto n = display_member_number(a, base, key->get_string(), cache); n.ok) {
                    nums[step->slot] = n.n;
                    AVM1_NEXT_STEP();
                }
            } else if (base.is_object() && cache.function == &kInheritedValue && key && key->is_string()) {
                if (inherited_number(a, base.get_object(), key->get_string(), cache, nums[step->slot]))
                    AVM1_NEXT_STEP();
            } else if (const Property* p =
                           base.is_object() && key && key->is_string()
                               ? member_slot_hit(base.get_object(), key->get_string(), cache, version, true)
                               : nullptr;
                       p && p->value.is_number()) {
                // An own plain number (a loop's `a.length`) read in place.
                nums[step->slot] = p->value.get_number();
                AVM1_NEXT_STEP();
            } else if (const bool clock_near = steps + e.actions + getters + 3 >= 2000u;
                       statement_member(a, base, key, cache, nums[step->slot], clock_near ? nullptr : &getters)) {
                AVM1_NEXT_STEP();
            } else if (clock_near) {
                // (A getter's actions would pass the clock's reading: its
                // ops take it this once.)
                goto expression_apart;
            }
            e.member_rest = Expression::kMemberRest;
            goto expression_apart;
        }
#undef AVM1_NEXT_STEP
        x_end:
            if (e.branch) {
                const bool taken = compare_taken(e.compare, e.negated, nums[0], nums[1]);
                if (e.names && !resolved && !apart) e.resolved = {key, scope, pool};
                steps += e.actions + getters;
                branch(ops[e.last], taken, to);
                goto counted;
            }
            const Value out = number(nums[0]);
            if (e.to_register) {
                if (e.reg >= reg_count) goto expression_apart;
                a.bound_text_reads.clear();
                regs[e.reg] = out;
            } else if (resolved) {
                ScopeLookupCache& store = lookups[e.target_cache];
                if (store.bound_fields || !entry_takes_store(store)) goto expression_apart;
                a.bound_text_reads.clear();
                cached_store(mc, store, out);
            } else {
                name_p = name_at(values[e.target]);
                if (!name_p || !name_p->is_string()) goto expression_apart;
                ScopeLookupCache& store = lookups[e.target_cache];
                if (store.bound_fields ||
                    !expression_store_hit(a, name_p->get_string(), store, epoch, version, scope, &apart))
                    goto expression_apart;
                a.bound_text_reads.clear();
                cached_store(mc, store, out);
            }
            if (e.names && !resolved && !apart) e.resolved = {key, scope, pool};
            steps += e.actions + getters;
            const Op& last = ops[e.last];
            to = next_of(last);
            goto counted;
        }
    expression_apart:
        goto* kHandlers[static_cast<uint8_t>(op->fallback)];
    }

    new_object_op : {
        const size_t n = st.size();
        if (n >= 2 && st[n - 1].is_string() && st[n - 2].is_number()) {
            const AvmString name = st[n - 1].get_string();
            const uint32_t count = static_cast<uint32_t>(int32_of(st[n - 2].get_number()));
            st.truncate(n - 2);
            AVM1_SYNC_STEPS();
            PENNON_TRY_VOID(construct_cached(a, name, cache_of(*op), count));
            AVM1_LOAD_STEPS();
            AVM1_RELOAD_POOL();
            AVM1_NEXT_OP();
        }
        goto simple;
    }

    simple : {
        // Type tests and equalities that run no script without the generic
        // action; an If after a test (or Not and If) takes its answer at once.
        std::optional<bool> test;
        if (const size_t n = st.size(); n >= 1 && op->byte == 0x44) {
            const AvmString type = st.back().type_name(a);
            // typeof v == "name": the pushed name compared at once.
            const Op& push_op = op[1];
            if (op->next != kNoOp && push_op.kind == OpKind::Push && push_op.operand2 == 1 && push_op.next != kNoOp &&
                (op[2].byte == 0x49 || op[2].byte == 0x66) && op[2].kind == OpKind::Simple && steps < 1994) {
                const PushValue& pv = values[push_op.operand];
                if ((pv.kind == PushKind::Constant || pv.kind == PushKind::Literal) && (name_p = name_at(pv)) &&
                    name_p->is_string()) {
                    const AvmString name = name_p->get_string();
                    test = name == type;  // interned texts compare by identity
                    st.pop_back();
                    steps += 2;
                    op = &op[2];
                }
            }
            if (!test) {
                st.back() = Value::string(type);
                AVM1_NEXT_OP();
            }
        } else if (n >= 2 && (op->byte == 0x49 || op->byte == 0x66)) {
            if ((test = quick_equals(a, op->byte, st[n - 2], st[n - 1]))) st.truncate(n - 2);
        } else if (n >= 2 && op->byte == 0x54 && st[n - 2].is_primitive()) {
            // A primitive is no instance: the constructor is not even read.
            test = false;
            st.truncate(n - 2);
        } else if (n >= 2 && op->byte == 0x54 && st[n - 2].is_object()) {
            const Value ctor = st[n - 1], obj = st[n - 2];
            st.truncate(n - 2);
            AVM1_SYNC_STEPS();
            test = PENNON_TRY(instance_of_cached(a, obj, ctor, cache_of(*op)));
            AVM1_LOAD_STEPS();
            AVM1_RELOAD_POOL();
        } else if (n >= 1 && op->byte == 0x42 && st.back().is_number()) {
            // InitArray of a whole count of values on the stack, written
            // from their places (the generic action copies them first).
            const double c = st.back().get_number();
            if (c >= 0 && c < static_cast<double>(n) && c == static_cast<double>(static_cast<size_t>(c))) {
                const auto count = static_cast<size_t>(c);
                const Object array = literal_array(a, block, op, &st[n - 1], count);
                st.truncate(n - count);
                st.back() = Value::object(array);
                AVM1_NEXT_OP();
            }
        }
        if (test) {
            if (op->next != kNoOp && op[1].handler == OpHandler::If && steps < 1998) {
                steps += 2;
                branch(op[1], *test, to);
                goto counted;
            }
            if (op->next != kNoOp && op[1].handler == OpHandler::Not && op[1].next != kNoOp &&
                op[2].handler == OpHandler::If && steps < 1997) {
                steps += 3;
                branch(op[2], !*test, to);
                goto counted;
            }
            AVM1_PUSH(Value::boolean(*test));
            AVM1_NEXT_OP();
        }
        Frame frame{data, start, end, op->end};
        AVM1_SYNC_STEPS();
        const ActionOutcome r = PENNON_TRY(dispatch(a, *simple_actions()[op->byte], frame));
        AVM1_LOAD_STEPS();
        if (r.kind != ActionOutcome::Kind::Continue) return r;
        AVM1_RELOAD_POOL();
        AVM1_NEXT_OP();
    }
    }
#undef name_at
#undef cache_of
#undef AVM1_NEXT_OP
#undef AVM1_SKIP_STATEMENT_POP
#undef AVM1_AFTER_STEP
#undef push_leading_operands
#undef AVM1_SYNC_STEPS
#undef AVM1_PUSH
#undef AVM1_LOAD_STEPS
#undef AVM1_RELOAD_POOL
}

}  // namespace detail

Result<ActionOutcome> run_actions(Activation& activation, const SharedBytes& data, size_t start, size_t end) {
    const auto block = activation.avm1->cache.get(data, start, end, false);
    auto r = detail::run_code(activation, data, start, end, block.get());
    activation.avm1->carry.scope = nullptr;
    return r;
}

}  // namespace pennon_core::avm1
