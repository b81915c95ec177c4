// Held statements, each step jumping to the next one's code.
#include "core/avm1/expression_numbers.hpp"

#include <iterator>

#include "core/avm1/actions.hpp"
#include "core/avm1/bytecode_function.hpp"
#include "core/avm1/function.hpp"
#include "core/avm1/lookup_cache_hit.hpp"
#include "core/avm1/this_member_getter.hpp"

namespace pennon_core::avm1::detail {

namespace {

// A store through the entry as cached_store makes it for a number: a number
// links no collected object, so a plain entry takes it without the
// collector's barrier.
bool plain_store(const ScopeLookupCache& store) {
    return !store.bound_fields && entry_takes_store(store) &&
           (store.property->attributes & ~(attr::DONT_ENUM | attr::DONT_DELETE)) == 0;
}

// The value the getter a member's entry knows returns where it only returns
// a member of `this` (known_this_member), the with carry cleared as its
// body's run clears it; null for anything else. (Out of line: the run's
// steps keep their registers.)
[[gnu::noinline]] const Value* getter_value(const HeldStatements& in, Object o, AvmString name,
                                            const ScopeLookupCache& cache) {
    if (!in.frames) return nullptr;
    const Value* v = known_this_member(o, name, cache, in.version, in.serial, *in.frames, *in.rt);
    if (v) in.rt->carry.scope = nullptr;
    return v;
}

}  // namespace

// (Each step keeps its own jump to the next: merged into one, the steps'
// targets are guessed far worse.)
__attribute__((optimize("no-crossjumping"))) bool run_held_statements(const HeldStatements& in, HeldPlace& at) {
    static const void* const kSteps[] = {&&variable, &&variable, &&number,    &&reg,       &&pooled, &&add,
                                         &&subtract, &&multiply, &&modulo,    &&bit_and,   &&bit_or, &&bit_xor,
                                         &&lshift,   &&rshift,   &&increment, &&decrement, &&member, &&end};
    static_assert(std::size(kSteps) == static_cast<std::size_t>(ExpressionStepKind::End) + 1);
    const Op* const ops = in.ops;
    const Expression* const expressions = in.expressions;
    const ExpressionStep* const steps_of = in.steps;
    const ScopeLookupCache* const lookups = in.lookups;
    const Value* const pool = in.pool;
    const std::uint32_t pool_len = in.pool_len;
    Value* const regs = in.regs;
    const std::uint8_t reg_count = in.reg_count;
    const Expression::Resolved held = in.held;
    const std::uint8_t version = in.version;
    std::uint32_t steps = at.steps;
    std::size_t pos = at.pos;
    std::uint32_t k = at.k;
    BoundTextReads* const reads = in.reads;
    std::uint64_t checked = 0;  // the statements (by index, the first 64) checked in this call
    double nums[Expression::kMaxDepth];
    const Expression* e;
    const ExpressionStep* step;
    double* x;
    // The actions of the getters the statement's members called.
    std::uint32_t getters = 0;
#define AVM1_STEP()                                          \
    do {                                                     \
        x = nums + step->slot;                               \
        goto* kSteps[static_cast<std::uint8_t>(step->kind)]; \
    } while (0)
#define AVM1_NEXT()  \
    do {             \
        ++step;      \
        AVM1_STEP(); \
    } while (0)
    // (The caller's op starts a statement.)
    std::uint32_t xi = ops[k].expression;
    e = expressions + xi;
    if (steps >= 2000u - e->actions) goto done;
statement:
    // What a statement needs besides numbers is checked at its first run in
    // the call: nothing the run does (storing numbers in plain variables and
    // registers) changes it.
    if (const std::uint64_t bit = xi < 64 ? std::uint64_t{1} << xi : 0; (checked & bit) == 0) [[unlikely]] {
        if (e->registers > reg_count || e->to_member) goto stop;
        // (One whose member missed lately is left to its ops.)
        if (e->members && e->member_rest != 0) goto missed;
        if (e->names &&
            (e->resolved.key != held.key || e->resolved.scope != held.scope || e->resolved.pool != held.pool))
            goto stop;
        if (e->to_register ? e->reg >= reg_count : !e->branch && !plain_store(lookups[e->target_cache])) goto stop;
        for (const ExpressionStep* s = steps_of + e->first_step; s->kind != ExpressionStepKind::End; ++s) {
            if (s->kind == ExpressionStepKind::PooledVariable || s->kind == ExpressionStepKind::LiteralVariable) {
                s->held = &lookups[s->cache].property->value;
            } else if (s->kind == ExpressionStepKind::Member) {
                // A member's step holds its name.
                const PushValue& v = in.values[s->value];
                const Value* name = v.kind == PushKind::Constant ? (v.index < pool_len ? pool + v.index : nullptr)
                                    : v.kind == PushKind::Literal && in.literals[v.index].run == in.serial
                                        ? &in.literals[v.index].value
                                        : nullptr;
                if (!name || !name->is_string()) goto stop;
                s->held = name;
            }
        }
        checked |= bit;
    }
    step = steps_of + e->first_step;
    getters = 0;
    AVM1_STEP();

variable : {
    const Value& v = *step->held;
    if (!v.is_number()) goto stop;
    x[0] = v.get_number();
    AVM1_NEXT();
}
number:
    x[0] = step->number;
    AVM1_NEXT();
reg:
    if (!regs[step->value].is_number()) goto stop;
    x[0] = regs[step->value].get_number();
    AVM1_NEXT();
pooled:
    if (step->value >= pool_len || !pool[step->value].is_number()) goto stop;
    x[0] = pool[step->value].get_number();
    AVM1_NEXT();
add:
    x[0] = x[0] + x[1] + 0.0;
    AVM1_NEXT();
subtract:
    x[0] = x[0] - x[1] + 0.0;
    AVM1_NEXT();
multiply:
    x[0] = x[0] * x[1] + 0.0;
    AVM1_NEXT();
modulo:
    x[0] = modulo(x[0], x[1]) + 0.0;
    AVM1_NEXT();
bit_and:
    x[0] = int32_of(x[0]) & int32_of(x[1]);
    AVM1_NEXT();
bit_or:
    x[0] = int32_of(x[0]) | int32_of(x[1]);
    AVM1_NEXT();
bit_xor:
    x[0] = int32_of(x[0]) ^ int32_of(x[1]);
    AVM1_NEXT();
lshift:
    x[0] = static_cast<int32_t>(static_cast<uint32_t>(int32_of(x[0])) << (static_cast<uint32_t>(int32_of(x[1])) & 31));
    AVM1_NEXT();
rshift:
    x[0] = int32_of(x[0]) >> (static_cast<uint32_t>(int32_of(x[1])) & 31);
    AVM1_NEXT();
    // (A number and 1 or -1 never add up to -0.)
increment:
    x[0] = x[0] + 1;
    AVM1_NEXT();
decrement:
    x[0] = x[0] - 1;
    AVM1_NEXT();
member : {
    // A plain object's own plain number or one on its prototypes, as the
    // statement's own member step reads it, or one a getter of `this`'s
    // member gives; anything else (a clip's, another getter's) is the action
    // loop's.
    const Value& base = regs[step->base];
    if (!base.is_object()) {
        e->member_rest = Expression::kMemberRest;
        goto missed;
    }
    const Object o = base.get_object();
    const AvmString name = step->held->get_string();
    const ScopeLookupCache& cache = lookups[step->cache];
    const Property* p = cache.function == &kInheritedValue ? inherited_value_hit(o, name, cache, version)
                                                           : member_slot_hit(o, name, cache, version, true);
    const Value* v = p ? &p->value : nullptr;
    if (!p) {
        // (Near the clock's reading the getter's actions would pass it: the
        // statement's ops take it this once.)
        if (steps + e->actions + getters + 3 >= 2000u) goto stop;
        v = getter_value(in, o, name, cache);
        // Its body's actions, counted with the statement's.
        if (v) getters += 3;
    }
    if (!v || !v->is_number()) {
        e->member_rest = Expression::kMemberRest;
        goto missed;
    }
    x[0] = v->get_number();
    AVM1_NEXT();
}
#undef AVM1_NEXT
#undef AVM1_STEP
end : {
    const Expression::Link* link = &e->after;
    if (e->branch) {
        if (compare_taken(e->compare, e->negated, nums[0], nums[1])) link = &e->taken;
    } else {
        const Value out = Value::number(nums[0] + 0.0);
        if (e->to_register) regs[e->reg] = out;
        else lookups[e->target_cache].property->value = out;
        reads->clear();
    }
    steps += e->actions + getters;
    // The next statement, past the Jumps between, while the clock allows
    // them all; else the loop goes on at the op right after this one.
    if (link->expression != kNoOp) {
        const Expression* const next = expressions + link->expression;
        if (steps + link->jumps < 2000u - next->actions) {
            steps += link->jumps;
            k = link->k;
            xi = link->expression;
            e = next;
            goto statement;
        }
    }
    k = link->first;
    pos = link->pos;
    goto done;
}
missed:
    at.missed = true;
stop:
    // The statement at `k` is left to its ops.
    pos = ops[k].start;
done:
    // Every statement and Jump taken counts at least one step.
    const bool ran = steps != at.steps;
    at = {steps, pos, k, at.missed};
    return ran;
}

}  // namespace pennon_core::avm1::detail
