/*
 * Builds events on the host side and runs a LoaderInfo's opening sequence. A bare event has its
 * native record filled in directly, while progress, status and mouse events collect constructor
 * arguments and go through construct_event to player_event, which may give nothing. Both routes
 * take their class from the builtin domain. The opening sequence uses both and keeps its position
 * in the flags of LoaderInfoEvents, so it can be called repeatedly until it gives true.
 */
#include "core/avm2/run/event_objects.hpp"

#include <atomic>
#include <string>

#include "base/log.hpp"
#include "base/panic.hpp"
#include "core/avm2/allocators.hpp"
#include "core/avm2/domain.hpp"
#include "core/avm2/run/events.hpp"
#include "core/avm2/run/object_calls.hpp"
#include "swf/value_types.hpp"

namespace pennon_core::avm2 {

namespace {

// Looks only in the builtin domain, so a movie's own class of the same name is not picked up. The
// class has to exist there: a missing one, or one that cannot be set up, panics.
ClassObject event_class(Avm2& m, std::string_view local) {
    const Namespace ns = Namespace::make_public(m.cx.mc(), m.cx.strings.intern_wstr(WStr::from_latin1("flash.events")),
                                                ApiVersion::AllVersions);
    const Class c = domain_get_class(m.cx, m.cx.builtin_domain,
                                     Multiname::plain(ns, m.cx.strings.intern_wstr(WStr::from_latin1(local))));
    if (!c) pennon::panic(fmt::format("flash.events.{} is missing from the builtin library", local));
    auto co = class_object_of(m, c);
    if (!co) pennon::panic(fmt::format("flash.events.{} could not be set up", local));
    return *co;
}

std::optional<Object> construct_event(Avm2& m, std::string_view cls, std::span<const Value> args) {
    return player_event(m, event_class(m, cls), args, cls);
}

AvmString text(Avm2& m, std::string_view s) { return m.cx.strings.intern_wstr(WStr::from_latin1(s)).as_string(); }

}  // namespace

std::optional<Object> player_event(Avm2& m, ClassObject co, std::span<const Value> args, std::string_view cls) {
    Result<Value> r = [&] {
        // Held inside the lambda so that the extra stack room is given back as soon as the
        // constructor returns or fails.
        LastRoom hold(m.stack);
        return construct_class(m, co, args);
    }();
    // The kind is checked because callers dispatch the result as an event.
    if (r && r->is_object() && r->as_object().kind == ObjectKind::EventObject) return r->as_object();
    // A frame of refused runs may skip thousands: one line says what happens.
    static std::atomic<bool> told{false};
    // `r` is either an error or a value that is no event; the error text may be read only in the
    // first case.
    if (!told.exchange(true))
        PENNON_WARN("pennon_core::avm2::events", "constructing a {} failed ({}): the event is skipped", cls,
                    r ? std::string("not an event") : r.error().text());
    return std::nullopt;
}

// Runs no script, so it cannot fail the way player_event can and returns a plain object.
Object bare_event_of_type(Avm2& m, AvmString type, bool bubbles) {
    EventRecord e;
    e.event_type = type;
    e.bubbles = bubbles;
    const auto ev = pennon_gc::Gc<EventObjectData>::make(m.cx.mc(), base_parts(event_class(m, "Event")), e);
    return Object{ObjectKind::EventObject, ev};
}

std::optional<Object> progress_event(Avm2& m, std::string_view type, uint64_t bytes_loaded, uint64_t bytes_total) {
    // Constructor order: type, bubbles, cancelable, bytes loaded, bytes total. Counts become
    // doubles, exact up to 2^53.
    const Value args[5] = {Value::string(text(m, type)), Value::boolean(false), Value::boolean(false),
                           Value::number(static_cast<double>(bytes_loaded)),
                           Value::number(static_cast<double>(bytes_total))};
    return construct_event(m, "ProgressEvent", args);
}

std::optional<Object> http_status_event(Avm2& m, uint16_t status, bool redirected) {
    const Value args[5] = {Value::string(text(m, "httpStatus")), Value::boolean(false), Value::boolean(false),
                           Value::integer(status), Value::boolean(redirected)};
    return construct_event(m, "HTTPStatusEvent", args);
}

std::optional<Object> mouse_event(Avm2& m, AvmString type, Object target, std::optional<Object> related, int32_t delta,
                                  bool bubbles, MouseButton button) {
    EventHost* host = m.events.host;
    // Without a host the position is 0, 0 and no key counts as held.
    const auto [x, y] = host ? host->local_mouse_position(target) : std::pair<double, double>{0, 0};
    const auto held = [&](uint8_t code) { return host && host->key_held(code); };
    const PressListenerRanges* press = m.events.press;
    // While a touch point dispatches, its own state wins: 0 means up even if the mouse button is
    // held. The value 2 falls back to the host, where the MouseButton value doubles as the key
    // code.
    const bool button_down =
        press && press->finger_button_down != 2 ? press->finger_button_down == 1 : held(static_cast<uint8_t>(button));
    // The order is fixed by the MouseEvent constructor, which takes ctrlKey, altKey and shiftKey
    // in turn, hence 17, 18, 16. Positions change from twips to pixels: 150 twips give 7.5.
    const Value args[11] = {Value::string(type),
                            Value::boolean(bubbles),
                            Value::boolean(false),
                            Value::number(x / swf::Twips::kTwipsPerPixel),
                            Value::number(y / swf::Twips::kTwipsPerPixel),
                            related ? Value::object(*related) : Value::null(),
                            Value::boolean(held(17)),
                            Value::boolean(held(18)),
                            Value::boolean(held(16)),
                            Value::boolean(button_down),
                            Value::integer(delta)};
    return construct_event(m, "MouseEvent", args);
}

bool fire_init_and_complete_events(Avm2& m, Object loader_info, LoaderInfoEvents& s) {
    // Set ahead of "init", so that its listeners already find the content exposed.
    s.expose_content = true;
    if (!s.init_event_fired) {
        // Set before the dispatch: a listener that leads back here must not fire "init" again. The
        // "complete" flag below follows the same rule.
        s.init_event_fired = true;
        dispatch_event(m, loader_info, bare_event_of_type(m, text(m, "init"), false), false);
    }
    if (s.complete_event_fired) return true;
    if (!s.loaded) return false;
    // An empty function counts as a root clip that has finished streaming.
    if (s.root_streaming && s.root_streaming()) return false;
    s.complete_event_fired = true;
    // Loaded and total are the same number, so this reports a finished load. If the event cannot
    // be built it is skipped and "complete" still follows.
    if (!s.has_loader)
        if (const auto e = progress_event(m, "progress", s.compressed_length, s.compressed_length))
            dispatch_event(m, loader_info, *e, false);
    if (!s.suppress_http_status)
        if (const auto e = http_status_event(m, s.http_status, s.redirected)) dispatch_event(m, loader_info, *e, false);
    dispatch_event(m, loader_info, bare_event_of_type(m, text(m, "complete"), false), false);
    return true;
}

}  // namespace pennon_core::avm2
