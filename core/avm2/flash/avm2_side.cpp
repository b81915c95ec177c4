/*
 * Answers the player core's script calls with one ActionScript 3 machine that is built on first
 * need. set_up_globals builds it; construct_script_object and make_byte_array call that
 * themselves, while entry points such as get_property and dispatch_event test machine_ and give an
 * empty or false answer before it exists. Calls that can run script hold a PlayerMachine::Entered
 * scope for the current UpdateContext, turn erased handles into typed objects, do the work, and
 * convert the result back to a ScriptValue. Events take one path: build the event object, then
 * dispatch it to a target or broadcast it by class. Failures arrive as avm2::Result and are
 * logged, dropped or returned as a ScriptError.
 */
#include "core/avm2/flash/avm2_side.hpp"

#include <fmt/format.h>

#include "base/log.hpp"
#include "base/panic.hpp"
#include "core/avm2/byte_array_object.hpp"
#include "core/avm2/class_object.hpp"
#include "core/avm2/dispatch_list.hpp"
#include "core/avm2/flash/class_lookup.hpp"
#include "core/avm2/flash/display/loader_info.hpp"
#include "core/avm2/flash/display_link.hpp"
#include "core/avm2/flash/player_machine.hpp"
#include "core/avm2/flash/script_values.hpp"
#include "core/avm2/run/event_objects.hpp"
#include "core/avm2/run/events.hpp"
#include "core/avm2/run/object_calls.hpp"
#include "core/avm2/script_object.hpp"
#include "core/display/kinds.hpp"
#include "core/display/ops.hpp"
#include "core/player/root_clip.hpp"
#include "core/player/update_context.hpp"
#include "core/scripting/stack_guard.hpp"
#include "core/seams/api_version.hpp"
#include "swf/value_types.hpp"
#include "wstr/utf8.hpp"

