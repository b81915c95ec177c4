/*
 * Starts plays and keeps the script's Sound and SoundChannel objects in step with the audio
 * manager. A play reaches play_queued either straight from Sound.play or from the queue that
 * set_sound empties; it starts the instance, applies what the script asked of the channel
 * meanwhile, and then binds the channel. The objects store handles as index and version, from
 * which sound_handle and channel_instance rebuild them. Transforms travel as five per-cent numbers
 * in one fixed order. ID3 tags take a separate path, through set_id3, which stores an ID3Info
 * before it fires the event.
 */
#include "core/avm2/flash/media/sound_play.hpp"

#include "base/log.hpp"
#include "core/audio/backend.hpp"
#include "core/avm2/flash/class_lookup.hpp"
#include "core/avm2/flash/media/id3_slots.hpp"
#include "core/avm2/flash/player_machine.hpp"
#include "core/avm2/run/event_objects.hpp"
#include "core/avm2/run/events.hpp"
#include "core/avm2/run/object_calls.hpp"
#include "core/avm2/system_classes.hpp"
#include "core/player/update_context.hpp"
#include "core/services/audio_manager.hpp"
#include "swf/types/button_sound.hpp"

namespace pennon_avm2_flash {
namespace {

constexpr const char* kSoundLogTarget = "pennon_core::avm2";

// SoundTransform's five properties in per-cent order.
constexpr const char* kTransformFieldNames[] = {"volume", "leftToLeft", "leftToRight", "rightToLeft", "rightToRight"};

using SoundData = avm2::PayloadObjectData<avm2::SoundPayload>;
using ChannelData = avm2::PayloadObjectData<avm2::SoundChannelPayload>;

// The order here, in percents_of and in kTransformFieldNames must stay the same, since the five
// numbers are told apart by index alone.
pennon_core::backend::audio::SoundTransform manager_transform(const SoundPercents& p) {
    return {p[0], p[1], p[2], p[3], p[4]};
}
SoundPercents percents_of(const pennon_core::backend::audio::SoundTransform& t) {
    return {t.volume, t.left_to_left, t.left_to_right, t.right_to_left, t.right_to_right};
}

}  // namespace

bool is_sound(Value v) { return v.is_object() && v.as_object().kind == avm2::ObjectKind::SoundObject; }
bool is_sound_channel(Value v) { return v.is_object() && v.as_object().kind == avm2::ObjectKind::SoundChannelObject; }

const avm2::SoundPayload& sound_payload(avm2::Object sound) { return avm2::payload_of<avm2::SoundPayload>(sound); }
// Writes go through ptr.write so that the collector learns of references stored in the payload,
// such as id3 and the queued channels. The cast isn't checked: callers test is_sound first.
avm2::SoundPayload& sound_payload_mut(Context& cx, avm2::Object sound) {
    return static_cast<SoundData&>(sound.ptr.write(cx.mc())).payload;
}
const avm2::SoundChannelPayload& channel_payload(avm2::Object channel) {
    return avm2::payload_of<avm2::SoundChannelPayload>(channel);
}
avm2::SoundChannelPayload& channel_payload_mut(Context& cx, avm2::Object channel) {
    return static_cast<ChannelData&>(channel.ptr.write(cx.mc())).payload;
}

std::optional<SoundHandle> sound_handle(avm2::Object sound) {
    const auto& p = sound_payload(sound);
    // The flag decides, not the numbers: without it the index and version mean nothing.
    if (!p.has_sound) return std::nullopt;
    return SoundHandle{p.sound_index, p.sound_version};
}

// Meaningful only after play_queued has bound the channel, so callers look at `bound` first.
SoundInstanceHandle channel_instance(avm2::Object channel) {
    const auto& p = channel_payload(channel);
    return SoundInstanceHandle{p.instance_index, p.instance_version};
}

// Reads through ordinary property access and number conversion, both of which may run script. The
// first error ends the read and no partial result gets out.
Result<SoundPercents> percents_of_transform(Context& cx, avm2::Object transform) {
    SoundPercents out{};
    for (std::size_t i = 0; i < out.size(); ++i) {
        auto v = PENNON_TRY(
            avm2::get_property_value(*cx.machine, Value::object(transform), dotted_name(cx, kTransformFieldNames[i])));
        auto n = PENNON_TRY(avm2::to_number_full(*cx.machine, v));
        out[i] = api::sound_percent(n);
    }
    return out;
}

Result<Value> transform_of_percents(Context& cx, const SoundPercents& p) {
    auto made = construct_system(cx, avm2::SystemClass::flash_media_SoundTransform, {});
    if (!made) return made;
    for (std::size_t i = 0; i < p.size(); ++i) {
        // Per cent back to the script's fraction: 50 becomes 0.5.
        PENNON_TRY_VOID(avm2::set_property_value(*cx.machine, *made, dotted_name(cx, kTransformFieldNames[i]),
                                                 Value::number(p[i] / 100.0)));
    }
    return made;
}

bool play_queued(Context& cx, const avm2::QueuedSoundPlay& play, SoundHandle sound, std::string_view source) {
    pennon_core::UpdateContext& ctx = update_context(cx);
    pennon_core::AudioManager& manager = ctx.root.audio_manager;
    // A position equal to the duration still passes, and a sound of unknown duration isn't
    // checked.
    if (const auto duration = ctx.audio.get_sound_duration(sound); duration && play.position_ms > *duration) {
        PENNON_ERROR(kSoundLogTarget, "Sound.play: position={} is greater than duration={}", play.position_ms,
                     *duration);
        return false;
    }
    swf::types::SoundInfo info;
    info.in_sample = play.start_sample;
    info.num_loops = play.loops;
    std::optional<pennon_core::backend::audio::SoundTransform> start;
    if (play.transform) start = manager_transform(*play.transform);
    const auto instance = manager.start_sound(ctx.audio, ctx.sound_owners(), sound, info, start);
    if (!instance) return false;
    // The source is empty for an embedded sound or plain bytes; SoundMixer's access check skips an
    // empty URL.
    if (!source.empty())
        if (auto* listed = manager.find(*instance)) listed->source_url = source;
    const avm2::SoundChannelPayload waiting = channel_payload(play.channel);
    // Applied after the start, so a transform set on the channel while it waited wins over the one
    // given to play().
    if (waiting.pending_transform) {
        manager.set_local_sound_transform(*instance, manager_transform(*waiting.pending_transform));
        manager.set_sound_transforms_dirty();
        manager.update_sound_transforms(ctx.audio, ctx.sound_owners());
    }
    // Read before the stop below, which may take the instance off the manager's list.
    const SoundPercents now = percents_of(manager.local_sound_transform(*instance));
    if (waiting.pending_stop) ctx.stop_sound(*instance);
    auto& bound = channel_payload_mut(cx, play.channel);
    bound.bound = true;
    bound.instance_index = instance->index;
    bound.instance_version = instance->version;
    bound.transform = now;
    bound.pending_transform.reset();
    manager.attach_avm2_sound_channel(*instance, play.channel.ptr.erase());
    return true;
}

// Takes over the handle: it is either stored in the Sound or unregistered, so callers must not
// release it afterwards.
void set_sound(Context& cx, avm2::Object sound, SoundHandle handle) {
    auto& p = sound_payload_mut(cx, sound);
    if (p.has_sound || p.state == avm2::SoundPayload::State::Loaded) {
        // Each Sound is set once: a second sound (a load finishing after
        // loadCompressedDataFromByteArray) goes.
        PENNON_WARN(kSoundLogTarget, "Sound already loaded: the later sound {} is dropped", handle.debug());
        update_context(cx).audio.unregister_sound(handle);
        return;
    }
    // The queue is moved out and the Sound marked Loaded before any play starts, so no waiting
    // play can start twice. The clear is needed because a moved-from vector isn't guaranteed to be
    // empty.
    std::vector<avm2::QueuedSoundPlay> queue = std::move(p.queue);
    p.queue.clear();
    p.has_sound = true;
    p.sound_index = handle.index;
    p.sound_version = handle.version;
    p.state = avm2::SoundPayload::State::Loaded;
    const std::string source = p.url;
    // A failed play is passed over and the rest still start; its channel, already in the script's
    // hands, stays unbound.
    for (const auto& play : queue) (void)play_queued(cx, play, handle, source);
}

Result<void> set_id3(Context& cx, avm2::Object sound, const pennon_core::backend::audio::Id3Tag* tag) {
    auto made = PENNON_TRY(construct_system(cx, avm2::SystemClass::flash_media_ID3Info, {}));
    if (tag) {
        const auto slots = id3_slots(*tag);
        for (std::size_t i = 0; i < slots.size(); ++i) {
            // A missing frame leaves the property as the constructor made it.
            if (!slots[i]) continue;
            PENNON_TRY_VOID(avm2::set_property_value(*cx.machine, made, dotted_name(cx, kId3SlotNames[i]),
                                                     string_value(cx, std::string_view(*slots[i]))));
        }
    }
    // Stored before the event goes out, so an id3 listener that reads sound.id3 finds the new
    // object.
    sound_payload_mut(cx, sound).id3 = made.as_object();
    if (!tag) return {};
    const avm2::Object e = avm2::bare_event_of_type(*cx.machine, avm2::AvmString::new_utf8(cx.mc(), "id3"), false);
    avm2::dispatch_event(*cx.machine, sound, e, false);
    return {};
}

// Bytes without a tag still give the Sound an empty ID3Info, so its id3 is no longer null.
Result<void> read_and_call_id3_event(Context& cx, avm2::Object sound, std::span<const std::uint8_t> mp3) {
    const auto tag = pennon_core::backend::audio::read_id3(mp3);
    return set_id3(cx, sound, tag ? &*tag : nullptr);
}

}  // namespace pennon_avm2_flash
