#include "core/avm2/run/decision.hpp"

#include "core/avm2/class.hpp"
#include "core/avm2/run/object_calls.hpp"

namespace pennon_core::avm2 {

using verify::CompareKind;
using verify::OpCode;

// Follows every path through the ops from the entry with the operand stack
// each op leaves, and gives up at the first op that could do more than
// compare parameters, push a constant, jump forward or return.
class Decision::Builder {
public:
    Builder(Avm2& m, const verify::VerifiedInfo& info) : m_(m), info_(info) {}

    std::optional<Decision> build() {
        Decision d;
        if (!path(d, 0, {})) return std::nullopt;
        return d;
    }

private:
    // What an operand stack entry holds: a parameter's register or a constant.
    struct Operand {
        std::optional<uint32_t> reg;
        Value constant;
    };
    // Steps, however many paths lead to the same op: a small bound.
    static constexpr size_t kMaxSteps = 32;
    static constexpr size_t kMaxOps = 256;

    // A register whose value is a number of the kind the plain entry gave it.
    bool number_register(uint32_t r) const {
        if (r == 0 || r > info_.param_kinds.size()) return false;
        const uint8_t k = info_.param_kinds[r - 1];
        return k == static_cast<uint8_t>(Value::Kind::Number) || k == static_cast<uint8_t>(Value::Kind::Integer);
    }

    // The value ReturnValue gives for a constant: the return class's
    // conversion of a number to a number has nothing to run.
    std::optional<Value> returned(Value v, const ClassData* c) {
        if (!c) return v;
        if (!c->builtin_type) return std::nullopt;
        switch (*c->builtin_type) {
            case BuiltinType::Int:
            case BuiltinType::Uint:
            case BuiltinType::Number: break;
            default: return std::nullopt;
        }
        auto r = coerce_value_to_type(m_, v, Class::from_ptr(c));
        if (!r) return std::nullopt;
        return *r;
    }

    uint32_t add(Decision& d, Step s) {
        d.steps_.push_back(s);
        return static_cast<uint32_t>(d.steps_.size() - 1);
    }

    // The step that the ops from `pc` make with the operand stack `stack`;
    // false when they do more than a decision.
    bool path(Decision& d, uint32_t pc, std::vector<Operand> stack) {
        const auto& code = info_.code;
        for (;; ++pc) {
            if (pc >= code.size() || ++ops_ > kMaxOps || d.steps_.size() >= kMaxSteps) return false;
            const verify::Op& op = code[pc];
            switch (op.code) {
                case OpCode::Nop:
                case OpCode::Bkpt:
                case OpCode::BkptLine:
                case OpCode::CoerceA:
                case OpCode::Debug:
                case OpCode::DebugFile:
                case OpCode::DebugLine:
                case OpCode::Timestamp: break;
                case OpCode::PushInt: stack.push_back({std::nullopt, Value::integer(op.i32())}); break;
                case OpCode::PushDouble: stack.push_back({std::nullopt, Value::number(op.f64())}); break;
                case OpCode::GetLocal:
                    if (!number_register(op.a)) return false;
                    stack.push_back({op.a, {}});
                    break;
                case OpCode::GetLocalPair:
                    if (!number_register(op.a) || !number_register(op.b_lo())) return false;
                    stack.push_back({op.a, {}});
                    stack.push_back({op.b_lo(), {}});
                    break;
                case OpCode::Jump:
                    // Forward only: a loop would count time checks.
                    if (op.b <= pc) return false;
                    pc = static_cast<uint32_t>(op.b) - 1;
                    break;
                case OpCode::ReturnValue: {
                    if (stack.empty() || stack.back().reg) return false;
                    auto v = returned(stack.back().constant, op.ref<ClassData>());
                    if (!v) return false;
                    Step leaf;
                    leaf.leaf = true;
                    leaf.value = *v;
                    add(d, leaf);
                    return true;
                }
                case OpCode::IfCompareLocals:
                case OpCode::IfCompare: {
                    Step test;
                    test.kind = static_cast<CompareKind>(op.f0);
                    test.when = op.f2 != 0;
                    uint64_t target;
                    if (op.code == OpCode::IfCompareLocals) {
                        if (!number_register(op.a) || !number_register(op.b_lo())) return false;
                        test.x = op.a;
                        test.y = op.b_lo();
                        target = op.b_hi();
                    } else {
                        if (stack.size() < 2 || !stack.end()[-2].reg || !stack.back().reg) return false;
                        test.x = *stack.end()[-2].reg;
                        test.y = *stack.back().reg;
                        stack.resize(stack.size() - 2);
                        target = op.b;
                    }
                    if (target <= pc) return false;
                    const uint32_t at = add(d, test);
                    d.steps_[at].then = static_cast<uint32_t>(d.steps_.size());
                    if (!path(d, static_cast<uint32_t>(target), stack)) return false;
                    d.steps_[at].otherwise = static_cast<uint32_t>(d.steps_.size());
                    return path(d, pc + 1, std::move(stack));
                }
                default: return false;
            }
        }
    }

    Avm2& m_;
    const verify::VerifiedInfo& info_;
    size_t ops_ = 0;
};

std::optional<Decision> Decision::of(Avm2& m, const verify::VerifiedInfo& info) {
    if (!info.plain_entry) return std::nullopt;
    return Builder(m, info).build();
}

}  // namespace pennon_core::avm2
