// flash.ui.GameInput and its devices; the natives of GameInput.
#include "core/avm2/flash/ui/game_input.hpp"

#include <cmath>

#include "base/log.hpp"
#include "core/avm2/array_object.hpp"
#include "core/avm2/builtin_bindings.hpp"
#include "core/avm2/builtin_layout.hpp"
#include "core/avm2/flash/class_lookup.hpp"
#include "core/avm2/flash/display/glue.hpp"
#include "core/avm2/flash/player_machine.hpp"
#include "core/avm2/run/events.hpp"
#include "core/avm2/run/object_calls.hpp"
#include "core/input/game_input.hpp"
#include "core/input/player_event.hpp"
#include "core/player/update_context.hpp"
#include "core/scripting/stack_guard.hpp"

namespace pennon_avm2_flash {

namespace {

constexpr const char* kGameInputTarget = "pennon_avm2_flash::game_input";

using avm2::Object;

// A missing builtin class comes back as an error, just like a constructor that throws, so callers
// have one failure path. They must still check that the result is an object.
avm2::Result<Value> construct_named(PlayerMachine& pm, std::string_view cls, std::span<const Value> args) {
    const avm2::Class c = builtin_class(pm.cx(), cls);
    auto co = PENNON_TRY(c ? avm2::class_object_of(pm.machine(), c) : avm2::fail(avm2::Error::host("missing class")));
    return pennon_core::stack_guard::lowered([&] { return avm2::construct_class(pm.machine(), co, args); });
}

// An index past the object's slots is ignored, so the write never grows the object.
void set_slot(PlayerMachine& pm, Object o, std::uint32_t i, Value v) {
    auto& slots = o.ptr.write(pm.cx().mc()).slots;
    if (i < slots.size()) slots[i] = v;
}

Value slot(Object o, std::uint32_t i) { return i < o.ptr->slots.size() ? o.ptr->slots[i] : Value::undefined(); }

// Drops the entries whose object has been collected. The references are weak, so a GameInput that
// script lets go of vanishes without telling anyone.
void prune(std::vector<GameInputState::Input>& list, const pennon_gc::Mutation& mc) {
    std::erase_if(list, [&](const GameInputState::Input& i) { return !i.object.upgrade(mc); });
}

// Only notes the new object down; no event is sent from here. It waits in fresh until
// game_input_tell_new_inputs, so script gets the chance to add its listeners first. Both lists are
// pruned here, which keeps dead entries from piling up as scripts make and drop objects.
Result<Value> register_input(Context& cx, Value self, Args) {
    PlayerMachine& pm = player_machine(cx);
    auto& s = pm.game_input;
    prune(s.live, cx.mc());
    prune(s.fresh, cx.mc());
    if (self.is_object()) s.fresh.push_back({self.as_object().kind, self.as_object().ptr.downgrade()});
    return Value::undefined();
}

Result<Value> num_devices(Context& cx, Value, Args) {
    return Value::integer(static_cast<std::int32_t>(player_machine(cx).game_input.devices.size()));
}

Result<Value> get_device_at(Context& cx, Value, Args args) {
    const auto& devices = player_machine(cx).game_input.devices;
    // Read as a double so that bad indices can be seen before the cast. Written as !(i >= 0), the
    // test also turns NaN away. With two devices, 1.7 gives the device at 1, while -0.5 and 2
    // raise the RangeError.
    const double i = ParametersExt(args).get_f64(0);
    if (!(i >= 0) || i >= static_cast<double>(devices.size()))
        return avm2::fail(avm2::Error::make(avm2::ErrorClass::RangeError, 2006, {}));
    return Value::object(devices[static_cast<std::size_t>(i)].object);
}

}  // namespace

// Returns strong handles in a list of its own, so a caller can walk it while listeners change
// live. Inputs in fresh are left out.
std::vector<Object> GameInputState::inputs(const pennon_gc::Mutation& mc) const {
    std::vector<Object> out;
    for (const auto& i : live)
        if (auto g = i.object.upgrade(mc)) out.push_back(Object{i.kind, g});
    return out;
}

// Inputs are visited through their weak references and may still be collected, whereas a device's
// object and its controls are kept alive by the record. A new field that holds a script object
// must be visited here as well.
void GameInputState::trace(pennon_gc::Tracer& t) const {
    for (const auto& i : live) t.visit(i.object);
    for (const auto& i : fresh) t.visit(i.object);
    for (const auto& d : devices) {
        t.visit(d.object.ptr);
        for (const auto& c : d.controls) t.visit(c.ptr);
    }
}

// Sends one event to one GameInput. The two false values are bubbles and cancelable, and the
// device is the event's last argument. If the event cannot be made, that is logged and this input
// hears nothing.
void game_input_dispatch(PlayerMachine& pm, Object input, std::string_view type, Object device) {
    const Value args[] = {string_value(pm.cx(), type), Value::boolean(false), Value::boolean(false),
                          Value::object(device)};
    auto event = construct_named(pm, "flash.events.GameInputEvent", args);
    if (!event || !event->is_object()) {
        PENNON_ERROR(kGameInputTarget, "Could not make a GameInputEvent: {}",
                     event ? "no object" : avm2::describe_error(pm.machine(), event.error()));
        return;
    }
    avm2::dispatch_event(pm.machine(), input, event->as_object(), false);
}

// Tells each new input of every device already known, then treats it as live.
void game_input_tell_new_inputs(PlayerMachine& pm) {
    auto& s = pm.game_input;
    if (s.fresh.empty()) return;
    // Listeners may construct further GameInputs, which register_input appends to s.fresh. Taking
    // the list out first keeps this loop's vector still; those later ones wait for the next call.
    std::vector<GameInputState::Input> fresh = std::move(s.fresh);
    s.fresh.clear();
    // All of them become live before the first event goes out, so a listener that runs below finds
    // none of them still missing from live.
    for (const auto& i : fresh) s.live.push_back(i);
    for (const auto& i : fresh) {
        const auto g = i.object.upgrade(pm.cx().mc());
        if (!g) continue;
        // The list may change under a listener: take the devices as they are now.
        const auto devices = s.devices;
        for (const auto& d : devices) game_input_dispatch(pm, Object{i.kind, g}, "deviceAdded", d.object);
    }
}

void game_input_add_device(PlayerMachine& pm, const pennon_core::GameInputDeviceInfo& info) {
    // This has to come before the new device is stored. Say A is known and B arrives: a new input
    // hears of A here and of B in the last loop, once each. If it ran after the push, that input
    // would be told of B twice.
    game_input_tell_new_inputs(pm);
    auto& s = pm.game_input;
    // A device number that is already in the list is ignored and sends no event for the device.
    for (const auto& d : s.devices)
        if (d.number == info.number) return;
    auto device = construct_named(pm, "flash.ui.GameInputDevice", {});
    if (!device || !device->is_object()) {
        PENNON_ERROR(kGameInputTarget, "Could not make a GameInputDevice: {}",
                     device ? "no object" : avm2::describe_error(pm.machine(), device.error()));
        return;
    }
    const Object dev = device->as_object();
    GameInputState::Device rec{dev, {}, {}, {}, info.number};
    std::vector<Value> items;
    for (const auto& c : info.controls) {
        auto control = construct_named(pm, "flash.ui.GameInputControl", {});
        if (!control || !control->is_object()) continue;
        const Object co = control->as_object();
        set_slot(pm, co, kControlDeviceSlot, Value::object(dev));
        set_slot(pm, co, kControlIdSlot, string_value(pm.cx(), c.id));
        set_slot(pm, co, kControlMinSlot, Value::number(c.min_value));
        set_slot(pm, co, kControlMaxSlot, Value::number(c.max_value));
        set_slot(pm, co, kControlValueSlot, Value::number(c.value));
        // The three lists grow together, so index i means the same control in each.
        rec.controls.push_back(co);
        rec.values.push_back(c.value);
        // Published starts out equal to the value, so a control that begins at 0.5 causes no
        // "change" on its first frame.
        rec.published.push_back(c.value);
        items.push_back(Value::object(co));
    }
    set_slot(pm, dev, kDeviceIdSlot, string_value(pm.cx(), info.id));
    set_slot(pm, dev, kDeviceNameSlot, string_value(pm.cx(), info.name));
    set_slot(pm, dev, kDeviceControlsSlot, Value::object(avm2::new_array(pm.machine(), std::move(items))));
    // Stored before the events go out, so a listener that calls getDeviceAt or reads numDevices
    // already finds the device.
    s.devices.push_back(std::move(rec));
    for (const Object& input : s.inputs(pm.cx().mc())) game_input_dispatch(pm, input, "deviceAdded", dev);
}

// Removes the record and hands back its script object, or nullopt for an unknown number. No event
// is sent here. The object is copied before the erase, which destroys the record holding it.
std::optional<Object> game_input_take_device(PlayerMachine& pm, std::uint32_t number) {
    auto& devices = pm.game_input.devices;
    for (auto it = devices.begin(); it != devices.end(); ++it) {
        if (it->number != number) continue;
        const Object o = it->object;
        devices.erase(it);
        return o;
    }
    return std::nullopt;
}

// Only notes the new value; script sees nothing until game_input_frame. Several calls between two
// frames therefore merge: 0, 0.4, 0.9 gives one "change" with 0.9, and a return to 0 gives none.
// An unknown number or an index out of range is ignored.
void game_input_set_value(PlayerMachine& pm, std::uint32_t number, std::size_t control, double value) {
    for (auto& d : pm.game_input.devices)
        if (d.number == number && control < d.values.size()) d.values[control] = value;
}

void game_input_frame(PlayerMachine& pm) {
    // A copy, because cacheSamples and the listeners run script that may add or remove devices
    // during the loop. A value set meanwhile is picked up in the next frame.
    const auto devices = pm.game_input.devices;
    for (std::size_t di = 0; di < devices.size(); ++di) {
        const auto& d = devices[di];
        const Value enabled_slot = slot(d.object, pennon_core::game_input::kEnabledSlot);
        const bool enabled = enabled_slot.kind() == Value::Kind::Bool && enabled_slot.as_bool();
        std::vector<Object> changed;
        const std::size_t n = std::min({d.controls.size(), d.values.size(), d.published.size()});
        for (std::size_t i = 0; i < n; ++i) {
            const double now = d.values[i], before = d.published[i];
            if (now == before) continue;  // a NaN always differs
            // d belongs to the copy, so the published value is written to the stored record, found
            // by its number since positions may have moved. Without this the same change would be
            // sent again every frame.
            for (auto& live : pm.game_input.devices)
                if (live.number == d.number && i < live.published.size()) live.published[i] = now;
            // The control's value is kept current even while its device is disabled; only the
            // event is held back. As the value also counts as published, enabling the device later
            // does not replay old changes.
            set_slot(pm, d.controls[i], kControlValueSlot, Value::number(now));
            if (enabled) changed.push_back(d.controls[i]);
        }
        // Sampling comes after the value slots are written, so cacheSamples finds this frame's
        // values, and before the "change" events.
        const Value caching = slot(d.object, pennon_core::game_input::kSampleCachingSlot);
        if (enabled && caching.kind() == Value::Kind::Bool && caching.as_bool()) {
            auto& m = pm.machine();
            auto& mc = pm.cx().mc();
            // cacheSamples is looked up in the package-internal namespace of flash.ui; a public
            // name would not match a method declared internal.
            const auto ns =
                avm2::Namespace::make(mc, avm2::Namespace::Kind::PackageInternal,
                                      pm.cx().strings.intern_wstr(pennon_wstr::WStr::from_latin1("flash.ui")));
            const auto name =
                avm2::Multiname::plain(ns, pm.cx().strings.intern_wstr(pennon_wstr::WStr::from_latin1("cacheSamples")));
            if (auto r = avm2::call_property_value(m, Value::object(d.object), name, {}, false); !r)
                PENNON_ERROR(kGameInputTarget, "Error caching the samples of a GameInputDevice: {}",
                             avm2::describe_error(m, r.error()));
        }
        // The events wait until all of this device's controls are updated, so a listener on one
        // control that reads another sees the same frame's values. The target is the control, not
        // the device.
        for (const Object& c : changed) {
            const Value args[] = {string_value(pm.cx(), "change"), Value::boolean(false), Value::boolean(false)};
            auto event = construct_named(pm, "flash.events.Event", args);
            if (event && event->is_object()) avm2::dispatch_event(pm.machine(), c, event->as_object(), false);
        }
    }
}

}  // namespace pennon_avm2_flash

// The natives this file implements, declared in builtin_bindings.hpp.
namespace pennon_core::avm2::natives {
using namespace pennon_avm2_flash;
const NativeMethod flash_ui_GameInput::register_ = &register_input;
const NativeMethod flash_ui_GameInput::get_numDevices = &num_devices;
const NativeMethod flash_ui_GameInput::getDeviceAt = &get_device_at;
}  // namespace pennon_core::avm2::natives
