#pragma once
// Sound: the record behind a Sound object and what the player side asks of
// it (the load state of loadSound, attaching a loaded sound, starting it and
// the position the audio manager reports).
#include <cstdint>
#include <optional>

#include "core/audio/handle.hpp"
#include "core/audio/transform.hpp"
#include "core/avm1/globals/classes.hpp"
#include "core/seams/script_seams.hpp"

namespace pennon_core::avm1::globals::sound {

// What loadSound made: the loaded sound's own transform and its load state
// (`load.streaming` is whether it starts once loaded, which stop clears).
struct ExternalSound {
    static constexpr bool gc_leaf = true;
    backend::audio::SoundTransform transform{};
    Avm1SoundLoad load{};
    bool streaming = false;
};

struct SoundData {
    std::optional<backend::audio::SoundHandle> sound;
    std::optional<backend::audio::SoundInstanceHandle> instance;
    std::optional<AvmString> owner;
    std::optional<uint32_t> duration;
    std::optional<pennon_gc::Gc<ExternalSound>> external;
    uint32_t position = 0;

    void trace(pennon_gc::Tracer& t) const {
        if (owner) t.visit(*owner);
        if (external) t.visit(*external);
    }
};

// The record of a Sound object; none for any other object.
std::optional<pennon_gc::Gc<SoundData>> payload(Object o);
// The load state of a Sound that loadSound was called on.
Avm1SoundLoad* load_state(Object o);
// Attaches a sound: its duration from the backend, position 0, and the
// "position" and "duration" getters on first use.
void set_sound(Activation& activation, Object o, backend::audio::SoundHandle handle);
// The Sound's start without arguments.
Result<Value> start(Activation& activation, Object o);
// The position of the Sound's playing instance (milliseconds).
void set_position(pennon_gc::Mutation& mc, Object o, uint32_t ms);

}  // namespace pennon_core::avm1::globals::sound
