#include "core/audio/null_backend.hpp"

#include <memory>
#include <vector>

#include "core/audio/mp3.hpp"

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

std::expected<SoundHandle, decoders::Error> NullAudioBackend::register_mp3(std::span<const std::uint8_t> data) {
    // Length, rate and size as the mixer gives them, from the frame headers;
    // nothing is decoded, so libmpg123, which costs nothing to open. Bytes
    // with no frames are kept too, with no length: a test host takes any.
    auto bytes = std::make_shared<const std::vector<std::uint8_t>>(data.begin(), data.end());
    auto decoder = Mp3Decoder::make(std::make_unique<Cursor>(bytes), mp3::Library::Mpg123);
    swf::types::SoundFormat format{swf::types::AudioCompression::Mp3, 44100, true, true};
    double duration = 0;
    if (decoder) {
        format.sample_rate = (*decoder)->sample_rate();
        duration = static_cast<double>((*decoder)->length()) * 1000.0 / format.sample_rate;
    }
    auto h = sounds_.insert(NullSound{duration, static_cast<std::uint32_t>(data.size()), format});
    if (!h) return std::unexpected(decoders::Error{decoders::TooManySounds{}});
    return *h;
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
