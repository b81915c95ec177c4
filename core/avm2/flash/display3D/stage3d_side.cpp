// The script seam's Stage3D calls: the stage's four Stage3D objects, the
// end-of-frame step that completes context requests, and the layers drawn
// below the display list.
#include "base/log.hpp"
#include "core/avm2/builtin_layout.hpp"
#include "core/avm2/class_object.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/flash/avm2_side.hpp"
#include "core/avm2/flash/class_lookup.hpp"
#include "core/avm2/flash/display3D/objects.hpp"
#include "core/avm2/flash/player_machine.hpp"
#include "core/avm2/run/events.hpp"
#include "core/avm2/run/machine.hpp"
#include "core/avm2/run/object_calls.hpp"
#include "core/display/kinds.hpp"
#include "core/display/ops.hpp"
#include "core/player/update_context.hpp"

namespace pennon_avm2_flash {
namespace {

using namespace s3d;
constexpr const char* kStage3DTarget = "pennon_core::stage3d";

// The downcast is unchecked, so pass just pointers that came from the stage's stage3ds list or
// from make_stage3d.
Object stage3d_from_erased(pennon_gc::GcErased e) {
    return Object{avm2::ObjectKind::Stage3DObject, e.downcast_unchecked<avm2::ScriptObjectData>()};
}

// Makes an event of the named class with `args` as its constructor arguments and sends it to
// `target`. Nothing is reported to the caller: a missing class ends quietly, and a failed
// construction is logged.
void dispatch_named(PlayerMachine& pm, Object target, std::string_view cls, std::span<const Value> args) {
    const avm2::Class c = builtin_class(pm.cx(), cls);
    // A class that was not found is turned into a failed result, so the one test below covers both
    // cases.
    auto co = c ? avm2::class_object_of(pm.machine(), c) : avm2::fail(avm2::Error::host("missing class"));
    if (!co) return;
    auto event = avm2::construct_class(pm.machine(), *co, args);
    if (!event || !event->is_object()) {
        PENNON_ERROR(kStage3DTarget, "Could not make a {}", cls);
        return;
    }
    avm2::dispatch_event(pm.machine(), target, event->as_object(), false);
}

// A new Context3D object over the backend; the Stage3D takes it and hears
// "context3DCreate".
void adopt_context(PlayerMachine& pm, Object stage3d, std::unique_ptr<pr::Context3D> backend) {
    Context& cx = pm.cx();
    Context3DRecord rec;
    rec.backend = std::move(backend);
    rec.stage3d = stage3d;
    auto made = make_object(cx, avm2::builtin::class_index::flash_display3D_Context3D,
                            avm2::ObjectKind::Context3DObject, std::move(rec));
    // Leaves before the Stage3D is touched. Its state is still Requested, or still HasContext with
    // the lost context, so the next frame tries again.
    if (!made) {
        PENNON_ERROR(kStage3DTarget, "Could not make a Context3D object");
        return;
    }
    // State and context are set before the event goes out, so a listener that reads context3D
    // finds the new object. Nothing is written afterwards, so a request made by that listener
    // keeps its Requested state.
    auto& r = record_mut<Stage3DRecord>(cx, stage3d);
    r.state = ContextState::HasContext;
    r.context = *made;
    const Value args[] = {string_value(cx, std::string_view("context3DCreate")), Value::boolean(false),
                          Value::boolean(false)};
    dispatch_named(pm, stage3d, "flash.events.Event", args);
}

// One step for one Stage3D: a pending request is answered first, otherwise a lost context is
// replaced. In the remaining states nothing happens.
void end_frame_of(PlayerMachine& pm, pennon_render::OffscreenBackend& renderer, Object stage3d) {
    Context& cx = pm.cx();
    const Stage3DRecord& r = avm2::payload_of<Stage3DRecord>(stage3d);
    if (r.state == ContextState::Requested) {
        const pr::Stage3DProfile profile = r.profile;
        auto made = renderer.create_context3d(profile);
        if (made) {
            // The lost backend is dropped with `made` while the state stays Requested, which is
            // what brings the retry.
            if ((*made)->is_lost()) return;  // tried again next frame
            adopt_context(pm, stage3d, std::move(*made));
            return;
        }
        // A lost device also leaves the request pending, with no event. Other errors end the
        // request below and tell the script.
        if (made.error().kind == pr::ErrorKind::DeviceLost) return;
        PENNON_WARN(kStage3DTarget, "Couldn't make a Context3D: {}", made.error().display());
        // Reset before the dispatch, so that a listener may ask again at once: its Requested state
        // would be overwritten if this came after.
        record_mut<Stage3DRecord>(cx, stage3d).state = ContextState::None;
        // In order: type, bubbles, cancelable, text and error id, as the ErrorEvent constructor
        // takes them.
        const Value args[] = {string_value(cx, std::string_view("error")), Value::boolean(false), Value::boolean(false),
                              string_value(cx, std::string_view("Error #3702: Context3D not available.")),
                              Value::number(3702)};
        dispatch_named(pm, stage3d, "flash.events.ErrorEvent", args);
        return;
    }
    if (r.state != ContextState::HasContext || !r.context) return;
    const auto& c = avm2::payload_of<Context3DRecord>(*r.context);
    // The backend is empty while with_backend has lent it out, so it is tested before is_lost() is
    // called on it.
    if (!c.backend || !c.backend->is_lost()) return;
    // Taken from the lost backend, so the replacement gets the profile that context really had.
    const pr::Stage3DProfile profile = c.backend->profile();
    auto made = renderer.create_context3d(profile);
    // Unlike a first request, a failure of any kind is ignored here: the state stays HasContext
    // and the old object stays in place.
    if (!made || (*made)->is_lost()) return;  // dropped silently, tried again next frame
    // The script gets a new Context3D object and hears "context3DCreate" again. Resources made
    // earlier still refer to the old object.
    adopt_context(pm, stage3d, std::move(*made));
}

}  // namespace

// Gives nullopt when there is no machine or a step fails, so the caller must be ready to have no
// Stage3D. The last parameter is not used.
std::optional<pennon_gc::GcErased> PlayerAvm2Side::make_stage3d(pennon_core::UpdateContext& ctx, pennon_gc::GcErased) {
    if (!machine_) return std::nullopt;
    PlayerMachine::Entered entered(*machine_, ctx);
    Context& cx = machine_->cx();
    auto cls = avm2::load_class(cx, cx.machine->builtin_unit, avm2::builtin::class_index::flash_display_Stage3D);
    if (!cls) return std::nullopt;
    auto class_object = class_object_in(*cx.machine, cx.builtin_domain, *cls);
    if (!class_object) return std::nullopt;
    auto made = avm2::construct_class(*cx.machine, *class_object, {});
    if (!made || !made->is_object()) {
        PENNON_ERROR(kStage3DTarget, "Could not make a Stage3D");
        return std::nullopt;
    }
    // Erasing the pointer drops the object kind; stage3d_from_erased puts it back.
    return made->as_object().ptr.erase();
}

void PlayerAvm2Side::update_stage3d(pennon_core::UpdateContext& ctx) {
    if (!machine_) return;
    const auto record = pennon_display::stage_record(ctx);
    if (!record) return;
    // The list is fixed once made; copied so that listeners may run.
    const std::vector<pennon_gc::GcErased> stage3ds = record->stage3ds;
    PlayerMachine::Entered entered(*machine_, ctx);
    // Goes in list order, and listeners may run between elements. If a listener of the first
    // Stage3D requests a context on the second, that request is answered in this same pass; the
    // other way round it waits for the next call.
    for (const auto& e : stage3ds) end_frame_of(*machine_, ctx.renderer, stage3d_from_erased(e));
}

// Reads the records without running any script. The layers come out in the order of the stage's
// list, with skipped ones leaving no gap.
std::vector<pennon_core::Stage3DLayer> PlayerAvm2Side::stage3d_layers(pennon_core::UpdateContext& ctx) {
    std::vector<pennon_core::Stage3DLayer> out;
    if (!machine_) return out;
    const auto record = pennon_display::stage_record(ctx);
    if (!record) return out;
    for (const auto& e : record->stage3ds) {
        const auto& r = avm2::payload_of<Stage3DRecord>(stage3d_from_erased(e));
        // The state is checked besides `context`, so after a renewed request the old picture is no
        // longer drawn, even though its object is still held.
        if (!r.visible || r.state != ContextState::HasContext || !r.context) continue;
        const auto& c = avm2::payload_of<Context3DRecord>(*r.context);
        if (!c.backend || !c.backend->should_render()) continue;
        // The position is the Stage3D's own, so moving it takes effect here without any call to
        // the backend.
        out.push_back({c.backend->bitmap_handle(), r.x, r.y});
    }
    return out;
}

}  // namespace pennon_avm2_flash
