/*
 * Keeps the list of playing sounds in step with the backend: a record joins once the backend has
 * accepted a sound, and leaves when the sound is stopped or the backend no longer gives a position
 * for it. The start methods fill in the record before computing the mix, because
 * transform_for_sound reads the owner and transform from it. Later transform changes set one
 * shared dirty flag, and update_sound_transforms then sends new mixes to the whole list.
 * update_sounds drops ended sounds first and flushes that flag after.
 */
#include "core/services/audio_manager.hpp"

#include <algorithm>

#include "base/log.hpp"
#include "base/try.hpp"
#include "core/audio/backend.hpp"

namespace pennon_core {

namespace {
constexpr const char* kAudioManagerTarget = "pennon_core::backend::audio";
}

using backend::audio::MixTransform;
using backend::audio::SoundTransform;

MixTransform AudioManager::transform_for_sound(const SoundInstance& sound, SoundOwners* owners) const {
    std::vector<SoundTransform> chain;
    // Without owners or a display object the chain stays empty, and the mix comes from the sound's
    // own transform and the global one.
    if (owners && sound.display_object) chain = owners->sound_transform_chain(*sound.display_object);
    return backend::audio::transform_for_sound(sound.transform, chain, global_transform);
}

std::optional<AudioManager::SoundInstanceHandle> AudioManager::start_sound(
    AudioBackend& audio, SoundOwners* owners, SoundHandle sound, const swf::types::SoundInfo& settings,
    std::optional<SoundTransform> transform, std::optional<pennon_gc::GcErased> owner,
    std::optional<pennon_gc::GcErased> avm1_object) {
    // Ended sounds hold their places until update_sounds removes them, so the 33rd start fails
    // even if some of the 32 have finished.
    if (sounds.size() >= kMaxSounds) return std::nullopt;
    SoundInstance record;
    record.duration = audio.get_sound_duration(sound);
    record.display_object = owner;
    record.sound = sound;
    record.avm1_object = avm1_object;
    record.transform = transform.value_or(SoundTransform{});
    const MixTransform mix = transform_for_sound(record, owners);
    auto started = audio.start_sound_transformed(sound, settings, mix);
    if (!started) {
        PENNON_WARN(kAudioManagerTarget, "Cannot start sound: {}", started.error().to_string());
        return std::nullopt;
    }
    if (mix.left_to_left == 0.0f && mix.right_to_right == 0.0f)
        PENNON_DEBUG(kAudioManagerTarget, "Sound started silent: volume 0 from its first buffer");
    // The backend's handle is known from here on; listing the record after the start means a
    // refused sound leaves nothing behind.
    record.instance = *started;
    sounds.push_back(std::move(record));
    return *started;
}

void AudioManager::perform_sound_event(AudioBackend& audio, SoundOwners* owners, pennon_gc::GcErased owner,
                                       SoundHandle sound, const swf::types::SoundInfo& settings) {
    switch (settings.event) {
        // The owner isn't compared, so instances begun by other display objects stop too.
        case swf::types::SoundEvent::Stop:
            // Every instance of the sound; the others keep their order.
            std::erase_if(sounds, [&](const SoundInstance& s) {
                if (s.sound != sound) return false;
                // erase_if tests each record once, so this side effect gives one backend stop per
                // removed instance.
                audio.stop_sound(s.instance);
                return true;
            });
            return;
        case swf::types::SoundEvent::Start:
            // Start doesn't overlap: with one instance listed, whoever owns it, nothing happens.
            // Event skips this check and adds another instance.
            if (is_sound_playing_with_handle(sound)) return;
            [[fallthrough]];
        case swf::types::SoundEvent::Event:
            start_sound(audio, owners, sound, settings, std::nullopt, owner, std::nullopt);
            return;
    }
}

std::optional<AudioManager::SoundInstanceHandle> AudioManager::start_stream(
    AudioBackend& audio, SoundOwners* owners, pennon_gc::GcErased clip, std::uint16_t frame,
    const pennon_common::tag_utils::SwfSlice& clip_data, const swf::types::SoundStreamHead& head) {
    if (sounds.size() >= kMaxSounds) return std::nullopt;
    SoundInstance record;
    record.display_object = clip;
    // sound and duration stay empty, so a stream never matches a sound handle, neither for Stop
    // nor for is_sound_playing_with_handle.
    record.is_stream = true;
    record.stream_start_frame = frame;
    auto started = audio.start_stream_transformed(clip_data, head, transform_for_sound(record, owners));
    if (!started) return std::nullopt;
    record.instance = *started;
    sounds.push_back(std::move(record));
    return *started;
}

std::expected<AudioManager::SoundInstanceHandle, backend::audio::decoders::Error> AudioManager::start_substream(
    AudioBackend& audio, SoundOwners* owners, const pennon_common::Substream& substream,
    const backend::audio::SoundStreamInfo& info, std::optional<pennon_gc::GcErased> owner) {
    if (sounds.size() >= kMaxSounds)
        return std::unexpected(backend::audio::decoders::Error{backend::audio::decoders::TooManySounds{}});
    auto started = PENNON_TRY(audio.start_substream(substream, info));
    SoundInstance record;
    record.display_object = owner;
    record.instance = started;
    // Substreams start untransformed.
    audio.set_sound_transform(started, transform_for_sound(record, owners));
    sounds.push_back(std::move(record));
    return started;
}

void AudioManager::stop_sound(AudioBackend& audio, SoundInstanceHandle instance) {
    for (std::size_t i = 0; i < sounds.size(); ++i) {
        if (sounds[i].instance != instance) continue;
        audio.stop_sound(instance);
        // Order isn't kept: stopping A in [A, B, C] leaves [C, B]. Index i now holds a different
        // record, so the loop must end here.
        sounds[i] = std::move(sounds.back());
        sounds.pop_back();
        return;
    }
}

void AudioManager::stop_sounds_with_display_object(AudioBackend& audio, SoundOwners& owners,
                                                   pennon_gc::GcErased object) {
    std::erase_if(sounds, [&](const SoundInstance& s) {
        if (!s.display_object || !owners.same_sound_owner(*s.display_object, object)) return false;
        audio.stop_sound(s.instance);
        return true;
    });
}

void AudioManager::stop_all_sounds(AudioBackend& audio) {
    sounds.clear();
    audio.stop_all_sounds();
}

bool AudioManager::is_sound_playing_with_handle(SoundHandle sound) const {
    return std::any_of(sounds.begin(), sounds.end(), [&](const SoundInstance& s) { return s.sound == sound; });
}

// The pointer goes into the vector: starting, stopping or updating sounds may invalidate it.
SoundInstance* AudioManager::find(SoundInstanceHandle instance) {
    const auto it =
        std::find_if(sounds.begin(), sounds.end(), [&](const SoundInstance& s) { return s.instance == instance; });
    return it == sounds.end() ? nullptr : &*it;
}

void AudioManager::update_sound_transforms(AudioBackend& audio, SoundOwners* owners) {
    if (!transforms_dirty) return;
    // One transform can affect many sounds through the chain, so the whole list is recomputed.
    for (const SoundInstance& s : sounds) audio.set_sound_transform(s.instance, transform_for_sound(s, owners));
    transforms_dirty = false;
}

void AudioManager::set_global_sound_transform(AudioBackend& audio, SoundOwners* owners,
                                              const SoundTransform& transform) {
    global_transform = transform;
    transforms_dirty = true;
    update_sound_transforms(audio, owners);
}

// No backend here: the new mix goes out at the next update_sound_transforms, unlike a global
// change, which is sent at once.
void AudioManager::set_local_sound_transform(SoundInstanceHandle instance, const SoundTransform& transform) {
    for (SoundInstance& s : sounds) {
        if (s.instance != instance) continue;
        s.transform = transform;
        transforms_dirty = true;
        return;
    }
}

SoundTransform AudioManager::local_sound_transform(SoundInstanceHandle instance) const {
    for (const SoundInstance& s : sounds)
        if (s.instance == instance) return s.transform;
    return SoundTransform{};
}

// A record without an AVM1 or AVM2 object ends unreported, so the channel must be attached before
// the sound is found to have ended.
void AudioManager::attach_avm2_sound_channel(SoundInstanceHandle instance, pennon_gc::GcErased channel) {
    for (SoundInstance& s : sounds) {
        if (s.instance != instance) continue;
        s.avm2_object = channel;
        return;
    }
}

std::vector<EndedSound> AudioManager::update_sounds(AudioBackend& audio, SoundOwners* owners) {
    std::vector<EndedSound> ended;
    std::erase_if(sounds, [&](const SoundInstance& s) {
        if (audio.get_sound_position(s.instance)) return false;
        // The duration serves as the final position; streams and substreams have none and would
        // report 0.
        if (s.avm1_object || s.avm2_object) ended.push_back({s.avm1_object, s.avm2_object, s.duration.value_or(0.0)});
        return true;
    });
    // After the removal, so ended instances get no transform.
    update_sound_transforms(audio, owners);
    return ended;
}

}  // namespace pennon_core
