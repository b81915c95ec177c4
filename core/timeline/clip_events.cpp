/*
 * Turns one clip event into up to three effects, in a fixed order: a frame jump for button states,
 * queued handler bytecode, then a queued method call. The jump is made during dispatch, while the
 * scripts are only put on the player's action queue. Two lookup tables drive this, one from event
 * kind to handler flag and method name, the other from event kind to frame label. Timeline code
 * enters through the sender, which goes by way of the display list's dispatch.
 */
#include "core/timeline/clip_events.hpp"

#include "core/timeline/clip_unload.hpp"
#include "core/timeline/qe_stick_game.hpp"

#include <mutex>

#include "core/display/focus_tracker.hpp"
#include "core/display/interactive.hpp"
#include "core/display/ops.hpp"
#include "core/frame/action_queue.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/player_frame.hpp"
#include "core/player/update_context.hpp"
#include "core/timeline/button_mode.hpp"
#include "core/timeline/goto.hpp"
#include "core/timeline/labels.hpp"

namespace pennon_timeline {
namespace {

using K = pennon_display::ClipEventKind;
using F = swf::types::ClipEventFlag;

// A zero flag means no placed handler can match, and a null method means no method call is queued;
// an event kind the table does not list gets both.
struct EventInfo {
    std::uint32_t flag = 0;
    const char* method = nullptr;
};

// Construct, Data, Initialize and KeyPress have a flag but no method, so only placed handlers
// answer them.
EventInfo info_of(K k) {
    switch (k) {
        case K::Construct: return {F::CONSTRUCT, nullptr};
        case K::Data: return {F::DATA, nullptr};
        case K::DragOut: return {F::DRAG_OUT, "onDragOut"};
        case K::DragOver: return {F::DRAG_OVER, "onDragOver"};
        case K::EnterFrame: return {F::ENTER_FRAME, "onEnterFrame"};
        case K::Initialize: return {F::INITIALIZE, nullptr};
        case K::KeyUp: return {F::KEY_UP, "onKeyUp"};
        case K::KeyDown: return {F::KEY_DOWN, "onKeyDown"};
        case K::KeyPress: return {F::KEY_PRESS, nullptr};
        case K::Load: return {F::LOAD, "onLoad"};
        case K::MouseUp: return {F::MOUSE_UP, "onMouseUp"};
        case K::MouseDown: return {F::MOUSE_DOWN, "onMouseDown"};
        case K::MouseMove: return {F::MOUSE_MOVE, "onMouseMove"};
        case K::Press: return {F::PRESS, "onPress"};
        case K::RollOut: return {F::ROLL_OUT, "onRollOut"};
        case K::RollOver: return {F::ROLL_OVER, "onRollOver"};
        case K::Release: return {F::RELEASE, "onRelease"};
        case K::ReleaseOutside: return {F::RELEASE_OUTSIDE, "onReleaseOutside"};
        case K::Unload: return {F::UNLOAD, "onUnload"};
        default: return {};
    }
}

// The label follows where the pointer is and whether the button is held: a release over the clip
// returns to "_over", a release elsewhere to "_up", and dragging back in to "_down". Null leaves
// the frame alone.
const char* button_label(K k) {
    switch (k) {
        case K::RollOver:
        case K::Release:
        case K::DragOut: return "_over";
        case K::Press:
        case K::DragOver: return "_down";
        case K::RollOut:
        case K::ReleaseOutside: return "_up";
        default: return nullptr;
    }
}

}  // namespace

bool clip_event_dispatch(UpdateContext& ctx, const DisplayObject& clip, const pennon_display::ClipEvent& event) {
    if (const char* label = button_label(event.kind)) {
        auto frame = frame_label_to_number(clip, WString::from_utf8(label).as_wstr());
        // Smooth Motion's hold marker joins here once held clips exist.
        if (frame && is_button_mode(ctx, clip)) goto_frame(ctx, clip, *frame, false);
    }
    auto avm1 = pennon_display::avm1_object(clip);
    // This comes after the jump, so clips with no AVM1 object, or of version 4 and below, still
    // change frames but queue no scripts.
    if (clip.base().swf_version() <= 4 || !avm1) return false;
    auto info = info_of(event.kind);
    bool handled = false;
    bool unload = event.kind == K::Unload;
    if (info.flag) {
        for (const auto& h : clip_event_handlers(clip)) {
            // One handler may carry several event bits; it is queued once for this event if its
            // bit is among them.
            if (!(h.events & info.flag)) continue;
            // A key-press handler is bound to one key, so the flag alone does not select it.
            if (event.kind == K::KeyPress && h.key_code != event.key_code) continue;
            pennon_core::QueuedAction a{pennon_core::NormalAction{h.action_bytes, "[MovieClip event]"}, clip.erase()};
            a.is_unload = unload;
            a.keep_when_unloading = event.kind == K::Load;
            ctx.root.actions.queue(2, std::move(a));
            // Other events report unhandled even when their handlers were queued.
            if (event.kind == K::KeyPress) handled = true;
        }
    }
    // Version 5 clips stop at the placed handlers; from version 6 the method call is queued after
    // them.
    if (clip.base().swf_version() >= 6 && info.method) {
        bool key = event.kind == K::KeyUp || event.kind == K::KeyDown;
        auto io = pennon_display::InteractiveObject::from(clip);
        // Key methods need the clip's own focus flag and also a current focus in the tracker. The
        // placed KeyUp and KeyDown handlers above are queued without this condition.
        bool focused = io && io->base().has_interactive(pennon_display::interactive_flag::HAS_FOCUS) &&
                       pennon_display::FocusTracker::of(ctx).get().has_value();
        if (!key || focused) {
            // The call is queued by name, without checking here that the object has such a method.
            pennon_core::QueuedAction a{pennon_core::MethodAction{avm1, info.method, {}}, clip.erase()};
            a.is_unload = unload;
            ctx.root.actions.queue(2, std::move(a));
        }
    }
    return handled;
}

void send_clip_event(UpdateContext& ctx, const DisplayObject& clip, pennon_display::ClipEventKind kind) {
    // An object that is not interactive has no dispatch to go through, and the event is dropped.
    if (auto io = pennon_display::InteractiveObject::from(clip))
        pennon_display::event_dispatch(ctx, *io, pennon_display::ClipEvent::of(kind));
}

}  // namespace pennon_timeline
