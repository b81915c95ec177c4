// The actions on timelines and the player: gotos, play and stop, the target
// clip, clones and removals, drags, display properties by index, trace and
// the script clock.
#include <fmt/format.h>

#include <cmath>

#include "base/log.hpp"
#include "core/audio/backend.hpp"
#include "core/avm1/actions.hpp"
#include "core/avm1/display_access.hpp"
#include "core/avm1/globals/movie_clip.hpp"
#include "core/avm1/object_data.hpp"
#include "core/display/ops.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/update_context.hpp"
#include "core/scripting/ecma_conversions.hpp"
#include "core/timeline/goto.hpp"
#include "core/timeline/labels.hpp"
#include "core/timeline/movie_clip.hpp"
#include "wstr/utf8.hpp"

namespace pennon_core::avm1::detail {

namespace {

namespace types = swf::avm1::types;
namespace dops = pennon_display;
namespace mc_globals = globals::movie_clip;
using pennon_display::Kind;

// The target clip when it is a movie clip; otherwise logs and gives none.
std::optional<DisplayObject> clip_target(Activation& a, const char* action, bool errors) {
    // `errors` chooses only how loudly a failure is logged. In either case the caller gets an
    // empty result and must skip its work.
    const auto t = target_clip(a);
    if (!t) {
        if (errors) PENNON_ERROR(kActivationTarget, "{} failed: Invalid target", action);
        else PENNON_WARN(kActivationTarget, "{}: Invalid target", action);
        return std::nullopt;
    }
    if (t->kind() != Kind::MovieClip) {
        if (errors) PENNON_ERROR(kActivationTarget, "{} failed: Target is not a MovieClip", action);
        else PENNON_WARN(kActivationTarget, "{}: Target is not a MovieClip", action);
        return std::nullopt;
    }
    return t;
}

std::string trace_text(WStr s) {
    // Unpaired surrogates are replaced, not refused. Each carriage return becomes one newline, so
    // "a\r\nb" turns into two newlines. Working byte by byte cannot damage a longer character,
    // because '\r' never occurs inside a multi-byte UTF-8 sequence.
    std::string out = pennon_wstr::WStrToUtf8(s).to_utf8_lossy().into_string();
    for (char& c : out)
        if (c == '\r') c = '\n';
    return out;
}

Result<ActionOutcome> action_trace(Activation& a) {
    const Value v = pop(a);
    std::string text;
    // Holds a conversion error until the text is out: a value whose conversion fails still traces
    // "[type Object]", and only then does the error go on to the caller.
    Result<void> failure{};
    // Undefined is written out directly, without going through the string conversion, whose result
    // may differ between versions.
    if (v.is_undefined()) {
        text = "undefined";
    } else {
        auto s = v.coerce_to_string(a);
        if (s) text = trace_text(*s);
        else {
            text = "[type Object]";
            failure = std::unexpected(s.error());
        }
    }
    if (a.avm1) a.avm1->emit_trace(text);
    PENNON_TRY_VOID(failure);
    return ActionOutcome::cont();
}

Result<ActionOutcome> action_get_time(Activation& a) {
    auto& st = a.avm1->display_state;
    // The nudge is for a loop waiting on the clock within one update: two
    // readings a frame must never move it.
    if (const auto* u = update_of(a); u && u->update_start != st.get_time_update) {
        // The first reading in a new update restarts the count. The offset is not reset, so time
        // already added stays and later readings do not fall back by it.
        st.get_time_update = u->update_start;
        st.get_time_count = 0;
    }
    ++st.get_time_count;
    // The offset grows by 1 ms at readings 20, 25, 30 and so on within one update. A loop that
    // reads the clock 30 times has moved it 3 ms forward, while 19 readings leave it alone.
    if (st.get_time_count >= 20 && st.get_time_count % 5 == 0) ++st.get_time_offset;
    const Context& c = a.context();
    // With an update at hand, time runs from the player's start; without one, from the start of
    // the run by the context's script clock.
    const auto elapsed =
        update_of(a) ? pennon_platform::now() - update_of(a)->player_start : c.script_clock() - c.run_start;
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
    // A negative span is clamped to 0 before the unsigned cast. The result is kept to 32 bits, so
    // it wraps to 0 after 4294967295 ms, about 49.7 days.
    const uint32_t t = static_cast<uint32_t>(static_cast<uint64_t>(ms < 0 ? 0 : ms)) + st.get_time_offset;
    stack_push(a, Value::number(t));
    return ActionOutcome::cont();
}

Result<ActionOutcome> action_get_property(Activation& a) {
    const Value index_value = pop(a);
    const Value target = pop(a);
    const double index = PENNON_TRY(index_value.coerce_to_f64(a));
    std::optional<DisplayObject> d;
    if (const auto start = target_or_root(a)) {
        // An empty string names the current target clip itself; every other target is resolved as
        // a path or object from the starting clip.
        if (target.is_string() && WStr(target.get_string()).len() == 0) d = target_clip(a);
        else d = PENNON_TRY(resolve_target_display_object(a, *start, target, true));
    }
    // NaN and negative indexes are sorted out before the cast to size_t, which is undefined for
    // them. Fractions are cut off, so 2.7 selects property 2, but -0.5 selects none.
    const DisplayProperty* p =
        std::isnan(index) || index < 0 ? nullptr : a.avm1->display_properties.by_index(static_cast<size_t>(index));
    if (d && p) {
        stack_push(a, p->get(a, *d));
    } else {
        // A missing clip is logged, whereas an unknown index gives undefined without a message.
        if (!d) PENNON_WARN(kActivationTarget, "GetProperty: Invalid target {}", target.debug());
        stack_push(a, Value());
    }
    return ActionOutcome::cont();
}

Result<ActionOutcome> action_set_property(Activation& a) {
    Value value = pop(a);
    const Value index_value = pop(a);
    const Value target = pop(a);
    const double index_f = PENNON_TRY(index_value.coerce_to_f64(a));
    // Unlike the getter, this needs a usable index even for NaN or a negative number, because
    // action_property_coerce below is given one too. Such input is mapped to 999.
    const size_t index = std::isnan(index_f) || index_f < 0 ? 999 : static_cast<size_t>(index_f);
    std::optional<DisplayObject> d;
    if (const auto start = target_or_root(a)) {
        if (target.is_string() && WStr(target.get_string()).len() == 0) d = target_clip(a);
        else d = PENNON_TRY(resolve_target_display_object(a, *start, target, true));
    }
    const DisplayProperty* p = a.avm1->display_properties.by_index(index);
    // A property without a setter is read-only and takes the other branch, together with missing
    // clips and unknown indexes.
    if (d && p && p->set) {
        PENNON_TRY_VOID(p->set(a, *d, value));
    } else {
        // Nothing is stored here, but the value is still coerced for the given index, so an error
        // from that conversion reaches the script as it would from a real write.
        PENNON_TRY(action_property_coerce(a, index, value));
        if (!d) PENNON_WARN(kActivationTarget, "SetProperty: Invalid target {}", target.debug());
    }
    return ActionOutcome::cont();
}

Result<ActionOutcome> action_set_target2(Activation& a) {
    const Value v = pop(a);
    // Once the base clip has been removed, the operand no longer matters: the target is marked as
    // set but holds no object. The operand is popped above this test so that the stack stays
    // balanced.
    if (const auto b = base_clip(a); b && b->base().has(dops::flag::AVM1_REMOVED)) {
        a.target_set = true;
        a.target_object = Object();
        return ActionOutcome::cont();
    }
    if (!v.is_undefined()) {
        if (v.is_object() || v.is_movie_clip()) {
            // An object names its own clip.
            std::optional<Object> o;
            if (auto start = target_or_root(a)) {
                // `o` stays empty when there is no starting clip or nothing is resolved, and the
                // target is then set to none instead of keeping its former value.
                if (auto d = PENNON_TRY(resolve_target_display_object(a, *start, v, false))) o = script_object_of(*d);
            }
            set_target_object(a, o);
            return ActionOutcome::cont();
        }
        set_target_path(a, PENNON_TRY(v.coerce_to_string(a)));
        return ActionOutcome::cont();
    }
    // Undefined returns to the base object before version 7, if there is one. From version 7 on it
    // leaves no target.
    if (a.swf_version() < 7) set_target_object(a, a.base_object ? std::optional<Object>(a.base_object) : std::nullopt);
    else set_target_object(a, std::nullopt);
    return ActionOutcome::cont();
}

Result<ActionOutcome> action_start_drag(Activation& a) {
    const Value target = pop(a);
    std::optional<DisplayObject> d;
    // The target is resolved before the other operands are read, but a failure to find it is
    // reported only at the end, so those operands are popped all the same.
    if (const auto start = target_or_root(a)) d = PENNON_TRY(resolve_target_display_object(a, *start, target, false));
    const int32_t lock = PENNON_TRY(pop(a).coerce_to_i32(a));
    const int32_t constrain = PENNON_TRY(pop(a).coerce_to_i32(a));
    std::optional<std::array<double, 4>> bounds;
    // The four bounds are on the stack only when the constrain flag is 1. Popping them in another
    // case would eat values that belong to later code.
    if (constrain == 1) {
        const double bottom = PENNON_TRY(pop(a).coerce_to_f64(a));
        const double right = PENNON_TRY(pop(a).coerce_to_f64(a));
        const double top = PENNON_TRY(pop(a).coerce_to_f64(a));
        const double left = PENNON_TRY(pop(a).coerce_to_f64(a));
        // Popped as bottom, right, top, left, but handed on as left, top, right, bottom.
        bounds = std::array<double, 4>{left, top, right, bottom};
    }
    if (d) mc_globals::start_drag_impl(a, *d, lock == 1, bounds);
    else PENNON_WARN(kActivationTarget, "StartDrag: Invalid target");
    return ActionOutcome::cont();
}

Result<ActionOutcome> action_remove_sprite(Activation& a) {
    const Value target = pop(a);
    std::optional<DisplayObject> d;
    if (const auto start = target_or_root(a)) d = PENNON_TRY(resolve_target_display_object(a, *start, target, false));
    if (!d) {
        PENNON_WARN(kActivationTarget, "RemoveSprite: Source is not a display object");
        return ActionOutcome::cont();
    }
    mc_globals::remove_display_object(a, *d);
    // Runs after the removal, since it tests the removed flag. If an explicitly set target has
    // just gone, the target falls back to the base clip, or to none when that clip is removed as
    // well. A target that was never set explicitly is left alone.
    if (const auto t = target_clip(a); t && a.target_set && t->base().has(dops::flag::AVM1_REMOVED)) {
        const auto b = base_clip(a);
        set_target_object(
            a, b && !b->base().has(dops::flag::AVM1_REMOVED) ? std::optional<Object>(a.base_object) : std::nullopt);
    }
    return ActionOutcome::cont();
}

Result<ActionOutcome> action_clone_sprite(Activation& a) {
    const Value depth_value = pop(a);
    const Value name_value = pop(a);
    const Value source = pop(a);
    // All three operands are off the stack before the first conversion, so an error in any of them
    // leaves the stack at the same depth. Depth is converted before the name.
    const int32_t depth = f64_to_i32(PENNON_TRY(depth_value.coerce_to_f64(a)));
    const AvmString name = PENNON_TRY(name_value.coerce_to_string(a));
    std::optional<DisplayObject> d;
    if (const auto start = target_or_root(a)) d = PENNON_TRY(resolve_target_display_object(a, *start, source, false));
    if (d) mc_globals::clone_sprite(a, *d, name, depth, std::nullopt);
    else PENNON_WARN(kActivationTarget, "CloneSprite: Source is not a movie clip");
    return ActionOutcome::cont();
}

// High and Best drop to Low; any other quality rises to Best or High, as the flag says. The flag
// thus remembers which upper level to return to: with it set, Best goes to Low and then back to
// Best. Without an update context nothing happens.
void toggle_quality(Activation& a) {
    auto* ctx = update_of(a);
    if (!ctx) return;
    const auto q = ctx->root.stage_settings.quality;
    const bool flag = ctx->root.stage_settings.best_or_finer;
    const pennon_render::StageQuality next =
        q == pennon_render::StageQuality::High || q == pennon_render::StageQuality::Best
            ? pennon_render::StageQuality::Low
        : flag ? pennon_render::StageQuality::Best
               : pennon_render::StageQuality::High;
    apply_stage_quality(a, static_cast<uint8_t>(next));
    // Written back last, so the flag read at the start survives whatever apply_stage_quality does
    // to the settings.
    ctx->root.stage_settings.best_or_finer = flag;
}

}  // namespace

// Actions that move a clip need the update context. Without one they do nothing more, though a bad
// target is still logged, because clip_target runs before `ctx` is tested.
Result<ActionOutcome> timeline_action(Activation& a, const types::Action& action, Frame&) {
    using K = types::ActionKind;
    auto* ctx = update_of(a);
    switch (action.kind) {
        case K::GotoFrame: {
            const uint16_t frame = action.get<types::GotoFrame>()->frame;
            // The payload counts frames from 0 and the timeline from 1, so 4 becomes 5. 65535 is
            // passed unchanged, as adding 1 would wrap the 16-bit number to 0.
            if (auto clip = clip_target(a, "GotoFrame", true); clip && ctx)
                pennon_timeline::goto_frame(*ctx, *clip, frame == 65535 ? 65535 : static_cast<uint16_t>(frame + 1),
                                            false);
            break;
        }
        case K::GotoFrame2: {
            const auto* g = action.get<types::GotoFrame2>();
            // Falls back to the root when there is no target clip, unlike GotoFrame and GotoLabel,
            // which then give up. The frame comes from the stack, and the payload adds the scene
            // offset and whether to play.
            const auto t = target_or_root(a);
            if (t && t->kind() == Kind::MovieClip) {
                const Value frame = pop(a);
                (void)mc_globals::goto_frame(a, *t, std::span<const Value>(&frame, 1), g->set_playing, g->scene_offset);
            } else {
                PENNON_WARN(kActivationTarget, "GotoFrame2: Target is not a MovieClip");
            }
            break;
        }
        case K::GotoLabel: {
            const auto t = target_clip(a);
            if (!t) {
                PENNON_WARN(kActivationTarget, "GoToLabel: Invalid target");
                break;
            }
            if (t->kind() != Kind::MovieClip) {
                PENNON_WARN(kActivationTarget, "GoToLabel: Target is not a MovieClip");
                break;
            }
            const AvmString label = payload_text(a, action.get<types::GotoLabel>()->label);
            // A label that is not found leaves the clip on its current frame. It is warned about
            // here and also passed to log_missing_frame_label.
            if (auto f = pennon_timeline::frame_label_to_number(*t, label)) {
                if (ctx) pennon_timeline::goto_frame(*ctx, *t, *f, false);
            } else {
                PENNON_WARN(kActivationTarget, "GoToLabel: Frame label '\"{}\"' not found",
                            pennon_wstr::WStrToUtf8(label).to_utf8_lossy().into_string());
                mc_globals::log_missing_frame_label(*t, label);
            }
            break;
        }
        case K::NextFrame:
            if (auto clip = clip_target(a, "NextFrame", false); clip && ctx) pennon_timeline::next_frame(*ctx, *clip);
            break;
        case K::PreviousFrame:
            if (auto clip = clip_target(a, "PrevFrame", false); clip && ctx) pennon_timeline::prev_frame(*ctx, *clip);
            break;
        case K::Play:
            if (auto clip = clip_target(a, "Play", false); clip && ctx) pennon_timeline::play(*ctx, *clip);
            break;
        case K::Stop:
            if (auto clip = clip_target(a, "Stop", false); clip && ctx) pennon_timeline::stop(*ctx, *clip);
            break;
        case K::StopSounds:
            if (ctx) ctx->audio.stop_all_sounds();
            break;
        case K::ToggleQuality: toggle_quality(a); break;
        // The path is part of the action itself, so nothing is popped. SetTarget2 takes its target
        // from the stack.
        case K::SetTarget: set_target_path(a, payload_text(a, action.get<types::SetTarget>()->target)); break;
        case K::SetTarget2: return action_set_target2(a);
        case K::CloneSprite: return action_clone_sprite(a);
        case K::RemoveSprite: return action_remove_sprite(a);
        case K::StartDrag: return action_start_drag(a);
        case K::EndDrag: mc_globals::stop_drag(a); break;
        case K::Trace: return action_trace(a);
        case K::GetTime: return action_get_time(a);
        case K::GetProperty: return action_get_property(a);
        case K::SetProperty: return action_set_property(a);
        default: break;
    }
    return ActionOutcome::cont();
}

}  // namespace pennon_core::avm1::detail
