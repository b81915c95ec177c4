/*
 * Gives the answers a Host has when nothing overrides them, and holds the slow half of the script
 * clock together with the storage refusals that end a script. The two halves meet in shared state:
 * a refusal raises a flag and moves the running counter to its limit, and the next count of steps
 * turns that flag into an out-of-memory error.
 */
#include "core/avm1/context.hpp"

#include "core/avm1/property_map.hpp"
#include "memory/alloc_admission.hpp"
#include "memory/script_growth.hpp"

#include "base/log.hpp"

#include "core/avm1/error.hpp"
#include "core/avm1/function.hpp"

namespace pennon_core::avm1 {

Result<Value> Host::exec_bytecode(Activation&, Object, const FunctionData&, Value, uint8_t, std::span<const Value>,
                                  CallReason, uint32_t) {
    return Value();
}
std::optional<Object> Host::global_object(uint8_t) { return std::nullopt; }
std::optional<Object> Host::resolve_clip(Activation&, MovieClipReference) { return std::nullopt; }
std::optional<AvmString> Host::display_path(Activation&, Object) { return std::nullopt; }
std::optional<Value> Host::display_property(Activation&, Object, WStr) { return std::nullopt; }
std::optional<Result<void>> Host::set_display_property(Activation&, Object, AvmString, Value, bool) {
    return std::nullopt;
}
bool Host::display_removed(Object) { return false; }
std::optional<int32_t> Host::display_depth(Object) { return std::nullopt; }
std::vector<AvmString> Host::child_names(Object) { return {}; }
std::optional<Object> Host::child_object(Object, WStr, bool) { return std::nullopt; }
bool Host::is_constructing(Activation&) { return false; }
void Host::avm_trace(std::string_view text) { PENNON_INFO("avm_trace", "{}", text); }
void Host::update_after_event() {}
void Host::register_constructor(Activation&, AvmString, std::optional<Object>) {}

bool admit_script_storage(uint64_t bytes) {
    // After one refusal, later requests fail at once without a new weighing, until
    // count_steps_slow or a new outermost Context clears the flag.
    if (script_storage_refused) return false;
    // Within the ceiling on the footprint now first: a working request may
    // pass it up to the hard line after a shed, and this one stays.
    if (pennon_memory::admits_script_block(bytes, "a script's storage") &&
        pennon_memory::alloc_admission::admits_weighed(bytes, pennon_memory::alloc_admission::Kind::Working,
                                                       "a script's storage"))
        return true;
    refuse_script_growth();
    return false;
}

void refuse_script_growth() {
    script_storage_refused = true;
    // At 2000 the inline count_steps can't take its short path, which needs a count below 1999, so
    // the next count reaches count_steps_slow. With no Context alive the pointer is null and only
    // the flag is set.
    if (running_action_counter) *running_action_counter = 2000;
}

void refuse_script_storage() {
    (void)pennon_memory::alloc_admission::note_alloc_failed();
    refuse_script_growth();
}

Result<void> Context::count_steps_slow(uint64_t steps) {
    if (script_storage_refused || pennon_common::avm_string::join_refused) {
        // Both flags are cleared as they are reported, so that one refusal ends one script.
        script_storage_refused = false;
        pennon_common::avm_string::join_refused = false;
        return std::unexpected(Error::out_of_memory());
    }
    const uint64_t total = uint64_t{action_counter} + steps;
    if (total < 2000) {
        action_counter = static_cast<uint32_t>(total);
        return {};
    }
    // The rest carries over: 1500 counted plus 700 steps make 2200, so the clock is read once and
    // the count goes on from 200.
    action_counter = static_cast<uint32_t>(total % 2000);
    // A run that has lasted the limit exactly has used it up.
    if (script_clock() - run_start >= max_execution_duration) return std::unexpected(Error::execution_timeout());
    return {};
}

}  // namespace pennon_core::avm1
