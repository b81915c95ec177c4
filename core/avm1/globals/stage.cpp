// Stage: alignment, scale mode, size, the menu flag and the display state.
#include "core/display/stage.hpp"
#include "core/avm1/globals/classes.hpp"
#include "core/avm1/globals/common.hpp"
#include "core/avm1/globals/system_objects.hpp"
#include "core/backend/ui.hpp"
#include "core/display/ops.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/update_context.hpp"
#include "wstr/ops.hpp"

namespace pennon_core::avm1::globals::stage {

namespace {

using pennon_wstr::WStr;

bool same_text(WStr a, const char* b) { return pennon_wstr::ops::str_eq_ignore_case(a, WStr::from_latin1(b)); }

Result<Value> stage_method(Activation& a, Object, std::span<const Value> args, uint16_t index) {
    UpdateContext* ctx = update_context_of(a);
    if (!ctx) return Value();
    auto& settings = ctx->root.stage_settings;
    auto& mc = a.gc();
    switch (index) {
        case 0: {  // align
            std::string letters;
            const auto al = settings.align;
            if (al.has(StageAlign::LEFT)) letters += 'L';
            if (al.has(StageAlign::TOP)) letters += 'T';
            if (al.has(StageAlign::RIGHT)) letters += 'R';
            if (al.has(StageAlign::BOTTOM)) letters += 'B';
            return Value::string(AvmString::new_utf8(mc, letters));
        }
        case 1: {
            const AvmString text = PENNON_TRY(arg(args, 0).coerce_to_string(a));
            pennon_display::set_stage_align(*ctx, pennon_display::stage_align_from_script(text));
            return Value();
        }
        case 2: {  // scaleMode
            const char* names[] = {"exactFit", "noBorder", "noScale", "showAll"};
            return Value::string(AvmString::new_ascii_static(mc, names[static_cast<int>(settings.scale_mode)]));
        }
        case 3: {
            const AvmString text = PENNON_TRY(arg(args, 0).coerce_to_string(a));
            StageScaleMode mode = StageScaleMode::ShowAll;
            if (same_text(text, "exactFit")) mode = StageScaleMode::ExactFit;
            else if (same_text(text, "noBorder")) mode = StageScaleMode::NoBorder;
            else if (same_text(text, "noScale")) mode = StageScaleMode::NoScale;
            if (pennon_display::set_stage_scale_mode(*ctx, mode)) ctx->needs_render = true;
            return Value();
        }
        case 4: return Value::number(settings.stage_height);
        case 5: return Value::number(settings.stage_width);
        case 6:
        case 7: {  // showMenu
            auto stage = pennon_display::stage_of(*ctx);
            if (!stage) return Value();
            auto& record = const_cast<pennon_display::StageRecord&>(*stage->as<pennon_display::StageRecord>());
            if (index == 6) return Value::boolean(record.show_menu);
            record.show_menu = args.empty() || args[0].as_bool(a.swf_version());
            return Value();
        }
        case 8:
            return Value::string(AvmString::new_ascii_static(mc, settings.is_fullscreen() ? "fullScreen" : "normal"));
        case 9: {
            const AvmString text = PENNON_TRY(arg(args, 0).coerce_to_string(a));
            bool on;
            if (same_text(text, "fullScreen")) on = true;
            else if (same_text(text, "normal")) on = false;
            else return Value();
            if (on == settings.is_fullscreen() || !settings.allow_fullscreen) return Value();
            // A refusal of the host changes nothing.
            if (!ctx->ui.set_fullscreen(on)) return Value();
            settings.display_state = on ? StageDisplayState::FullScreen : StageDisplayState::Normal;
            pennon_display::fire_stage_fullscreen_event(*ctx);
            return Value();
        }
        default: return Value();
    }
}

}  // namespace

void fill(const ClassTables& t) {
    auto& mc = t.mc;
    const Value fn_proto = Value::object(t.function_proto);
    auto table = [&](uint16_t i) {
        return FunctionObject::build(mc, FunctionData::of_table(stage_method, i), fn_proto, std::nullopt);
    };
    const Object s = t.singleton("Stage");
    const std::tuple<const char*, uint16_t, int> rows[] = {{"align", 0, 1},    {"scaleMode", 2, 3},
                                                           {"height", 4, -1},  {"width", 5, -1},
                                                           {"showMenu", 6, 7}, {"displayState", 8, 9}};
    for (const auto& [name, get, set] : rows) {
        std::optional<Object> setter;
        if (set >= 0) setter = table(static_cast<uint16_t>(set));
        s.add_property(mc, AvmString::new_ascii_static(mc, name), table(get), setter, 0);
    }
}

}  // namespace pennon_core::avm1::globals::stage
