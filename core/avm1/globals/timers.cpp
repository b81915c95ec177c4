// setInterval, setTimeout, clearInterval and clearTimeout over the player's
// timer service, and the firing of what they registered.
#include "core/avm1/globals/timers.hpp"

#include <algorithm>
#include <optional>

#include "base/log.hpp"
#include "core/avm1/globals/class_bindings.hpp"
#include "core/avm1/globals/classes.hpp"
#include "core/avm1/globals/common.hpp"
#include "core/avm1/globals/services.hpp"
#include "core/avm1/object_data.hpp"
#include "core/avm1/script_values.hpp"
#include "fmt/format.h"

namespace pennon_core::avm1 {

namespace {

// Turns script calls such as setInterval into entries of the player's timer service and later runs
// their callbacks. Registration packs a function, or an object with a method name, together with
// the extra arguments as script values; firing unpacks these and makes the call. Both the
// repeating and the one-shot form go through one creation function and share one kind of timer id,
// so a single clearing function serves both.
constexpr const char* kTimersTarget = "pennon_core::avm1::globals";

// Gives an empty list when from lies at or past the end, so callers need no count check for calls
// without extra arguments.
std::vector<ScriptValue> extras(std::span<const Value> args, size_t from) {
    std::vector<ScriptValue> out;
    for (size_t i = from; i < args.size(); ++i) out.push_back(to_script(args[i]));
    return out;
}

// Null when the context has no services, so callers test the result before use.
Timers* timers_of(Activation& a) { return a.context().services ? a.context().services->timers() : nullptr; }

// Two argument forms are read. In (f, 100, "x") the interval is args[1] and the extras start at 2;
// in (obj, "tick", 100, 5) the name is args[1], the interval args[2] and the extras start at 3.
// Undefined is the answer when no timer is made.
Result<Value> create_timer(Activation& a, std::span<const Value> args, bool is_timeout) {
    if (args.empty()) return Value();
    // A clip reference is the clip's object: setInterval(this, "m", t) on a timeline.
    std::optional<Object> resolved;
    if (args[0].is_object()) resolved = args[0].get_object();
    else if (args[0].is_movie_clip()) resolved = args[0].as_object(a);
    if (!resolved) return Value();
    const Object target = *resolved;
    TimerCallback callback;
    Value interval;
    // A function object always selects the function form, even if a method name follows it.
    if (target.is_function()) {
        interval = globals::arg(args, 1);
        callback = Avm1FunctionCallback{target.ptr().erase(), extras(args, 2)};
    } else {
        // The name is coerced before the count is checked, so an error from that coercion surfaces
        // even when the interval is absent.
        const AvmString name = PENNON_TRY(globals::arg(args, 1).coerce_to_string(a));
        if (args.size() < 3) return Value();
        interval = args[2];
        // Only the name is kept, and the method is looked up when the timer fires, so a method
        // replaced in the meantime is the one that runs.
        callback = Avm1MethodCallback{target.ptr().erase(), fmt::format("{}", name), extras(args, 3)};
    }
    if (interval.is_undefined()) return Value();
    // The value may be negative. It is raised to 0 before the cast to uint64_t below, where -1
    // would otherwise become 18446744073709551615.
    const int32_t ms = PENNON_TRY(interval.coerce_to_i32(a));
    Timers* timers = timers_of(a);
    if (!timers) return Value();
    // The service raises anything below 16,667 microseconds to 16,666.
    const TimerId id =
        timers->add_timer(std::move(callback), static_cast<uint64_t>(std::max(ms, 0)), is_timeout, TimerKind::Script);
    return Value::number(id.number);
}

}  // namespace

namespace globals {

Result<Value> set_interval(Activation& a, Object, std::span<const Value> args) { return create_timer(a, args, false); }
Result<Value> set_timeout(Activation& a, Object, std::span<const Value> args) { return create_timer(a, args, true); }

Result<Value> clear_interval(Activation& a, Object, std::span<const Value> args) {
    const int32_t id = PENNON_TRY(arg(args, 0).coerce_to_i32(a));
    Timers* timers = timers_of(a);
    // The id is rebuilt with the Script kind that create_timer registers under, so an id from
    // setTimeout is found here as well. An unknown id is only logged, and script gets undefined
    // either way.
    if (!timers || !timers->take(TimerId{TimerKind::Script, id}))
        PENNON_INFO(kTimersTarget, "clearInterval: Timer {} does not exist", id);
    return Value();
}

namespace timers {

namespace {

constexpr Member kGlobals[] = {
    method("setInterval", set_interval, attr::DONT_ENUM),
    method("clearTimeout", clear_interval, attr::DONT_ENUM),
    alias("clearInterval", "clearTimeout", attr::DONT_ENUM),
    method("setTimeout", set_timeout, attr::DONT_ENUM),
};

}  // namespace

// The global functions of the timers (the name is the table's own).
constexpr ClassBinding binding{.name = "timers", .statics = kGlobals, .statics_on = Holder::Global};

}  // namespace timers

}  // namespace globals

// The result does not tell whether the callback succeeded: a normal run, a script error and an
// empty handle all give false.
bool fire_timer(Activation& a, const TimerCallback& callback) {
    Result<Value> r = Value();
    if (const auto* f = std::get_if<Avm1FunctionCallback>(&callback)) {
        if (!f->function) return false;
        std::vector<Value> args;
        for (const auto& v : f->args) args.push_back(from_script(a.gc(), v));
        r = object_of(f->function).call(a, Value(), args);
    } else if (const auto* m = std::get_if<Avm1MethodCallback>(&callback)) {
        if (!m->this_object) return false;
        const Object o = object_of(m->this_object);
        // The removal test precedes the call, so a method of a removed clip does not run.
        if (o.is_display_object() && a.host().display_removed(o)) return true;
        std::vector<Value> args;
        for (const auto& v : m->args) args.push_back(from_script(a.gc(), v));
        r = o.call_method(AvmString::new_utf8(a.gc(), m->method), args, a, CallReason::Call);
    } else {
        return false;
    }
    // The error ends here in the log and does not reach the caller.
    if (!r) PENNON_ERROR(kTimersTarget, "Unhandled AVM1 error in timer callback: {}", r.error());
    return false;
}

}  // namespace pennon_core::avm1
