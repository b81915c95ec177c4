/*
 * Stops one sound or changes the transform over them all, keeping the audio backend and the audio
 * manager's list in step.
 */
#include "core/audio/backend.hpp"
#include "core/gc_root.hpp"
#include "core/update_context.hpp"

namespace pennon_core {

void UpdateContext::stop_sound(backend::audio::SoundInstanceHandle instance) {
    auto& sounds = root.audio_manager.sounds;
    for (std::size_t i = 0; i < sounds.size(); ++i) {
        // An instance that isn't in the list falls through the loop, and the backend is never
        // called for it.
        if (!(sounds[i].instance == instance)) continue;
        audio.stop_sound(instance);
        // The list's order doesn't matter: the last entry fills the gap.
        sounds[i] = std::move(sounds.back());
        sounds.pop_back();
        return;
    }
}

void UpdateContext::set_global_sound_transform(const backend::audio::SoundTransform& transform) {
    AudioManager& manager = root.audio_manager;
    manager.global_transform = transform;
    manager.transforms_dirty = true;
    for (const PlayingSound& sound : manager.sounds)
        audio.set_sound_transform(sound.instance, manager.transform_for_sound(sound));
    // Cleared only after the loop has handed the listed sounds their new transforms.
    manager.transforms_dirty = false;
}

}  // namespace pennon_core
