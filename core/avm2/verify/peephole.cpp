// The local clean-up passes: branches to the next op, removable scope
// pushes, fused pairs and triples, a local read fused into the op after it,
// code skipped by forward jumps, and the removal of nops with the
// renumbering of every target.
#include "core/avm2/verify/internal.hpp"

namespace pennon_core::avm2::verify {

namespace {

// The passes look through these ops when they match neighbours, and remove_nops drops them all,
// not just Nop. An op added here therefore disappears from the final code.
bool transparent(OpCode c) {
    return c == OpCode::Nop || c == OpCode::CoerceA || c == OpCode::Debug || c == OpCode::DebugFile ||
           c == OpCode::DebugLine;
}

// Each of these pushes one value, has no other effect and is listed in op_can_throw as not
// raising, so the push can vanish together with the pop that follows it.
bool is_simple_push(OpCode c) {
    switch (c) {
        case OpCode::Dup:
        case OpCode::GetLocal:
        case OpCode::PushDouble:
        case OpCode::PushFalse:
        case OpCode::PushInt:
        case OpCode::PushNull:
        case OpCode::PushTrue:
        case OpCode::PushUint:
        case OpCode::PushUndefined: return true;
        default: return false;
    }
}

Op nop() { return Op::make(OpCode::Nop); }

// Replaces every target of the op by what f returns. Switch cases are changed in place through the
// pointer, so even a copy of the op writes to the shared list; an f that only wants to look must
// return its argument unchanged.
template <class F>
void for_each_target(Op& op, F&& f) {
    if (op.code == OpCode::LookupSwitch) {
        const LookupSwitchData& sw = *op.ref<LookupSwitchData>();
        sw.default_target = f(sw.default_target);
        for (uint64_t& c : sw.cases) c = f(c);
    } else if (op_has_target(op.code)) {
        set_op_target(op, f(op_target(op)));
    }
}

}  // namespace

// The start and end of a handler's range are not included, since control does not arrive there by
// a jump; only the handler's entry counts.
std::unordered_set<uint32_t> branch_targets(const std::vector<Op>& code, const std::vector<Exception>& exceptions) {
    std::unordered_set<uint32_t> out;
    for (const Exception& e : exceptions) out.insert(e.target);
    for (Op op : code)
        for_each_target(op, [&](uint64_t t) {
            out.insert(static_cast<uint32_t>(t));
            return t;
        });
    return out;
}

// A conditional branch still has to consume its condition, hence the Pop, while a plain Jump takes
// nothing and becomes a nop. For example IfTrue at index 4 with target 5 turns into Pop.
void simplify_branches_to_next(std::vector<Op>& code) {
    for (size_t i = 0; i < code.size(); ++i) {
        Op& op = code[i];
        if ((op.code == OpCode::IfTrue || op.code == OpCode::IfFalse) && op.b == i + 1) op = Op::make(OpCode::Pop);
        else if (op.code == OpCode::Jump && op.b == i + 1) op = nop();
    }
}

// One op from the list is enough to leave the whole method as it is, because it needs the scope
// stack as written. Otherwise the pushes flagged as removable can go.
void remove_scope_pushes(std::vector<Op>& code) {
    for (const Op& op : code) {
        switch (op.code) {
            case OpCode::FindProperty:
            case OpCode::FindPropStrict:
            case OpCode::GetScopeObject:
            case OpCode::NewClass:
            case OpCode::NewFunction:
            case OpCode::PopScope:
            case OpCode::SetGlobalSlot: return;
            default: break;
        }
    }
    for (Op& op : code)
        if (op.code == OpCode::PushScope && op.f0) op = Op::make(OpCode::Pop);
}

// One walk that tries each op against the last one that is not transparent. Replaced ops become
// nops instead of being erased, so indices stay put and the targets set remains valid for the
// passes that follow.
void pair_peephole(std::vector<Op>& code, const std::unordered_set<uint32_t>& targets) {
    std::optional<size_t> prev;
    for (size_t i = 0; i < code.size(); ++i) {
        // A branch that lands here skips the earlier op, so the two may not be fused. The test
        // comes before the transparent check so that a target on a nop breaks the pair as well.
        if (targets.count(static_cast<uint32_t>(i))) prev.reset();
        Op& c = code[i];
        if (transparent(c.code)) continue;
        if (prev) {
            Op& p = code[*prev];
            bool fired = true;
            const bool int_add = p.code == OpCode::Add && p.f0;
            const bool int_sub = p.code == OpCode::Subtract && p.f0;
            const OpCode fused = int_add ? OpCode::AddI : OpCode::SubtractI;
            if (is_simple_push(p.code) && c.code == OpCode::Pop) {
                p = nop();
                c = nop();
            } else if (is_simple_push(p.code) && c.code == OpCode::PopJump) {
                p = nop();
                // The value pushed was only there for the pop half, so the plain jump is left.
                c = Op::make(OpCode::Jump, 0, c.b);
            } else if ((int_add || int_sub) && c.code == OpCode::CoerceI) {
                // The flagged sum is cut to an int straight away, so a single int op gives the
                // same result.
                p = Op::make(fused);
                c = nop();
            } else if ((int_add || int_sub) &&
                       (c.code == OpCode::Li8 || c.code == OpCode::Li16 || c.code == OpCode::Li32 ||
                        c.code == OpCode::Si8 || c.code == OpCode::Si16 || c.code == OpCode::Si32)) {
                // Here the sum is the address, which lies on top of the stack for loads and stores
                // alike. The memory op itself stays in place.
                p = Op::make(fused);
            } else if ((int_add || int_sub) && c.code == OpCode::SetSlotCoerceI) {
                p = Op::make(fused);
                c = Op::make(OpCode::SetSlotNoCoerce, 0, c.b);
            } else if (p.code == OpCode::CoerceB &&
                       (c.code == OpCode::IfTrue || c.code == OpCode::IfFalse || c.code == OpCode::Not)) {
                // The op that follows tests truthiness itself, so converting to a boolean first
                // adds nothing.
                p = nop();
            } else if (p.code == OpCode::CompareNumbers && (c.code == OpCode::IfTrue || c.code == OpCode::IfFalse)) {
                Op f = Op::make(OpCode::IfCompare, 0, c.b);
                f.f0 = p.f0;
                f.f1 = p.f1;
                // The target and comparison flags carry over; f2 records which answer jumps.
                f.f2 = c.code == OpCode::IfTrue;
                p = nop();
                c = f;
            } else if (p.code == OpCode::Dup && c.code == OpCode::SetLocal) {
                p = nop();
                // Copying a value and storing the copy leaves the original on the stack, which is
                // also the effect of a store followed by a read of the same register, handled
                // next.
                c = Op::make(OpCode::StoreLocal, c.a);
            } else if (p.code == OpCode::SetLocal && c.code == OpCode::GetLocal && p.a == c.a) {
                p = nop();
                c = Op::make(OpCode::StoreLocal, c.a);
            } else if (p.code == OpCode::GetScriptGlobal && c.code == OpCode::GetSlot && c.b < (uint64_t{1} << 32)) {
                // The script is read out first, because p refers into the code and is about to be
                // overwritten. The slot moves to the 32-bit field, hence the bound in the
                // condition.
                const uint64_t script = p.b;
                p = nop();
                c = Op::make(OpCode::GetScriptGlobalSlot, static_cast<uint32_t>(c.b), script);
            } else if (p.code == OpCode::GetLocal && c.code == OpCode::GetSlot && c.b < (uint64_t{1} << 32)) {
                const uint32_t r = p.a;
                p = nop();
                c = Op::make(OpCode::GetLocalSlot, r, c.b);
            } else {
                fired = false;
            }
            if (fired) {
                // The result may start another pair. If the second place holds an op it becomes
                // the predecessor; if it was emptied the first place stays so, as with the AddI
                // left by Add and CoerceI. When both are empty, as after PushInt and Pop, the next
                // op starts afresh.
                if (c.code != OpCode::Nop) prev = i;
                if (transparent(code[*prev].code)) prev.reset();
                continue;
            }
        }
        prev = i;
    }
}

namespace {

// The outcomes of comparing two ints (bit 0 below, 1 equal, 2 above) at
// which a fused compare of that kind jumps.
uint8_t jump_outcomes(CompareKind kind, bool jump_if_true) {
    uint8_t when_true;
    switch (kind) {
        case CompareKind::LessThan: when_true = 0b001; break;
        case CompareKind::LessEquals: when_true = 0b011; break;
        case CompareKind::GreaterThan: when_true = 0b100; break;
        case CompareKind::GreaterEquals: when_true = 0b110; break;
        // Equals and StrictEquals agree on two ints, so both share the equal bit.
        default: when_true = 0b010; break;
    }
    // Jumping on false takes the other outcomes: LessThan gives 0b110, so the branch is taken on
    // equal or above.
    return jump_if_true ? when_true : static_cast<uint8_t>(~when_true & 0b111);
}

}  // namespace

// Tries the last two ops and the current one as a triple, then the last and the current as a pair.
// It expects the AddI and IfCompare ops that pair_peephole makes, and its AddIntI feeds
// fuse_local_reads, so the three run in that order.
void window_peephole(std::vector<Op>& code, const std::unordered_set<uint32_t>& targets, bool optimize) {
    std::optional<size_t> p2, p1;
    for (size_t i = 0; i < code.size(); ++i) {
        // A target on the first op of a window does no harm, since a jump there runs the whole
        // window; one further in would skip part of it, so the history is cleared.
        if (targets.count(static_cast<uint32_t>(i))) p2.reset(), p1.reset();
        Op& c = code[i];
        if (transparent(c.code)) continue;
        bool fired = false;
        if (p1) {
            Op& b = code[*p1];
            if (p2) {
                Op& a = code[*p2];
                if (a.code == OpCode::Dup && (b.code == OpCode::IfTrue || b.code == OpCode::IfFalse) && b.b > i &&
                    c.code == OpCode::Pop) {
                    // The copy matters only when the branch is taken: with Dup at 3, IfTrue to 9
                    // at 4 and Pop at 5, the jump keeps the value and falling through drops it.
                    // The target must lie past the Pop for this to hold.
                    Op f = Op::make(OpCode::IfOrPop, 0, b.b);
                    f.f2 = b.code == OpCode::IfTrue;
                    a = nop(), b = nop(), c = f;
                    fired = true;
                } else if (optimize && a.code == OpCode::PushInt && b.code == OpCode::Modulo &&
                           c.code == OpCode::CoerceI) {
                    // An int remainder by a constant (x % 400 typed int).
                    const uint32_t v = a.a;
                    // The sign of the divisor does not change a remainder, so 400 and -400 share a
                    // magic number, while a keeps the signed constant. A zero divisor gets magic
                    // 0, because remainder_magic would divide by it.
                    const uint32_t d = int_magnitude(static_cast<int32_t>(v));
                    a = nop(), b = nop(), c = Op::make(OpCode::ModuloIntI, v, d ? remainder_magic(d) : 0);
                    fired = true;
                } else if (a.code == OpCode::GetLocal && b.code == OpCode::PushInt &&
                           c.code == OpCode::CompareNumbers) {
                    Op f = Op::make(OpCode::CompareLocalInt, a.a);
                    // The both-int flag is copied, not required: the compare may still meet a
                    // register that holds no int.
                    f.f0 = c.f0, f.f1 = c.f1;
                    f.set_b_pair(b.a, 0);
                    a = nop(), b = nop(), c = f;
                    fired = true;
                } else if (a.code == OpCode::GetLocal && b.code == OpCode::GetLocal && c.code == OpCode::IfCompare &&
                           c.b < (uint64_t{1} << 32)) {
                    Op f = Op::make(OpCode::IfCompareLocals, a.a);
                    f.f0 = c.f0, f.f1 = c.f1, f.f2 = c.f2;
                    // The second register and the target share one word, which is why the target
                    // has to fit in 32 bits.
                    f.set_b_pair(b.a, static_cast<uint32_t>(c.b));
                    a = nop(), b = nop(), c = f;
                    fired = true;
                } else if (a.code == OpCode::GetLocal && b.code == OpCode::PushInt && c.code == OpCode::IfCompare &&
                           c.f1 && c.b < (uint64_t{1} << 32)) {
                    Op f = Op::make(OpCode::IfCompareLocalInt, a.a);
                    // In this op f1 changes meaning from a both-int flag to a set of outcomes,
                    // which is valid for ints only; the condition above therefore demands the
                    // flag. Register 2, constant 10 and a jump when LessThan is true give f1 =
                    // 0b001.
                    f.f0 = c.f0, f.f1 = jump_outcomes(static_cast<CompareKind>(c.f0), c.f2 != 0), f.f2 = c.f2;
                    f.set_b_pair(b.a, static_cast<uint32_t>(c.b));
                    a = nop(), b = nop(), c = f;
                    fired = true;
                }
            }
            if (!fired && (c.code == OpCode::AddI || c.code == OpCode::SubtractI) && b.code == OpCode::PushInt) {
                // The constant is saved before b, a reference into the code, is overwritten. It is
                // stored as written with f0 marking a subtraction, so PushInt 5 and SubtractI
                // become a = 5, f0 = 1.
                const uint32_t v = b.a;
                const bool subtract = c.code == OpCode::SubtractI;
                b = nop();
                c = Op::make(OpCode::AddIntI, v);
                c.f0 = subtract;
                fired = true;
            } else if (!fired && optimize && b.code == OpCode::PushInt &&
                       (c.code == OpCode::BitAnd || c.code == OpCode::BitOr || c.code == OpCode::BitXor ||
                        c.code == OpCode::LShift || c.code == OpCode::RShift || c.code == OpCode::URShift)) {
                const uint32_t v = b.a;
                const OpCode bit_op = c.code;
                b = nop();
                c = Op::make(OpCode::BitOpInt, v);
                // The op code itself is the selector, and it fits because OpCode is 8 bits wide.
                c.f0 = static_cast<uint8_t>(bit_op);
                fired = true;
            } else if (!fired && c.code == OpCode::Multiply && b.code == OpCode::PushDouble) {
                // The double moves as raw bits, so its exact value, NaN or negative zero included,
                // is kept.
                const uint64_t bits = b.b;
                b = nop();
                c = Op::make(OpCode::MultiplyByDouble, 0, bits);
                fired = true;
            } else if (!fired && c.code == OpCode::Multiply && b.code == OpCode::PushInt) {
                const uint32_t v = b.a;
                b = nop();
                c = Op::make(OpCode::MultiplyByInt, v);
                fired = true;
            }
        }
        if (fired) {
            // A fused op is not used as part of a further window in this walk.
            p2.reset(), p1.reset();
            continue;
        }
        p2 = p1;
        p1 = i;
    }
    // Adjacent local reads become one pair read.
    std::optional<size_t> last;
    // This walk comes after the first so that the triples get their local reads before pairs use
    // them up.
    for (size_t i = 0; i < code.size(); ++i) {
        Op& c = code[i];
        if (transparent(c.code)) continue;
        if (last && c.code == OpCode::GetLocal && !targets.count(static_cast<uint32_t>(i))) {
            const uint32_t first = code[*last].a;
            const uint32_t second = c.a;
            code[*last] = nop();
            c = Op::make(OpCode::GetLocalPair, first);
            c.set_b_pair(second, 0);
            // A finished pair does not grow: reads of registers 1, 2 and 3 give one pair and one
            // single read.
            last.reset();
            continue;
        }
        last = c.code == OpCode::GetLocal ? std::optional<size_t>(i) : std::nullopt;
    }
}

namespace {

// Whether every handler covers both ops or neither, so that an error of
// either raised at the place of the second meets the same handlers.
bool same_handlers(const std::vector<Exception>& exceptions, size_t first, size_t second) {
    for (const Exception& e : exceptions)
        if ((e.from <= first && first < e.to) != (e.from <= second && second < e.to)) return false;
    return true;
}

}  // namespace

// Looks back one op, so it must follow window_peephole, which makes the AddIntI it needs. GetLocal
// 3 then AddIntI 1 becomes LocalAddIntI on register 3.
void fuse_local_reads(std::vector<Op>& code, const std::unordered_set<uint32_t>& targets,
                      const std::vector<Exception>& exceptions) {
    // The fused op takes the place of the second op, so the pc of its error
    // is the second's: a local read cannot raise, and a sum fuses only
    // where the same handlers cover both; a branch into the pair keeps it
    // apart.
    std::optional<size_t> local, sum;
    for (size_t i = 0; i < code.size(); ++i) {
        if (targets.count(static_cast<uint32_t>(i))) local.reset(), sum.reset();
        Op& c = code[i];
        if (transparent(c.code)) continue;
        if (local && c.code == OpCode::AddIntI) {
            Op f = Op::make(OpCode::LocalAddIntI, code[*local].a);
            f.f0 = c.f0;
            // b_hi: what the int sum adds, the constant or its negation.
            f.set_b_pair(c.a, c.f0 ? 0u - c.a : c.a);
            code[*local] = nop();
            c = f;
            local.reset(), sum.reset();
            continue;
        }
        if (local && c.code == OpCode::ReturnValue) {
            const uint32_t r = code[*local].a;
            code[*local] = nop();
            // The return class has to travel with the fused op, which still returns a value under
            // it.
            c = Op::make(OpCode::ReturnLocal, r, c.b);
            local.reset(), sum.reset();
            continue;
        }
        if (sum && c.code == OpCode::ReturnValue && same_handlers(exceptions, *sum, i)) {
            code[*sum] = nop();
            c = Op::make(OpCode::ReturnAddI, 0, c.b);
            sum.reset();
            continue;
        }
        // Both are set anew for every op that did not fuse, so anything but a transparent op in
        // between ends the match, and at most one of the two is set.
        local = c.code == OpCode::GetLocal ? std::optional<size_t>(i) : std::nullopt;
        sum = c.code == OpCode::AddI ? std::optional<size_t>(i) : std::nullopt;
    }
}

void fuse_global_slot_reads(std::vector<Op>& code, const std::unordered_set<uint32_t>& targets,
                            const std::vector<Exception>& exceptions) {
    // A receiver read from a script slot then an argument of a local and a
    // small constant, as a static call's are; in their order, the fused op
    // at the place of the second where the same handlers cover both.
    std::optional<size_t> global;
    for (size_t i = 0; i < code.size(); ++i) {
        if (targets.count(static_cast<uint32_t>(i))) global.reset();
        Op& c = code[i];
        if (transparent(c.code)) continue;
        // The register must fit the 8 bits of f0, and a constant up to 127 fits a signed byte with
        // either sign. The compare is unsigned, so a negative constant is rejected too.
        if (global && c.code == OpCode::LocalAddIntI && c.a <= 0xFF && c.b_lo() <= 0x7F &&
            same_handlers(exceptions, *global, i)) {
            const Op g = code[*global];
            Op f = Op::make(OpCode::GlobalSlotLocalAddIntI, g.a, g.b);
            f.f0 = static_cast<uint8_t>(c.a);
            // The constant as an 8-bit addend: negated for a subtraction.
            const auto k = static_cast<int8_t>(c.b_lo());
            // Subtracting 1 gives the byte 0xFF, that is -1, with f2 set.
            f.f1 = static_cast<uint8_t>(c.f0 ? -k : k);
            f.f2 = c.f0;
            code[*global] = nop();
            c = f;
            global.reset();
            continue;
        }
        global = c.code == OpCode::GetScriptGlobalSlot ? std::optional<size_t>(i) : std::nullopt;
    }
}

// If nothing enters between a forward jump and its target, the stretch is blanked, jump included,
// and control simply runs on to the target. With Jump 8 at index 5 and no target at 5, 6 or 7,
// those three ops become nops.
void remove_dead_after_jumps(std::vector<Op>& code, const std::unordered_set<uint32_t>& targets) {
    for (size_t i = 0; i < code.size(); ++i) {
        const Op op = code[i];
        if (op.code != OpCode::Jump && op.code != OpCode::PopJump) continue;
        const uint64_t t = op.b;
        // Backward jumps and jumps to themselves are loops and must stay. A target equal to the
        // code size is allowed, as the loops below stop before it.
        if (t <= i || t > code.size()) continue;
        bool entered = false;
        for (uint64_t j = i; j < t && !entered; ++j) entered = targets.count(static_cast<uint32_t>(j)) != 0;
        if (entered) continue;
        for (uint64_t j = i; j < t; ++j) code[j] = nop();
        // PopJump also took a value off the stack, so that half of it remains.
        if (op.code == OpCode::PopJump) code[i] = Op::make(OpCode::Pop);
    }
}

// Must come after the passes that use the targets set, since indices shift here. A dropped op maps
// to the next one kept: for GetLocal, Nop, Pop, ReturnVoid the map is 0, 1, 1, 2, 3, so targets 1
// and 2 both become 1.
void remove_nops(std::vector<Op>& code, std::vector<Exception>& exceptions) {
    // The extra entry maps the index just past the end, which a handler's exclusive end may hold.
    std::vector<uint32_t> remap(code.size() + 1);
    uint32_t kept = 0;
    for (size_t i = 0; i < code.size(); ++i) {
        remap[i] = kept;
        // The write position does not pass the read position, so compacting in place loses no op
        // that is still to be read.
        if (!transparent(code[i].code)) code[kept++] = code[i];
    }
    remap[code.size()] = kept;
    code.resize(kept);
    const auto map = [&](uint64_t t) -> uint64_t { return t < remap.size() ? remap[t] : t; };
    // A range whose ops have all gone ends up with equal start and end, and so covers nothing.
    for (Exception& e : exceptions) {
        e.from = static_cast<uint32_t>(map(e.from));
        e.to = static_cast<uint32_t>(map(e.to));
        e.target = static_cast<uint32_t>(map(e.target));
    }
    // Switch lists are rewritten in place, so two ops must not share one, or its targets would be
    // mapped twice.
    for (Op& op : code) for_each_target(op, map);
}

}  // namespace pennon_core::avm2::verify
