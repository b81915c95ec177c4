#pragma once
// Event dispatch (capture from the root, the target, bubbling back up, each
// object's listeners collected once per phase), the broadcast of frame events
// to registered objects, and the reporting of errors no script caught: the
// uncaughtError event up the chain of loaders and a rate-limited log line.
#include <functional>
#include <optional>
#include <span>
#include <string_view>

#include "core/avm2/allocators.hpp"
#include "core/avm2/run/machine.hpp"

namespace pennon_core::avm2 {

// The event record of an Event object.
const EventRecord& event_record(Object event);
// Stop mode as scripts see it: 0 go on, 1 stopped, 2 stopped at once.
uint8_t event_propagation(const EventRecord& e) noexcept;

// Dispatches for the dispatcher (or the object in its first slot); gives
// whether any listener was found. Listener errors are reported, not returned.
bool dispatch_event(Avm2& m, Object dispatcher, Object event, bool simulate);
// The three phases over the ancestors (parent first); gives whether the
// event's target is set afterwards.
bool dispatch_with_ancestors(Avm2& m, Object dispatcher, Object target, std::span<const Object> ancestors, Object event,
                             bool simulate);
// The listeners of one object for the event's phase.
void dispatch_event_to_target(Avm2& m, Object dispatcher, Object target, Object current_target, Object event,
                              bool simulate);

// Frame events ("enterFrame", "exitFrame", "frameConstructed", "render") and
// the window's focus events ("activate", "deactivate"): dispatchers register
// with their first listener; a broadcast visits those of the class in
// registration order.
bool is_broadcast_type(AvmString type) noexcept;
void register_broadcast(Avm2& m, AvmString type, Object dispatcher);
void broadcast_event(Avm2& m, Object event, Class cls);
// Unloading a movie's content takes its objects (those the test names) off
// the frame-event lists and the activate and deactivate lists.
void unload_and_stop(Avm2& m, const std::function<bool(Object)>& in_content);

// Errors no script caught, with a text naming what failed. The display
// object (a StageObject), or the unit of the failing method, finds the
// LoaderInfo whose uncaughtErrorEvents hear them.
void uncaught_error(Avm2& m, std::optional<Object> display_object, Error error, std::string_view message);
void uncaught_error_in_unit(Avm2& m, std::optional<TranslationUnit> unit, Error error, std::string_view message);
// An error event no listener heard.
void unhandled_error_event(Avm2& m, std::optional<Object> display_object, Object event);
// The LoaderInfo a report goes to: the given one, else that of the running
// code, else the root clip's.
std::optional<Object> loader_info_or_running(Avm2& m, std::optional<Object> loader_info);
void dispatch_uncaught_error(Avm2& m, Object loader_info, Value error);

// Stack-overflow reports log once per 10 seconds per thread; tests start over.
void reset_stack_overflow_reports() noexcept;

}  // namespace pennon_core::avm2
