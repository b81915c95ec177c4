// flash.display.Stage: alignment, scale mode, display state, quality, frame
// rate, colour, size and the stage's own flags.
#include "core/display/stage.hpp"
#include "core/avm2/builtin_bindings.hpp"
#include "core/avm2/flash/display/glue.hpp"
#include "core/avm2/flash/display/logic/container_rules.hpp"
#include "core/avm2/flash/display/logic/stage_rules.hpp"
#include "core/avm2/flash/player_machine.hpp"
#include "core/display/focus_tracker.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/update_context.hpp"
#include "core/scripting/stub.hpp"
#include "render/backend.hpp"

namespace pennon_avm2_flash {
namespace {

constexpr const char* kClass = "flash.display.Stage";

// Some members below use this check and return undefined, or do nothing, when called on another
// object. The others take no notice of the receiver, because what they read or change belongs to
// the player's context.
bool is_stage(Value self) {
    auto d = receiver(self);
    return d && d->kind() == pennon_display::Kind::Stage;
}

// Keeps large unsigned values positive in script. Up to 0x7FFFFFFF the value fits a signed
// integer; above that it becomes a Number, so 0xFFFFFFFF reads as 4294967295 and not as -1.
Value unsigned_value(std::uint32_t v) {
    return v <= 0x7FFFFFFFu ? Value::integer(static_cast<int32_t>(v)) : Value::number(v);
}

Result<Value> get_align(Context& cx, Value, Args) {
    return string_value(cx, api::align_for_script(update_context(cx)));
}

// No result comes back from the rule function, so a string it does not accept raises no script
// error here. displayState and scaleMode differ in that they can fail.
Result<Value> set_align(Context& cx, Value, Args args) {
    api::set_align_from_script(update_context(cx), ParametersExt(args).get_string(cx, 0).as_wstr());
    return Value::undefined();
}

// The factor is fixed at 1 for the stage.
Result<Value> get_browser_zoom_factor(Context&, Value self, Args) {
    return is_stage(self) ? Value::integer(1) : Value::undefined();
}

// Goes through unsigned_value so that a colour with its top bit set does not turn negative.
Result<Value> get_color(Context& cx, Value self, Args) {
    return is_stage(self) ? unsigned_value(api::stage_color(update_context(cx))) : Value::undefined();
}

Result<Value> set_color(Context& cx, Value self, Args args) {
    if (is_stage(self)) api::set_stage_color(update_context(cx), ParametersExt(args).get_u32(0));
    return Value::undefined();
}

// Comes from the renderer's viewport and not from the stage settings, so it follows the dimensions
// the renderer currently has.
Result<Value> get_contents_scale_factor(Context& cx, Value self, Args) {
    if (!is_stage(self)) return Value::undefined();
    return Value::number(update_context(cx).renderer.viewport_dimensions().scale_factor);
}

Result<Value> get_display_state(Context& cx, Value, Args) {
    return string_value(cx, api::display_state_name(update_context(cx).root.stage_settings.display_state));
}

// The rule function decides whether the string is acceptable, and a refusal is turned into a
// script error by fail_with. The getter reads the setting back through the matching name function.
Result<Value> set_display_state(Context& cx, Value, Args args) {
    auto r = api::set_display_state_from_script(update_context(cx), ParametersExt(args).get_string(cx, 0).as_wstr());
    if (!r) return fail_with(cx, r);
    return Value::undefined();
}

Result<Value> get_frame_rate(Context& cx, Value, Args) {
    return Value::number(api::frame_rate_for_script(update_context(cx)));
}

// The Number is handed over unchecked; whatever limits apply to frame rates belong to the api
// function, not to this wrapper.
Result<Value> set_frame_rate(Context& cx, Value, Args args) {
    api::set_frame_rate_from_script(update_context(cx), ParametersExt(args).get_f64(0));
    return Value::undefined();
}

// One body serves both properties: Width picks the first or the second half of the pair, and also
// the property name used in the stub report.
template <bool Width>
Result<Value> get_full_screen_size(Context& cx, Value, Args) {
    // The size is optional in the system settings. When it is there it is returned without a stub
    // report.
    if (const auto& size = update_context(cx).system.full_screen_size)
        return unsigned_value(Width ? size->first : size->second);
    update_context(cx).stubs.encounter(
        pennon_core::Stub::avm2_getter(kClass, Width ? "fullScreenWidth" : "fullScreenHeight"));
    // Fallback when the screen size is not known: script sees a screen of 1024 by 768.
    return Value::integer(Width ? 1024 : 768);
}

Result<Value> get_scale_mode(Context& cx, Value, Args) {
    return string_value(cx, api::scale_mode_name(update_context(cx).root.stage_settings.scale_mode));
}

// Works like set_display_state: a string the rules refuse becomes a script error, and the setting
// is read back by name.
Result<Value> set_scale_mode(Context& cx, Value, Args args) {
    auto r = api::set_scale_mode_from_script(update_context(cx), ParametersExt(args).get_string(cx, 0).as_wstr());
    if (!r) return fail_with(cx, r);
    return Value::undefined();
}

// Reads as false when there is no stage record, so the getter has an answer in that case as well.
Result<Value> get_show_default_context_menu(Context& cx, Value, Args) {
    auto rec = pennon_display::stage_record(update_context(cx));
    return Value::boolean(rec && rec->show_menu);
}

// Without a stage record the assignment is dropped silently.
Result<Value> set_show_default_context_menu(Context& cx, Value, Args args) {
    auto& ctx = update_context(cx);
    if (auto rec = pennon_display::stage_record(ctx)) rec.write(ctx.mc).show_menu = ParametersExt(args).get_bool(0);
    return Value::undefined();
}

// Both dimensions come from the stage settings kept in the root. Script cannot change them through
// these properties, as the two setters are bound to ignore.
template <bool Width>
Result<Value> get_stage_size(Context& cx, Value self, Args) {
    if (!is_stage(self)) return Value::undefined();
    const auto& s = update_context(cx).root.stage_settings;
    return unsigned_value(Width ? s.stage_width : s.stage_height);
}

// Stands in for the stageWidth and stageHeight setters: an assignment is accepted without an error
// and has no effect.
Result<Value> ignore(Context&, Value, Args) { return Value::undefined(); }

// The flag is read from the stage record, and a missing record gives false. Called on something
// other than the stage, the result is undefined.
Result<Value> get_stage_focus_rect(Context& cx, Value self, Args) {
    if (!is_stage(self)) return Value::undefined();
    auto rec = pennon_display::stage_record(update_context(cx));
    return Value::boolean(rec && rec->stage_focus_rect);
}

// Needs both the right receiver and a stage record; if either is missing nothing is written.
Result<Value> set_stage_focus_rect(Context& cx, Value self, Args args) {
    auto& ctx = update_context(cx);
    if (is_stage(self))
        if (auto rec = pennon_display::stage_record(ctx))
            rec.write(ctx.mc).stage_focus_rect = ParametersExt(args).get_bool(0);
    return Value::undefined();
}

// Neither property looks at a real permission. allowsFullScreen answers true and
// allowsFullScreenInteractive answers false, and both reads are reported as stubs.
template <bool Interactive>
Result<Value> get_allows_full_screen(Context& cx, Value, Args) {
    update_context(cx).stubs.encounter(
        pennon_core::Stub::avm2_getter(kClass, Interactive ? "allowsFullScreenInteractive" : "allowsFullScreen"));
    return Value::boolean(!Interactive);
}

Result<Value> get_quality(Context& cx, Value, Args) {
    return string_value(cx, api::quality_name(update_context(cx).root.stage_settings.quality));
}

// As with align, no failure can come back from the rule function, so a quality name it does not
// know raises no error at this point.
Result<Value> set_quality(Context& cx, Value, Args args) {
    api::set_quality_from_script(update_context(cx), ParametersExt(args).get_string(cx, 0).as_wstr());
    return Value::undefined();
}

// Just raises a flag on the stage record. No event is sent from here, and several calls in a row
// leave the same single flag set.
Result<Value> invalidate(Context& cx, Value self, Args) {
    auto& ctx = update_context(cx);
    if (is_stage(self))
        if (auto rec = pennon_display::stage_record(ctx)) rec.write(ctx.mc).invalidated = true;
    return Value::undefined();
}

// The focused object's script object: the stage, ActionScript 3 buttons,
// clips, text lines, loader displays, and text fields with an AS3 object.
Result<Value> get_focus(Context& cx, Value, Args) {
    auto& ctx = update_context(cx);
    auto focus = pennon_display::FocusTracker::of(ctx).get();
    if (!focus) return Value::null();
    const DisplayObject& d = focus->display();
    // A focused ActionScript 1 or 2 button is hidden from ActionScript 3 code, which sees null as
    // if nothing had focus.
    if (d.kind() == pennon_display::Kind::Avm1Button) return Value::null();
    return script_value(d);
}

// Null and a display object that is not interactive come to the same thing: target stays empty,
// and the focus tracker is called with no object.
Result<Value> set_focus(Context& cx, Value, Args args) {
    auto& ctx = update_context(cx);
    auto d = object_arg(ParametersExt(args), 0);
    std::optional<pennon_display::InteractiveObject> target;
    if (d) target = pennon_display::InteractiveObject::from(*d);
    pennon_display::FocusTracker::of(ctx).set_internal(ctx, target, false);
    return Value::undefined();
}

// The root clip's tab-children flag (the stage's own always reads true).
Result<Value> set_tab_children(Context& cx, Value self, Args args) {
    auto& ctx = update_context(cx);
    // Checks the receiver by hand instead of through is_stage because the display object itself is
    // needed to reach its children.
    auto stage = receiver(self);
    if (!stage || stage->kind() != pennon_display::Kind::Stage) return Value::undefined();
    // The root clip is taken to be the stage's child at depth 0. If that depth is empty, or holds
    // something that is not a container, the assignment does nothing.
    auto root = pennon_display::container_of(*stage)->child_at_depth(0);
    if (root && root->is_container()) api::set_tab_children(ctx, *root, ParametersExt(args).get_bool(0));
    return Value::undefined();
}

}  // namespace

}  // namespace pennon_avm2_flash

