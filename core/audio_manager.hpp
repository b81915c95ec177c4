#pragma once
// The sounds the player has playing and the global sound transform, kept in
// the root; the backend plays them.
#include <cstdint>
#include <optional>
#include <vector>

#include "core/audio/handle.hpp"
#include "core/audio/transform.hpp"
#include "gc/gc.hpp"

namespace pennon_core {

struct PlayingSound {
    std::optional<double> duration;  // none for streams
    // The display object the sound belongs to; its transforms and its
    // ancestors' join the mix once the display list gives them.
    std::optional<pennon_gc::GcErased> display_object;
    backend::audio::SoundInstanceHandle instance;
    std::optional<backend::audio::SoundHandle> sound;
    std::optional<pennon_gc::GcErased> avm1_object;
    std::optional<pennon_gc::GcErased> avm2_object;
    bool is_stream = false;
    std::uint16_t stream_start_frame = 0;
    backend::audio::SoundTransform transform;

    void trace(pennon_gc::Tracer& t) const {
        t.visit(display_object);
        t.visit(avm1_object);
        t.visit(avm2_object);
    }
};

struct AudioManager {
    std::vector<PlayingSound> sounds;
    backend::audio::SoundTransform global_transform;
    bool transforms_dirty = false;

    // The sound's own transform, then the global one.
    backend::audio::MixTransform transform_for_sound(const PlayingSound& sound) const {
        return backend::audio::transform_for_sound(sound.transform, {}, global_transform);
    }
    void trace(pennon_gc::Tracer& t) const { t.visit(sounds); }
};

}  // namespace pennon_core
