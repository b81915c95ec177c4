/*
 * Runs event dispatch, broadcasts to registered objects, and the route of an error no script
 * caught. dispatch_event finds the target and ancestors, dispatch_with_ancestors walks the phases,
 * and dispatch_event_to_target calls one object's listeners. A listener's error goes to
 * report_step, which may start a further dispatch for uncaughtError and then logs. The outcome
 * travels in the event itself, whose target is filled in once a listener is found. Broadcast
 * lists, the press filter, the host and the re-entry flag are shared through m.events. Listeners
 * can re-enter this code, so list pointers are looked up again after each call.
 */
#include "core/avm2/run/events.hpp"

#include <chrono>
#include <vector>

#include "base/panic.hpp"
#include "core/avm2/dispatch_list.hpp"
#include "core/avm2/domain.hpp"
#include "core/avm2/run/event_objects.hpp"
#include "core/avm2/run/object_calls.hpp"
#include "wstr/utf8.hpp"

namespace pennon_core::avm2 {

namespace {

AvmAtom atom(Avm2& m, std::string_view s) { return m.cx.strings.intern_wstr(WStr::from_latin1(s)); }

Class builtin_class(Avm2& m, std::string_view pkg, std::string_view local) {
    const Namespace ns = Namespace::make_public(m.cx.mc(), atom(m, pkg), ApiVersion::AllVersions);
    return domain_get_class(m.cx, m.cx.builtin_domain, Multiname::plain(ns, atom(m, local)));
}

std::string utf8(WStr s) { return pennon_wstr::WStrToUtf8(s).to_utf8_lossy().into_string(); }

// The cast is unchecked: the caller must pass an object whose data is an EventObjectData. The
// write goes through the collector's mutation context.
EventRecord& event_mut(Avm2& m, Object event) {
    return static_cast<EventObjectData&>(event.ptr.write(m.cx.mc())).event.borrow_mut().operator*();
}

// Compares code units with the text's bytes taken as Latin-1. The cast to uint8_t keeps a byte
// above 127 from turning negative where char is signed.
bool equals_text(AvmString s, std::string_view t) {
    const WStr w = s.as_wstr();
    if (w.len() != t.size()) return false;
    for (uint32_t i = 0; i < w.len(); ++i)
        if (w.at(i) != static_cast<uint8_t>(t[i])) return false;
    return true;
}

bool is_filtered_mouse_type(AvmString type) {
    for (std::string_view t : {"click", "doubleClick", "mouseDown", "mouseMove", "mouseUp", "releaseOutside"})
        if (equals_text(type, t)) return true;
    return false;
}

// Which listeners of a mouse event the touch ranges leave in.
bool passes_press_filter(const PressListenerRanges& p, uint64_t serial) {
    // Take finger 1 with a range around serial 12, finger 2 with one around 22, and a dispatch for
    // finger 1. In this mode 12 and 22 are both dropped, while 5, in no range, passes.
    if (p.finger_button_down == 2) {
        for (const auto& [id, r] : p.fingers)
            if (r.contains(serial)) return false;
        return true;
    }
    // Here only the dispatching finger's own range counts: 12 passes, 5 and 22 do not. A finger
    // without a range lets nothing through.
    if (p.own_range_only) {
        for (const auto& [id, r] : p.fingers)
            if (id == p.dispatch_finger) return r.contains(serial);
        return false;
    }
    // Otherwise the dispatching finger's own listeners stay, and those from the mouse's range or
    // another finger's range are dropped: 12 and 5 pass, 22 does not.
    if (p.mouse_range && p.mouse_range->contains(serial)) return false;
    for (const auto& [id, r] : p.fingers)
        if (id != p.dispatch_finger && r.contains(serial)) return false;
    return true;
}

EventHost& default_host() {
    static EventHost h;
    return h;
}
// A machine without a host shares one static default, so callers need no null check.
EventHost& host(Avm2& m) { return m.events.host ? *m.events.host : default_host(); }

// Per thread: when a stack overflow was last logged and how many were left
// out since.
struct OverflowReports {
    std::optional<std::chrono::nanoseconds> last;
    uint32_t suppressed = 0;
};
thread_local OverflowReports t_overflow_reports;

// Tells scripts first and logs second. The uncaughtError event is therefore sent even when the log
// line is held back by the stack-overflow limit.
void report_step(Avm2& m, std::optional<Object> loader_info, Error& error, std::string_view message) {
    // An error in the Host state has no script value, so it skips the uncaughtError event and is
    // only traced and logged.
    const bool internal = error.state() == Error::State::Host;
    const Value value = internal ? Value::undefined() : error_to_value(m, error);
    if (!internal)
        if (const auto r = loader_info_or_running(m, loader_info)) dispatch_uncaught_error(m, *r, value);
    const std::string text = describe_error(m, error);
    EventHost& h = host(m);
    if (h.echo_uncaught_errors()) {
        // The carriage returns are replaced in a copy; the log line below keeps the text as it
        // was.
        std::string echoed = text;
        for (char& c : echoed)
            if (c == '\r') c = '\n';
        h.trace(echoed);
    }
    // The thrown object's class decides this, not the message text. A thrown primitive is never
    // counted as an overflow.
    bool overflow = false;
    if (value.is_object())
        if (const Class c = builtin_class(m, "flash.errors", "StackOverflowError"))
            overflow = is_of_type(value.as_object(), c);
    if (!overflow) {
        h.log(pennon::log::Level::Error, fmt::format("{}: {}", message, text));
        return;
    }
    OverflowReports& s = t_overflow_reports;
    const auto now = m.now();
    // With an overflow logged at 0 s, those at 3 s and 7 s are only counted, and one at 12 s logs
    // with "2 more". Testing now >= last first means a clock that went backwards logs again
    // instead of staying silent.
    if (s.last && now >= *s.last && now - *s.last < std::chrono::seconds(10)) {
        // The count stops at its maximum, since wrapping to 0 would make the next report claim
        // nothing was left out.
        if (s.suppressed != UINT32_MAX) ++s.suppressed;
        return;
    }
    if (s.suppressed == 0) {
        h.log(pennon::log::Level::Error, fmt::format("{}: {}", message, text));
    } else {
        h.log(pennon::log::Level::Error,
              fmt::format("{}: {} ({} more like it in the last few seconds)", message, text, s.suppressed));
    }
    // The window restarts only when a line is logged. Suppressed overflows do not extend it, so a
    // steady stream still logs about every 10 seconds.
    s.last = now;
    s.suppressed = 0;
}

}  // namespace

// The seam's defaults: no display list, no LoaderInfo, the player's log.
std::vector<Object> EventHost::display_ancestors(Object) { return {}; }
void EventHost::stage_event_listeners_changed(Object, bool) {}
std::optional<Object> EventHost::loader_info_of(Object) { return std::nullopt; }
std::optional<Object> EventHost::loader_info_of_unit(TranslationUnit) { return std::nullopt; }
std::optional<Object> EventHost::root_loader_info() { return std::nullopt; }
std::optional<Object> EventHost::uncaught_error_events(Object) { return std::nullopt; }
std::optional<Object> EventHost::loader_of(Object) { return std::nullopt; }
std::optional<Object> EventHost::loader_uncaught_error_events(Object) { return std::nullopt; }
std::optional<Object> EventHost::loader_info_of_loader(Object) { return std::nullopt; }
std::pair<double, double> EventHost::local_mouse_position(Object) { return {0, 0}; }
bool EventHost::key_held(uint8_t) { return false; }
bool EventHost::echo_uncaught_errors() { return false; }
void EventHost::trace(std::string_view text) { PENNON_INFO("avm_trace", "{}", text); }
void EventHost::log(pennon::log::Level level, std::string_view text) {
    PENNON_LOG_AT(level, "pennon_core::avm2::events", "{}", text);
}

const EventRecord& event_record(Object event) {
    // The cast is unchecked here too: only event objects may be passed.
    return static_cast<const EventObjectData&>(*event.ptr).event.borrow().operator*();
}

uint8_t event_propagation(const EventRecord& e) noexcept {
    // The immediate stop is tested first, so it wins when both flags are set.
    return e.propagation_stopped_immediately ? 2 : e.propagation_stopped ? 1 : 0;
}

// Leaves the event's target alone when no listener matches; dispatch_with_ancestors relies on that
// to tell whether anything was found. The phase must already be set, because it selects capture or
// non-capture listeners.
void dispatch_event_to_target(Avm2& m, Object dispatcher, Object target, Object current_target, Object event,
                              bool simulate) {
    const DispatchObjectData* d = dispatch_list_of(dispatcher);
    if (!d) return;
    AvmString type;
    bool use_capture;
    {
        const EventRecord& e = event_record(event);
        type = e.event_type;
        use_capture = e.phase == EventPhase::Capturing;
    }
    // The listeners are copied out and the list's borrow ends before the first call, so a listener
    // may add or remove listeners. Such a change does not affect the round already under way.
    std::vector<Object> handlers;
    {
        const auto list = d->list.borrow();
        const PressListenerRanges* press = m.events.press;
        // With no finger ranges and a finger_button_down of 2 the filter would pass everything, so
        // the plain lookup is used.
        const bool filter =
            press && is_filtered_mouse_type(type) && (!press->fingers.empty() || press->finger_button_down != 2);
        if (filter) {
            for (const auto& [f, serial] : list->handlers_with_serials(m.cx.mc(), type, use_capture))
                if (passes_press_filter(*press, serial)) handlers.push_back(f);
        } else {
            handlers = list->iter_event_handlers(m.cx.mc(), type, use_capture);
        }
    }
    if (handlers.empty()) return;
    {
        EventRecord& e = event_mut(m, event);
        e.target = target;
        e.current_target = current_target;
    }
    // A simulated dispatch has recorded the target by now, which is all its caller needs, and
    // calls nothing.
    if (simulate) return;
    for (const Object h : handlers) {
        // Tested before each listener, because the previous one may have stopped the event. An
        // ordinary stop lets this object's remaining listeners run and takes effect between
        // objects.
        if (event_record(event).propagation_stopped_immediately) break;
        const Value arg = Value::object(event);
        auto r = call_value(m, Value::object(h), Value::null(), std::span<const Value>(&arg, 1));
        // A listener that fails is reported below, and the loop goes on with the next one.
        if (r) continue;
        const std::string message = "Error dispatching event \"" + utf8(type.as_wstr()) + "\"";
        if (target.kind == ObjectKind::StageObject) {
            uncaught_error(m, target, std::move(r.error()), message);
        } else {
            // Without a display object, the unit of the listener's method leads to the LoaderInfo.
            // A listener that is no FunctionObject, or has no method, leaves the unit empty, and
            // report_step falls back to the running code.
            std::optional<TranslationUnit> unit;
            if (h.kind == ObjectKind::FunctionObject)
                if (const auto& f = static_cast<const FunctionObjectData&>(*h.ptr); f.method) unit = f.method->unit;
            uncaught_error_in_unit(m, unit, std::move(r.error()), message);
        }
    }
}

bool dispatch_with_ancestors(Avm2& m, Object dispatcher, Object target, std::span<const Object> ancestors, Object event,
                             bool simulate) {
    event_mut(m, event).phase = EventPhase::Capturing;
    // Ancestors come parent first, so capture counts down: for [parent, root] it visits root, then
    // parent. The decrement inside the test lets the unsigned index end cleanly at 0 and copes
    // with an empty span.
    for (size_t k = ancestors.size(); k-- > 0;) {
        if (event_propagation(event_record(event)) != 0) break;
        dispatch_event_to_target(m, ancestors[k], target, ancestors[k], event, simulate);
    }
    // The phase is set even if the event was stopped, so afterwards the event reads as Bubbling
    // whether or not it bubbles.
    event_mut(m, event).phase = EventPhase::AtTarget;
    if (event_propagation(event_record(event)) == 0)
        dispatch_event_to_target(m, dispatcher, target, target, event, simulate);
    event_mut(m, event).phase = EventPhase::Bubbling;
    if (event_record(event).bubbles) {
        for (size_t k = 0; k < ancestors.size(); ++k) {
            if (event_propagation(event_record(event)) != 0) break;
            dispatch_event_to_target(m, ancestors[k], target, ancestors[k], event, simulate);
        }
    }
    return event_record(event).target.has_value();
}

bool dispatch_event(Avm2& m, Object dispatcher, Object event, bool simulate) {
    // An object in slot 0 replaces the dispatcher as the event's target, but the listeners are
    // still taken from the dispatcher.
    Object target = dispatcher;
    if (!dispatcher.ptr->slots.empty() && dispatcher.ptr->slots[0].is_object())
        target = dispatcher.ptr->slots[0].as_object();
    std::vector<Object> ancestors;
    if (target.kind == ObjectKind::StageObject) ancestors = host(m).display_ancestors(target);
    const bool handled = dispatch_with_ancestors(m, dispatcher, target, ancestors, event, simulate);
    // The uncaughtError type is left out because an unheard one would otherwise be reported as a
    // new uncaught error. A simulated dispatch reports nothing.
    if (!simulate && !handled && !equals_text(event_record(event).event_type, "uncaughtError"))
        if (const Class c = builtin_class(m, "flash.events", "ErrorEvent"); c && is_of_type(event, c))
            unhandled_error_event(m, target.kind == ObjectKind::StageObject ? std::optional(target) : std::nullopt,
                                  event);
    return handled;
}

bool is_broadcast_type(AvmString type) noexcept {
    return equals_text(type, "enterFrame") || equals_text(type, "exitFrame") || equals_text(type, "frameConstructed") ||
           equals_text(type, "render") || equals_text(type, "activate") || equals_text(type, "deactivate");
}

void register_broadcast(Avm2& m, AvmString type, Object dispatcher) {
    if (!is_broadcast_type(type)) return;
    for (BroadcastList& l : m.events.broadcast)
        if (l.type == type) {
            // An object already listed keeps its place, so several listeners on one object still
            // give one visit per broadcast.
            for (const auto& [k, w] : l.objects)
                if (w.refers_to(dispatcher.ptr)) return;
            // Held weakly: registration does not keep the object alive, and broadcast_event drops
            // entries whose object is gone.
            l.objects.emplace_back(dispatcher.kind, dispatcher.ptr.downgrade());
            return;
        }
    m.events.broadcast.push_back(BroadcastList{type, {{dispatcher.kind, dispatcher.ptr.downgrade()}}});
}

void broadcast_event(Avm2& m, Object event, Class cls) {
    const AvmString type = event_record(event).event_type;
    if (!is_broadcast_type(type)) return;
    // Looked up anew each time, because a listener may register a new type and make the vector of
    // lists reallocate.
    const auto find = [&]() -> BroadcastList* {
        for (BroadcastList& l : m.events.broadcast)
            if (l.type == type) return &l;
        return nullptr;
    };
    if (!find()) m.events.broadcast.push_back(BroadcastList{type, {}});
    // The count is taken before the first call, so objects registered during the broadcast wait
    // for the next one.
    const size_t n = find()->objects.size();
    for (size_t i = 0; i < n; ++i) {
        BroadcastList* l = find();
        // The list can get shorter while listeners run, for instance through unload_and_stop.
        if (i >= l->objects.size()) continue;
        const auto [kind, weak] = l->objects[i];
        const auto g = weak.upgrade(m.cx.mc());
        if (!g) continue;
        const Object o{kind, g};
        if (!is_of_type(o, cls)) continue;
        Object target = o;
        if (!o.ptr->slots.empty() && o.ptr->slots[0].is_object()) target = o.ptr->slots[0].as_object();
        // One event object serves all the visits, so the phase is set again before each.
        event_mut(m, event).phase = EventPhase::AtTarget;
        dispatch_event_to_target(m, o, target, target, event, false);
    }
    // Dead entries are erased after the loop, because erasing inside it would shift the indices
    // still to be visited.
    if (BroadcastList* l = find())
        std::erase_if(l->objects, [&](const auto& e) { return !e.second.upgrade(m.cx.mc()); });
}

// The "render" list is passed over and keeps its entries. In the other lists, references to dead
// objects go along with those the test picks.
void unload_and_stop(Avm2& m, const std::function<bool(Object)>& in_content) {
    for (BroadcastList& l : m.events.broadcast) {
        if (!equals_text(l.type, "enterFrame") && !equals_text(l.type, "frameConstructed") &&
            !equals_text(l.type, "exitFrame") && !equals_text(l.type, "activate") && !equals_text(l.type, "deactivate"))
            continue;
        std::erase_if(l.objects, [&](const auto& e) {
            const auto g = e.second.upgrade(m.cx.mc());
            return !g || in_content(Object{e.first, g});
        });
    }
}

std::optional<Object> loader_info_or_running(Avm2& m, std::optional<Object> loader_info) {
    if (loader_info) return loader_info;
    EventHost& h = host(m);
    const auto& methods = m.calls.methods();
    // Searches from the last method entry back to the first and takes the first unit that has a
    // LoaderInfo; entries without a method or unit are skipped.
    for (size_t i = methods.size(); i-- > 0;)
        if (methods[i] && methods[i]->unit)
            if (const auto l = h.loader_info_of_unit(methods[i]->unit)) return l;
    return h.root_loader_info();
}

void dispatch_uncaught_error(Avm2& m, Object loader_info, Value error) {
    // An error thrown by an uncaughtError listener comes back here through report_step. Returning
    // at once breaks that loop, and the error is still logged.
    if (m.events.dispatching_uncaught_error) return;
    m.events.dispatching_uncaught_error = true;
    EventHost& h = host(m);
    // For content loaded by loader L from the root movie, the chain is the content's
    // uncaughtErrorEvents, then L's, then the root's. The first entry becomes the target and the
    // rest its ancestors. If the first is missing, nothing is dispatched.
    std::vector<Object> chain;
    if (const auto first = h.uncaught_error_events(loader_info)) chain.push_back(*first);
    Object current = loader_info;
    while (!chain.empty()) {
        const auto loader = h.loader_of(current);
        if (!loader) break;
        if (const auto own = h.loader_uncaught_error_events(*loader)) chain.push_back(*own);
        const auto next = h.loader_info_of_loader(*loader);
        // Each further round adds at least one entry, so the size limit ends the walk even if
        // loaders form a cycle longer than one step.
        if (!next || *next == current || chain.size() > 255) break;
        const auto events = h.uncaught_error_events(*next);
        if (!events) break;
        chain.push_back(*events);
        current = *next;
    }
    if (!chain.empty()) {
        const Class c = builtin_class(m, "flash.events", "UncaughtErrorEvent");
        auto co = c ? class_object_of(m, c) : Result<ClassObject>(fail(Error::host("no UncaughtErrorEvent")));
        if (!co) pennon::panic("flash.events.UncaughtErrorEvent is missing from the builtin library");
        // The first true makes the event bubble; without it the outer loaders would hear it only
        // in the capture phase.
        const Value args[4] = {Value::string(atom(m, "uncaughtError").as_string()), Value::boolean(true),
                               Value::boolean(true), error};
        if (const auto ev = player_event(m, *co, args, "UncaughtErrorEvent"))
            dispatch_with_ancestors(m, chain[0], chain[0], std::span<const Object>(chain).subspan(1), *ev, false);
    }
    m.events.dispatching_uncaught_error = false;
}

void uncaught_error(Avm2& m, std::optional<Object> display_object, Error error, std::string_view message) {
    std::optional<Object> l;
    if (display_object) l = host(m).loader_info_of(*display_object);
    report_step(m, l, error, message);
}

void uncaught_error_in_unit(Avm2& m, std::optional<TranslationUnit> unit, Error error, std::string_view message) {
    std::optional<Object> l;
    if (unit && *unit) l = host(m).loader_info_of_unit(*unit);
    report_step(m, l, error, message);
}

void unhandled_error_event(Avm2& m, std::optional<Object> display_object, Object event) {
    std::optional<Object> l;
    if (display_object) l = host(m).loader_info_of(*display_object);
    // The event object itself is passed on as the error value of the uncaughtError event.
    if (const auto r = loader_info_or_running(m, l)) dispatch_uncaught_error(m, *r, Value::object(event));
    host(m).log(pennon::log::Level::Warn,
                fmt::format("Unhandled {} event", utf8(event_record(event).event_type.as_wstr())));
}

void reset_stack_overflow_reports() noexcept { t_overflow_reports = {}; }

}  // namespace pennon_core::avm2
