// The loop over a method's verified ops. Locals, stack and branch ops run
// here with inline fast paths; every other op runs out of line (ops.hpp).
// Errors go to the method's handlers, then out to the caller.
#include <cmath>
#include <optional>

#include "core/avm2/coerce.hpp"
#include "core/avm2/domain.hpp"
#include "core/avm2/run/ops.hpp"
#include "core/avm2/vtable.hpp"

namespace pennon_core::avm2 {

using verify::CompareKind;
using verify::Op;
using verify::OpCode;

namespace {

bool truthy(Value v) noexcept {
    switch (v.kind()) {
        case Value::Kind::Bool: return v.as_bool();
        case Value::Kind::Integer: return v.as_integer() != 0;
        default: return coerce_to_boolean(v);
    }
}

// A Number whose value an int holds exactly (not -0) becomes an Integer.
Value normalised(double d) noexcept {
    if (d >= -2147483648.0 && d <= 2147483647.0) {
        const auto i = static_cast<int32_t>(d);
        if (static_cast<double>(i) == d && !(i == 0 && std::signbit(d))) return Value::integer(i);
    }
    return Value::number(d);
}

}  // namespace

Result<Value> run_actions(Activation& act, const verify::VerifiedInfo& info) {
    Avm2& m = act.m;
    if (auto r = m.time_check(); !r) return fail(std::move(r.error()));
    const Op* const code = info.code.data();
    Value* const regs = act.regs;
    Value* const base = regs + act.register_count;
    Value* sp = base;
    uint32_t pc = 0;
    std::optional<Error> err;

#define PENNON_CHECK(expr)                          \
    do {                                            \
        auto&& check_ = (expr);                     \
        if (!check_) [[unlikely]] {                 \
            err.emplace(std::move(check_.error())); \
            goto on_error;                          \
        }                                           \
    } while (0)
#define PENNON_BRANCH(target)                              \
    do {                                                   \
        const uint32_t t_ = static_cast<uint32_t>(target); \
        if (t_ <= pc) PENNON_CHECK(m.time_check());        \
        pc = t_;                                           \
        goto next_op;                                      \
    } while (0)

    for (;;) {
    next_op : {
        const Op& op = code[pc];
        switch (op.code) {
            case OpCode::Nop:
            case OpCode::Bkpt:
            case OpCode::BkptLine:
            case OpCode::CoerceA:
            case OpCode::Debug:
            case OpCode::DebugFile:
            case OpCode::DebugLine:
            case OpCode::Timestamp: break;

            case OpCode::Dup:
                *sp = sp[-1];
                ++sp;
                break;
            case OpCode::Pop: --sp; break;
            case OpCode::Swap: std::swap(sp[-1], sp[-2]); break;
            case OpCode::GetLocal: *sp++ = regs[op.a]; break;
            case OpCode::GetLocalPair:
                sp[0] = regs[op.a];
                sp[1] = regs[op.b_lo()];
                sp += 2;
                break;
            case OpCode::SetLocal: regs[op.a] = *--sp; break;
            case OpCode::StoreLocal: regs[op.a] = sp[-1]; break;
            case OpCode::Kill: regs[op.a] = Value::undefined(); break;
            case OpCode::IncLocalI:
            case OpCode::DecLocalI: {
                const Value v = regs[op.a];
                int32_t i;
                if (v.kind() == Value::Kind::Integer) {
                    i = v.as_integer();
                } else {
                    auto n = to_number_full(m, v);
                    PENNON_CHECK(n);
                    i = f64_to_i32(*n);
                }
                const uint32_t u = static_cast<uint32_t>(i) + (op.code == OpCode::IncLocalI ? 1u : ~0u);
                regs[op.a] = Value::integer(static_cast<int32_t>(u));
                break;
            }
            case OpCode::IncLocal:
            case OpCode::DecLocal: {
                auto n = to_number_full(m, regs[op.a]);
                PENNON_CHECK(n);
                regs[op.a] = Value::number(*n + (op.code == OpCode::IncLocal ? 1.0 : -1.0));
                break;
            }

            case OpCode::PushInt: *sp++ = Value::integer(op.i32()); break;
            case OpCode::PushUint:
                *sp++ = op.a < 0x8000'0000u ? Value::integer(static_cast<int32_t>(op.a)) : Value::number(op.a);
                break;
            case OpCode::PushDouble: *sp++ = Value::number(op.f64()); break;
            case OpCode::PushString:
                *sp++ = Value::string(AvmString(pennon_gc::Gc<pennon_common::avm_string::AvmStringRepr>::from_ptr(
                    op.ref<pennon_common::avm_string::AvmStringRepr>())));
                break;
            case OpCode::PushTrue: *sp++ = Value::boolean(true); break;
            case OpCode::PushFalse: *sp++ = Value::boolean(false); break;
            case OpCode::PushNull: *sp++ = Value::null(); break;
            case OpCode::PushUndefined: *sp++ = Value::undefined(); break;

            case OpCode::Add: {
                const Value a = sp[-2], b = sp[-1];
                if (a.kind() == Value::Kind::Integer && b.kind() == Value::Kind::Integer) {
                    int32_t r;
                    if (!__builtin_add_overflow(a.as_integer(), b.as_integer(), &r)) {
                        sp[-2] = Value::integer(r);
                    } else {
                        sp[-2] = Value::number(double(a.as_integer()) + double(b.as_integer()));
                    }
                    --sp;
                    break;
                }
                if (a.is_numeric() && b.is_numeric()) {
                    sp[-2] = Value::number(a.numeric() + b.numeric());
                    --sp;
                    break;
                }
                PENNON_CHECK(ops::add(act, sp));
                break;
            }
            case OpCode::Subtract: {
                const Value a = sp[-2], b = sp[-1];
                if (a.kind() == Value::Kind::Integer && b.kind() == Value::Kind::Integer) {
                    int32_t r;
                    if (!__builtin_sub_overflow(a.as_integer(), b.as_integer(), &r)) {
                        sp[-2] = Value::integer(r);
                    } else {
                        sp[-2] = Value::number(double(a.as_integer()) - double(b.as_integer()));
                    }
                    --sp;
                    break;
                }
                if (a.is_numeric() && b.is_numeric()) {
                    sp[-2] = Value::number(a.numeric() - b.numeric());
                    --sp;
                    break;
                }
                PENNON_CHECK(ops::arith(act, sp, op));
                break;
            }
            case OpCode::AddI:
            case OpCode::SubtractI:
            case OpCode::MultiplyI: {
                const Value a = sp[-2], b = sp[-1];
                if (a.kind() == Value::Kind::Integer && b.kind() == Value::Kind::Integer) {
                    const uint32_t x = static_cast<uint32_t>(a.as_integer()), y = static_cast<uint32_t>(b.as_integer());
                    const uint32_t r = op.code == OpCode::AddI ? x + y : op.code == OpCode::SubtractI ? x - y : x * y;
                    sp[-2] = Value::integer(static_cast<int32_t>(r));
                    --sp;
                    break;
                }
                PENNON_CHECK(ops::arith(act, sp, op));
                break;
            }
            case OpCode::Multiply:
            case OpCode::MultiplyByInt:
            case OpCode::MultiplyByDouble:
            case OpCode::Divide:
            case OpCode::Modulo: PENNON_CHECK(ops::arith(act, sp, op)); break;
            case OpCode::BitAnd:
            case OpCode::BitOr:
            case OpCode::BitXor:
            case OpCode::LShift:
            case OpCode::RShift:
            case OpCode::URShift: {
                const Value a = sp[-2], b = sp[-1];
                if (a.kind() == Value::Kind::Integer && b.kind() == Value::Kind::Integer) {
                    const int32_t x = a.as_integer();
                    const uint32_t y = static_cast<uint32_t>(b.as_integer());
                    switch (op.code) {
                        case OpCode::BitAnd: sp[-2] = Value::integer(x & static_cast<int32_t>(y)); break;
                        case OpCode::BitOr: sp[-2] = Value::integer(x | static_cast<int32_t>(y)); break;
                        case OpCode::BitXor: sp[-2] = Value::integer(x ^ static_cast<int32_t>(y)); break;
                        case OpCode::LShift:
                            sp[-2] = Value::integer(static_cast<int32_t>(static_cast<uint32_t>(x) << (y & 31)));
                            break;
                        case OpCode::RShift: sp[-2] = Value::integer(x >> (y & 31)); break;
                        default: {
                            const uint32_t u = static_cast<uint32_t>(x) >> (y & 31);
                            sp[-2] = u < 0x8000'0000u ? Value::integer(static_cast<int32_t>(u)) : Value::number(u);
                        }
                    }
                    --sp;
                    break;
                }
                PENNON_CHECK(ops::arith(act, sp, op));
                break;
            }
            case OpCode::IncrementI:
            case OpCode::DecrementI:
                if (sp[-1].kind() == Value::Kind::Integer) {
                    const uint32_t u =
                        static_cast<uint32_t>(sp[-1].as_integer()) + (op.code == OpCode::IncrementI ? 1u : ~0u);
                    sp[-1] = Value::integer(static_cast<int32_t>(u));
                    break;
                }
                PENNON_CHECK(ops::unary(act, sp, op));
                break;
            case OpCode::Increment:
            case OpCode::Decrement:
                if (sp[-1].is_numeric()) {
                    sp[-1] = normalised(sp[-1].numeric() + (op.code == OpCode::Increment ? 1.0 : -1.0));
                    break;
                }
                PENNON_CHECK(ops::unary(act, sp, op));
                break;
            case OpCode::Negate:
            case OpCode::NegateI:
            case OpCode::BitNot:
            case OpCode::Sxi1:
            case OpCode::Sxi8:
            case OpCode::Sxi16: PENNON_CHECK(ops::unary(act, sp, op)); break;

            case OpCode::CoerceB: sp[-1] = Value::boolean(truthy(sp[-1])); break;
            case OpCode::Not: sp[-1] = Value::boolean(!truthy(sp[-1])); break;
            case OpCode::CoerceI:
                if (sp[-1].kind() == Value::Kind::Integer) break;
                PENNON_CHECK(ops::convert(act, sp, op));
                break;
            case OpCode::CoerceD:
                if (sp[-1].kind() == Value::Kind::Number) break;
                if (sp[-1].kind() == Value::Kind::Integer) {
                    sp[-1] = Value::number(sp[-1].as_integer());
                    break;
                }
                PENNON_CHECK(ops::convert(act, sp, op));
                break;
            case OpCode::CoerceU:
            case OpCode::CoerceS:
            case OpCode::CoerceO:
            case OpCode::ConvertO:
            case OpCode::ConvertS:
            case OpCode::Coerce:
            case OpCode::CoerceSwapPop:
            case OpCode::CoerceBSwapPop:
            case OpCode::CoerceDSwapPop:
            case OpCode::CoerceISwapPop:
            case OpCode::CoerceUSwapPop:
            case OpCode::ConvertSSwapPop: PENNON_CHECK(ops::convert(act, sp, op)); break;

            case OpCode::Equals:
            case OpCode::StrictEquals:
            case OpCode::LessThan:
            case OpCode::LessEquals:
            case OpCode::GreaterThan:
            case OpCode::GreaterEquals: {
                static constexpr CompareKind kinds[] = {CompareKind::Equals,      CompareKind::StrictEquals,
                                                        CompareKind::LessThan,    CompareKind::LessEquals,
                                                        CompareKind::GreaterThan, CompareKind::GreaterEquals};
                const int k = op.code == OpCode::Equals         ? 0
                              : op.code == OpCode::StrictEquals ? 1
                              : op.code == OpCode::LessThan     ? 2
                              : op.code == OpCode::LessEquals   ? 3
                              : op.code == OpCode::GreaterThan  ? 4
                                                                : 5;
                auto r = ops::compare(act, kinds[k], sp[-2], sp[-1]);
                PENNON_CHECK(r);
                sp[-2] = Value::boolean(*r);
                --sp;
                break;
            }
            case OpCode::CompareNumbers: {
                auto r = ops::compare_numbers(act, static_cast<CompareKind>(op.f0), op.f1, sp[-2], sp[-1]);
                PENNON_CHECK(r);
                sp[-2] = Value::boolean(*r);
                --sp;
                break;
            }
            case OpCode::CompareLocalInt: {
                auto r = ops::compare_numbers(act, static_cast<CompareKind>(op.f0), op.f1, regs[op.a],
                                              Value::integer(static_cast<int32_t>(op.b_lo())));
                PENNON_CHECK(r);
                *sp++ = Value::boolean(*r);
                break;
            }
            case OpCode::TypeOf: sp[-1] = ops::type_of(act, sp[-1]); break;

            case OpCode::Jump: PENNON_BRANCH(op.b);
            case OpCode::PopJump: --sp; PENNON_BRANCH(op.b);
            case OpCode::IfTrue:
                if (truthy(*--sp)) PENNON_BRANCH(op.b);
                break;
            case OpCode::IfFalse:
                if (!truthy(*--sp)) PENNON_BRANCH(op.b);
                break;
            case OpCode::IfOrPop:
                if (truthy(sp[-1]) == (op.f2 != 0)) {
                    pc = static_cast<uint32_t>(op.b);
                    goto next_op;
                }
                --sp;
                break;
            case OpCode::IfCompare: {
                sp -= 2;
                auto r = ops::compare_numbers(act, static_cast<CompareKind>(op.f0), op.f1, sp[0], sp[1]);
                PENNON_CHECK(r);
                if (*r == (op.f2 != 0)) PENNON_BRANCH(op.b);
                break;
            }
            case OpCode::IfCompareLocalInt: {
                auto r = ops::compare_numbers(act, static_cast<CompareKind>(op.f0), true, regs[op.a],
                                              Value::integer(static_cast<int32_t>(op.b_lo())));
                PENNON_CHECK(r);
                if (*r == (op.f2 != 0)) PENNON_BRANCH(op.b_hi());
                break;
            }
            case OpCode::IfCompareLocals: {
                auto r = ops::compare_numbers(act, static_cast<CompareKind>(op.f0), op.f1, regs[op.a], regs[op.b_lo()]);
                PENNON_CHECK(r);
                if (*r == (op.f2 != 0)) PENNON_BRANCH(op.b_hi());
                break;
            }
            case OpCode::LookupSwitch: {
                const auto& sw = *op.ref<verify::LookupSwitchData>();
                const Value v = *--sp;
                const int32_t i = v.kind() == Value::Kind::Integer  ? v.as_integer()
                                  : v.kind() == Value::Kind::Number ? f64_to_i32(v.as_number())
                                                                    : -1;
                const uint64_t target =
                    i < 0 || static_cast<size_t>(i) >= sw.cases.size() ? sw.default_target : sw.cases[i];
                PENNON_BRANCH(target);
            }

            case OpCode::ReturnValue: {
                Value v = sp[-1];
                if (const ClassData* c = op.ref<ClassData>()) {
                    auto r = coerce_value_to_type(m, v, Class::from_ptr(c));
                    PENNON_CHECK(r);
                    v = *r;
                }
                return v;
            }
            case OpCode::ReturnVoid: return ops::return_void_value(op.ref<ClassData>());
            case OpCode::Throw: {
                const Value v = *--sp;
                if (v.is_object() && v.as_object().kind == ObjectKind::ErrorObject) {
                    err.emplace(Error::from_error_object(v));
                } else {
                    // Other values keep the innermost 64 calls for their trace.
                    const auto calls = m.calls.methods();
                    err.emplace(Error::from_thrown_value(v, calls.subspan(calls.size() > 64 ? calls.size() - 64 : 0)));
                }
                goto on_error;
            }

            case OpCode::GetSlot: {
                const Value r = sp[-1];
                if (!r.is_object()) [[unlikely]] {
                    err.emplace(null_receiver_error(m, r, nullptr));
                    goto on_error;
                }
                sp[-1] = r.as_object().ptr->slots[op.b];
                break;
            }
            case OpCode::GetLocalSlot: {
                const Value r = regs[op.a];
                if (!r.is_object()) [[unlikely]] {
                    err.emplace(null_receiver_error(m, r, nullptr));
                    goto on_error;
                }
                *sp++ = r.as_object().ptr->slots[op.b];
                break;
            }
            case OpCode::SetSlot:
            case OpCode::SetSlotCoerceI:
            case OpCode::SetSlotNoCoerce:
            case OpCode::SetGlobalSlot: PENNON_CHECK(ops::slot_op(act, sp, op)); break;

            case OpCode::GetScopeObject: *sp++ = Value::object(m.scopes[act.scope_depth + op.b].object); break;
            case OpCode::GetOuterScope: *sp++ = Value::object((*act.outer.scopes)[op.b].object); break;
            case OpCode::PushScope: PENNON_CHECK(ops::push_scope(act, sp, false)); break;
            case OpCode::PushWith: PENNON_CHECK(ops::push_scope(act, sp, true)); break;
            case OpCode::PopScope:
                if (m.scopes.size() > act.scope_depth) m.scopes.pop_back();
                break;

            case OpCode::GetProperty:
            case OpCode::GetPropertyDynamic:
            case OpCode::GetPropertyLate: PENNON_CHECK(ops::get_property(act, sp, op)); break;
            case OpCode::SetProperty:
            case OpCode::SetPropertyDynamic:
            case OpCode::SetPropertyLate: PENNON_CHECK(ops::set_property(act, sp, op)); break;
            case OpCode::InitProperty: PENNON_CHECK(ops::init_property(act, sp, op)); break;
            case OpCode::DeleteProperty: PENNON_CHECK(ops::delete_property(act, sp, op)); break;
            case OpCode::GetSuper: PENNON_CHECK(ops::get_super(act, sp, op)); break;
            case OpCode::SetSuper: PENNON_CHECK(ops::set_super(act, sp, op)); break;
            case OpCode::FindDef:
            case OpCode::FindProperty:
            case OpCode::FindPropStrict: PENNON_CHECK(ops::find(act, sp, op)); break;
            case OpCode::AsType:
            case OpCode::AsTypeLate:
            case OpCode::IsType:
            case OpCode::IsTypeLate:
            case OpCode::InstanceOf:
            case OpCode::In:
            case OpCode::ApplyType:
            case OpCode::CheckFilter: PENNON_CHECK(ops::type_op(act, sp, op)); break;
            case OpCode::HasNext:
            case OpCode::HasNext2:
            case OpCode::NextName:
            case OpCode::NextValue: PENNON_CHECK(ops::enumerate(act, sp, op)); break;
            case OpCode::Lf32:
            case OpCode::Lf64:
            case OpCode::Li8:
            case OpCode::Li16:
            case OpCode::Li32:
            case OpCode::Sf32:
            case OpCode::Sf64:
            case OpCode::Si8:
            case OpCode::Si16:
            case OpCode::Si32: PENNON_CHECK(ops::domain_memory(act, sp, op)); break;
            case OpCode::PushNamespace:
            case OpCode::Dxns:
            case OpCode::DxnsLate:
            case OpCode::EscXAttr:
            case OpCode::EscXElem:
            case OpCode::GetDescendants: PENNON_CHECK(ops::misc(act, sp, op)); break;

            case OpCode::CallMethod: {
                // A bytecode method of an object's vtable, called straight.
                Value* const args = sp - op.a;
                const Value recv = args[-1];
                if (recv.is_object()) {
                    const VTable vt = recv.as_object().ptr->vtable;
                    if (vt && static_cast<uint32_t>(op.b) < vt->method_count()) {
                        const BoundMethod& b = vt->method(static_cast<uint32_t>(op.b));
                        if (!b.method->is_native && b.scope) {
                            auto r = exec_bytecode(m, b.method, *b.scope, recv, b.super_object,
                                                   FunctionArgs(args, op.a), FunctionObject());
                            sp = args - 1;
                            PENNON_CHECK(r);
                            if (op.f0) *sp++ = *r;
                            break;
                        }
                    }
                }
                PENNON_CHECK(ops::call(act, sp, op));
                break;
            }
            case OpCode::GetScriptGlobal: {
                const Script s = Script::from_ptr(op.ref<ScriptData>());
                if (!s->initialized) [[unlikely]]
                    PENNON_CHECK(ops::get_script_global(act, sp, op));
                else *sp++ = Value::object(s->global);
                break;
            }
            case OpCode::Call:
            case OpCode::CallNative:
            case OpCode::CallNativeWithDefaults:
            case OpCode::CallProperty:
            case OpCode::CallPropLex:
            case OpCode::CallPropVoid:
            case OpCode::CallStatic:
            case OpCode::CallSuper: PENNON_CHECK(ops::call(act, sp, op)); break;
            case OpCode::Construct:
            case OpCode::ConstructProp:
            case OpCode::ConstructSlot:
            case OpCode::ConstructSuper: PENNON_CHECK(ops::construct(act, sp, op)); break;
            case OpCode::NewObject:
            case OpCode::NewArray:
            case OpCode::NewActivation:
            case OpCode::NewCatch:
            case OpCode::NewFunction:
            case OpCode::NewClass: PENNON_CHECK(ops::create(act, sp, op)); break;
        }
        ++pc;
        continue;
    }
    on_error : {
        // Host errors pass every handler.
        if (!err->is_script()) return fail(std::move(*err));
        const Value thrown = error_to_value(m, *err);
        bool caught = false;
        for (const verify::Exception& e : info.exceptions) {
            if (pc < e.from || pc >= e.to) continue;
            if (e.target_class && !value_is_of_type(thrown, e.target_class)) continue;
            sp = base;
            *sp++ = thrown;
            if (m.scopes.size() > act.scope_depth) m.scopes.resize(act.scope_depth);
            pc = e.target;
            caught = true;
            break;
        }
        if (!caught) return fail(std::move(*err));
        err.reset();
    }
    }
#undef PENNON_CHECK
#undef PENNON_BRANCH
}

}  // namespace pennon_core::avm2
