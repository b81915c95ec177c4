#pragma once
// The sounds the player has playing and the global sound transform, kept in
// the root; the backend plays them. The manager applies the limit of 32
// sounds, folds display-object transforms into each sound's mix, and finds
// the sounds that ended.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "core/audio/error.hpp"
#include "core/audio/handle.hpp"
#include "core/audio/transform.hpp"
#include "core/audio/types.hpp"
#include "gc/gc.hpp"

namespace swf::types {
struct SoundInfo;
struct SoundStreamHead;
}  // namespace swf::types
namespace pennon_common {
class Substream;
namespace tag_utils {
struct SwfSlice;
}
}  // namespace pennon_common

namespace pennon_core {

namespace backend::audio {
class AudioBackend;
}

struct SoundInstance {
    std::optional<double> duration{};  // none for streams
    // The display object the sound belongs to: its transform and its
    // ancestors' join the mix.
    std::optional<pennon_gc::GcErased> display_object{};
    backend::audio::SoundInstanceHandle instance{};
    std::optional<backend::audio::SoundHandle> sound{};
    std::optional<pennon_gc::GcErased> avm1_object{};
    std::optional<pennon_gc::GcErased> avm2_object{};
    bool is_stream = false;
    std::uint16_t stream_start_frame = 0;
    backend::audio::SoundTransform transform{};
    // The URL a script loaded the sound from; empty for a movie's own sounds.
    std::string source_url;

    void trace(pennon_gc::Tracer& t) const {
        t.visit(display_object);
        t.visit(avm1_object);
        t.visit(avm2_object);
    }
};

// What the manager asks of the display list about the objects that own sounds.
class SoundOwners {
public:
    // The object's own sound transform, then each ancestor's, the root's last.
    virtual std::vector<backend::audio::SoundTransform> sound_transform_chain(pennon_gc::GcErased object) = 0;
    // The same owner for stopping: the object itself, or one of the same name
    // and target path.
    virtual bool same_sound_owner(pennon_gc::GcErased listed, pennon_gc::GcErased object) = 0;

protected:
    ~SoundOwners() = default;
};

// A sound that ended, for the completion events of the script machines.
struct EndedSound {
    std::optional<pennon_gc::GcErased> avm1_object{};
    std::optional<pennon_gc::GcErased> avm2_object{};
    double position_ms = 0;  // the duration, 0 when unknown
};

struct AudioManager {
    static constexpr std::size_t kMaxSounds = 32;
    using AudioBackend = backend::audio::AudioBackend;
    using SoundHandle = backend::audio::SoundHandle;
    using SoundInstanceHandle = backend::audio::SoundInstanceHandle;
    using SoundTransform = backend::audio::SoundTransform;

    std::vector<SoundInstance> sounds;
    SoundTransform global_transform;
    bool transforms_dirty = false;
    // SoundMixer.bufferTime, kept for scripts that read it back.
    std::int32_t buffer_time = 0;

    // The instance's own transform, then its display object's and each
    // ancestor's, then the global one. `owners` none: no display objects.
    backend::audio::MixTransform transform_for_sound(const SoundInstance& sound, SoundOwners* owners) const;

    // None when 32 sounds are listed (silently) or the backend refuses (logged).
    std::optional<SoundInstanceHandle> start_sound(AudioBackend& audio, SoundOwners* owners, SoundHandle sound,
                                                   const swf::types::SoundInfo& settings,
                                                   std::optional<SoundTransform> transform = std::nullopt,
                                                   std::optional<pennon_gc::GcErased> owner = std::nullopt,
                                                   std::optional<pennon_gc::GcErased> avm1_object = std::nullopt);
    // A StartSound of a timeline frame or a button state, for a sound found
    // in the owner's library.
    void perform_sound_event(AudioBackend& audio, SoundOwners* owners, pennon_gc::GcErased owner, SoundHandle sound,
                             const swf::types::SoundInfo& settings);
    // A clip's stream sound from its current tag on; none when 32 sounds are
    // listed or the backend refuses (both silently).
    std::optional<SoundInstanceHandle> start_stream(AudioBackend& audio, SoundOwners* owners, pennon_gc::GcErased clip,
                                                    std::uint16_t frame,
                                                    const pennon_common::tag_utils::SwfSlice& clip_data,
                                                    const swf::types::SoundStreamHead& head);
    std::expected<SoundInstanceHandle, backend::audio::decoders::Error> start_substream(
        AudioBackend& audio, SoundOwners* owners, const pennon_common::Substream& substream,
        const backend::audio::SoundStreamInfo& info, std::optional<pennon_gc::GcErased> owner);

    // The first record with the handle; the last record takes its place.
    void stop_sound(AudioBackend& audio, SoundInstanceHandle instance);
    void stop_sounds_with_display_object(AudioBackend& audio, SoundOwners& owners, pennon_gc::GcErased object);
    // Without completion events.
    void stop_all_sounds(AudioBackend& audio);
    bool is_sound_playing_with_handle(SoundHandle sound) const;
    // The listed record of a playing instance; none when it isn't listed.
    SoundInstance* find(SoundInstanceHandle instance);

    void set_sound_transforms_dirty() { transforms_dirty = true; }
    // Sends every listed sound its mix when a transform changed.
    void update_sound_transforms(AudioBackend& audio, SoundOwners* owners);
    void set_global_sound_transform(AudioBackend& audio, SoundOwners* owners, const SoundTransform& transform);
    void set_local_sound_transform(SoundInstanceHandle instance, const SoundTransform& transform);
    // Identity when the handle isn't listed.
    SoundTransform local_sound_transform(SoundInstanceHandle instance) const;
    void attach_avm2_sound_channel(SoundInstanceHandle instance, pennon_gc::GcErased channel);

    // Once per frame: the sounds that ended leave the list, in list order.
    std::vector<EndedSound> update_sounds(AudioBackend& audio, SoundOwners* owners);

    void trace(pennon_gc::Tracer& t) const { t.visit(sounds); }
};

}  // namespace pennon_core
