// The natives of flash.events.EventDispatcher and flash.events.Event.
#include "core/avm2/run/event_natives.hpp"

#include "core/avm2/dispatch_list.hpp"
#include "core/avm2/number_format.hpp"
#include "core/avm2/run/events.hpp"
#include "core/avm2/run/object_calls.hpp"

namespace pennon_core::avm2 {

namespace {

Avm2& machine(Context& cx) { return *cx.machine; }

Value arg(std::span<const Value> args, size_t i) { return i < args.size() ? args[i] : Value::undefined(); }

Result<AvmString> string_arg(Context& cx, std::span<const Value> args, size_t i) {
    const Value v = arg(args, i);
    if (v.is_string()) return v.as_string();
    return to_string_full(machine(cx), v);
}

bool is_event(Value v) { return v.is_object() && v.as_object().kind == ObjectKind::EventObject; }

EventRecord& event_mut(Context& cx, Object o) {
    return *static_cast<EventObjectData&>(o.ptr.write(cx.mc())).event.borrow_mut();
}

Result<Value> add_event_listener(Context& cx, Value self, std::span<const Value> args) {
    if (!self.is_object()) return Value::undefined();
    auto type = string_arg(cx, args, 0);
    if (!type) return fail(std::move(type.error()));
    const Value listener = arg(args, 1);
    if (!listener.is_object()) return fail(Error::make(ErrorClass::TypeError, 2007, {WStr::from_latin1("listener")}));
    const bool use_capture = coerce_to_boolean(arg(args, 2));
    const Value p = arg(args, 3);
    const int32_t priority = p.is_numeric() ? f64_to_i32(p.numeric()) : 0;
    const bool weak = coerce_to_boolean(arg(args, 4));
    const Object d = ensure_dispatch_object(cx, self.as_object());
    auto& data = static_cast<DispatchObjectData&>(d.ptr.write(cx.mc()));
    data.list.borrow_mut()->add_event_listener(cx.mc(), *type, listener.as_object(), use_capture, priority, weak);
    register_broadcast(machine(cx), *type, self.as_object());
    return Value::undefined();
}

Result<Value> remove_event_listener(Context& cx, Value self, std::span<const Value> args) {
    if (!self.is_object()) return Value::undefined();
    auto type = string_arg(cx, args, 0);
    if (!type) return fail(std::move(type.error()));
    const Value listener = arg(args, 1);
    if (!listener.is_object()) return fail(Error::make(ErrorClass::TypeError, 2007, {WStr::from_latin1("listener")}));
    if (!dispatch_list_of(self.as_object())) return Value::undefined();
    const Object d = self.as_object().ptr->slots[1].as_object();
    auto& data = static_cast<DispatchObjectData&>(d.ptr.write(cx.mc()));
    data.list.borrow_mut()->remove_event_listener(cx.mc(), *type, listener.as_object(),
                                                  coerce_to_boolean(arg(args, 2)));
    return Value::undefined();
}

Result<Value> dispatch_event_native(Context& cx, Value self, std::span<const Value> args) {
    const Value e = arg(args, 0);
    if (!is_event(e)) return fail(Error::make(ErrorClass::TypeError, 2007, {WStr::from_latin1("event")}));
    if (!self.is_object()) return Value::boolean(false);
    dispatch_event(machine(cx), self.as_object(), e.as_object(), false);
    return Value::boolean(!event_record(e.as_object()).cancelled);
}

Result<Value> has_event_listener(Context& cx, Value self, std::span<const Value> args) {
    auto type = string_arg(cx, args, 0);
    if (!type) return fail(std::move(type.error()));
    if (!self.is_object()) return Value::boolean(false);
    const DispatchObjectData* d = dispatch_list_of(self.as_object());
    return Value::boolean(d && d->list.borrow()->has_event_listener(cx.mc(), *type));
}

Result<Value> will_trigger(Context& cx, Value self, std::span<const Value> args) {
    auto type = string_arg(cx, args, 0);
    if (!type) return fail(std::move(type.error()));
    if (!self.is_object()) return Value::boolean(false);
    Object target = self.as_object();
    if (!target.ptr->slots.empty() && target.ptr->slots[0].is_object()) target = target.ptr->slots[0].as_object();
    std::vector<Object> objects{self.as_object()};
    if (target.kind == ObjectKind::StageObject && machine(cx).events.host)
        for (const Object a : machine(cx).events.host->display_ancestors(target)) objects.push_back(a);
    for (const Object o : objects)
        if (const DispatchObjectData* d = dispatch_list_of(o);
            d && d->list.borrow()->has_event_listener(cx.mc(), *type))
            return Value::boolean(true);
    return Value::boolean(false);
}

Result<Value> class_bracket_text(Context& cx, Value self, std::string_view head) {
    WString out = WString::from_utf8(head);
    if (self.is_object()) out.push_str(self.as_object().ptr->instance_class->name.name.as_wstr());
    out.push(']');
    return Value::string(AvmString::make(cx.mc(), std::move(out)));
}

Result<Value> dispatcher_to_string(Context& cx, Value self, std::span<const Value>) {
    return class_bracket_text(cx, self, "[object ");
}

Result<Value> event_init(Context& cx, Value self, std::span<const Value> args) {
    if (!is_event(self)) return Value::undefined();
    auto type = string_arg(cx, args, 0);
    if (!type) return fail(std::move(type.error()));
    EventRecord& e = event_mut(cx, self.as_object());
    e.event_type = *type;
    e.bubbles = coerce_to_boolean(arg(args, 1));
    e.cancelable = coerce_to_boolean(arg(args, 2));
    return Value::undefined();
}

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
Result<Value> event_current_target(Context&, Value self, std::span<const Value>) {
    return read_event(
        self, [](const EventRecord& e) { return e.current_target ? Value::object(*e.current_target) : Value::null(); });
}
Result<Value> event_target(Context&, Value self, std::span<const Value>) {
    return read_event(self, [](const EventRecord& e) { return e.target ? Value::object(*e.target) : Value::null(); });
}
Result<Value> event_phase(Context&, Value self, std::span<const Value>) {
    return read_event(self, [](const EventRecord& e) { return Value::integer(static_cast<int32_t>(e.phase)); });
}
Result<Value> event_type(Context&, Value self, std::span<const Value>) {
    return read_event(self, [](const EventRecord& e) { return Value::string(e.event_type); });
}
Result<Value> event_is_default_prevented(Context&, Value self, std::span<const Value>) {
    return read_event(self, [](const EventRecord& e) { return Value::boolean(e.cancelled); });
}

Result<Value> event_prevent_default(Context& cx, Value self, std::span<const Value>) {
    if (!is_event(self)) return Value::undefined();
    if (event_record(self.as_object()).cancelable) event_mut(cx, self.as_object()).cancelled = true;
    return Value::undefined();
}

Result<Value> event_stop_propagation(Context& cx, Value self, std::span<const Value>) {
    if (is_event(self)) event_mut(cx, self.as_object()).propagation_stopped = true;
    return Value::undefined();
}

Result<Value> event_stop_immediate_propagation(Context& cx, Value self, std::span<const Value>) {
    if (is_event(self)) {
        EventRecord& e = event_mut(cx, self.as_object());
        e.propagation_stopped = true;
        e.propagation_stopped_immediately = true;
    }
    return Value::undefined();
}

// [Event type="x" bubbles=false cancelable=false eventPhase=2]
Result<Value> event_to_string(Context& cx, Value self, std::span<const Value>) {
    if (!is_event(self)) return class_bracket_text(cx, self, "[object ");
    const EventRecord& e = event_record(self.as_object());
    WString out = WString::from_utf8("[");
    out.push_str(self.as_object().ptr->instance_class->name.name.as_wstr());
    out.push_utf8(" type=\"");
    out.push_str(e.event_type.as_wstr());
    out.push_utf8(e.bubbles ? "\" bubbles=true" : "\" bubbles=false");
    out.push_utf8(e.cancelable ? " cancelable=true" : " cancelable=false");
    out.push_utf8(" eventPhase=");
    out.push(static_cast<uint16_t>('0' + static_cast<int>(e.phase)));
    out.push(']');
    return Value::string(AvmString::make(cx.mc(), std::move(out)));
}

constexpr HostMethod kEventHosts[] = {
    {"flash.events::EventDispatcher/addEventListener", &add_event_listener},
    {"flash.events::EventDispatcher/removeEventListener", &remove_event_listener},
    {"flash.events::EventDispatcher/dispatchEvent", &dispatch_event_native},
    {"flash.events::EventDispatcher/hasEventListener", &has_event_listener},
    {"flash.events::EventDispatcher/willTrigger", &will_trigger},
    {"flash.events::EventDispatcher/toString", &dispatcher_to_string},
    {"flash.events::Event/private::init", &event_init},
    {"flash.events::Event/get bubbles", &event_bubbles},
    {"flash.events::Event/get cancelable", &event_cancelable},
    {"flash.events::Event/get currentTarget", &event_current_target},
    {"flash.events::Event/get eventPhase", &event_phase},
    {"flash.events::Event/get target", &event_target},
    {"flash.events::Event/get type", &event_type},
    {"flash.events::Event/isDefaultPrevented", &event_is_default_prevented},
    {"flash.events::Event/preventDefault", &event_prevent_default},
    {"flash.events::Event/stopImmediatePropagation", &event_stop_immediate_propagation},
    {"flash.events::Event/stopPropagation", &event_stop_propagation},
    {"flash.events::Event/toString", &event_to_string},
};

}  // namespace

std::span<const HostMethod> event_host_methods() noexcept { return kEventHosts; }

}  // namespace pennon_core::avm2
