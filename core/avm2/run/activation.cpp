#include "core/avm2/run/activation.hpp"

#include <algorithm>

#include "base/panic.hpp"
#include "core/avm2/array_object.hpp"
#include "core/avm2/coerce.hpp"
#include "core/avm2/run/object_calls.hpp"
#include "core/avm2/run/xml_object.hpp"
#include "core/avm2/verify/op.hpp"
#include "core/common/phase_timer.hpp"
#include "wstr/utf8.hpp"

namespace pennon_core::avm2 {

namespace {

constexpr uint8_t kNeedArguments = 0x01;
constexpr uint8_t kSetDxns = 0x40;
constexpr uint8_t kNeedRest = 0x04;

bool is_builtin(Method m) noexcept { return m->unit && m->unit->builtin; }

// Declared parameters without a default value.
uint32_t required_params(Method m) {
    uint32_t n = 0;
    for (const ParamConfig& p : m->params) n += !p.default_value;
    return n;
}

Error arity_error(Avm2& mach, Method m, size_t given) {
    WString name;
    display_function(mach.cx.mc(), name, m);
    const WString expected = WString::from_utf8(std::to_string(required_params(m)));
    const WString got = WString::from_utf8(std::to_string(given));
    return Error::make(ErrorClass::ArgumentError, 1063, {name.as_wstr(), expected.as_wstr(), got.as_wstr()});
}

// Exact matches pass unchanged; others convert to the parameter's class.
Result<Value> coerce_param(Avm2& mach, Class cls, Value v) {
    if (!cls) return v;
    if (cls->builtin_type) {
        switch (*cls->builtin_type) {
            case BuiltinType::Int:
                if (v.kind() == Value::Kind::Integer) return v;
                break;
            case BuiltinType::Number:
                if (v.kind() == Value::Kind::Number) return v;
                break;
            case BuiltinType::Boolean:
                if (v.kind() == Value::Kind::Bool) return v;
                break;
            case BuiltinType::String:
                if (v.kind() == Value::Kind::String) return v;
                break;
            default: break;
        }
    }
    if (v.is_object() && v.as_object().ptr->instance_class == cls) return v;
    return coerce_value_to_type(mach, v, cls);
}

// The kind a parameter of class `cls` takes unchanged, as coerce_param passes it.
uint8_t exact_param_kind(Class cls) {
    using verify::VerifiedInfo;
    if (!cls) return VerifiedInfo::kAnyKind;
    if (!cls->builtin_type) return VerifiedInfo::kSlowKind;
    switch (*cls->builtin_type) {
        case BuiltinType::Int: return static_cast<uint8_t>(Value::Kind::Integer);
        case BuiltinType::Number: return static_cast<uint8_t>(Value::Kind::Number);
        case BuiltinType::Boolean: return static_cast<uint8_t>(Value::Kind::Bool);
        case BuiltinType::String: return static_cast<uint8_t>(Value::Kind::String);
        default: return VerifiedInfo::kSlowKind;
    }
}

// Writes the declared parameters from `out` on: given, converted, or defaults.
Result<void> coerce_and_setup_arguments(Avm2& mach, Method m, FunctionArgs args, Value* out) {
    const size_t p = m->params.size();
    const bool variadic = (m->abc_flags & (kNeedArguments | kNeedRest)) != 0;
    if (args.size() > p && !variadic && !m->unchecked) return fail(arity_error(mach, m, args.size()));
    for (size_t i = 0; i < p; ++i) {
        const Class cls = i < m->param_classes.size() ? m->param_classes[i] : Class();
        Value v;
        if (i < args.size()) {
            v = args[i];
        } else if (m->params[i].default_value) {
            v = *m->params[i].default_value;
        } else if (!m->unchecked) {
            return fail(arity_error(mach, m, args.size()));
        }
        auto c = PENNON_TRY(coerce_param(mach, cls, v));
        out[i] = c;
    }
    return {};
}

// The rest array or arguments object of a variadic method.
Value varargs_object(Avm2& mach, Method m, const Value* params, FunctionArgs args, FunctionObject callee) {
    const size_t p = m->params.size();
    std::vector<Value> all(params, params + p);
    for (size_t i = p; i < args.size(); ++i) all.push_back(args[i]);
    const bool rest = (m->abc_flags & kNeedRest) != 0;
    // The arguments object holds what was passed, not the defaults.
    if (!rest && args.size() < p) all.resize(args.size());
    std::vector<Value> items = rest ? std::vector<Value>(all.begin() + static_cast<ptrdiff_t>(p), all.end()) : all;
    const Object array = new_array(mach, std::move(items));
    if (!rest && callee) {
        const AvmString name = mach.cx.strings.intern_wstr(WStr::from_latin1("callee"));
        set_dynamic_property(mach.cx.mc(), array, name, Value::object(as_object(callee)));
        set_local_property_is_enumerable(mach.cx.mc(), array, name, false);
    }
    return Value::object(array);
}

Error stack_overflow() { return Error::make(ErrorClass::StackOverflowError, 1023, {}); }

}  // namespace

bool is_initializer(Method m) noexcept {
    const Class c = m->bound_class;
    if (!c || c->instance_init != m) return false;
    return c->is_c_class() || c->builtin_type == BuiltinType::ScriptGlobal;
}

Value Activation::global() const {
    if (outer.scopes && !outer.scopes->empty()) return outer.scopes->front().value;
    if (m.scopes.size() > scope_depth) return m.scopes[scope_depth].value;
    return Value::undefined();
}

Result<const verify::VerifiedInfo*> prepare_first_call(Avm2& m, Method method, const ScopeChain& outer,
                                                       ClassObject bound_super) {
    Context& cx = m.cx;
    if (!method->resolved) PENNON_TRY_VOID(resolve_info(cx, method));
    if (method->verified) return method->verified.downcast_unchecked<verify::VerifiedInfo>().get();
    verify::VerifyEnv env{cx, outer.domain, m.verify_classes, {}, {}};
    if (outer.scopes)
        for (const Scope& s : *outer.scopes)
            env.outer.push_back(
                {s.value.is_object() ? s.object().ptr->instance_class : primitive_class(m, s.value), s.with});
    env.bound_super = bound_super ? bound_super->i_class : Class();
    env.association_code = is_initializer(method) ? 1 : 0;
    env.optimize = m.optimize;
    env.swf_version = cx.swf_version;
    auto info = pennon_common::phase_timer::timed(pennon_common::phase_timer::Phase::MethodPrepare,
                                                  [&] { return verify::verify_method(env, method); });
    PENNON_TRY_VOID(info);
    // A nested call of the same method may have stored its result first.
    if (!method->verified) {
        const auto& body = method->unit->abc->method_bodies[*method->body];
        info->frame_slots = body.max_stack + body.num_locals;
        info->local_count = body.num_locals;
        info->builtin = is_builtin(method);
        info->initializer = is_initializer(method);
        // An unchecked function (untyped closure) given exactly its parameters
        // takes them as they are, like any other.
        info->plain_entry =
            !(method->abc_flags & (kNeedArguments | kNeedRest)) && method->params.size() + 1 <= info->local_count;
        for (size_t i = 0; i < method->params.size(); ++i)
            info->param_kinds.push_back(
                exact_param_kind(i < method->param_classes.size() ? method->param_classes[i] : Class()));
        if (info->plain_entry) info->plain_argc = static_cast<uint32_t>(info->param_kinds.size());
        info->pushes_scopes = std::any_of(info->code.begin(), info->code.end(), [](const verify::Op& op) {
            return op.code == verify::OpCode::PushScope || op.code == verify::OpCode::PushWith;
        });
        const auto stored = pennon_gc::Gc<verify::VerifiedInfo>::make(cx.mc(), std::move(*info));
        method.write(cx.mc()).verified = stored.erase();
    }
    return method->verified.downcast_unchecked<verify::VerifiedInfo>().get();
}

namespace {

// The part of a call after its frame is placed and its ops are known.
[[gnu::always_inline]] inline Result<Value> enter_frame(Avm2& m, Method method, const verify::VerifiedInfo& info,
                                                        FrameWindow frame, const ScopeChain& outer,
                                                        const Value& receiver, ClassObject bound_super,
                                                        FunctionArgs args, FunctionObject callee, bool collectable) {
    FrameGuard guard{m, frame, static_cast<uint32_t>(m.scopes.size())};
    const bool starts_run = m.calls.empty();
    // The operand slots of a run's first frame may hold what a collection
    // freed before the run (the conversions below may begin a run too).
    if (starts_run) [[unlikely]]
        m.stack.write_undefined(frame.first + info.local_count, frame.count - info.local_count);
    Activation act{m,
                   outer,
                   method,
                   frame,
                   m.stack.slots(frame),
                   info.local_count,
                   bound_super,
                   static_cast<uint32_t>(m.scopes.size()),
                   info.initializer};
    // The frame's registers are written here, once each: the receiver, the
    // arguments, and undefined in the rest.
    act.regs[0] = receiver;
    const bool exact = copy_exact_arguments(info, args, act.regs + 1);
    for (uint32_t i = exact ? static_cast<uint32_t>(args.size()) + 1 : 1; i < info.local_count; ++i)
        act.regs[i] = Value::undefined();
    if (exact) [[likely]] {
        // Nothing to convert and no rest or arguments object.
    } else if (!method->params.empty() || !args.empty()) {
        if (method->params.size() + 1 > info.local_count) return fail(make_corrupt_error());
        PENNON_TRY_VOID(coerce_and_setup_arguments(m, method, args, act.regs + 1));
    }
    if (!info.plain_entry && (method->abc_flags & (kNeedArguments | kNeedRest))) [[unlikely]] {
        const size_t slot = method->params.size() + 1;
        if (slot >= info.local_count) return fail(make_corrupt_error());
        act.regs[slot] = varargs_object(m, method, act.regs + 1, args, callee);
    }
    CallStackEntry entry(m.calls, method);
    if (entry.starts_run()) m.begin_run();
    // A run's first loop is collectable.
    act.collectable = collectable || starts_run;
    if (method->abc_flags & kSetDxns) [[unlikely]] {
        // A method that sets a default XML namespace starts without one, and
        // its caller's comes back however it ends.
        XmlState& xml = xml_state(m);
        struct Restore {
            XmlState& xml;
            std::optional<e4x::Text> saved;
            ~Restore() { xml.default_namespace = std::move(saved); }
        } restore{xml, std::exchange(xml.default_namespace, std::nullopt)};
        return run_actions(act, info);
    }
    return run_actions(act, info);
}

}  // namespace

Result<Value> exec_bytecode(Avm2& m, Method method, const ScopeChain& outer, const Value& receiver,
                            ClassObject bound_super, FunctionArgs args, FunctionObject callee) {
    // Taken first: the argument conversions below may call methods of their own.
    const bool collectable = m.take_collectable_call();
    // Calls after the first: the shape is kept with the verified ops.
    if (method->verified) [[likely]] {
        const auto* info = method->verified.downcast_unchecked<verify::VerifiedInfo>().get();
        if (m.stack_check && m.stack_check->below_soft_line() && (!info->builtin || m.stack_check->below_hard_line()))
            return fail(stack_overflow());
        FrameWindow frame;
        if (!m.stack.place_frame_unwritten(info->frame_slots, frame)) [[unlikely]] {
            auto placed = PENNON_TRY(m.stack.place_bytecode_frame(info->frame_slots, info->local_count, info->builtin));
            frame = placed;
        }
        return enter_frame(m, method, *info, frame, outer, receiver, bound_super, args, callee, collectable);
    }
    const bool builtin = is_builtin(method);
    if (m.stack_check && m.stack_check->below_soft_line() && (!builtin || m.stack_check->below_hard_line()))
        return fail(stack_overflow());
    const auto& abc = *method->unit->abc;
    if (!method->body || *method->body >= abc.method_bodies.size()) {
        WString name;
        display_function(m.cx.mc(), name, method);
        return fail(Error::make(ErrorClass::VerifyError, 1001, {name.as_wstr()}));
    }
    const auto& body = abc.method_bodies[*method->body];
    const uint64_t size = uint64_t{body.max_stack} + uint64_t{body.num_locals};
    if (size > kValueStackCapacity) return fail(m.stack.value_stack_overflow());
    auto frame = PENNON_TRY(m.stack.place_bytecode_frame(static_cast<uint32_t>(size), body.num_locals, builtin));
    if (method->association == MethodData::Association::None) pennon::panic("Association should be initialized");
    const verify::VerifiedInfo* info = nullptr;
    {
        // Verification runs with the frame placed; it is given back if that fails.
        struct Release {
            Avm2& m;
            FrameWindow f;
            bool armed = true;
            ~Release() {
                if (armed) m.stack.release(f);
            }
        } release{m, frame};
        auto r = PENNON_TRY(prepare_first_call(m, method, outer, bound_super));
        info = r;
        release.armed = false;
    }
    return enter_frame(m, method, *info, frame, outer, receiver, bound_super, args, callee, collectable);
}

namespace {

// One argument as coerce_param gives it when that needs no call and raises
// nothing: unchanged, an int widened to a Number, or an int as a uint.
[[gnu::always_inline]] inline bool plain_native_argument(const Value& v, Class cls, Value* out) noexcept {
    // Values are rebuilt from their parts: the caller most often has just
    // written them in parts, and a whole-value read of those would stall.
    const auto kind = v.kind();
    const auto type = cls && cls->builtin_type ? *cls->builtin_type : BuiltinType::Object;
    if (kind == Value::Kind::Integer) {
        const int32_t i = v.as_integer();
        if (!cls || type == BuiltinType::Int) {
            *out = Value::integer(i);
        } else if (type == BuiltinType::Number) {
            *out = Value::number(i);
        } else if (type == BuiltinType::Uint) {
            // A uint past int's range is kept as a Number.
            *out = i >= 0 ? Value::integer(i) : Value::number(static_cast<uint32_t>(i));
        } else {
            return false;
        }
    } else if (kind == Value::Kind::Number && (!cls || type == BuiltinType::Number)) {
        *out = Value::number(v.as_number());
    } else if (kind == Value::Kind::Bool && (!cls || type == BuiltinType::Boolean)) {
        *out = Value::boolean(v.as_bool());
    } else if (kind == Value::Kind::String && (!cls || type == BuiltinType::String)) {
        *out = Value::string(v.as_string());
    } else if (!cls || (kind == Value::Kind::Object && v.as_object().ptr->instance_class == cls)) {
        *out = v;
    } else {
        return false;
    }
    return true;
}

// The declared parameters written to `out` when each given argument, and
// the default of each one left out, needs nothing more than the above.
// False when one needs more, or a parameter left out has no default.
bool copy_plain_native_arguments(Method method, FunctionArgs args, Value* out) noexcept {
    const size_t p = method->params.size();
    const size_t typed = method->param_classes.size();
    for (size_t i = 0; i < p; ++i) {
        const Class cls = i < typed ? method->param_classes[i] : Class();
        const Value* v = nullptr;
        if (i < args.size()) {
            v = &args[i];
        } else if (const auto& d = method->params[i].default_value) {
            v = &*d;
        } else {
            return false;
        }
        if (!plain_native_argument(*v, cls, out + i)) return false;
    }
    return true;
}

}  // namespace

Result<Value> exec_native(Avm2& m, Method method, NativeMethod fn, const ScopeChain& outer, Value receiver,
                          ClassObject bound_super, FunctionArgs args) {
    (void)outer;
    (void)bound_super;
    // A native's calls are never collectable.
    m.collectable_call = false;
    if (m.stack_check && m.stack_check->below_hard_line()) return fail(stack_overflow());
    const uint32_t p = static_cast<uint32_t>(method->params.size());
    const bool variadic = (method->abc_flags & (kNeedArguments | kNeedRest)) != 0;
    const uint32_t a = static_cast<uint32_t>(args.size());
    const uint32_t rest = variadic && p <= a && a <= 16 ? a - p : 0;
    std::optional<FrameWindow> frame = m.stack.place_native_frame_fast(p + rest);
    if (!frame) [[unlikely]] {
        auto placed = PENNON_TRY(m.stack.place_native_frame(p + rest));
        frame = placed;
    }
    FrameGuard guard{m, *frame, static_cast<uint32_t>(m.scopes.size())};
    if (!method->resolved) PENNON_TRY_VOID(resolve_info(m.cx, method));
    Value* slots = m.stack.slots(*frame);
    // The conversions below may begin a run that collects, which sees these slots.
    if (m.calls.empty()) [[unlikely]]
        m.stack.write_undefined(frame->first, frame->count);
    // Most calls pass their parameters, or leave out some with defaults, in
    // kinds that need no conversion calls: no arity error can come of them.
    if (!variadic && a <= p && copy_plain_native_arguments(method, args, slots)) {
        CallStackEntry entry(m.calls, method);
        if (entry.starts_run()) m.begin_run();
        return with_raise_stack(m, fn(m.cx, receiver, FunctionArgs(slots, p)));
    }
    if (p != 0 || a != 0) PENNON_TRY_VOID(coerce_and_setup_arguments(m, method, args, slots));
    CallStackEntry entry(m.calls, method);
    if (entry.starts_run()) m.begin_run();
    if (variadic && a > p + rest) {
        std::vector<Value> all(slots, slots + p);
        all.insert(all.end(), args.begin() + p, args.end());
        return with_raise_stack(m, fn(m.cx, receiver, all));
    }
    for (uint32_t i = 0; i < rest; ++i) slots[p + i] = args[p + i];
    return with_raise_stack(m, fn(m.cx, receiver, FunctionArgs(slots, p + rest)));
}

Error unbound_native_error(Avm2& m, Method method) {
    WString name;
    display_function(m.cx.mc(), name, method);
    return Error::host("no host function is bound to the native method " +
                       pennon_wstr::WStrToUtf8(name.as_wstr()).to_utf8_lossy().into_string());
}

}  // namespace pennon_core::avm2