// The natives this file implements, declared in builtin_bindings.hpp.
namespace pennon_core::avm2::natives {
using namespace pennon_avm2_flash;
// Names that match a member of the class have to be qualified. Inside the initializer, class scope
// is searched first, and a plain get_align would find the member being defined.
const NativeMethod flash_display_Stage::get_align = &pennon_avm2_flash::get_align;
const NativeMethod flash_display_Stage::set_align = &pennon_avm2_flash::set_align;
const NativeMethod flash_display_Stage::get_browserZoomFactor = &get_browser_zoom_factor;
const NativeMethod flash_display_Stage::get_color = &pennon_avm2_flash::get_color;
const NativeMethod flash_display_Stage::set_color = &pennon_avm2_flash::set_color;
const NativeMethod flash_display_Stage::get_contentsScaleFactor = &get_contents_scale_factor;
const NativeMethod flash_display_Stage::get_displayState = &get_display_state;
const NativeMethod flash_display_Stage::set_displayState = &set_display_state;
const NativeMethod flash_display_Stage::get_focus = &pennon_avm2_flash::get_focus;
const NativeMethod flash_display_Stage::set_focus = &pennon_avm2_flash::set_focus;
const NativeMethod flash_display_Stage::get_frameRate = &get_frame_rate;
const NativeMethod flash_display_Stage::set_frameRate = &set_frame_rate;
// true selects the width and false the height, here and for the stage size below. A swap would
// compile without a warning and exchange the two values.
const NativeMethod flash_display_Stage::get_fullScreenWidth = &get_full_screen_size<true>;
const NativeMethod flash_display_Stage::get_fullScreenHeight = &get_full_screen_size<false>;
const NativeMethod flash_display_Stage::get_scaleMode = &get_scale_mode;
const NativeMethod flash_display_Stage::set_scaleMode = &set_scale_mode;
const NativeMethod flash_display_Stage::get_showDefaultContextMenu = &get_show_default_context_menu;
const NativeMethod flash_display_Stage::set_showDefaultContextMenu = &set_show_default_context_menu;
const NativeMethod flash_display_Stage::get_stageWidth = &get_stage_size<true>;
const NativeMethod flash_display_Stage::set_stageWidth = &ignore;
const NativeMethod flash_display_Stage::get_stageHeight = &get_stage_size<false>;
const NativeMethod flash_display_Stage::set_stageHeight = &ignore;
const NativeMethod flash_display_Stage::get_stageFocusRect = &get_stage_focus_rect;
const NativeMethod flash_display_Stage::set_stageFocusRect = &set_stage_focus_rect;
// The argument says whether this is the interactive variant, and the value returned is its
// opposite.
const NativeMethod flash_display_Stage::get_allowsFullScreen = &get_allows_full_screen<false>;
const NativeMethod flash_display_Stage::get_allowsFullScreenInteractive = &get_allows_full_screen<true>;
const NativeMethod flash_display_Stage::get_quality = &pennon_avm2_flash::get_quality;
const NativeMethod flash_display_Stage::set_quality = &pennon_avm2_flash::set_quality;
const NativeMethod flash_display_Stage::invalidate = &pennon_avm2_flash::invalidate;
const NativeMethod flash_display_Stage::set_tabChildren = &set_tab_children;
}  // namespace pennon_core::avm2::natives
