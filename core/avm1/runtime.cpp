/*
 * Runs AVM1 code for the player and turns what goes wrong in it into log lines and, for some kinds
 * of error, a lasting halt. The entry points give up when the run-time is halted or the native
 * stack is low; otherwise they build an activation on the environment for the SWF version, run it
 * and pass an error to handle_error. Scripts share one operand stack, which past its soft limit
 * grows only by memory admission. A collectable script also collects and weighs its own growth
 * through collect_within, against the baseline that run_frame_script took. trace_running adds the
 * running activations, which Avm1::trace does not visit.
 */
#include "core/avm1/runtime.hpp"

#include "base/log.hpp"
#include "core/avm1/bytecode_function.hpp"
#include "core/avm1/error.hpp"
#include "core/avm1/function.hpp"
#include "core/avm1/library_movie.hpp"
#include "core/avm1/property_map.hpp"
#include "wstr/ops.hpp"

#include <algorithm>
#include <new>
#include "core/scripting/stack_guard.hpp"
#include "memory/fixed_ceiling.hpp"
#include "swf/container.hpp"

namespace pennon_core::avm1 {

namespace {
constexpr std::string_view kRuntimeTarget = "pennon_core::avm1::runtime";

// True means the caller must not start a script; the overflow has then been logged already.
bool stack_low() {
    if (!stack_guard::below_soft_line(stack_guard::position())) return false;
    stack_guard::log_avm1_overflow();
    return true;
}

// A run whose storage could not be allocated ends with the out-of-memory
// error; the process goes on.
template <class F>
auto run_guarded(Activation& act, F&& run) -> decltype(run()) {
    try {
        // The exchange further down clears the refusal flag as it reads it, so one refused text
        // fails one run and not the next as well.
        auto r = run();
        // A text whose memory was refused as it was read in the run's last
        // steps, before any count of them.
        if (r && std::exchange(pennon_common::avm_string::join_refused, false)) {
            // Empties the whole operand stack, not just what this run pushed; act.avm1 must
            // therefore be set before run_guarded is called.
            act.avm1->truncate_stack(0);
            return std::unexpected(Error::out_of_memory());
        }
        return r;
    } catch (const std::bad_alloc&) {
        refuse_script_storage();
        // The returned error reports this refusal, so the flag must not stay set and end a later
        // script too.
        script_storage_refused = false;
        act.avm1->truncate_stack(0);
        return std::unexpected(Error::out_of_memory());
    }
}
}  // namespace

// The default admission check looks up swf::read::admission() at each call, not once here. The
// arena core is kept as a plain pointer, so it has to outlive this object.
Avm1::Avm1(pennon_gc::Mutation& mc, pennon_common::avm_string::StringContext& strings)
    : env7(GlobalEnv::create(mc, strings)),
      env6(GlobalEnv::create(mc, strings)),
      constant_pool(pennon_gc::Gc<ConstantPool>::make(mc)),
      admit_stack_growth([](uint64_t bytes) { return swf::read::admission()(bytes); }),
      arena_(&mc.core()) {}

Value Avm1::pop_empty() {
    PENNON_WARN(kRuntimeTarget, "Avm1::pop: Stack underflow");
    return Value();
}

void Avm1::push_past_limit(Value v) {
    if (stack.size() == stack.capacity()) {
        // Growth copies into a second buffer, so the old and new capacities count together: from
        // 1,048,576 values, grown is 2,097,152 and the peak covers 3,145,728 values besides the
        // arena.
        const size_t grown = stack.capacity() * 2;
        // Both buffers live while the values move, beside the arena's
        // storage, which no reading taken during the script has seen.
        const uint64_t peak =
            (grown + stack.capacity()) * sizeof(Value) + arena_->live_bytes() + arena_->external_bytes();
        if (!admit_stack_growth || !admit_stack_growth(peak)) {
            // The running script ends at its next step count.
            script_storage_refused = true;
            if (running_action_counter) *running_action_counter = 2000;
            if (!stack_refused_warned_) {
                PENNON_WARN(kRuntimeTarget,
                            "Avm1::push: the operand stack may not grow past {} values; values are dropped",
                            stack.size());
                stack_refused_warned_ = true;
            }
            // The stack keeps its size, so the next pop gives the value pushed before the dropped
            // one.
            return;
        }
        // Admission is only a forecast: the allocation can still fail, and then the value is
        // dropped as well.
        try {
            stack.reserve(grown);
        } catch (const std::bad_alloc&) {
            refuse_script_storage();
            return;
        }
    }
    stack.push_back(v);
}

void Avm1::run_frame_script(Context& context, uint8_t swf_version, const SharedBytes& data, size_t start, size_t end,
                            Object clip, const char* name, bool collectable) {
    if (halted) return;
    if (stack_low()) return;
    const GlobalEnv& env = env_for(swf_version);
    // With no clip, the script's variables land in a fresh object that inherits from this
    // environment's object_proto.
    if (!clip) clip = Object::new_plain(context.gc(), Value::object(env.object_proto));
    Activation act(context, swf_version);
    act.avm1 = this;
    act.id.name = name;
    act.scope = Scope::make(context.gc(), env.global_scope, ScopeKind::Target, clip);
    act.constant_pool = constant_pool;
    act.this_value = Value::object(clip);
    act.base_object = clip;
    // Only an outermost script may collect. One started while another block runs stays
    // uncollectable and leaves the outer script's growth baseline alone.
    act.collectable.on = collectable && !running;
    if (act.collectable.on) {
        held_at_start_ = static_cast<double>(arena_->live_bytes() + arena_->external_bytes());
        next_ask_ = kAskWithinFrom;
        growth_.begin(static_cast<uint64_t>(held_at_start_));
    }
    auto r = run_guarded(act, [&] { return run_actions(act, data, start, end); });
    if (!r) handle_error(act, r.error());
}

void Avm1::run_method(Context& context, uint8_t swf_version, Object object, AvmString name,
                      std::span<const Value> args) {
    if (halted) return;
    if (stack_low()) return;
    const GlobalEnv& env = env_for(swf_version);
    Activation act(context, swf_version);
    act.avm1 = this;
    act.id.name = "[Method]";
    act.scope = env.global_scope;
    act.constant_pool = constant_pool;
    // This is the calling side's this; the method itself is called on `object`.
    act.this_value = Value::object(env.global);
    // A looping handler times out every time it runs: its errors are reported
    // (and halt the run-time) like a frame script's.
    auto r = run_guarded(act, [&] { return object.call_method(name, args, act, CallReason::Special); });
    if (!r) handle_error(act, r.error());
}

// A thrown value, a low native stack and an out-of-memory error return early, and later scripts
// still run. The other kinds reach the end and set halted, which the entry points test first.
void Avm1::handle_error(Activation& activation, const Error& error) {
    switch (error.kind()) {
        case Error::Kind::ThrownValue: {
            const Value v = error.thrown();
            PENNON_WARN(kRuntimeTarget, "Uncaught AVM1 error: {}", v.debug());
            // The conversion can fail itself; a fixed text then stands in, and the second error is
            // not reported.
            auto s = v.coerce_to_string(activation);
            const std::string text = s ? fmt::format("{}", *s) : std::string("[type Object]");
            PENNON_WARN("avm_warning", "Uncaught exception, {}", text);
            return;
        }
        case Error::Kind::NativeStackLow: return;
        case Error::Kind::OutOfMemory:
            PENNON_ERROR(kRuntimeTarget, "{}", error.to_string());
            // A stack that ran into the ceiling holds only the runaway
            // script's values: the next script starts without them.
            if (stack.size() >= kStackSoftLimit) stack.truncate(0);
            return;
        case Error::Kind::InvalidBytecode:
            PENNON_ERROR(kRuntimeTarget, "{}: {}", error.to_string(), error.parse_error().to_string());
            break;
        default: PENNON_ERROR(kRuntimeTarget, "{}", error.to_string()); break;
    }
    // Already halted: the error above is logged, but the closing message appears only once.
    if (halted) return;
    halted = true;
    PENNON_ERROR(kRuntimeTarget, "No more actions will be executed in this movie.");
}

void Avm1::run_library_movie(Context& context) {
    // Copied on the first call and then shared by each later Avm1 in the process.
    static const SharedBytes data = [] {
        const auto bytes = library_movie_bytes();
        return std::make_shared<const std::vector<uint8_t>>(bytes.begin(), bytes.end());
    }();
    for (const auto& [start, end] : do_action_blocks(*data)) {
        // Each block runs in both environments before the next block starts: version 6 selects
        // env6, and 8 selects env7.
        for (const uint8_t version : {uint8_t{6}, uint8_t{8}}) {
            // Tested inside the loop because an error in one block may halt the run-time and must
            // stop the rest.
            if (halted) return;
            if (stack_low()) continue;
            const GlobalEnv& env = env_for(version);
            Activation act(context, version);
            act.avm1 = this;
            act.id.name = "playerglobal";
            act.scope = env.global_scope;
            act.constant_pool = constant_pool;
            act.this_value = Value::object(env.global);
            act.base_object = env.global;
            auto r = run_actions(act, data, start, end);
            if (!r) handle_error(act, r.error());
        }
    }
}

void RuntimeHost::avm_trace(std::string_view text) { avm1_->emit_trace(text); }

// Each environment has its own list, and an empty constructor removes the entry. Up to version 6
// names match without regard to case: registering "Ball" and then "ball" leaves only "ball", while
// version 7 keeps both.
void RuntimeHost::register_constructor(Activation& activation, AvmString name, std::optional<Object> constructor) {
    auto& list = avm1_->env_for(activation.swf_version()).constructors;
    if (activation.swf_version() <= 6) {
        // Re-registering moves the entry to the end under the latest name.
        std::erase_if(list,
                      [&](const auto& e) { return pennon_wstr::ops::str_eq_ignore_case(WStr(e.first), WStr(name)); });
        if (constructor) list.emplace_back(name, *constructor);
        return;
    }
    const auto it = std::find_if(list.begin(), list.end(), [&](const auto& e) { return WStr(e.first) == WStr(name); });
    if (!constructor) {
        if (it != list.end()) list.erase(it);
    } else if (it != list.end()) {
        // Unlike the older versions' path, a replaced entry keeps its place in the list.
        it->second = *constructor;
    } else {
        list.emplace_back(name, *constructor);
    }
}

void Avm1::emit_trace(std::string_view line) {
    if (trace_output) trace_output(line);
    else PENNON_INFO("avm_trace", "{}", line);
}

// The roots the run-time holds for the arena. A new member with arena handles must be visited
// here, or a collection may free what it names. The lazy_protos entries are weak and keep nothing
// alive.
void Avm1::trace(pennon_gc::Tracer& t) const {
    env7.trace(t);
    env6.trace(t);
    for (const Value& v : stack) v.trace(t);
    for (const Value& v : registers) v.trace(t);
    t.visit(constant_pool);
    index_names.trace(t);
    t.visit(carry.scope);
    display_state.trace(t);
    for (const auto& entry : shared_objects) entry.second.trace(t);
    for (const auto& p : lazy_protos) t.visit(p);
    text_fields.trace(t);
    apply_list.trace(t);
}

namespace {
// Visits what a call's `arguments` and `super` would be built from, since until they are made
// these values may be held only by the call's frame.
void trace_deferred(const DeferredLocals& p, pennon_gc::Tracer& t) {
    t.visit(p.local);
    p.caller_callee.trace(t);
    p.callee.trace(t);
    p.this_value.trace(t);
    p.arguments_made.trace(t);
    p.super_made.trace(t);
    for (const Value& v : p.args) v.trace(t);
    // Named parameters waiting in the call's frame, as the script last set them.
    for (uint8_t i = 0; i < p.param_count; ++i) p.params[i].trace(t);
}

void trace_activation(const Activation& a, pennon_gc::Tracer& t) {
    t.visit(a.scope);
    t.visit(a.constant_pool);
    a.this_value.trace(t);
    a.callee.trace(t);
    if (a.registers)
        for (uint8_t i = 0; i < a.registers->count(); ++i) {
            const Value& v = (*a.registers)[i];
            // A waiting `arguments` or `super` holds the call's frame: what it would be made of.
            if (v.is_waiting()) trace_deferred(*v.waiting_frame(), t);
            else v.trace(t);
        }
    a.base_object.trace(t);
    a.target_object.trace(t);
    a.constructing.trace(t);
    a.bound_text_reads.trace(t);
    if (const DeferredLocals* p = a.deferred_locals) trace_deferred(*p, t);
}

// Walks from the innermost block outwards, skipping blocks not marked collectable. The void
// pointer is the Avm1 that collect_within passes along.
void trace_running(void* self, pennon_gc::Tracer& t) {
    for (const Avm1::RunningBlock* b = static_cast<const Avm1*>(self)->running; b; b = b->outer)
        if (b->collectable) trace_activation(*b->activation, t);
}
}  // namespace

// Must be called between two actions, when no value lives only in a native local. Collecting comes
// first, so that the growth weighed afterwards counts survivors and not garbage.
void Avm1::collect_within(Activation& activation) {
    auto& core = activation.gc().core();
    // Read anew at each call, because a collection changes the answer. Doubles let the growth go
    // below zero when less is held than at the start.
    auto held = [&] { return static_cast<double>(core.live_bytes() + core.external_bytes()); };
    const double made = core.allocated_since();
    if (pennon_memory::collection_due(made, held(), static_cast<double>(core.external_bytes()), kCollectWithinFrom)) {
        core.collect_at_safe_point(this, trace_running);
        ++collections_within;
        // Cached lookups and the run's literal strings may name what was freed.
        activation.context().renew_serial();
    }
    const double growth = held() - held_at_start_;
    if (growth < next_ask_) return;
    // The next question waits for a further 1/32 of growth: asked at 32 MiB, it is asked again
    // from 33 MiB, so a growing script does not ask at every safe point.
    next_ask_ = growth * 1.03125;
    // The arena does not see the objects' property storage: the growth
    // weighs the process's footprint too. A refusal ends the script at its
    // next step.
    if (!growth_.admits(static_cast<uint64_t>(held()), "a script's storage")) refuse_script_growth();
}

bool Avm1::mark_lazy_proto_initialized(pennon_gc::Mutation& mc, Object proto) {
    // A handle that no longer upgrades belongs to a collected prototype; dropping those here keeps
    // the linear search below short.
    std::erase_if(lazy_protos, [&](const pennon_gc::GcWeak<ObjectData>& w) { return !w.upgrade(mc); });
    for (const auto& w : lazy_protos)
        if (w.refers_to(proto.ptr())) return false;
    lazy_protos.push_back(proto.ptr().downgrade());
    return true;
}

}  // namespace pennon_core::avm1
