// flash.media.SoundChannel: one play of a Sound. Bound to its instance once
// the play starts; until then it keeps the transform and the stop the script
// asked for, and the play takes them when it starts.
#include "core/audio/backend.hpp"
#include "core/avm2/builtin_bindings.hpp"
#include "core/avm2/builtin_layout.hpp"
#include "core/avm2/flash/media/sound_play.hpp"
#include "core/avm2/flash/player_machine.hpp"
#include "core/player/update_context.hpp"
#include "core/services/audio_manager.hpp"

namespace pennon_avm2_flash {
namespace {

// The audio manager's record of the channel's instance, while it plays.
pennon_core::SoundInstance* channel_record(pennon_core::UpdateContext& ctx, SoundInstanceHandle instance) {
    // Gives null once the manager no longer lists the instance, which callers take as a play that
    // has ended. The pointer leads into the manager's own list, so use it before any call that may
    // change that list.
    for (auto& s : ctx.root.audio_manager.sounds)
        if (s.instance == instance) return &s;
    return nullptr;
}

// Serves both peaks. An unbound channel and an instance without a peak give undefined, not 0.
Result<Value> channel_peak(Context& cx, Value self, bool left) {
    if (!is_sound_channel(self)) return Value::undefined();
    const avm2::Object channel = self.as_object();
    if (!channel_payload(channel).bound) return Value::undefined();
    const auto peak = update_context(cx).audio.get_sound_peak(channel_instance(channel));
    if (!peak) return Value::undefined();
    return Value::number(left ? peak->first : peak->second);
}

Result<Value> channel_left_peak(Context& cx, Value self, Args) { return channel_peak(cx, self, true); }
Result<Value> channel_right_peak(Context& cx, Value self, Args) { return channel_peak(cx, self, false); }

Result<Value> channel_position(Context& cx, Value self, Args) {
    if (!is_sound_channel(self)) return Value::number(0);
    const avm2::Object channel = self.as_object();
    if (!channel_payload(channel).bound) return Value::number(0);
    // Each successful reading is kept in the payload. When the backend has no position any more,
    // the last one read is returned: a script that last saw 1200 keeps getting 1200.
    if (const auto ms = update_context(cx).audio.get_sound_position(channel_instance(channel)))
        channel_payload_mut(cx, channel).position_ms = *ms;
    return Value::number(channel_payload(channel).position_ms);
}

Result<Value> channel_get_transform(Context& cx, Value self, Args) {
    if (!is_sound_channel(self)) return Value::undefined();
    const avm2::Object channel = self.as_object();
    const auto& p = channel_payload(channel);
    // Before the play starts, the answer is what the script set on the channel, or else the
    // default. A transform passed to play() doesn't show here until play_queued binds the channel.
    SoundPercents percents = p.pending_transform.value_or(avm2::kDefaultSoundPercents);
    if (p.bound) {
        percents = p.transform;
        // While the instance plays, the manager's record is the one that counts; the payload's
        // copy answers after it has ended.
        if (const auto* record = channel_record(update_context(cx), channel_instance(channel))) {
            const auto& t = record->transform;
            percents = {t.volume, t.left_to_left, t.left_to_right, t.right_to_left, t.right_to_right};
        }
    }
    // Builds a new SoundTransform for each read. Changing that object has no effect until the
    // script assigns it back.
    return transform_of_percents(cx, percents);
}

Result<Value> channel_set_transform(Context& cx, Value self, Args args) {
    auto transform = PENNON_TRY(ParametersExt(args).get_object(0, "soundChannel"));
    if (!is_sound_channel(self)) return Value::undefined();
    const avm2::Object channel = self.as_object();
    // Reads the properties before the payload is touched: getters may run script, and an error
    // leaves the channel's transform unchanged.
    auto percents = PENNON_TRY(percents_of_transform(cx, transform));
    auto& p = channel_payload_mut(cx, channel);
    if (!p.bound) {
        // A later assignment replaces an earlier one; play_queued applies the last and then clears
        // it.
        p.pending_transform = percents;
        return Value::undefined();
    }
    // Stored even if the instance has ended, so that the getter still returns what was set.
    p.transform = percents;
    pennon_core::UpdateContext& ctx = update_context(cx);
    if (auto* record = channel_record(ctx, channel_instance(channel))) {
        const SoundPercents& v = percents;
        record->transform = {v[0], v[1], v[2], v[3], v[4]};
        auto& manager = ctx.root.audio_manager;
        // Marked and then updated at once, so the change reaches the backend within this call.
        manager.set_sound_transforms_dirty();
        manager.update_sound_transforms(ctx.audio, ctx.sound_owners());
    }
    return Value::undefined();
}

Result<Value> channel_stop(Context& cx, Value self, Args) {
    if (!is_sound_channel(self)) return Value::undefined();
    const avm2::Object channel = self.as_object();
    if (!channel_payload(channel).bound) {
        // The play isn't taken out of the queue. play_queued starts it, sees this flag and stops
        // the instance straight away, and the channel still ends up bound.
        channel_payload_mut(cx, channel).pending_stop = true;
        return Value::undefined();
    }
    pennon_core::UpdateContext& ctx = update_context(cx);
    const SoundInstanceHandle instance = channel_instance(channel);
    // A sound that already ended is left alone.
    if (channel_record(ctx, instance)) ctx.stop_sound(instance);
    return Value::undefined();
}

}  // namespace

}  // namespace pennon_avm2_flash

// The natives this file implements, declared in builtin_bindings.hpp.
namespace pennon_core::avm2::natives {
using namespace pennon_avm2_flash;
// soundTransform is the only property with a setter; the peaks and the position are read-only.
const InstanceAllocator flash_media_SoundChannel::allocator = &sound_channel_allocator;
const NativeMethod flash_media_SoundChannel::get_leftPeak = &channel_left_peak;
const NativeMethod flash_media_SoundChannel::get_rightPeak = &channel_right_peak;
const NativeMethod flash_media_SoundChannel::get_position = &channel_position;
const NativeMethod flash_media_SoundChannel::get_soundTransform = &channel_get_transform;
const NativeMethod flash_media_SoundChannel::set_soundTransform = &channel_set_transform;
const NativeMethod flash_media_SoundChannel::stop = &channel_stop;
}  // namespace pennon_core::avm2::natives
