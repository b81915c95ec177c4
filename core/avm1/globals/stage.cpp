// Stage: alignment, scale mode, size, the menu flag and the display state.
#include "core/display/stage.hpp"
#include "core/avm1/globals/class_bindings.hpp"
#include "core/avm1/globals/common.hpp"
#include "core/avm1/globals/system_objects.hpp"
#include "core/backend/ui.hpp"
#include "core/display/ops.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/update_context.hpp"
#include "core/stage/stage_view.hpp"
#include "wstr/ops.hpp"

namespace pennon_core::avm1::globals::stage {

namespace {

using pennon_wstr::WStr;

// Case is ignored for every name compared here, so "NOSCALE" selects the same mode as "noScale".
bool same_text(WStr a, const char* b) { return pennon_wstr::ops::str_eq_ignore_case(a, WStr::from_latin1(b)); }

// The letters come out in the fixed order L, T, R, B, whatever order the script gave them in: top
// and right set together read back as "TR", and no flag at all as the empty string.
Result<Value> get_align(Activation& a, UpdateContext& ctx, std::span<const Value>) {
    auto& settings = ctx.root.stage_settings;
    std::string letters;
    const auto al = settings.align;
    if (al.has(StageAlign::LEFT)) letters += 'L';
    if (al.has(StageAlign::TOP)) letters += 'T';
    if (al.has(StageAlign::RIGHT)) letters += 'R';
    if (al.has(StageAlign::BOTTOM)) letters += 'B';
    return Value::string(AvmString::new_utf8(a.gc(), letters));
}

// The coercion comes first, so its failure returns before the stage is touched.
Result<Value> set_align(Activation& a, UpdateContext& ctx, std::span<const Value> args) {
    const AvmString text = PENNON_TRY(arg(args, 0).coerce_to_string(a));
    pennon_display::set_stage_align(ctx, pennon_display::stage_align_from_script(text));
    return Value();
}

Result<Value> get_scale_mode(Activation& a, UpdateContext& ctx, std::span<const Value>) {
    auto& settings = ctx.root.stage_settings;
    // The mode's enum value is the index, so these names must stay in the order of StageScaleMode,
    // and a new mode needs its name here.
    const char* names[] = {"exactFit", "noBorder", "noScale", "showAll"};
    return Value::string(AvmString::new_ascii_static(a.gc(), names[static_cast<int>(settings.scale_mode)]));
}

Result<Value> set_scale_mode(Activation& a, UpdateContext& ctx, std::span<const Value> args) {
    const AvmString text = PENNON_TRY(arg(args, 0).coerce_to_string(a));
    // Any text that matches none of the names below, "showAll" included, selects ShowAll, whereas
    // set_display_state ignores text it doesn't know.
    StageScaleMode mode = StageScaleMode::ShowAll;
    if (same_text(text, "exactFit")) mode = StageScaleMode::ExactFit;
    else if (same_text(text, "noBorder")) mode = StageScaleMode::NoBorder;
    else if (same_text(text, "noScale")) mode = StageScaleMode::NoScale;
    // A redraw is asked for only when the call returns true.
    if (pennon_display::set_stage_scale_mode(ctx, mode)) ctx.needs_render = true;
    return Value();
}

Result<Value> get_height(Activation& a, UpdateContext& ctx, std::span<const Value>) {
    auto& settings = ctx.root.stage_settings;
    return Value::number(settings.stage_height);
}

Result<Value> get_width(Activation& a, UpdateContext& ctx, std::span<const Value>) {
    auto& settings = ctx.root.stage_settings;
    return Value::number(settings.stage_width);
}

// Null when there is no stage, which both callers check for. The record is reached as const, and
// the cast lets set_show_menu write to it.
pennon_display::StageRecord* stage_record(UpdateContext& ctx) {
    auto stage = pennon_display::stage_of(ctx);
    if (!stage) return nullptr;
    return &const_cast<pennon_display::StageRecord&>(*stage->as<pennon_display::StageRecord>());
}

// Without a stage the result is undefined, not false.
Result<Value> get_show_menu(Activation& a, UpdateContext& ctx, std::span<const Value>) {
    auto* record = stage_record(ctx);
    return record ? Value::boolean(record->show_menu) : Value();
}

Result<Value> set_show_menu(Activation& a, UpdateContext& ctx, std::span<const Value> args) {
    // A call with no argument turns the menu on; a given value is converted by the rules of the
    // movie's SWF version.
    if (auto* record = stage_record(ctx)) record->show_menu = args.empty() || args[0].as_bool(a.swf_version());
    return Value();
}

Result<Value> get_display_state(Activation& a, UpdateContext& ctx, std::span<const Value>) {
    auto& settings = ctx.root.stage_settings;
    return Value::string(AvmString::new_ascii_static(a.gc(), settings.is_fullscreen() ? "fullScreen" : "normal"));
}

// The checks run from cheapest to most binding: the text, then the current state and the
// permission, then the host. Only when all of them pass is the new state recorded.
Result<Value> set_display_state(Activation& a, UpdateContext& ctx, std::span<const Value> args) {
    auto& settings = ctx.root.stage_settings;
    const AvmString text = PENNON_TRY(arg(args, 0).coerce_to_string(a));
    bool on;
    if (same_text(text, "fullScreen")) on = true;
    else if (same_text(text, "normal")) on = false;
    else return Value();
    // Setting the state already in force never reaches the host. With allow_fullscreen off,
    // neither direction gets past this line.
    if (on == settings.is_fullscreen() || !settings.allow_fullscreen) return Value();
    // A refusal of the host changes nothing.
    if (!ctx.ui.set_fullscreen(on)) return Value();
    // Reached only after the host has agreed, which keeps the recorded state in step with the
    // window.
    pennon_core::change_display_state(ctx, on ? StageDisplayState::FullScreen : StageDisplayState::Normal);
    return Value();
}

// A getter and a setter of the same name form one property; height and width have a getter alone.
constexpr Member kMembers[] = {
    getter("align", in_player<get_align>, 0),
    setter("align", in_player<set_align>),
    getter("scaleMode", in_player<get_scale_mode>, 0),
    setter("scaleMode", in_player<set_scale_mode>),
    getter("height", in_player<get_height>, 0),
    getter("width", in_player<get_width>, 0),
    getter("showMenu", in_player<get_show_menu>, 0),
    setter("showMenu", in_player<set_show_menu>),
    getter("displayState", in_player<get_display_state>, 0),
    setter("displayState", in_player<set_display_state>),
};

}  // namespace

constexpr ClassBinding binding{.name = "Stage", .statics = kMembers, .statics_on = Holder::Singleton};

}  // namespace pennon_core::avm1::globals::stage
