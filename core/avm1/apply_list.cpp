// The literal is only ever on the operand stack between its InitArray and
// the CallMethod that takes it: the ops between push and read above it
// (Pushes, GetVariables, GetMembers), no jump lands among them, and no
// block started to run meanwhile (a getter's body could pop it). Once
// apply's fast path has pushed its elements the array is unreachable, so
// the same op's next literal is written into it.
#include "core/avm1/apply_list.hpp"

#include "core/avm1/decode.hpp"
#include "core/avm1/global_env.hpp"
#include "core/avm1/lookup_cache.hpp"
#include "core/avm1/object_data.hpp"
#include "core/avm1/runtime.hpp"

namespace pennon_core::avm1::detail {

namespace {

// ScopeLookupCache::apply_list_from of a CallMethod entry: the literal's op
// + 1, with kRefused where a jump lands between the two.
constexpr uint32_t kRefused = 0x80000000u;
// More ops between the two than a call's operands take are not searched.
constexpr int kMostOpsBetween = 16;

// The CallMethod op whose list argument (the fourth value under the method's
// name) is op x's value, reached from it by ops that only push and read
// above it; kNoOp otherwise.
uint32_t list_taker(std::span<const Op> ops, uint32_t x) {
    uint32_t above = 0;
    uint32_t k = ops[x].next;
    for (int i = 0; i < kMostOpsBetween && k != kNoOp; ++i, k = ops[k].next) {
        const Op& o = ops[k];
        if (o.kind == OpKind::Push) {
            above += o.operand2;
            continue;
        }
        if (o.kind != OpKind::Simple) return kNoOp;
        switch (o.byte) {
            case 0x1C:  // GetVariable: the name for its value
                if (above < 1) return kNoOp;
                break;
            case 0x4E:  // GetMember: the object and name for the value
                if (above < 2) return kNoOp;
                --above;
                break;
            case 0x52:  // CallMethod: name, object, count, this, then the list
                return above == 4 ? k : kNoOp;
            default: return kNoOp;
        }
    }
    return kNoOp;
}

// Whether a jump or branch of the block lands after op x, up to op y.
bool lands_between(std::span<const Op> ops, uint32_t x, uint32_t y) {
    const uint32_t from = ops[x].start, to = ops[y].start;
    for (const Op& o : ops)
        if ((o.kind == OpKind::Jump || o.kind == OpKind::If) && o.operand > from && o.operand <= to) return true;
    return false;
}

// The kept array holding the n values instead, where it is `env`'s array of
// n elements; else none (and none kept). Nothing could reach it since it was
// made, so it is as it was made: its run holds the n elements.
Object rewritten(Activation& a, ApplyListState& s, const GlobalEnv& env, const Value* top, size_t n) {
    const Object o = s.spare;
    s.spare = Object();
    if (s.len != n || s.env != &env) return Object();
    auto& props = o.ptr().write(a.gc()).properties;
    const uint32_t base = props.run_base();
    for (size_t i = 0; i < n; ++i)
        props.value_mut_quiet(base + static_cast<uint32_t>(i)).value = top[-1 - static_cast<ptrdiff_t>(i)];
    return o;
}

}  // namespace

Object literal_array(Activation& a, const DecodedBlock* block, const Op* op, const Value* top, size_t n) {
    if (block) {
        const std::span<const Op> ops = block->ops();
        const auto x = static_cast<uint32_t>(op - ops.data());
        // The taker is searched for once per op (the ops never change).
        ScopeLookupCache& own = block->lookup_cache(*op);
        if (own.apply_list_from == 0) {
            const uint32_t taker = list_taker(ops, x);
            own.apply_list_from = taker == kNoOp ? kRefused : taker + 1;
        }
        if (own.apply_list_from != kRefused) {
            const uint32_t y = own.apply_list_from - 1;
            ScopeLookupCache& entry = block->lookup_cache(ops[y]);
            if ((entry.apply_list_from & ~kRefused) != x + 1)
                entry.apply_list_from = (x + 1) | (lands_between(ops, x, y) ? kRefused : 0);
            if (entry.apply_list_from == x + 1) {
                Avm1& rt = *a.avm1;
                ApplyListState& s = rt.apply_list;
                const GlobalEnv& env = rt.env_for(a.swf_version());
                Object list = s.spare ? rewritten(a, s, env, top, n) : Object();
                if (!list) {
                    list = make_array_from_stack(a, top, n);
                    // (An array made one entry at a time may hold its elements
                    // otherwise: the apply paths read a literal's run alone.)
                    if (list.ptr()->properties.run_len() != n) return list;
                }
                s.list = list;
                s.env = &env;
                s.entry = &entry;
                s.slot = static_cast<size_t>(top - rt.stack.data()) - n;
                s.entered = rt.blocks_entered;
                s.len = n;
                return list;
            }
        }
    }
    return make_array_from_stack(a, top, n);
}

}  // namespace pennon_core::avm1::detail
