/*
 * Forwards a script's sound requests to the root's audio manager, lending it the audio backend for
 * each call.
 */
#include "core/audio/backend.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/update_context.hpp"
#include "core/seams/display_list_service.hpp"

namespace pennon_core {

SoundOwners* UpdateContext::sound_owners() { return display_list ? display_list->sound_owners() : nullptr; }

void UpdateContext::stop_sound(backend::audio::SoundInstanceHandle instance) {
    root.audio_manager.stop_sound(audio, instance);
}

// The owners pointer is null without a display list, and is passed on as such.
void UpdateContext::set_global_sound_transform(const backend::audio::SoundTransform& transform) {
    root.audio_manager.set_global_sound_transform(audio, sound_owners(), transform);
}

}  // namespace pennon_core
