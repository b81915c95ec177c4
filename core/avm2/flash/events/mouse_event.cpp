// flash.events.MouseEvent and TouchEvent: the stage position, computed from
// the event's local position (the first two slots of both) and its target's
// place on the stage. TimerEvent and KeyboardEvent share updateAfterEvent.
#include "core/avm2/allocators.hpp"
#include "core/avm2/builtin_bindings.hpp"
#include "core/avm2/class_object.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/flash/display/glue.hpp"
#include "core/avm2/flash/player_machine.hpp"
#include "core/avm2/vtable.hpp"
#include "core/display/frame_phases.hpp"
#include "core/display/ops.hpp"
#include "core/player/update_context.hpp"

namespace pennon_avm2_flash {
namespace {

// The event's local position, from MouseEvent's first two slots (after
// Event's own), converted to numbers.
Result<api::PixelPoint> local_position(Context& cx, avm2::Object e) {
    const auto event_class = avm2::ClassObject{cx.system_classes.get(avm2::SystemClass::flash_events_Event)};
    const std::uint32_t first = event_class->instance_vtable->slot_count();
    const auto& slots = e.ptr->slots;
    if (slots.size() < first + 2) return api::PixelPoint{NAN, NAN};
    const avm2::ConvertContext convert{cx.strings, cx.swf_version};
    return api::PixelPoint{avm2::coerce_to_number(slots[first], convert),
                           avm2::coerce_to_number(slots[first + 1], convert)};
}

std::optional<pennon_render::Matrix> target_matrix(avm2::Object e) {
    if (e.kind != avm2::ObjectKind::EventObject) return std::nullopt;
    std::optional<avm2::Object> target;
    {
        const auto record = static_cast<const avm2::EventObjectData&>(*e.ptr).event.borrow();
        target = record->target;
    }
    if (!target) return std::nullopt;
    auto d = display_object_of(*target);
    if (!d) return std::nullopt;
    return pennon_display::local_to_global_matrix(*d);
}

template <bool X>
Result<Value> stage_coordinate(Context& cx, Value self, Args) {
    if (!self.is_object()) return Value::undefined();
    const avm2::Object e = self.as_object();
    auto local = PENNON_TRY(local_position(cx, e));
    const auto p = api::stage_coordinates(local.x, local.y, target_matrix(e));
    return Value::number(X ? p.x : p.y);
}

Result<Value> update_after_event(Context& cx, Value, Args) {
    pennon_display::request_update_after_event(update_context(cx));
    return Value::undefined();
}

}  // namespace

}  // namespace pennon_avm2_flash

// The natives this file implements, declared in builtin_bindings.hpp.
namespace pennon_core::avm2::natives {
using namespace pennon_avm2_flash;
const NativeMethod flash_events_KeyboardEvent::updateAfterEvent = &update_after_event;
const NativeMethod flash_events_MouseEvent::get_stageX = &stage_coordinate<true>;
const NativeMethod flash_events_MouseEvent::get_stageY = &stage_coordinate<false>;
const NativeMethod flash_events_MouseEvent::updateAfterEvent = &update_after_event;
const NativeMethod flash_events_TimerEvent::updateAfterEvent = &update_after_event;
const NativeMethod flash_events_TouchEvent::get_stageX = &stage_coordinate<true>;
const NativeMethod flash_events_TouchEvent::get_stageY = &stage_coordinate<false>;
const NativeMethod flash_events_TouchEvent::updateAfterEvent = &update_after_event;
}  // namespace pennon_core::avm2::natives
