#include "core/audio/null_backend.hpp"

namespace pennon_core::backend::audio {

std::optional<SoundHandle> NullAudioBackend::register_sound(const swf::types::Sound& sound) {
    std::size_t size = sound.data.size();
    if (sound.format.compression == swf::types::AudioCompression::Mp3) {
        if (size < 2) return std::nullopt;  // the skip count is missing
        size -= 2;
    }
    double duration = static_cast<double>(sound.num_samples) * 1000.0 / sound.format.sample_rate;
    return sounds_.insert(NullSound{duration, static_cast<std::uint32_t>(size), sound.format});
}

std::expected<SoundHandle, decoders::Error> NullAudioBackend::register_mp3(std::span<const std::uint8_t>) {
    swf::types::SoundFormat format{swf::types::AudioCompression::Mp3, 44100, true, true};
    // The registry only fails when every slot is taken.
    return *sounds_.insert(NullSound{0.0, 0, format});
}

std::optional<double> NullAudioBackend::get_sound_duration(SoundHandle sound) {
    if (const NullSound* s = sounds_.get(sound)) return s->duration;
    return std::nullopt;
}

std::optional<std::uint32_t> NullAudioBackend::get_sound_size(SoundHandle sound) {
    if (const NullSound* s = sounds_.get(sound)) return s->size;
    return std::nullopt;
}

std::optional<swf::types::SoundFormat> NullAudioBackend::get_sound_format(SoundHandle sound) {
    if (const NullSound* s = sounds_.get(sound)) return s->format;
    return std::nullopt;
}

}  // namespace pennon_core::backend::audio
