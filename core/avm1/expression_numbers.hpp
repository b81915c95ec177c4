#pragma once
// Runs of decoded statements on numbers (`Expression`s) whose lookups are
// known to hold, out of the action loop: a small function keeps its step
// pointer, the clock's count and the statement's numbers in registers,
// where the loop's own body spills them, and a loop of such statements
// (its condition, its body, its step and the Jump back) runs in one call
// without going back to the loop's dispatch.
#include <cstddef>
#include <cstdint>

#include "core/avm1/activation.hpp"
#include "core/avm1/decode.hpp"

namespace pennon_core::avm1::detail {

// What the statements of a run read, and what they must have been resolved
// in to be taken without their own checks: the resolution key, the scope
// and the pool of the running call (every statement that reads or stores
// a name must have held in exactly these; one that reads none needs not).
struct HeldStatements {
    const Op* ops;
    const Expression* expressions;
    const ExpressionStep* steps;
    const ScopeLookupCache* lookups;
    const Value* pool;
    std::uint32_t pool_len;
    Value* regs;
    std::uint8_t reg_count;
    Expression::Resolved held;
    // Emptied by each store, as the statements' own ops empty them.
    BoundTextReads* reads;
    // The members' names (pooled, or the block's literals as this run of
    // scripts made them) and the version their entries are checked in.
    const PushValue* values;
    const LiteralSlot* literals;
    std::uint64_t serial;
    std::uint8_t version;
    // The running call's frame and run-time, for the getters of members
    // (null: the host is not this run-time's, and no getter is read).
    const CallFrameId* frames;
    Avm1* rt;
};

// Where the action loop goes on: the clock's count, the position and the op
// (with `missed`, a statement whose member the run did not read).
struct HeldPlace {
    std::uint32_t steps;
    std::size_t pos;
    std::uint32_t k;
    bool missed = false;
};

// Runs the statement at `at.k` and each held statement (or Jump) that
// follows it, while every value read is a number (a member's from its
// entry: an own plain value, one on a prototype, or what a getter that only
// returns a member of `this` returns), every store goes to a
// plain writable variable or a register, and the clock's count stays below
// its next reading; `at` is then where the loop goes on. Returns whether
// any ran (if not, the first is left to its ops).
[[gnu::hot]] bool run_held_statements(const HeldStatements& in, HeldPlace& at);

}  // namespace pennon_core::avm1::detail