namespace pennon_avm2_flash {
namespace {

constexpr const char* kAvm2SideTarget = "pennon_avm2_flash";

// Interned, so equal strings share one AvmString; this suits names that keep coming back, such as
// event types and property keys. Error texts and strings stored by set_slot go through
// AvmString::new_utf8 instead, which keeps them out of the intern table.
avm2::AvmString text(avm2::Context& cx, std::string_view s) {
    return cx.strings.intern_wstr(pennon_wstr::WString::from_utf8(s)).as_string();
}

// Flattens a machine error to its description, so the core gets text and holds no reference to the
// thrown object.
pennon_core::ScriptError script_error(avm2::Avm2& m, avm2::Error& e) { return {avm2::describe_error(m, e)}; }

// Shared tail of call_method, call_function and construct: a failed Result becomes a ScriptError,
// a good one is converted. The callers wrap this in an optional, so an error here still counts as
// "the call took place".
std::expected<pennon_core::ScriptValue, pennon_core::ScriptError> answer(avm2::Avm2& m, avm2::Result<avm2::Value> r) {
    if (!r) return std::unexpected(script_error(m, r.error()));
    return to_script_value(*r);
}

// Compares the address of the type record in the object's header, so it matches exactly T and not
// a type related to it. A null handle gives false before the header is read.
template <class T>
bool is(pennon_gc::GcErased e) noexcept {
    return e && e.header()->type == &pennon_gc::type_info_of<T>;
}

}  // namespace

// The constructor and destructor are defined here, where PlayerMachine is a complete type, because
// the header only forward-declares it and unique_ptr needs the full type to delete it.
PlayerAvm2Side::PlayerAvm2Side() = default;

PlayerAvm2Side::~PlayerAvm2Side() = default;

// Does not touch machine_, so the timeline hooks can be made before the machine is.
std::unique_ptr<pennon_core::TimelineAs3> PlayerAvm2Side::make_timeline_as3() { return make_machine_timeline_as3(); }

// Safe to call repeatedly: once machine_ is set, later calls return at once and keep the same
// machine. That matters because ctx.root.avm2_roots holds a raw pointer to it, so replacing or
// freeing machine_ without updating that field would leave the pointer dangling.
bool PlayerAvm2Side::set_up_globals(pennon_core::UpdateContext& ctx) {
    if (machine_) return true;
    machine_ = std::make_unique<PlayerMachine>(ctx);
    ctx.root.avm2_roots = machine_.get();
    return true;
}

// Serves two cases. For the root clip it sets the versions and the root loader info and gives no
// object back; for any other handle it picks a built-in class by display kind and returns a new
// object of that class. An empty answer therefore does not by itself mean failure.
std::optional<pennon_gc::GcErased> PlayerAvm2Side::construct_script_object(pennon_core::UpdateContext& ctx,
                                                                           pennon_gc::GcErased object) {
    if (!set_up_globals(ctx)) return std::nullopt;
    PlayerMachine& pm = *machine_;
    avm2::Context& cx = pm.cx();
    // This test must come before DisplayObject::from_erased below, since a RootClip handle is
    // dealt with here and is not read as a display object.
    if (is<pennon_core::RootClip>(object)) {
        // The root movie is installed: the machine takes its version.
        const auto& movie = *ctx.root.root_movie;
        // Both versions are set before root_loader_info runs, so whatever that call makes already
        // sees the root movie's versions rather than the earlier ones.
        cx.swf_version = movie.version();
        cx.root_version = ctx.root.root_api_version;
        PlayerMachine::Entered entered(pm, ctx);
        root_loader_info(ctx, cx);
        return std::nullopt;
    }
    // The scope object lives to the end of the function, so it covers the class lookup and the
    // making of the object alike.
    PlayerMachine::Entered entered(pm, ctx);
    const DisplayObject d = DisplayObject::from_erased(object);
    const char* class_name = nullptr;
    // Kinds without a case fall back to the DisplayObject base class, so a new display kind still
    // gets a script object, though one without its own class's members. For example, Kind::Graphic
    // gives "flash.display.Shape".
    switch (d.kind()) {
        case pennon_display::Kind::Stage: class_name = "flash.display.Stage"; break;
        case pennon_display::Kind::Graphic: class_name = "flash.display.Shape"; break;
        case pennon_display::Kind::MorphShape: class_name = "flash.display.MorphShape"; break;
        case pennon_display::Kind::Bitmap: class_name = "flash.display.Bitmap"; break;
        case pennon_display::Kind::MovieClip: class_name = "flash.display.MovieClip"; break;
        case pennon_display::Kind::Avm2Button: class_name = "flash.display.SimpleButton"; break;
        case pennon_display::Kind::Text: class_name = "flash.text.StaticText"; break;
        case pennon_display::Kind::EditText: class_name = "flash.text.TextField"; break;
        default: class_name = "flash.display.DisplayObject"; break;
    }
    const avm2::Class cls = builtin_class(cx, class_name);
    // A failed lookup is turned into an error Result, so a missing class and a class object that
    // could not be made share the log and the empty return below.
    auto co = cls ? avm2::class_object_of(pm.machine(), cls) : avm2::fail(avm2::Error::host("missing class"));
    if (!co) {
        PENNON_ERROR(kAvm2SideTarget, "Could not make the script object of a display object: {}",
                     avm2::describe_error(pm.machine(), co.error()));
        return std::nullopt;
    }
    return make_stage_object(ctx, cx, *co, d).ptr.erase();
}

// Used by loader_content_arrived for a loaded MovieClip that is not ActionScript 3. Unlike
// construct_script_object it does not go by display kind, which would have given such a clip
// "flash.display.MovieClip".
std::optional<pennon_gc::GcErased> PlayerAvm2Side::make_avm1movie(pennon_core::UpdateContext& ctx,
                                                                  pennon_gc::GcErased clip) {
    // The system classes exist whenever an ActionScript 3 movie loads an AVM1 one.
    if (!machine_) return std::nullopt;
    PlayerMachine& pm = *machine_;
    PlayerMachine::Entered entered(pm, ctx);
    const avm2::Class cls = builtin_class(pm.cx(), "flash.display.AVM1Movie");
    auto co = cls ? avm2::class_object_of(pm.machine(), cls) : avm2::fail(avm2::Error::host("missing class"));
    if (!co) {
        PENNON_ERROR(kAvm2SideTarget, "Could not make the AVM1Movie object of a clip: {}",
                     avm2::describe_error(pm.machine(), co.error()));
        return std::nullopt;
    }
    return make_stage_object(ctx, pm.cx(), *co, DisplayObject::from_erased(clip)).ptr.erase();
}

// An empty answer covers no machine, a null handle, an absent property and a getter that failed;
// the error text is dropped, so callers cannot tell these apart.
std::optional<pennon_core::ScriptValue> PlayerAvm2Side::get_property(pennon_core::UpdateContext& ctx,
                                                                     pennon_gc::GcErased object,
                                                                     std::string_view name) {
    if (!machine_ || !object) return std::nullopt;
    PlayerMachine& pm = *machine_;
    PlayerMachine::Entered entered(pm, ctx);
    const avm2::Object o = object_from_erased(object);
    const avm2::Multiname mn = dotted_name(pm.cx(), name);
    // Looks among the object's properties first and then among the traits of its vtable. Without
    // this test an absent name would go on to get_property_value, and its outcome there would
    // stand in for "no such property".
    if (!avm2::has_property_via_in(o, mn) && !avm2::get_trait_static(pm.cx().mc(), o.ptr->vtable, mn))
        return std::nullopt;
    auto r = avm2::get_property_value(pm.machine(), avm2::Value::object(o), mn);
    if (!r) return std::nullopt;
    return to_script_value(*r);
}

// The outer optional tells whether there was something to call, the inner expected how the call
// went. A missing method, a failed lookup or a value that is not an object gives nullopt; an error
// raised by the call itself gives a ScriptError.
std::optional<std::expected<pennon_core::ScriptValue, pennon_core::ScriptError>> PlayerAvm2Side::call_method(
    pennon_core::UpdateContext& ctx, pennon_gc::GcErased object, std::string_view name,
    std::span<const pennon_core::ScriptValue> args) {
    if (!machine_ || !object) return std::nullopt;
    PlayerMachine& pm = *machine_;
    PlayerMachine::Entered entered(pm, ctx);
    const avm2::Object o = object_from_erased(object);
    const avm2::Multiname mn = dotted_name(pm.cx(), name);
    // The function is fetched as an ordinary property value and then called with the object as its
    // receiver, so a getter that returns a function works too.
    auto f = avm2::get_property_value(pm.machine(), avm2::Value::object(o), mn);
    if (!f || !f->is_object()) return std::nullopt;
    const auto values = to_values(pm.cx(), args);
    return answer(pm.machine(), avm2::call_value(pm.machine(), *f, avm2::Value::object(o), values));
}

// Takes a bare function, as opposed to call_method, which finds one by name.
std::optional<std::expected<pennon_core::ScriptValue, pennon_core::ScriptError>> PlayerAvm2Side::call_function(
    pennon_core::UpdateContext& ctx, pennon_gc::GcErased function, std::span<const pennon_core::ScriptValue> args) {
    if (!machine_ || !function) return std::nullopt;
    PlayerMachine& pm = *machine_;
    PlayerMachine::Entered entered(pm, ctx);
    const avm2::Object f = object_from_erased(function);
    // The kind is checked because the handle can be any script object; one of another kind is
    // turned down with nullopt and not called.
    if (f.kind != avm2::ObjectKind::FunctionObject) return std::nullopt;
    const auto values = to_values(pm.cx(), args);
    // The receiver is passed as null, since a bare function handle comes with no object of its
    // own.
    return answer(pm.machine(), avm2::call_value(pm.machine(), avm2::Value::object(f), avm2::Value::null(), values));
}

// Sends a simple event with just a type and a bubbles flag to one object. The result is what
// avm2::dispatch_event reports, or false when there is no machine or no script object.
bool PlayerAvm2Side::dispatch_display_event(pennon_core::UpdateContext& ctx, pennon_gc::GcErased display_object,
                                            std::string_view event) {
    if (!machine_) return false;
    PlayerMachine& pm = *machine_;
    PlayerMachine::Entered entered(pm, ctx);
    // The seam hands the display object's script object.
    if (!display_object) return false;
    const avm2::Object target = object_from_erased(display_object);
    // "added" and "removed" bubble; the stage events do not.
    const bool bubbles = event == "added" || event == "removed";
    const avm2::Object e = avm2::bare_event_of_type(pm.machine(), text(pm.cx(), event), bubbles);
    return avm2::dispatch_event(pm.machine(), target, e, false);
}

// Has three outcomes: nullopt for something that is not a dispatcher, 0 for a dispatcher that has
// no list yet, and otherwise the summary kept by the list. It takes no UpdateContext and runs no
// script.
std::optional<std::uint8_t> PlayerAvm2Side::display_listener_summary(pennon_gc::GcErased script_object) {
    if (!machine_ || !script_object) return std::nullopt;
    const avm2::Object o = object_from_erased(script_object);
    // Not a dispatcher: nothing to tell.
    if (o.ptr->slots.size() < 2) return std::nullopt;
    // The slot count has to be checked before this call; an object with fewer than two slots must
    // not reach dispatch_list_of.
    if (const auto* d = avm2::dispatch_list_of(o)) return d->list.borrow()->summary;
    return 0;
}

// One event object is made and shared by all receivers of the broadcast. The class argument names
// which kind of listener object it is meant for, here display objects.
void PlayerAvm2Side::broadcast_frame_event(pennon_core::UpdateContext& ctx, std::string_view event) {
    if (!machine_) return;
    PlayerMachine& pm = *machine_;
    PlayerMachine::Entered entered(pm, ctx);
    const avm2::Object e = avm2::bare_event_of_type(pm.machine(), text(pm.cx(), event), false);
    avm2::broadcast_event(pm.machine(), e, builtin_class(pm.cx(), "flash.display.DisplayObject"));
}

// Same steps as broadcast_frame_event, with the event type chosen by the flag: true gives
// "activate", false gives "deactivate".
void PlayerAvm2Side::broadcast_focus_event(pennon_core::UpdateContext& ctx, bool gained) {
    if (!machine_) return;
    PlayerMachine& pm = *machine_;
    PlayerMachine::Entered entered(pm, ctx);
    const avm2::Object e =
        avm2::bare_event_of_type(pm.machine(), text(pm.cx(), gained ? "activate" : "deactivate"), false);
    // Any dispatcher hears the window's focus, not only display objects.
    avm2::broadcast_event(pm.machine(), e, builtin_class(pm.cx(), "flash.events.EventDispatcher"));
}

namespace {

// An event the player raises, made by its class's constructor with these
// arguments, as `new` in a script would; on the lowered stack lines, and
// with the value stack's last room, so that it is made even when a script
// has used the stack up.
std::optional<avm2::Object> construct_player_event(PlayerMachine& pm, std::string_view cls,
                                                   std::span<const avm2::Value> args) {
    avm2::Avm2& m = pm.machine();
    const avm2::Class c = builtin_class(pm.cx(), cls);
    auto co = c ? avm2::class_object_of(m, c) : avm2::fail(avm2::Error::host("missing event class"));
    // A missing event class means the built-in library is not usable, so this stops the player. A
    // constructor that fails is a different matter: player_event then gives an empty optional and
    // the caller skips the event.
    if (!co) pennon::panic(fmt::format("the event class {} is missing", cls));
    return pennon_core::stack_guard::lowered([&] { return avm2::player_event(m, *co, args, cls); });
}

// Maps 2 to Right and 3 to Middle; all other numbers, 0 included, count as Left.
avm2::MouseButton mouse_button(std::uint8_t b) {
    return b == 2 ? avm2::MouseButton::Right : b == 3 ? avm2::MouseButton::Middle : avm2::MouseButton::Left;
}

}  // namespace

// Builds the event object that fits ev.family and dispatches it to the target. The unnamed handle
// parameter is not used: the target comes from script_object alone. An empty result is returned
// when there is no machine, no script object, or no event could be made.
pennon_core::ScriptEventResult PlayerAvm2Side::dispatch_event(pennon_core::UpdateContext& ctx,
                                                              pennon_gc::GcErased script_object, pennon_gc::GcErased,
                                                              const pennon_core::ScriptEvent& ev) {
    using Family = pennon_core::ScriptEvent::Family;
    if (!machine_ || !script_object) return {};
    PlayerMachine& pm = *machine_;
    PlayerMachine::Entered entered(pm, ctx);
    avm2::Avm2& m = pm.machine();
    const avm2::Object target = object_from_erased(script_object);
    const avm2::Value type = avm2::Value::string(text(pm.cx(), ev.type));
    // Stays empty when the event names no related object or when that display object has no script
    // object. The mouse path passes the optional on as it is; the constructor paths need a Value,
    // so there the empty case becomes null.
    std::optional<avm2::Object> related;
    if (ev.related) related = script_object_of(DisplayObject::from_erased(*ev.related));
    const avm2::Value related_value = related ? avm2::Value::object(*related) : avm2::Value::null();
    std::optional<avm2::Object> event;
    // Argument arrays below follow the parameter order of each event class's constructor, so
    // entries cannot be reordered or left out of the middle. The switch has no default: a family
    // without a case leaves event empty and nothing is dispatched.
    switch (ev.family) {
        case Family::Mouse:
            // mouse_event builds its object without construct_player_event, so the lowered stack
            // lines have to be asked for here.
            event = pennon_core::stack_guard::lowered([&] {
                return avm2::mouse_event(m, type.as_string(), target, related, ev.delta, ev.bubbles,
                                         mouse_button(ev.button));
            });
            break;
        case Family::Focus: {
            // Bubbling is fixed to true here, and ev.bubbles is not read. The held key is asked of
            // the machine, whereas the Keyboard case takes its modifier flags from the event.
            const avm2::Value args[] = {type,
                                        avm2::Value::boolean(true),
                                        avm2::Value::boolean(ev.cancelable),
                                        related_value,
                                        avm2::Value::boolean(pm.key_held(16)),
                                        avm2::Value::integer(static_cast<std::int32_t>(ev.key_code)),
                                        avm2::Value::string(text(pm.cx(), "none"))};
            event = construct_player_event(pm, "flash.events.FocusEvent", args);
            break;
        }
        case Family::Keyboard: {
            const avm2::Value args[] = {type,
                                        avm2::Value::boolean(ev.bubbles),
                                        avm2::Value::boolean(ev.cancelable),
                                        avm2::Value::number(ev.char_code),
                                        avm2::Value::number(ev.key_code),
                                        avm2::Value::number(ev.key_location),
                                        avm2::Value::boolean(ev.ctrl),
                                        avm2::Value::boolean(ev.alt),
                                        avm2::Value::boolean(ev.shift)};
            event = construct_player_event(pm, "flash.events.KeyboardEvent", args);
            break;
        }
        case Family::Progress:
            // Takes the type as plain text instead of the interned value, and widens the byte
            // counts to the unsigned 64-bit form the helper expects.
            event = avm2::progress_event(m, ev.type, static_cast<std::uint64_t>(ev.bytes_loaded),
                                         static_cast<std::uint64_t>(ev.bytes_total));
            break;
        // Neither ev.type nor the bubbling flags are passed on; the helper needs just the status
        // and the redirect flag.
        case Family::HttpStatus: event = avm2::http_status_event(m, ev.status, ev.redirected); break;
        case Family::IoError:
        case Family::SecurityError: {
            // Both error families share one argument layout and differ in the class name alone.
            // The message is a fresh string, not an interned one, as such texts seldom repeat.
            const avm2::Value args[] = {type, avm2::Value::boolean(ev.bubbles), avm2::Value::boolean(ev.cancelable),
                                        avm2::Value::string(avm2::AvmString::new_utf8(pm.cx().mc(), ev.text)),
                                        avm2::Value::integer(ev.error_id)};
            event = construct_player_event(
                pm, ev.family == Family::IoError ? "flash.events.IOErrorEvent" : "flash.events.SecurityErrorEvent",
                args);
            break;
        }
        case Family::Touch: {
            // The finger's point in the target's own space.
            double lx = NAN, ly = NAN;
            if (const auto d = display_object_of(target)) {
                // Stage coordinates arrive in twips, 20 to a pixel. For a target with no offset or
                // scaling, stage_x = 400 gives a local x of 20 pixels. If the target is not a
                // display object, or the point cannot be mapped into its space, both values stay
                // NaN.
                const pennon_display::Point at{swf::Twips{ev.stage_x}, swf::Twips{ev.stage_y}};
                if (const auto local = pennon_display::global_to_local(*d, at)) {
                    lx = local->x.to_pixels();
                    ly = local->y.to_pixels();
                }
            }
            const avm2::Value args[] = {type,
                                        avm2::Value::boolean(ev.bubbles),
                                        avm2::Value::boolean(ev.cancelable),
                                        avm2::Value::integer(static_cast<std::int32_t>(ev.touch_point_id)),
                                        avm2::Value::boolean(ev.primary),
                                        avm2::Value::number(lx),
                                        avm2::Value::number(ly),
                                        avm2::Value::number(ev.touch_size_x),
                                        avm2::Value::number(ev.touch_size_y),
                                        avm2::Value::number(ev.touch_pressure),
                                        related_value,
                                        avm2::Value::boolean(pm.key_held(17)),
                                        avm2::Value::boolean(pm.key_held(18)),
                                        avm2::Value::boolean(pm.key_held(16))};
            event = construct_player_event(pm, "flash.events.TouchEvent", args);
            break;
        }
        case Family::Plain: {
            const avm2::Value args[] = {type, avm2::Value::boolean(ev.bubbles), avm2::Value::boolean(ev.cancelable)};
            event = construct_player_event(pm, "flash.events.Event", args);
            break;
        }
        case Family::FullScreen: {
            // The last argument is always true, whatever the event says.
            const avm2::Value args[] = {type, avm2::Value::boolean(ev.bubbles), avm2::Value::boolean(ev.cancelable),
                                        avm2::Value::boolean(ev.full_screen), avm2::Value::boolean(true)};
            event = construct_player_event(pm, "flash.events.FullScreenEvent", args);
            break;
        }
        case Family::Text: {
            const avm2::Value args[] = {type, avm2::Value::boolean(ev.bubbles), avm2::Value::boolean(ev.cancelable),
                                        avm2::Value::string(text(pm.cx(), ev.text))};
            event = construct_player_event(pm, "flash.events.TextEvent", args);
            break;
        }
        case Family::NetStatus: {
            // The info pairs become string properties in their order.
            const avm2::Object info = avm2::new_object(pm.cx(), pm.cx().object_class_object);
            // Values are made as fresh strings while the keys are interned, since the same few
            // keys come with many events.
            for (const auto& [key, value] : ev.info)
                avm2::set_dynamic_property(pm.cx().mc(), info, text(pm.cx(), key),
                                           avm2::Value::string(avm2::AvmString::new_utf8(pm.cx().mc(), value)));
            const avm2::Value args[] = {type, avm2::Value::boolean(false), avm2::Value::boolean(false),
                                        avm2::Value::object(info)};
            event = construct_player_event(pm, "flash.events.NetStatusEvent", args);
            break;
        }
        case Family::Status: {
            // The fourth argument, the status code, is passed as null; only the level carries
            // information. Bubbling and cancelling are fixed to false.
            const avm2::Value args[] = {type, avm2::Value::boolean(false), avm2::Value::boolean(false),
                                        avm2::Value::null(), avm2::Value::string(text(pm.cx(), ev.level))};
            event = construct_player_event(pm, "flash.events.StatusEvent", args);
            break;
        }
        case Family::AsyncError: {
            // The thrown error reaches the core as its text: it is carried as an Error of that message.
            avm2::Value error = avm2::Value::null();
            // ev.error may be empty, in which case the event carries null as its error.
            if (ev.error) {
                const avm2::Value message = to_value(pm.cx(), *ev.error);
                const avm2::Value error_args[] = {message};
                auto made = pennon_core::stack_guard::lowered([&] {
                    // The Error is built through construct_class directly, so this block takes the
                    // value stack's last room itself, in addition to running on the lowered stack
                    // lines.
                    avm2::LastRoom hold(m.stack);
                    return avm2::construct_class(
                        m, avm2::ClassObject{pm.cx().system_classes.get(avm2::SystemClass::Error)}, error_args);
                });
                // If the Error cannot be made, the event still goes out with null in its place, so
                // listeners get the message text in any case.
                if (made) error = *made;
            }
            const avm2::Value args[] = {type, avm2::Value::boolean(false), avm2::Value::boolean(false),
                                        avm2::Value::string(avm2::AvmString::new_utf8(pm.cx().mc(), ev.text)), error};
            event = construct_player_event(pm, "flash.events.AsyncErrorEvent", args);
            break;
        }
    }
    // An event whose construction was refused is skipped: none heard it.
    if (!event) return {};
    // The cancelled flag is read after the dispatch, because it is the listeners that set it. The
    // caller gets both: whether the event was handled and whether its default action was called
    // off.
    const bool handled = avm2::dispatch_event(m, target, *event, ev.simulate);
    return {handled, avm2::event_record(*event).cancelled};
}

// False until a machine exists, because without one no script can have chosen this mode.
bool PlayerAvm2Side::touch_point_mode() const { return machine_ && machine_->touch_input_mode == 2; }

// The default differs from touch_point_mode: without a machine the answer is true, so touches
// still act as the mouse.
bool PlayerAvm2Side::map_touch_to_mouse() const { return !machine_ || machine_->touch_to_mouse; }

// Needs the same slot check as display_listener_summary before the dispatch list is read. It asks
// about a single event type, where the summary covers the list as a whole.
bool PlayerAvm2Side::has_listener(pennon_gc::GcErased script_object, std::string_view type) {
    if (!machine_ || !script_object) return false;
    const avm2::Object o = object_from_erased(script_object);
    if (o.ptr->slots.size() < 2) return false;
    const auto* d = avm2::dispatch_list_of(o);
    return d && d->list.borrow()->has_event_listener(machine_->cx().mc(), text(machine_->cx(), type));
}

bool PlayerAvm2Side::has_root_loader_info(pennon_core::UpdateContext& ctx) {
    auto stage = pennon_display::stage_record(ctx);
    return machine_ && stage && stage->loader_info;
}

// Does the same tests as has_root_loader_info, so calling it too early is harmless and sends
// nothing. The result of the dispatch is not used.
void PlayerAvm2Side::dispatch_root_progress(pennon_core::UpdateContext& ctx, std::uint32_t bytes_loaded,
                                            std::uint32_t bytes_total) {
    auto stage = pennon_display::stage_record(ctx);
    if (!machine_ || !stage || !stage->loader_info) return;
    PlayerMachine& pm = *machine_;
    PlayerMachine::Entered entered(pm, ctx);
    avm2::Avm2& m = pm.machine();
    if (const auto e = avm2::progress_event(m, "progress", bytes_loaded, bytes_total))
        avm2::dispatch_event(m, object_from_erased(*stage->loader_info), *e, false);
}

bool PlayerAvm2Side::fire_init_and_complete_events(pennon_core::UpdateContext& ctx, pennon_gc::GcErased loader_info) {
    // The handle is checked to be a loader info before it is turned into an object, because the
    // call below relies on that type.
    if (!machine_ || !is_loader_info(loader_info)) return false;
    PlayerMachine& pm = *machine_;
    PlayerMachine::Entered entered(pm, ctx);
    return fire_root_init_and_complete(ctx, pm.machine(), object_from_erased(loader_info));
}

// Reads the slot directly by index: no name lookup, no getter and no script run, hence no Entered
// scope. With 3 slots, indexes 0 to 2 are valid and 3 gives nullopt.
std::optional<pennon_core::ScriptValue> PlayerAvm2Side::get_slot(pennon_core::UpdateContext&,
                                                                 pennon_gc::GcErased object, std::uint32_t index) {
    if (!machine_ || !object) return std::nullopt;
    const avm2::Object o = object_from_erased(object);
    if (index >= o.ptr->slots.size()) return std::nullopt;
    return to_script_value(o.ptr->slots[index]);
}

// Writes the slot directly, past setters and any conversion to a declared type, so the caller must
// know what the slot is meant to hold. Without a machine, an object or a valid index it does
// nothing.
void PlayerAvm2Side::set_slot(pennon_core::UpdateContext& ctx, pennon_gc::GcErased object, std::uint32_t index,
                              pennon_core::ScriptValue value) {
    if (!machine_ || !object) return;
    avm2::Context& cx = machine_->cx();
    const avm2::Object o = object_from_erased(object);
    if (index >= o.ptr->slots.size()) return;
    avm2::Value v;
    // Whole numbers are stored as integers and other doubles go through to_value: 3.0 becomes the
    // integer 3, while 2.5 stays a number.
    if (const auto* n = std::get_if<double>(&value);
        n && *n == static_cast<double>(static_cast<std::int32_t>(*n)) && *n >= INT32_MIN && *n <= INT32_MAX)
        v = avm2::Value::integer(static_cast<std::int32_t>(*n));
    else if (const auto* text = std::get_if<std::string>(&value))
        // Bodies can be large: a string of their own, not interned.
        v = avm2::Value::string(avm2::AvmString::new_utf8(cx.mc(), *text));
    else v = to_value(cx, value);
    // Slots are changed through write with the mutation context, not through the plain pointer
    // used for reading, so that the collector learns of the new reference.
    o.ptr.write(ctx.mc).slots[index] = v;
}

std::optional<pennon_gc::GcErased> PlayerAvm2Side::make_byte_array(pennon_core::UpdateContext& ctx,
                                                                   pennon_core::Body bytes) {
    // Sets the machine up if need be, so a byte array can be made before any other script object
    // has been.
    if (!set_up_globals(ctx)) return std::nullopt;
    avm2::Context& cx = machine_->cx();
    // The length is checked before the block is taken, so a body that is too long is refused
    // without being copied.
    if (bytes.size() > avm2::ByteArrayStorage::kMaxLength) return std::nullopt;
    // The body's own block becomes the storage; other bodies are copied once.
    auto block = bytes.take_block(avm2::kByteArrayBytes);
    if (!block) return std::nullopt;
    auto storage = avm2::ByteArrayStorage::adopting(std::move(*block), avm2::ObjectEncoding::Amf3);
    if (!storage) return std::nullopt;
    const avm2::ClassObject cls{cx.system_classes.get(avm2::SystemClass::flash_utils_ByteArray)};
    return avm2::byte_array_from_storage(cx, cls, std::move(*storage)).ptr.erase();
}

// Makes sure the loaded content has a script object, then passes it to the loader info. The order
// matters: the loader info is told last, when the object is already attached to the display
// object.
void PlayerAvm2Side::loader_content_arrived(pennon_core::UpdateContext& ctx, pennon_gc::GcErased loader_info,
                                            std::optional<pennon_gc::GcErased> content, std::uint8_t content_type,
                                            std::uint16_t status) {
    if (!machine_ || !is_loader_info(loader_info)) return;
    PlayerMachine& pm = *machine_;
    PlayerMachine::Entered entered(pm, ctx);
    std::optional<DisplayObject> shown;
    if (content) {
        shown = DisplayObject::from_erased(*content);
        // A picture's Bitmap, an ActionScript 1/2 movie's AVM1Movie; an
        // ActionScript 3 movie's root gets its class when it constructs.
        if (!pennon_display::avm2_object(*shown)) {
            std::optional<pennon_gc::GcErased> made;
            // Three outcomes: a kind other than MovieClip gets the class for its kind, an
            // ActionScript 1/2 clip gets an AVM1Movie, and an ActionScript 3 clip leaves made
            // empty. Both makers open an Entered scope of their own inside the one held here.
            if (shown->kind() != pennon_display::Kind::MovieClip) made = construct_script_object(ctx, *content);
            else if (!shown->base().is_action_script_3()) made = make_avm1movie(ctx, *content);
            if (made) pennon_display::set_avm2_object(ctx, *shown, *made);
        }
    }
    // The namespace is spelled out because the plain name would find this member function, which
    // hides the free function. shown is empty when no content came.
    pennon_avm2_flash::loader_content_arrived(ctx, pm.cx(), object_from_erased(loader_info), shown, content_type,
                                              status);
}

std::expected<void, pennon_core::ScriptError> PlayerAvm2Side::set_public_property(pennon_core::UpdateContext& ctx,
                                                                                  pennon_gc::GcErased object,
                                                                                  std::string_view name,
                                                                                  const pennon_core::ScriptValue& v) {
    // With no machine or a null object the write is skipped and reported as success, so only an
    // error raised by the write itself reaches the caller.
    if (!machine_ || !object) return {};
    PlayerMachine& pm = *machine_;
    PlayerMachine::Entered entered(pm, ctx);
    const avm2::Object o = object_from_erased(object);
    auto r = avm2::set_property_value(pm.machine(), avm2::Value::object(o), dotted_name(pm.cx(), name),
                                      to_value(pm.cx(), v));
    if (!r) return std::unexpected(script_error(pm.machine(), r.error()));
    return {};
}

// An unknown class name gives nullopt, while a class that exists but cannot be readied, or a
// constructor that fails, gives a ScriptError.
std::optional<std::expected<pennon_core::ScriptValue, pennon_core::ScriptError>> PlayerAvm2Side::construct(
    pennon_core::UpdateContext& ctx, std::string_view class_name, std::span<const pennon_core::ScriptValue> args) {
    if (!machine_) return std::nullopt;
    PlayerMachine& pm = *machine_;
    PlayerMachine::Entered entered(pm, ctx);
    const avm2::Class c = builtin_class(pm.cx(), class_name);
    if (!c) return std::nullopt;
    auto co = avm2::class_object_of(pm.machine(), c);
    if (!co) return std::unexpected(script_error(pm.machine(), co.error()));
    const auto values = to_values(pm.cx(), args);
    return answer(pm.machine(), avm2::construct_class(pm.machine(), *co, values));
}

std::unique_ptr<pennon_core::Avm2Side> make_avm2_side() { return std::make_unique<PlayerAvm2Side>(); }

PlayerMachine* machine_of(pennon_core::UpdateContext& ctx) {
    // The cast is made on a pointer so that a side of another type gives null; a cast on the
    // reference would throw instead.
    auto* side = dynamic_cast<PlayerAvm2Side*>(&ctx.avm2);
    return side ? side->machine() : nullptr;
}

}  // namespace pennon_avm2_flash
