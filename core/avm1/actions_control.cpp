// Jumps, Return, End, Throw, frame calls, With, Try and unknown actions.
#include <utility>

#include "base/log.hpp"
#include "core/avm1/actions.hpp"
#include "core/common/string_context.hpp"
#include "core/scripting/stack_guard.hpp"
#include "swf/avm1/read.hpp"

namespace pennon_core::avm1::detail {

namespace {

namespace types = swf::avm1::types;
using K = types::ActionKind;

// The offset of a body inside the data, or an empty range at the end.
std::pair<size_t, size_t> body_range(const Frame& f, std::span<const uint8_t> body) {
    const auto* base = f.data->data();
    // A body must lie wholly inside the frame's data. Otherwise start and end are both the data
    // size, and a run over that range has nothing to execute.
    if (body.empty() || body.data() < base || body.data() + body.size() > base + f.data->size())
        return {f.data->size(), f.data->size()};
    const size_t start = f.offset_of(body);
    return {start, start + body.size()};
}

size_t jump_target(const Frame& f, int16_t offset) {
    // The offset counts from the position behind the jump action. It is sign-extended, and the
    // unsigned sum wraps as needed: position 100 with offset -20 gives 80. A jump to before the
    // start, such as position 10 with offset -20, wraps to a huge number, which the next line cuts
    // to the end of the data.
    const uint64_t target = static_cast<uint64_t>(f.next_pos) + static_cast<uint64_t>(static_cast<int64_t>(offset));
    return static_cast<size_t>(std::min<uint64_t>(target, f.data->size()));
}

// Opcodes that a with body's scope carries over to when they follow it.
bool carries_scope(uint8_t opcode) {
    switch (opcode) {
        case 0x1C:
        case 0x1D:
        case 0x3A:
        case 0x3B:
        case 0x3C:
        case 0x3D:
        case 0x40:
        case 0x41:
        case 0x46:
        case 0x8E:
        case 0x9B: return true;
        default: return false;
    }
}

// With and Try bodies nest on the native stack like calls do.
bool stack_low() {
    // Logs only when the stack is low; callers then return the error before touching the script's
    // stack.
    if (!stack_guard::below_soft_line(stack_guard::position())) return false;
    stack_guard::log_avm1_overflow();
    return true;
}

Result<ActionOutcome> action_with(Activation& a, const types::With& with, Frame& f) {
    if (stack_low()) return std::unexpected(Error::native_stack_low());
    const auto [start, end] = body_range(f, with.actions);
    const Value v = pop(a);
    // Null or undefined skips the body, with the operand already popped and no scope made or
    // carried over.
    if (v.is_nullish()) return ActionOutcome::cont();
    const Object o = PENNON_TRY(v.coerce_to_object_or_bare(a));
    const auto scope = Scope::make(a.gc(), a.scope, ScopeKind::With, o);
    {
        Activation child = a.with_new_scope("[With]", scope);
        // If the caller holds values that the collector cannot see, collection must stay off
        // inside the body too, so the child takes over the caller's setting.
        child.collectable.on = a.collectable.on;
        const ActionOutcome r = PENNON_TRY(run_block(child, f.data, start, end));
        // Only a Return goes further out and ends the enclosing run as well. After any other
        // outcome the code behind the body still runs.
        if (r.kind == ActionOutcome::Kind::Returned) return r;
    }
    // The with scope carries over to one naming action right behind the body.
    Avm1::WithCarry carried = a.avm1->carry;
    // Cleared once read, so that a later With cannot pick up a stale scope.
    a.avm1->carry.scope = nullptr;
    // A carry whose address equals this body's end came from a nested With that closed at the same
    // place, and its scope wins. With a { with b { } } x, the inner With leaves b's scope behind
    // and the outer one uses it for x.
    const auto chosen = carried.address == end && carried.scope ? carried.scope : scope;
    // Nothing follows in this block, so the scope is left in the carry for an enclosing With,
    // whose body ends at this address.
    if (f.next_pos >= f.end) {
        a.avm1->carry = {f.next_pos, chosen};
        return ActionOutcome::cont();
    }
    if (f.next_pos < f.data->size() && carries_scope((*f.data)[f.next_pos])) {
        swf::avm1::read::Reader reader(std::span<const uint8_t>(*f.data).subspan(f.next_pos), a.swf_version());
        auto next = reader.read_action();
        if (!next) return std::unexpected(Error::invalid_bytecode(next.error()));
        // The action is decoded here only to find where it ends; the bytes left over in the reader
        // give that position.
        const size_t after = f.data->size() - reader.remaining();
        const auto saved = a.scope;
        a.scope = chosen;
        // `saved` is held here alone: no collection inside.
        const bool collectable = std::exchange(a.collectable.on, false);
        auto r = run_code(a, f.data, f.next_pos, after, nullptr);
        // Collection and scope are put back before the result is tested, so an error cannot leave
        // the activation with the borrowed scope.
        a.collectable.on = collectable;
        a.scope = saved;
        PENNON_TRY_VOID(r);
        // Moves past the action just run, which the caller would otherwise run a second time.
        f.next_pos = after;
    }
    return ActionOutcome::cont();
}

Result<ActionOutcome> action_try(Activation& a, const types::Try& t, Frame& f) {
    if (stack_low()) return std::unexpected(Error::native_stack_low());
    // The stack height before the body. A throw can leave half-used operands behind, and the catch
    // body starts without them.
    const size_t noted = a.avm1->stack_len();
    const auto [try_start, try_end] = body_range(f, t.try_actions);
    Result<ActionOutcome> result = run_actions(a, f.data, try_start, try_end);
    // Only a value thrown by a script enters the catch body. Any other error keeps its place in
    // result, past the catch, and still lets the finally body run.
    if (t.catch_ && !result && result.error().is(Error::Kind::ThrownValue)) {
        const Value thrown = result.error().thrown();
        a.avm1->truncate_stack(noted);
        Activation child = a.with_new_scope("[Catch]", a.scope);
        child.collectable.on = a.collectable.on;
        const types::CatchVar& var = t.catch_->first;
        if (var.kind == types::CatchVar::Kind::Register) {
            store_register(child, var.register_, thrown);
        } else {
            PENNON_TRY_VOID(set_variable(child, payload_text(a, var.name), thrown));
        }
        const auto [catch_start, catch_end] = body_range(f, t.catch_->second);
        // The outcome of the catch body replaces that of the try body, so a throw from inside it
        // becomes the pending error.
        result = run_actions(child, f.data, catch_start, catch_end);
    }
    if (t.finally_actions) {
        const auto [fin_start, fin_end] = body_range(f, *t.finally_actions);
        // The body's outcome (a value, a thrown value) is held here alone.
        const bool collectable = std::exchange(a.collectable.on, false);
        auto ran = run_actions(a, f.data, fin_start, fin_end);
        a.collectable.on = collectable;
        // Collection is switched back on before this line can leave. An error in the finally body
        // takes the place of whatever was pending.
        const ActionOutcome fin = PENNON_TRY(std::move(ran));
        // A Return in the finally body also overrides a pending value or error.
        if (fin.kind == ActionOutcome::Kind::Returned) return fin;
    }
    PENNON_TRY_VOID(result);
    // Finished ends only the try statement, so it turns into a plain continue and the code behind
    // it runs. A Return passes through unchanged.
    if (result->kind == ActionOutcome::Kind::Finished) return ActionOutcome::cont();
    return *result;
}

}  // namespace

// Control moves in three ways: through the outcome, through an error, or by rewriting f.next_pos,
// from which the run then goes on.
Result<ActionOutcome> control_action(Activation& a, const types::Action& action, Frame& f) {
    switch (action.kind) {
        case K::End: return ActionOutcome::finished();
        case K::Return: return ActionOutcome::returned(pop(a));
        // A throw travels as an error through the ordinary error returns until an action_try with
        // a catch body takes it.
        case K::Throw: return std::unexpected(Error::thrown_value(pop(a)));
        case K::Jump: f.next_pos = jump_target(f, action.get<types::Jump>()->offset); break;
        case K::If:
            // The condition is popped whether or not the jump is taken; when false, f.next_pos
            // already points at the next action.
            if (pop(a).as_bool(a.swf_version())) f.next_pos = jump_target(f, action.get<types::If>()->offset);
            break;
        case K::With: return action_with(a, *action.get<types::With>(), f);
        case K::Try: return action_try(a, *action.get<types::Try>(), f);
        case K::DefineFunction:
        case K::DefineFunction2: return define_function(a, action, f);
        case K::Unknown:
            PENNON_ERROR(kActivationTarget, "Unknown AVM1 opcode: {}", *action.get<types::Unknown>());
            break;
        default: break;
    }
    return ActionOutcome::cont();
}

}  // namespace pennon_core::avm1::detail
