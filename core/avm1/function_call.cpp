// Defining bytecode functions and running them: the call's activation,
// scope, registers, preloads, arguments and the recursion limits.
#include <bitset>

#include "base/log.hpp"
#include "core/avm1/actions.hpp"
#include "core/avm1/bytecode_function.hpp"
#include "core/avm1/call_plain.hpp"
#include "core/avm1/display_access.hpp"
#include "core/avm1/function.hpp"
#include "core/avm1/global_env.hpp"
#include "core/avm1/globals/string.hpp"
#include "core/avm1/named_registers.hpp"
#include "core/avm1/native_callback.hpp"
#include "core/avm1/object_data.hpp"
#include "core/scripting/stack_guard.hpp"
#include "swf/avm1/read.hpp"

namespace pennon_core::avm1 {

namespace types = swf::avm1::types;

namespace {

// Fills the call's frame id, or gives the limit it breaks.
Result<void> call_frame_id(const Activation& caller, CallReason reason, uint32_t property_id, uint16_t max,
                           CallFrameId& id) {
    id.name = "[Anonymous]";
    id.parent = &caller.id;
    id.reason = reason;
    id.property_id = property_id;
    id.depth = static_cast<uint16_t>(caller.id.depth + 1);
    id.function_levels = caller.id.function_levels;
    id.special_levels = caller.id.special_levels;
    if (reason == CallReason::Special) {
        if (caller.id.special_levels >= 65) return std::unexpected(Error::special_recursion_limit());
        if (caller.id.function_levels >= max) return std::unexpected(Error::function_recursion_limit(max));
        id.special_levels = static_cast<uint8_t>(caller.id.special_levels + 1);
        return {};
    }
    if (reason == CallReason::Accessor && detail::accessor_limit_reached(caller.id, property_id))
        return std::unexpected(Error::property_recursion_limit());
    id.function_levels = static_cast<uint16_t>(caller.id.function_levels + 1);
    if (id.function_levels >= max) return std::unexpected(Error::function_recursion_limit(max));
    return {};
}

struct BodyUse {
    // An action defines in the local scope or captures it.
    bool needs_locals = false;
    // A function is defined (which may keep the local scope past the call).
    bool defines_functions = false;
    // What reads_params_only asks of the actions: nothing stores, deletes or
    // shadows a variable (SetVariable, DefineLocal, Delete, SetTarget, With,
    // Try, a function defined, a constant pool of its own), no register is
    // used (a DefineFunction's are the global ones), and each CallFunction
    // comes right after a Push (no jump lands on it); `called`, the last
    // value of each such Push.
    bool only_reads = true;
    std::vector<types::Value> called;
    // The call's local scope is never looked at: the body calls nothing (a
    // native may read its caller's scope), and each name it reads is pushed
    // right before the read (no jump lands there), a constant that is no
    // path, `arguments` or `super`. Its calls then need no waiting
    // variables.
    bool never_reaches_locals = true;
    // Some action reads or stores a register.
    bool uses_registers = false;
};

// What the body's actions ask of its calls, in one reading of it.
BodyUse body_use(Activation& a, std::span<const uint8_t> body, const ConstantPool* pool) {
    swf::avm1::read::Reader reader(body, a.swf_version());
    BodyUse use;
    std::vector<size_t> targets, calls, reads;
    // The last value of the action before, when it was a Push.
    std::optional<types::Value> last_pushed;
    auto plain_name = [&](const types::Value& v) {
        WStr name;
        if (const auto* s = std::get_if<swf::SwfStr>(&v)) name = detail::payload_text(a, *s);
        else if (const auto* c = std::get_if<types::value::ConstantPool>(&v)) {
            if (!pool || c->index >= pool->values.size() || !pool->values[c->index].is_string()) return false;
            name = pool->values[c->index].get_string();
        } else return false;
        for (uint32_t i = 0; i < name.len(); ++i)
            if (name.at(i) == u'.' || name.at(i) == u':' || name.at(i) == u'/') return false;
        return name.len() > 0 && !detail::may_name_deferred_local(name);
    };
    while (reader.remaining() > 0) {
        const size_t at = body.size() - reader.remaining();
        auto action = reader.read_action();
        if (!action) {
            use.needs_locals = use.defines_functions = true;
            use.only_reads = use.never_reaches_locals = false;
            use.called.clear();
            return use;
        }
        const size_t next = body.size() - reader.remaining();
        std::optional<types::Value> pushed;
        using K = types::ActionKind;
        switch (action->kind) {
            case K::DefineFunction:
            case K::DefineFunction2: use.defines_functions = true; [[fallthrough]];
            case K::DefineLocal:
            case K::DefineLocal2:
            case K::With:
            case K::Try:
                use.needs_locals = true;
                use.only_reads = false;
                use.never_reaches_locals = false;
                break;
            case K::SetVariable:
            case K::Delete:
            case K::Delete2:
            case K::SetTarget:
            case K::SetTarget2:
            case K::ConstantPool:
                use.only_reads = false;
                use.never_reaches_locals = false;
                break;
            case K::StoreRegister:
                use.only_reads = false;
                use.uses_registers = true;
                break;
            case K::Push: {
                const auto& push = *action->get<types::Push>();
                for (const auto& v : push.values)
                    use.uses_registers |= std::holds_alternative<types::value::Register>(v);
                use.only_reads &= !use.uses_registers;
                if (!push.values.empty()) pushed = push.values.back();
                break;
            }
            case K::Jump: targets.push_back(next + action->get<types::Jump>()->offset); break;
            case K::If: targets.push_back(next + action->get<types::If>()->offset); break;
            case K::CallFunction:
                use.never_reaches_locals = false;
                if (!last_pushed) use.only_reads = false;
                else if (use.only_reads) {
                    calls.push_back(at);
                    use.called.push_back(*last_pushed);
                }
                break;
            case K::GetVariable:
                if (use.never_reaches_locals) {
                    if (!last_pushed || !plain_name(*last_pushed)) use.never_reaches_locals = false;
                    else reads.push_back(at);
                }
                break;
            // Actions that run no code able to look at the caller's scope.
            case K::Add:
            case K::Add2:
            case K::Subtract:
            case K::Multiply:
            case K::Divide:
            case K::Modulo:
            case K::Increment:
            case K::Decrement:
            case K::Less:
            case K::Less2:
            case K::Greater:
            case K::Equals:
            case K::Equals2:
            case K::StrictEquals:
            case K::And:
            case K::Or:
            case K::Not:
            case K::BitAnd:
            case K::BitOr:
            case K::BitXor:
            case K::BitLShift:
            case K::BitRShift:
            case K::BitURShift:
            case K::ToNumber:
            case K::ToInteger:
            case K::TypeOf:
            case K::Trace:
            case K::Pop:
            case K::PushDuplicate:
            case K::StackSwap:
            case K::GetMember:
            case K::SetMember:
            case K::InitArray:
            case K::InitObject:
            case K::Return:
            case K::End: break;
            default: use.never_reaches_locals = false; break;
        }
        last_pushed = std::move(pushed);
    }
    for (const size_t c : calls) use.only_reads &= std::find(targets.begin(), targets.end(), c) == targets.end();
    for (const size_t r : reads)
        use.never_reaches_locals &= std::find(targets.begin(), targets.end(), r) == targets.end();
    return use;
}

// Whether a DefineFunction's body reaches its named parameters only by
// reading them, so that its calls may hold them in registers too (and a
// read of each name finds the parameter): its actions only read (see
// BodyUse) and each CallFunction calls a name that is no parameter (a
// function found in a parameter is called with the call's local scope as
// its this, which it may store into).
bool reads_params_only(Activation& a, const BodyUse& use, const std::vector<std::pair<AvmString, uint8_t>>& params,
                       const ConstantPool* pool) {
    if (!use.only_reads) return false;
    for (size_t i = 0; i < params.size(); ++i)
        for (size_t j = 0; j < i; ++j)
            if (pennon_wstr::ops::str_eq(params[i].first, params[j].first)) return false;
    // Names whose read finds something else: `this`, `arguments` and
    // `super` (made over a parameter of their name), the prototype link,
    // paths.
    for (const auto& p : params) {
        const WStr name = p.first;
        bool path = false;
        for (uint32_t i = 0; i < name.len(); ++i)
            path |= name.at(i) == u'.' || name.at(i) == u':' || name.at(i) == u'/';
        if (path || name.len() == 0 || detail::may_name_deferred_local(name) ||
            pennon_wstr::ops::str_eq_ignore_case(name, WStr::from_latin1("this")) ||
            pennon_wstr::ops::str_eq_ignore_case(name, WStr::from_latin1("__proto__")))
            return false;
    }
    auto is_param = [&](WStr name) {
        return std::any_of(params.begin(), params.end(),
                           [&](const auto& p) { return pennon_wstr::ops::str_eq(p.first, name); });
    };
    // Whether a Push's last value names a function that is no parameter.
    auto names_other = [&](const types::Value& v) {
        if (const auto* s = std::get_if<swf::SwfStr>(&v)) return !is_param(detail::payload_text(a, *s));
        if (const auto* c = std::get_if<types::value::ConstantPool>(&v))
            return pool && c->index < pool->values.size() && pool->values[c->index].is_string() &&
                   !is_param(pool->values[c->index].get_string());
        return false;
    };
    return std::all_of(use.called.begin(), use.called.end(), names_other);
}

// Whether a call's preloads and parameters write every register but 0 (see
// Avm1Function::registers_filled). The clips and the global are left out:
// `_parent` takes no register where there is none.
bool fills_registers(const Avm1Function& f) {
    using F = Avm1Function;
    const uint8_t count = f.register_count;
    if (count == 0 || f.named_registers || f.params_in_registers ||
        (f.flags & (F::PRELOAD_ROOT | F::PRELOAD_PARENT | F::PRELOAD_GLOBAL)))
        return false;
    std::bitset<256> written;
    uint8_t next = 1;
    for (const uint16_t flag : {F::PRELOAD_THIS, F::PRELOAD_ARGUMENTS, F::PRELOAD_SUPER})
        if (f.flags & flag) written.set(next++);
    for (const auto& p : f.params) written.set(p.second);
    for (uint8_t r = 1; r < count; ++r)
        if (!written.test(r)) return false;
    return true;
}

// The register parameter 0 is in when parameter i is register that + i
// alone, each below the count (see Avm1Function::params_from); else 0.
uint8_t consecutive_params_from(const Avm1Function& f) {
    if (f.params.empty() || f.params_in_registers) return 0;
    const size_t first = f.params[0].second;
    if (first == 0 || first + f.params.size() > f.register_count) return 0;
    for (size_t i = 0; i < f.params.size(); ++i)
        if (f.params[i].second != first + i) return 0;
    return static_cast<uint8_t>(first);
}

// Whether a DefineFunction's parameters and locals may live in registers
// (see NamedRegisterBody): if so, `f` runs the rewritten body.
bool names_in_registers(Activation& a, Avm1Function& f, const BodyUse& use) {
    if (f.swf_version < 7 || use.defines_functions || f.params.size() > Avm1Function::kWaitingParams ||
        f.start >= f.end || (use.only_reads && !use.needs_locals))
        return false;
    const auto rewritten = a.avm1->named_registers.get(f.data, f.start, f.end, f.params, a.constant_pool.get());
    if (!rewritten->bytes) return false;
    f.data = rewritten->bytes;
    f.start = 0;
    f.end = f.data->size();
    f.register_count = rewritten->register_count;
    f.named_registers = true;
    f.own_registers_from = rewritten->own_registers_from;
    f.own_register_of = rewritten->own_registers;
    return true;
}

// The array make_array gives, with `callee` and `caller` after its
// elements in the room it keeps for them.
Object make_arguments(Activation& act, const DeferredLocals& p) {
    const Object arguments = make_array(act, p.args, 2);
    auto& props = arguments.ptr().write(act.gc()).properties;
    const auto& common = act.common();
    uint32_t id = next_property_ids(2);
    constexpr uint64_t kCallee = folded_name_hash("callee"), kCaller = folded_name_hash("caller");
    props.append(common.str_callee, kCallee, Property{Value::object(p.callee), {}, {}, id++, attr::DONT_ENUM});
    props.append(
        common.str_caller, kCaller,
        Property{p.caller_callee ? Value::object(p.caller_callee) : Value::null(), {}, {}, id++, attr::DONT_ENUM});
    return arguments;
}

Object make_super(Activation& act, const DeferredLocals& p) {
    return Object::new_impl(act.gc(), std::nullopt, NativeObject::super_object(p.this_value.get_object(), p.depth));
}

}  // namespace

namespace detail {

std::shared_ptr<const DecodedBlock> param_register_block(DecodedCache& cache, const Avm1Function& f) {
    const ConstantPool* cp = f.constant_pool.get();
    const ParamRegisters params{f.params, cp ? std::span<const Value>(cp->values) : std::span<const Value>(),
                                static_cast<uint8_t>(f.named_registers ? f.own_registers_from : 0), f.own_register_of};
    return cache.get_with_params(f.data, f.start, f.end, params);
}

void preload_registers(Activation& act, pennon_gc::Gc<Scope> local, Object caller_callee, Object callee,
                       Value this_value, uint8_t depth, std::span<const Value> args, DeferredLocals& pending) {
    Avm1& rt = *act.avm1;
    const Avm1Function& f = *callee.native().function()->bytecode;
    const uint16_t flags = f.flags;
    LocalRegisters* registers = act.registers;
    if (f.specials_wait_only) {
        // Nothing preloaded but `this`, `arguments` and `super` waiting: what
        // the walk below gives for these flags.
        if ((flags & Avm1Function::PRELOAD_THIS) && registers && registers->count() > 1)
            (*registers)[1] = (flags & Avm1Function::SUPPRESS_THIS) ? Value() : this_value;
        pending = DeferredLocals{local, caller_callee, callee, this_value, args, depth};
        pending.arguments = (flags & Avm1Function::SUPPRESS_ARGUMENTS) == 0;
        pending.super_object = (flags & Avm1Function::SUPPRESS_SUPER) == 0 && this_value.is_object();
        if (pending.arguments || pending.super_object) act.deferred_locals = &pending;
        return;
    }
    auto& mc = act.gc();
    uint8_t next = 1;
    auto preload = [&](Value v) {
        if (registers && next < registers->count()) (*registers)[next] = v;
        ++next;
    };
    if (flags & Avm1Function::PRELOAD_THIS) preload((flags & Avm1Function::SUPPRESS_THIS) ? Value() : this_value);
    const bool no_arguments = (flags & Avm1Function::SUPPRESS_ARGUMENTS) && !(flags & Avm1Function::PRELOAD_ARGUMENTS);
    pending = DeferredLocals{local, caller_callee, callee, this_value, args, depth};
    if (!no_arguments) {
        // Made only when the body reads more of it than `.length` and `[i]`.
        if (flags & Avm1Function::PRELOAD_ARGUMENTS) preload(Value::waiting_arguments(&pending));
        else if (f.lazy_specials) pending.arguments = true;
        else
            local->values.define_value(mc, AvmString::new_ascii_static(mc, "arguments"),
                                       Value::object(make_arguments(act, pending)), 0);
    }
    if (!(flags & Avm1Function::SUPPRESS_SUPER) && this_value.is_object()) {
        // Made when its register is read: super(...) needs no object.
        if (flags & Avm1Function::PRELOAD_SUPER) preload(Value::waiting_super(&pending));
        else if (f.lazy_specials) pending.super_object = true;
        else
            local->values.define_value(mc, AvmString::new_ascii_static(mc, "super"),
                                       Value::object(make_super(act, pending)), 0);
    } else if (flags & Avm1Function::PRELOAD_SUPER) {
        preload(Value());
    }
    if (flags & Avm1Function::PRELOAD_ROOT) preload(preload_root(act));
    if (flags & Avm1Function::PRELOAD_PARENT)
        if (const auto parent = preload_parent(act)) preload(*parent);
    if (flags & Avm1Function::PRELOAD_GLOBAL) preload(Value::object(rt.env_for(act.swf_version()).global));
    if (pending.arguments || pending.super_object) act.deferred_locals = &pending;
}

void preload_places(Activation& act, const Avm1Function& f, uint8_t next) {
    Value* const regs = act.registers ? act.registers->data() : nullptr;
    auto preload = [&](Value v) {
        if (next < f.register_count) regs[next] = v;
        ++next;
    };
    if (f.flags & Avm1Function::PRELOAD_ROOT) preload(preload_root(act));
    if (f.flags & Avm1Function::PRELOAD_PARENT)
        if (const auto parent = preload_parent(act)) preload(*parent);
    if (f.flags & Avm1Function::PRELOAD_GLOBAL) preload(Value::object(act.avm1->env_for(act.swf_version()).global));
}

}  // namespace detail

namespace {

// Runs the body in the call's activation; its result.
[[gnu::always_inline]] inline Result<Value> run_body(Activation& act, const Avm1Function& f) {
    Avm1& rt = *act.avm1;
    detail::take_block(rt, f);
    auto ran = detail::run_ops(act, f.data, f.start, f.end, f.block.get(), &f.block);
    rt.carry.scope = nullptr;
    const ActionOutcome r = PENNON_TRY(std::move(ran));
    return r.kind == ActionOutcome::Kind::Returned ? r.value : Value();
}

// The call's frame when its named parameters, `arguments` and `super` wait
// in it (no local scope made).
Result<Value> run_waiting(Activation& act, const Avm1Function& f, Object callee, Object caller_callee, Value this_value,
                          uint8_t depth, std::span<const Value> args) {
    // The arguments copied once, padded with undefined to the parameters'
    // count: what `arguments` is made of and the waiting parameters' values.
    Value held[Avm1Function::kWaitingParams];
    const size_t n = args.size(), params = f.params.size();
    for (size_t i = 0; i < std::max(n, params); ++i) held[i] = i < n ? args[i] : Value();
    DeferredLocals pending{pennon_gc::Gc<Scope>(),
                           caller_callee,
                           callee,
                           this_value,
                           std::span<const Value>(held, n),
                           depth,
                           (f.flags & Avm1Function::SUPPRESS_ARGUMENTS) == 0,
                           (f.flags & Avm1Function::SUPPRESS_SUPER) == 0 && this_value.is_object(),
                           f.params.data(),
                           held,
                           static_cast<uint8_t>(params)};
    act.deferred_locals = &pending;
    if (LocalRegisters* regs = act.registers) {
        if ((f.flags & Avm1Function::PRELOAD_THIS) && regs->count() > 1)
            (*regs)[1] = (f.flags & Avm1Function::SUPPRESS_THIS) ? Value() : this_value;
        for (size_t i = 0; i < params; ++i) {
            const uint8_t reg = detail::param_register(f, i);
            if (reg != 0 && reg < regs->count()) (*regs)[reg] = held[i];
        }
    }
    return run_body(act, f);
}

}  // namespace

namespace detail {

bool may_name_deferred_local(WStr name) {
    // Any name holding either word: paths and dotted names start their walk
    // with it.
    constexpr std::u16string_view words[] = {u"arguments", u"super"};
    for (const std::u16string_view w : words) {
        for (uint32_t i = 0; i + w.size() <= name.len(); ++i) {
            uint32_t j = 0;
            while (j < w.size() && (name.at(i + j) | 0x20) == w[j]) ++j;
            if (j == w.size()) return true;
        }
    }
    return false;
}

namespace {

// `arguments` or `super` put on the call's local object as a lookup is about
// to name it. Where names compare exactly, no cached lookup holds that name
// before it is made (see specials_before_lookup), so a new entry changes
// none that the call's reads of its parameters and locals keep: those stay
// valid unless the entries move.
void define_special(Activation& a, Object local, const char* name, Value v) {
    auto& mc = a.gc();
    const AvmString key = AvmString::new_ascii_static(mc, name);
    if (!a.is_case_sensitive() || local.ptr()->native.kind != NativeObject::Kind::None) {
        local.define_value(mc, key, v, 0);
        return;
    }
    auto& props = local.ptr().write(mc).properties;
    const uint64_t hash = name_hash(key);
    if (props.find_hashed(key, hash, true) != PropertyMap<Property>::NONE) {
        local.define_value(mc, key, v, 0);
        return;
    }
    props.append_unheld(key, hash, Property{v, {}, {}, next_property_id(), 0});
}

}  // namespace

void make_deferred_locals(Activation& a) {
    DeferredLocals& p = *a.deferred_locals;
    a.deferred_locals = nullptr;
    auto& mc = a.gc();
    if (!p.local && (p.arguments || p.super_object || p.param_count)) {
        // A body without scopes of its own: the call's scope becomes its local.
        p.local = Scope::make(mc, a.scope, ScopeKind::Local, Object::new_without_proto(mc));
        a.scope = p.local;
    }
    // Defined in the order a call with a local scope defines them.
    for (uint8_t i = 0; i < p.param_count; ++i)
        if (p.param_names[i].second == 0) p.local->values.define_value(mc, p.param_names[i].first, p.params[i], 0);
    p.param_count = 0;
    if (p.arguments)
        define_special(a, p.local->values, "arguments",
                       Value::object(p.arguments_made ? p.arguments_made : make_arguments(a, p)));
    if (p.super_object)
        define_special(a, p.local->values, "super", Value::object(p.super_made ? p.super_made : make_super(a, p)));
    p.arguments = p.super_object = false;
}

DeferredLocals* arguments_waiting(Activation& a, WStr name) {
    DeferredLocals* p = a.deferred_locals;
    if (!p || p->local || !p->arguments || !a.is_case_sensitive() ||
        !pennon_wstr::ops::str_eq(name, WStr::from_latin1("arguments")))
        return nullptr;
    return p;
}

std::optional<Object> waiting_arguments(Activation& a, WStr name) {
    DeferredLocals* p = arguments_waiting(a, name);
    if (!p) return std::nullopt;
    if (!p->arguments_made) p->arguments_made = make_arguments(a, *p);
    return p->arguments_made;
}

std::optional<Object> waiting_super(Activation& a, WStr name) {
    DeferredLocals* p = a.deferred_locals;
    if (!p || p->local || !p->super_object || !a.is_case_sensitive() ||
        !pennon_wstr::ops::str_eq(name, WStr::from_latin1("super")))
        return std::nullopt;
    if (!p->super_made) p->super_made = make_super(a, *p);
    return p->super_made;
}

bool waiting_super_named(Activation& a, WStr name) {
    return a.is_case_sensitive() && pennon_wstr::ops::str_eq(name, WStr::from_latin1("super"));
}

Value make_waiting_arguments(Activation& a, Value& slot) {
    DeferredLocals& p = *slot.waiting_frame();
    if (!p.arguments_made) p.arguments_made = make_arguments(a, p);
    slot = Value::object(p.arguments_made);
    return slot;
}

Value make_waiting_super(Activation& a, Value& slot) {
    DeferredLocals& p = *slot.waiting_frame();
    if (!p.super_made) p.super_made = make_super(a, p);
    slot = Value::object(p.super_made);
    return slot;
}

// CallFunction once its name and count are off the stack: the generic
// action's steps without the action record.
Result<void> call_function(Activation& a, ScopeLookupCache& cache, AvmString name, uint32_t count) {
    auto& st = a.avm1->stack;
    // A cached lookup runs no code, so it may come before the arguments are
    // popped; a plain bytecode function then takes them off the stack.
    Object callee;
    if (const Avm1Function* fn = cached_plain_callee(a, name, cache, callee)) {
        const size_t n = std::min<size_t>(count, st.size());
        stack_push(a, PENNON_TRY(call_plain_inline(a, callee, *fn, Value::object(cache.holder), n)));
        return {};
    }
    return call_function_past_plain(a, cache, name, count);
}

Result<void> call_function_past_plain(Activation& a, ScopeLookupCache& cache, AvmString name, uint32_t count) {
    auto& st = a.avm1->stack;
    // String(v) of a primitive found through the entry: its text takes the
    // argument's place, nothing popped.
    if (count == 1 && !st.empty() && st.back().is_primitive())
        if (const Value* f = cached_variable(a, name, cache))
            if (const auto text = string_function_call(a, *f, std::span<const Value>(&st.back(), 1))) {
                st.back() = *text;
                return {};
            }
    const auto args = pop_call_args(a, count);
    const CallableValue f = PENNON_TRY(get_variable_cached(a, name, cache));
    if (const auto text = string_function_call(a, f.value, args)) {
        stack_push(a, *text);
        return {};
    }
    const Value this_value = f.bound ? Value::object(*f.bound) : a.base_object ? Value::object(a.base_object) : Value();
    // A bytecode function straight to the run-time (what FunctionObject::exec
    // would reach through the host).
    if (f.value.is_object() && &a.host() == &a.avm1->host) {
        const Object callee = f.value.get_object();
        if (callee.ptr()->native.kind == NativeObject::Kind::Function) {
            const FunctionData& fd = *callee.ptr()->native.function();
            if (fd.body_kind == FunctionData::BodyKind::Bytecode) {
                a.context().collectable_call = true;
                stack_push(
                    a, PENNON_TRY(a.avm1->host.exec_bytecode(a, callee, fd, this_value, 0, args, CallReason::Call, 0)));
                return {};
            }
        }
    }
    stack_push(a, PENNON_TRY(f.call_with_default_this(this_value, a, args)));
    return {};
}

}  // namespace detail

Result<Value> RuntimeHost::exec_bytecode(Activation& caller, Object callee, const FunctionData& data, Value this_value,
                                         uint8_t depth, std::span<const Value> args, CallReason reason,
                                         uint32_t property_id) {
    // Taken first: only the call action that set it reaches this entry.
    const bool collectable = std::exchange(caller.context().collectable_call, false) && caller.collectable.on;
    Avm1& rt = *avm1_;
    const Avm1Function& f = *data.bytecode;
    if (reason == CallReason::Call)
        if (auto r = detail::native_callback(caller, callee, f, this_value, depth, args, collectable))
            return std::move(*r);
    Object base = caller.base_object;
    if ((reason == CallReason::Special || caller.swf_version() >= 6) && f.base_object) base = f.base_object;

    uint8_t version;
    pennon_gc::Gc<Scope> parent;
    if (caller.swf_version() >= 6) {
        version = f.swf_version;
        parent = f.scope;
    } else {
        version = std::max<uint8_t>(5, f.swf_version);
        const Object target = base ? base : Object::new_without_proto(caller.gc());
        parent = Scope::make(caller.gc(), rt.env_for(caller.swf_version()).global_scope, ScopeKind::Target, target);
    }
    // A call allocates a local scope object only when something lands in it;
    // when only waiting `arguments` or `super` would, they make it. Named
    // parameters may wait in the frame too (a constructor's, a super call's),
    // as the action loop's calls let them.
    const bool specials_only = f.lazy_specials && !f.body_needs_locals && !f.has_named_param;
    const bool wait = f.waiting_frame && caller.swf_version() >= 6 && args.size() <= Avm1Function::kWaitingParams;
    const bool needs_local = !wait && (caller.swf_version() < 6 || version < 6 || (f.needs_locals && !specials_only));
    const auto local = needs_local
                           ? Scope::make(caller.gc(), parent, ScopeKind::Local, Object::new_without_proto(caller.gc()))
                           : parent;

    if (detail::stack_low()) return std::unexpected(Error::native_stack_low());
    Activation act(caller.context(), version);
    PENNON_TRY_VOID(call_frame_id(caller, reason, property_id, rt.max_recursion_depth, act.id));

    // Registers only when the function has some.
    LocalRegisters local_registers(f.register_count);
    LocalRegisters* registers = f.register_count > 0 ? &local_registers : nullptr;

    act.avm1 = &rt;
    act.scope = local;
    act.constant_pool = f.constant_pool;
    act.this_value =
        (f.flags & (Avm1Function::PRELOAD_THIS | Avm1Function::SUPPRESS_THIS)) ? caller.this_value : this_value;
    act.callee = callee;
    act.registers = registers;
    act.base_object = base;
    act.collectable.on = collectable;

    auto& mc = caller.gc();
    DeferredLocals pending;
    if (wait) return run_waiting(act, f, callee, caller.callee, this_value, depth, args);
    if (!f.plain_call)
        detail::preload_registers(act, needs_local ? local : pennon_gc::Gc<Scope>(), caller.callee, callee, this_value,
                                  depth, args, pending);
    // Room for the waiting specials beside the parameters: made once the
    // call's cached reads hold entries of this object, they move none.
    if (needs_local && (pending.arguments || pending.super_object))
        local->values.ptr().write(mc).properties.reserve_entries(f.params.size() + 2);

    for (size_t i = 0; i < f.params.size(); ++i) {
        const Value v = i < args.size() ? args[i] : Value();
        const auto& [name, reg] = f.params[i];
        if (reg == 0) local->values.define_value(mc, name, v, 0);
        const uint8_t held = detail::param_register(f, i);
        if (held != 0 && registers && held < registers->count()) (*registers)[held] = v;
    }

    return run_body(act, f);
}

std::optional<Object> RuntimeHost::global_object(uint8_t swf_version) { return avm1_->env_for(swf_version).global; }

namespace detail {

Result<ActionOutcome> define_function(Activation& a, const types::Action& action, Frame& frame) {
    auto& mc = a.gc();
    Avm1Function f;
    f.swf_version = a.swf_version();
    f.data = frame.data;
    f.scope = a.scope;
    f.constant_pool = a.constant_pool;
    f.base_object = a.base_object;
    swf::SwfStr name;
    std::span<const uint8_t> body;
    if (const auto* d = action.get<types::DefineFunction>()) {
        name = d->name;
        body = d->actions;
        // Interned, as pushed names are: cached lookups of the call's own
        // variables compare them by identity.
        for (swf::SwfStr p : d->params) f.params.emplace_back(a.strings().intern(payload_text(a, p)).as_string(), 0);
    } else {
        const auto* d2 = action.get<types::DefineFunction2>();
        name = d2->name;
        body = d2->actions;
        f.register_count = d2->register_count;
        f.flags = d2->flags.bits;
        for (const auto& p : d2->params)
            f.params.emplace_back(a.strings().intern(payload_text(a, p.name)).as_string(), p.register_index);
    }
    for (const auto& p : f.params) f.has_named_param |= p.second == 0;
    {
        using F = Avm1Function;
        const uint16_t flags = f.flags;
        const bool arguments_local = !(flags & F::SUPPRESS_ARGUMENTS) && !(flags & F::PRELOAD_ARGUMENTS);
        const bool super_local = !(flags & F::SUPPRESS_SUPER) && !(flags & F::PRELOAD_SUPER);
        f.plain_call = (flags & (F::PRELOAD_THIS | F::PRELOAD_ARGUMENTS | F::PRELOAD_SUPER | F::PRELOAD_ROOT |
                                 F::PRELOAD_PARENT | F::PRELOAD_GLOBAL)) == 0 &&
                       (flags & F::SUPPRESS_ARGUMENTS) && (flags & F::SUPPRESS_SUPER);
        f.needs_locals = arguments_local || super_local || f.has_named_param;
    }
    const auto* base = frame.data->data();
    if (!body.empty() && body.data() >= base && body.data() + body.size() <= base + frame.data->size()) {
        f.start = frame.offset_of(body);
        f.end = f.start + body.size();
    } else {
        f.start = f.end = frame.data->size();
    }
    if (!name.empty()) f.name = payload_text(a, name);
    BodyUse use = body_use(a, body, a.constant_pool.get());
    if (action.kind == types::ActionKind::DefineFunction && names_in_registers(a, f, use)) {
        body = std::span<const uint8_t>(*f.data);
        use = body_use(a, body, a.constant_pool.get());
    }
    f.body_needs_locals = use.needs_locals;
    // `arguments` and `super` are made over a parameter of their name at
    // the call, so that every read of the name finds them (a cached one
    // would find the parameter while they wait).
    const bool names_special = std::any_of(f.params.begin(), f.params.end(), [](const auto& p) {
        return p.second == 0 && detail::may_name_deferred_local(p.first);
    });
    f.lazy_specials = !use.defines_functions && !names_special;
    {
        using F = Avm1Function;
        // `this` may be preloaded: it is register 1, before anything else.
        constexpr uint16_t preloads =
            F::PRELOAD_ARGUMENTS | F::PRELOAD_SUPER | F::PRELOAD_ROOT | F::PRELOAD_PARENT | F::PRELOAD_GLOBAL;
        f.specials_wait_only = f.lazy_specials && (f.flags & preloads) == 0;
    }
    f.needs_locals = f.needs_locals || f.body_needs_locals;
    f.params_wait = f.lazy_specials && !f.body_needs_locals && f.has_named_param && f.swf_version >= 7 &&
                    f.params.size() <= Avm1Function::kWaitingParams;
    if (f.named_registers) {
        f.params_in_registers = true;
    } else if (f.params_wait && action.kind == types::ActionKind::DefineFunction &&
               reads_params_only(a, use, f.params, a.constant_pool.get())) {
        f.params_in_registers = true;
        f.register_count = static_cast<uint8_t>(f.params.size() + 1);
        f.scope_free = f.lazy_specials && f.specials_wait_only && use.never_reaches_locals && !use.uses_registers;
    } else if (!f.has_named_param && (action.kind == types::ActionKind::DefineFunction2 || f.params.empty())) {
        // No parameter by name: a DefineFunction2's registers are its own.
        f.scope_free = f.lazy_specials && f.specials_wait_only && use.never_reaches_locals &&
                       (action.kind == types::ActionKind::DefineFunction2 || !use.uses_registers);
    }
    f.prepared_frame = f.specials_wait_only && !f.plain_call && !f.params_wait;
    f.waiting_frame = f.specials_wait_only && f.params_wait;
    f.registers_filled = fills_registers(f);
    f.params_from = consecutive_params_from(f);
    f.preloaded_frame = f.lazy_specials && !f.specials_wait_only && !f.plain_call && !f.params_wait &&
                        !f.has_named_param && !f.body_needs_locals && f.swf_version >= 6;
    {
        using F = Avm1Function;
        constexpr uint16_t others = F::PRELOAD_ARGUMENTS | F::PRELOAD_ROOT | F::PRELOAD_PARENT | F::PRELOAD_GLOBAL;
        f.super_frame = f.preloaded_frame && (f.flags & F::PRELOAD_SUPER) && (f.flags & F::SUPPRESS_ARGUMENTS) &&
                        (f.flags & others) == 0;
    }

    const GlobalEnv& env = a.avm1->env_for(a.swf_version());
    const Object prototype = Object::new_plain(a, Value::object(env.object_proto), 1);
    std::optional<Value> fn_proto;
    if (auto fn = env.global.get_data(pennon_wstr::WStr::from_latin1("Function"), a.swf_version());
        fn && fn->is_object()) {
        fn_proto = fn->get_object().get_data(pennon_wstr::WStr::from_latin1("prototype"), a.swf_version());
    }
    const AvmString fn_name = f.name;
    const auto record = pennon_gc::Gc<Avm1Function>::make(mc, std::move(f));
    const Object fobj = FunctionObject::build(mc, FunctionData::of_bytecode(record), fn_proto, prototype,
                                              a.common().str_constructor, a.common().str_prototype);
    if (fn_name) PENNON_TRY_VOID(define_local(a, fn_name, Value::object(fobj)));
    else stack_push(a, Value::object(fobj));
    return ActionOutcome::cont();
}

}  // namespace detail
}  // namespace pennon_core::avm1
