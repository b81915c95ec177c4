// The natives of flash.events.EventDispatcher and flash.events.Event.

#include "base/panic.hpp"
#include "core/avm2/builtin_bindings.hpp"
#include "core/avm2/dispatch_list.hpp"
#include "core/avm2/number_format.hpp"
#include "core/avm2/run/events.hpp"
#include "core/avm2/run/native_args.hpp"
#include "core/avm2/run/object_calls.hpp"
#include "core/avm2/run/parameters_ext.hpp"

namespace pennon_core::avm2 {

namespace {

// The event functions below test with this before they touch the record, because the cast in
// event_mut does not check the kind.
bool is_event(Value v) { return v.is_object() && v.as_object().kind == ObjectKind::EventObject; }

// Write access to the native record behind an event object. The caller must already know that the
// object is an EventObject.
EventRecord& event_mut(Context& cx, Object o) {
    return *static_cast<EventObjectData&>(o.ptr.write(cx.mc())).event.borrow_mut();
}

// The dispatcher's listener table, made on first use.
DispatchList& list_of(Context& cx, Object dispatcher) {
    // The table sits in a dispatch object that ensure_dispatch_object finds or makes for the
    // dispatcher, so the cast is applied to `d` and not to the dispatcher itself.
    const Object d = ensure_dispatch_object(cx, dispatcher);
    return *static_cast<DispatchObjectData&>(d.ptr.write(cx.mc())).list.borrow_mut();
}

// Takes a shared borrow, but goes through the same ensure_dispatch_object, so even a mere question
// may give a dispatcher its empty table.
const DispatchList& list_for_reading(Context& cx, Object dispatcher) {
    const Object d = ensure_dispatch_object(cx, dispatcher);
    return *dispatch_data(d).list.borrow();
}

// The display list keeps track of where "addedToStage" and
// "removedFromStage" (kSummaryTypes 1 and 3) are listened for.
void tell_stage_event_listeners(Context& cx, AvmString type, Object dispatcher, bool added) {
    const auto tracked = summary_index(type);
    if ((tracked == 1 || tracked == 3) && machine(cx).events.host)
        machine(cx).events.host->stage_event_listeners_changed(dispatcher, added);
}

// The arguments after the listener are the capture flag, the priority and the weak-reference flag.
// The listener is checked before the table is touched, so a call that fails there registers
// nothing and tells nobody.
Result<Value> add_event_listener(Context& cx, Value self, std::span<const Value> args) {
    if (!self.is_object()) return Value::undefined();
    const ParametersExt p(args);
    const AvmString type = p.get_string(cx, 0);
    auto listener = PENNON_TRY(p.get_function(1, "listener"));
    list_of(cx, self.as_object())
        .add_event_listener(cx.mc(), type, listener, p.get_bool(2), p.get_i32(3), p.get_bool(4));
    // Also when the listener was there already.
    register_broadcast(machine(cx), type, self.as_object());
    // Sent for every successful call, including one that repeats an existing listener.
    tell_stage_event_listeners(cx, type, self.as_object(), true);
    return Value::undefined();
}

// The capture flag is part of what identifies a listener: one added for the capture phase is
// removed only by a call that passes true as well. The host is told even if nothing matched.
Result<Value> remove_event_listener(Context& cx, Value self, std::span<const Value> args) {
    if (!self.is_object()) return Value::undefined();
    const ParametersExt p(args);
    const AvmString type = p.get_string(cx, 0);
    auto listener = PENNON_TRY(p.get_function(1, "listener"));
    list_of(cx, self.as_object()).remove_event_listener(cx.mc(), type, listener, p.get_bool(2));
    tell_stage_event_listeners(cx, type, self.as_object(), false);
    return Value::undefined();
}

// Runs the dispatch and answers whether the default action may go ahead. The event argument must
// be an EventObject; another object panics instead of raising a script error.
Result<Value> dispatch_event_function(Context& cx, Value self, std::span<const Value> args) {
    auto e = PENNON_TRY(ParametersExt(args).get_object(0, "event"));
    if (e.kind != ObjectKind::EventObject) pennon::panic("dispatchEventFunction was given no event object");
    if (!self.is_object()) return Value::boolean(false);
    dispatch_event(machine(cx), self.as_object(), e, false);
    // Read after the dispatch, because listeners set the flag through preventDefault while it
    // runs. A cancelled event gives false.
    return Value::boolean(!event_record(e).cancelled);
}

// Asks this dispatcher's own table only; will_trigger also asks the display ancestors.
Result<Value> has_event_listener(Context& cx, Value self, std::span<const Value> args) {
    if (!self.is_object()) return Value::boolean(false);
    const AvmString type = ParametersExt(args).get_string(cx, 0);
    return Value::boolean(list_for_reading(cx, self.as_object()).has_event_listener(cx.mc(), type));
}

// The dispatcher, then the display ancestors of its target (the object in
// its first slot, else itself), nearest first. A loop: a script can nest
// display objects far deeper than the native stack.
Result<Value> will_trigger(Context& cx, Value self, std::span<const Value> args) {
    if (!self.is_object()) return Value::boolean(false);
    const AvmString type = ParametersExt(args).get_string(cx, 0);
    if (list_for_reading(cx, self.as_object()).has_event_listener(cx.mc(), type)) return Value::boolean(true);
    Object target = self.as_object();
    if (!target.ptr->slots.empty() && target.ptr->slots[0].is_object()) target = target.ptr->slots[0].as_object();
    // Only a display object has ancestors to ask, and only the host knows them, so the
    // dispatcher's own table has settled the answer in the other cases.
    if (target.kind != ObjectKind::StageObject || !machine(cx).events.host) return Value::boolean(false);
    for (const Object a : machine(cx).events.host->display_ancestors(target))
        if (list_for_reading(cx, a).has_event_listener(cx.mc(), type)) return Value::boolean(true);
    return Value::boolean(false);
}

// Appends the local name of the object's class, without its package, and the closing bracket:
// "[object " on a Sprite gives "[object Sprite]". A value that is no object leaves the name out.
Result<Value> class_bracket_text(Context& cx, Value self, std::string_view head) {
    WString out = WString::from_utf8(head);
    if (self.is_object()) out.push_str(self.as_object().ptr->instance_class->name.name.as_wstr());
    out.push(']');
    return Value::string(AvmString::make(cx.mc(), std::move(out)));
}

Result<Value> dispatcher_to_string(Context& cx, Value self, std::span<const Value>) {
    return class_bracket_text(cx, self, "[object ");
}

// Fills in the three fields a script passes to the constructor. Target, phase and the propagation
// flags keep the values the record already has. Running on another kind of object panics, since
// there would be no record to write to.
Result<Value> event_init(Context& cx, Value self, std::span<const Value> args) {
    if (!is_event(self)) pennon::panic("Event's initialiser ran on an object that is no event");
    const ParametersExt p(args);
    EventRecord& e = event_mut(cx, self.as_object());
    e.event_type = p.get_string(cx, 0);
    e.bubbles = p.get_bool(1);
    e.cancelable = p.get_bool(2);
    return Value::undefined();
}

// Shared body of the getters: `f` sees the record only if `self` is an event, and any other
// receiver reads as undefined.
template <class F>
Result<Value> read_event(Value self, F f) {
    if (!is_event(self)) return Value::undefined();
    return f(event_record(self.as_object()));
}

Result<Value> event_bubbles(Context&, Value self, std::span<const Value>) {
    return read_event(self, [](const EventRecord& e) { return Value::boolean(e.bubbles); });
}
Result<Value> event_cancelable(Context&, Value self, std::span<const Value>) {
    return read_event(self, [](const EventRecord& e) { return Value::boolean(e.cancelable); });
}
// Null as long as the record has no current target; the same goes for the target below.
Result<Value> event_current_target(Context&, Value self, std::span<const Value>) {
    return read_event(
        self, [](const EventRecord& e) { return e.current_target ? Value::object(*e.current_target) : Value::null(); });
}
Result<Value> event_target(Context&, Value self, std::span<const Value>) {
    return read_event(self, [](const EventRecord& e) { return e.target ? Value::object(*e.target) : Value::null(); });
}
// The enumerator's number goes to the script unchanged, so the enum has to agree with the
// EventPhase constants: 1 capturing, 2 at target, 3 bubbling.
Result<Value> event_phase(Context&, Value self, std::span<const Value>) {
    return read_event(self, [](const EventRecord& e) { return Value::integer(static_cast<int32_t>(e.phase)); });
}
Result<Value> event_type(Context&, Value self, std::span<const Value>) {
    return read_event(self, [](const EventRecord& e) { return Value::string(e.event_type); });
}
// Reports the same flag that dispatch_event_function returns inverted.
Result<Value> event_is_default_prevented(Context&, Value self, std::span<const Value>) {
    return read_event(self, [](const EventRecord& e) { return Value::boolean(e.cancelled); });
}

// On an event that is not cancelable this does nothing and raises no error, so the flag stays
// false and the dispatch still answers true.
Result<Value> event_prevent_default(Context& cx, Value self, std::span<const Value>) {
    if (!is_event(self)) return Value::undefined();
    if (event_record(self.as_object()).cancelable) event_mut(cx, self.as_object()).cancelled = true;
    return Value::undefined();
}

// Sets only the first of the two flags: the remaining listeners on the current object still run,
// while objects further along the path are not reached.
Result<Value> event_stop_propagation(Context& cx, Value self, std::span<const Value>) {
    if (is_event(self)) event_mut(cx, self.as_object()).propagation_stopped = true;
    return Value::undefined();
}

// Sets both flags, so the remaining listeners on the current object are skipped too.
Result<Value> event_stop_immediate_propagation(Context& cx, Value self, std::span<const Value>) {
    if (is_event(self)) {
        EventRecord& e = event_mut(cx, self.as_object());
        e.propagation_stopped = true;
        e.propagation_stopped_immediately = true;
    }
    return Value::undefined();
}
}  // namespace
}  // namespace pennon_core::avm2

