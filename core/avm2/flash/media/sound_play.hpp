#pragma once
// What Sound, SoundChannel and the player's sound loads share: the payloads
// of both objects, SoundTransform objects to and from whole per cents,
// starting a play on a loaded sound, setting a Sound's sound (its queued
// plays start) and filling its ID3Info.
#include <optional>
#include <span>

#include "core/audio/handle.hpp"
#include "core/audio/id3.hpp"
#include "core/avm2/flash/display/glue.hpp"
#include "core/avm2/service_allocators.hpp"

namespace pennon_avm2_flash {

using avm2::SoundPercents;
using SoundHandle = pennon_core::backend::audio::SoundHandle;
using SoundInstanceHandle = pennon_core::backend::audio::SoundInstanceHandle;

bool is_sound(Value v);
bool is_sound_channel(Value v);
const avm2::SoundPayload& sound_payload(avm2::Object sound);
avm2::SoundPayload& sound_payload_mut(Context& cx, avm2::Object sound);
const avm2::SoundChannelPayload& channel_payload(avm2::Object channel);
avm2::SoundChannelPayload& channel_payload_mut(Context& cx, avm2::Object channel);
std::optional<SoundHandle> sound_handle(avm2::Object sound);
SoundInstanceHandle channel_instance(avm2::Object channel);

// The five factors of a SoundTransform object (read through its getters),
// each × 100 cut toward zero, limited to 32 bits, NaN 0.
Result<SoundPercents> percents_of_transform(Context& cx, avm2::Object transform);
// A new SoundTransform with each per cent divided by 100.
Result<Value> transform_of_percents(Context& cx, const SoundPercents& p);

// Starts a play of a loaded sound and binds its channel; false (the channel
// stays waiting) when the start lies past the sound's end or no instance
// results. `source` is the URL the sound was loaded from (empty for the
// movie's own), which the playing instance keeps for the remote sandbox.
bool play_queued(Context& cx, const avm2::QueuedSoundPlay& play, SoundHandle sound, std::string_view source);

// The sound of a Sound still waiting for one: the Sound becomes loaded and
// its queued plays start in request order. A Sound that is already loaded
// keeps the sound it has.
void set_sound(Context& cx, avm2::Object sound, SoundHandle handle);

// A new ID3Info filled from the tag becomes the Sound's; "id3" follows.
// Without a tag the ID3Info stays empty and no event goes out.
Result<void> read_and_call_id3_event(Context& cx, avm2::Object sound, std::span<const std::uint8_t> mp3);
Result<void> set_id3(Context& cx, avm2::Object sound, const pennon_core::backend::audio::Id3Tag* tag);

}  // namespace pennon_avm2_flash
