// flash.display.Stage3D: the context request, position and visibility, and
// the Stage's stage3Ds list.
#include <cmath>

#include "core/avm2/builtin_bindings.hpp"
#include "core/avm2/builtin_layout.hpp"
#include "core/avm2/class_object.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/flash/display3D/objects.hpp"
#include "core/avm2/flash/display_link.hpp"
#include "core/avm2/flash/player_machine.hpp"
#include "core/avm2/run/machine.hpp"
#include "core/avm2/run/object_calls.hpp"
#include "core/avm2/vector_object.hpp"
#include "core/display/kinds.hpp"
#include "core/display/ops.hpp"
#include "core/player/update_context.hpp"

namespace pennon_avm2_flash {
namespace {

using namespace s3d;
constexpr auto kStage3D = avm2::ObjectKind::Stage3DObject;

// Gives null until a context has been adopted at the end of a frame, so a script has to wait for
// the event before reading it.
Result<Value> s3d_get_context(Context&, Value self, Args) {
    const auto* r = record_of<Stage3DRecord>(self, kStage3D);
    if (!r) return Value::undefined();
    // Both tests matter: a second request moves the state back to Requested while `context` still
    // holds the earlier object, and the getter then answers null.
    if (r->state == ContextState::HasContext && r->context) return Value::object(*r->context);
    return Value::null();
}

Result<Value> s3d_get_x(Context&, Value self, Args) {
    const auto* r = record_of<Stage3DRecord>(self, kStage3D);
    return r ? Value::number(r->x) : Value::undefined();
}
Result<Value> s3d_get_y(Context&, Value self, Args) {
    const auto* r = record_of<Stage3DRecord>(self, kStage3D);
    return r ? Value::number(r->y) : Value::undefined();
}

// Shared by both setters, with `is_x` picking the field. The value is stored as a double, so
// fractions are kept.
Result<Value> s3d_set_position(Context& cx, Value self, Args args, bool is_x) {
    if (!record_of<Stage3DRecord>(self, kStage3D)) return Value::undefined();
    const double v = ParametersExt(args).get_f64(0);
    // NaN needs its own test because it compares false with both bounds. The bounds themselves
    // pass: -8192 and 8191 are stored, while 8191.5 raises #2006 and leaves the old position.
    if (std::isnan(v) || v > 8191 || v < -8192)
        return avm2::fail(avm2::Error::make(avm2::ErrorClass::ArgumentError, 2006, {}));
    auto& r = record_mut<Stage3DRecord>(cx, self.as_object());
    (is_x ? r.x : r.y) = v;
    return Value::undefined();
}
Result<Value> s3d_set_x(Context& cx, Value self, Args args) { return s3d_set_position(cx, self, args, true); }
Result<Value> s3d_set_y(Context& cx, Value self, Args args) { return s3d_set_position(cx, self, args, false); }

Result<Value> s3d_get_visible(Context&, Value self, Args) {
    const auto* r = record_of<Stage3DRecord>(self, kStage3D);
    return r ? Value::boolean(r->visible) : Value::undefined();
}
// Affects just the flag that stage3d_layers reads when it gathers what to draw; the context and
// its state stay as they are.
Result<Value> s3d_set_visible(Context& cx, Value self, Args args) {
    if (!record_of<Stage3DRecord>(self, kStage3D)) return Value::undefined();
    record_mut<Stage3DRecord>(cx, self.as_object()).visible = ParametersExt(args).get_bool(0);
    return Value::undefined();
}

// The profile by a fixed preference, not by the vector's order.
Result<Value> s3d_request(Context& cx, Value self, Args args) {
    // Makes no context itself. It notes the profile and the Requested state, and end_frame_of does
    // the work when update_stage3d next runs.
    const ParametersExt p(args);
    const auto profiles = p.try_get_object(1);
    // A null vector raises before the receiver is checked; an object of another kind is ignored
    // without an error.
    if (!profiles) return avm2::fail(null_argument("profiles"));
    if (!record_of<Stage3DRecord>(self, kStage3D) || profiles->kind != avm2::ObjectKind::VectorObject)
        return Value::undefined();
    using P = pr::Stage3DProfile;
    static constexpr P kPreference[] = {P::StandardExtended, P::Standard, P::StandardConstrained,
                                        P::BaselineExtended, P::Baseline, P::BaselineConstrained};
    // One bit for each profile found, at the position of its enum value, so those values must stay
    // below 8 to fit. Duplicates set the same bit again.
    std::uint8_t present = 0;
    // Elements that are not strings, and names parse_profile does not know, are skipped without an
    // error.
    for (const Value& v : avm2::vector_data(*profiles).vector.borrow()->storage)
        if (v.is_string())
            if (const auto parsed = parse_profile(v.as_string().as_wstr()))
                present |= static_cast<std::uint8_t>(1u << static_cast<unsigned>(*parsed));
    // Stays Baseline when the vector is empty or names no known profile.
    P chosen = P::Baseline;
    // The first candidate whose bit is set wins. For a vector of baseline and then standard both
    // bits are set, and Standard is met earlier in kPreference, so it is chosen.
    for (P candidate : kPreference)
        if (present & (1u << static_cast<unsigned>(candidate))) {
            chosen = candidate;
            break;
        }
    auto& r = record_mut<Stage3DRecord>(cx, self.as_object());
    // Overwrites whatever state was there, so a repeated request before the end of the frame just
    // replaces the profile, and one made while a context exists leads to a new context.
    r.state = ContextState::Requested;
    r.profile = chosen;
    return Value::undefined();
}

// Builds a new Vector on each call, so a script that changes its copy does not alter the stage's
// own list. The receiver is unused: the stage is found through the update context.
Result<Value> stage_get_stage3ds(Context& cx, Value, Args) {
    auto stage3d =
        PENNON_TRY(avm2::load_class(cx, cx.machine->builtin_unit, avm2::builtin::class_index::flash_display_Stage3D));
    // Applies the generic Vector class to Stage3D, giving the typed class the result is made from;
    // `value_type` below has to name the same element class.
    auto cls = PENNON_TRY(avm2::vector_application(
        *cx.machine, avm2::ClassObject{cx.system_classes.get(avm2::SystemClass::Vector)}, stage3d));
    avm2::VectorStorage storage;
    storage.value_type = stage3d;
    // Without a stage record the loop is skipped and the script gets an empty Vector. The list
    // holds erased pointers, so the object kind is put back by hand for each element.
    if (auto record = pennon_display::stage_record(update_context(cx)))
        for (const auto& e : record->stage3ds)
            storage.storage.push_back(Value::object(Object{kStage3D, e.downcast_unchecked<avm2::ScriptObjectData>()}));
    return Value::object(avm2::vector_from_storage(cx, cls, std::move(storage)));
}

}  // namespace

}  // namespace pennon_avm2_flash

// The natives this file implements, declared in builtin_bindings.hpp.
namespace pennon_core::avm2::natives {
using namespace pennon_avm2_flash;
const InstanceAllocator flash_display_Stage3D::allocator = &pennon_avm2_flash::stage3d_allocator;
const NativeMethod flash_display_Stage::getStage3Ds = &stage_get_stage3ds;
const NativeMethod flash_display_Stage3D::get_context3D = &s3d_get_context;
const NativeMethod flash_display_Stage3D::get_x = &s3d_get_x;
const NativeMethod flash_display_Stage3D::set_x = &s3d_set_x;
const NativeMethod flash_display_Stage3D::get_y = &s3d_get_y;
const NativeMethod flash_display_Stage3D::set_y = &s3d_set_y;
const NativeMethod flash_display_Stage3D::get_visible = &s3d_get_visible;
const NativeMethod flash_display_Stage3D::set_visible = &s3d_set_visible;
const NativeMethod flash_display_Stage3D::requestContext3D_internal = &s3d_request;
}  // namespace pennon_core::avm2::natives