// The natives this file implements, declared in builtin_bindings.hpp.
namespace pennon_core::avm2::natives {
// Each pointer ties a declared native to a function above, and all of these share one signature:
// context, receiver, arguments. A renamed script method needs a change here, not in the function.
const NativeMethod flash_events_EventDispatcher::addEventListener = &add_event_listener;
const NativeMethod flash_events_EventDispatcher::removeEventListener = &remove_event_listener;
const NativeMethod flash_events_EventDispatcher::dispatchEventFunction = &dispatch_event_function;
const NativeMethod flash_events_EventDispatcher::hasEventListener = &has_event_listener;
const NativeMethod flash_events_EventDispatcher::willTrigger = &will_trigger;
const NativeMethod flash_events_EventDispatcher::toString = &dispatcher_to_string;
const NativeMethod flash_events_Event::init = &event_init;
const NativeMethod flash_events_Event::get_bubbles = &event_bubbles;
const NativeMethod flash_events_Event::get_cancelable = &event_cancelable;
const NativeMethod flash_events_Event::get_currentTarget = &event_current_target;
const NativeMethod flash_events_Event::get_eventPhase = &event_phase;
const NativeMethod flash_events_Event::get_target = &event_target;
const NativeMethod flash_events_Event::get_type = &event_type;
const NativeMethod flash_events_Event::isDefaultPrevented = &event_is_default_prevented;
const NativeMethod flash_events_Event::preventDefault = &event_prevent_default;
const NativeMethod flash_events_Event::stopImmediatePropagation = &event_stop_immediate_propagation;
const NativeMethod flash_events_Event::stopPropagation = &event_stop_propagation;
}  // namespace pennon_core::avm2::natives
