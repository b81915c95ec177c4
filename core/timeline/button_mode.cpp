/*
 * Answers yes-or-no questions about a clip by combining its own flags and event handlers with
 * properties read from its AVM1 object. Focusability builds on button mode: a clip that acts as a
 * button takes focus without its script property being read. Values found on the object go through
 * one boolean conversion, which depends on the SWF version of the clip's AVM1 root.
 */
#include "core/timeline/button_mode.hpp"

#include <cmath>
#include <cstdlib>
#include <string>

#include "core/player/update_context.hpp"
#include "core/seams/script_seams.hpp"

namespace pennon_timeline {
namespace {

// A mask: one bit shared with a clip's handled events is enough to make it a button.
constexpr std::uint32_t kButtonEvents = 0x400 | 0x800 | 0x1000 | 0x2000 | 0x4000 | 0x8000 | 0x10000 | 0x20000;
constexpr const char* kButtonHandlers[] = {"onDragOver",       "onDragOut", "onPress",   "onRelease",
                                           "onReleaseOutside", "onRollOut", "onRollOver"};

// The AVM1 string-to-number conversion joins with the interpreter; until then
// a plain decimal reading, NaN for anything else.
double string_to_number(const std::string& s) {
    // strtod would read nothing here and return 0 with the end pointer on the terminator, which
    // would pass as a number.
    if (s.empty()) return std::nan("");
    char* end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    // The whole text must be consumed: "12" gives 12, while "12px" stops at the p and gives NaN.
    return end && *end == '\0' ? v : std::nan("");
}

std::optional<pennon_core::ScriptValue> read_property(UpdateContext& ctx, const DisplayObject& clip,
                                                      std::string_view name) {
    auto obj = pennon_display::avm1_object(clip);
    auto v = ctx.avm1.get_property(ctx, obj, name);
    // Undefined counts as absent, so that each caller can apply its own default.
    if (!v || std::holds_alternative<pennon_core::Undefined>(*v)) return std::nullopt;
    return v;
}

}  // namespace

bool avm1_boolean(const pennon_core::ScriptValue& v, std::uint8_t swf_version) {
    return std::visit(
        [&](const auto& x) -> bool {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, bool>) return x;
            else if constexpr (std::is_same_v<T, double>) return x != 0 && !std::isnan(x);
            else if constexpr (std::is_same_v<T, std::string>) {
                // From version 7 a string is true when it has characters; before that it must read
                // as a nonzero number. So "0" is true in version 7 and false in version 6, and
                // "abc" is false in version 6 because it reads as NaN.
                if (swf_version >= 7) return !x.empty();
                double n = string_to_number(x);
                return n != 0 && !std::isnan(n);
            } else if constexpr (std::is_same_v<T, pennon_gc::GcErased>) return true;
            else return false;  // undefined, null
        },
        v);
}

bool is_button_mode(UpdateContext& ctx, const DisplayObject& clip) {
    const auto& d = *clip_data(clip);
    // The flag and the handler mask are tested before the parent, so they also count for a clip
    // that has no parent or sits directly on the stage. Script handlers count only below that
    // level and under a parent that is not ActionScript 3.
    if (d.button_mode) return true;
    if (d.handled_events & kButtonEvents) return true;
    auto parent = clip.base().parent;
    if (!parent || parent->kind() == Kind::Stage) return false;
    if (parent->base().is_action_script_3()) return false;
    auto obj = pennon_display::avm1_object(clip);
    if (!obj) return false;
    // "[Mouse Pick]": own or inherited handlers, asked without running a
    // getter in the middle of input dispatch.
    for (const char* name : kButtonHandlers)
        if (ctx.avm1.has_property(ctx, obj, name)) return true;
    return false;
}

bool is_focusable(UpdateContext& ctx, const DisplayObject& clip) {
    if (clip.base().has(pennon_display::flag::IS_ROOT)) return false;
    if (is_button_mode(ctx, clip)) return true;
    if (!pennon_display::avm1_object(clip)) return false;
    auto v = read_property(ctx, clip, "focusEnabled");
    // A missing property means not focusable here, the opposite default from tabChildren below.
    return v && avm1_boolean(*v, pennon_display::avm1_root(clip).base().swf_version());
}

bool is_tab_children_avm1(UpdateContext& ctx, const DisplayObject& clip) {
    if (!pennon_display::avm1_object(clip)) return false;
    auto v = read_property(ctx, clip, "tabChildren");
    // Children stay in the tab order unless the property is present and converts to false; a clip
    // without an AVM1 object has already answered no.
    return !v || avm1_boolean(*v, pennon_display::avm1_root(clip).base().swf_version());
}

}  // namespace pennon_timeline
