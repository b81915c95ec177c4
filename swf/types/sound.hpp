/*
 * Holds sound tags as plain data: a SoundFormat describes a whole Sound or one of the two sides of
 * a stream head, and a StartSound pairs a sound id with its SoundInfo. Sound data is a borrowed
 * span, so the buffer behind it must outlive the record.
 */
#pragma once
// Sound formats, SOUNDINFO and stream heads: apart from the button and
// placement types, so that the sound side does not parse them.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace swf::types {

// Value 9 has no enumerator, so a stored number needs a check before it is cast.
enum class AudioCompression : std::uint8_t {
    UncompressedUnknownEndian = 0,
    Adpcm = 1,
    Mp3 = 2,
    Uncompressed = 3,
    Nellymoser16Khz = 4,
    Nellymoser8Khz = 5,
    Nellymoser = 6,
    G711ALawPCM = 7,
    G711MuLawPCM = 8,
    Aac = 10,
    Speex = 11,
};

struct SoundFormat {
    AudioCompression compression = AudioCompression::UncompressedUnknownEndian;
    std::uint16_t sample_rate = 0;
    bool is_stereo = false;
    bool is_16_bit = false;
    friend constexpr bool operator==(const SoundFormat&, const SoundFormat&) = default;
};

enum class SoundEvent : std::uint8_t { Event, Start, Stop };

struct SoundEnvelopePoint {
    std::uint32_t sample = 0;
    float left_volume = 0;
    float right_volume = 0;
};

// An empty in_sample or out_sample means no trimming at that end, which 0 could not say for
// out_sample.
struct SoundInfo {
    SoundEvent event = SoundEvent::Event;
    std::optional<std::uint32_t> in_sample;
    std::optional<std::uint32_t> out_sample;
    std::uint16_t num_loops = 1;
    std::optional<std::vector<SoundEnvelopePoint>> envelope;
};

struct SoundStreamHead {
    SoundFormat stream_format;
    SoundFormat playback_format;
    std::uint16_t num_samples_per_block = 0;
    std::int16_t latency_seek = 0;
};

struct Sound {
    std::uint16_t id = 0;
    SoundFormat format;
    std::uint32_t num_samples = 0;
    std::span<const std::uint8_t> data;
};

struct StartSound {
    std::uint16_t id = 0;
    SoundInfo sound_info;
};

}  // namespace swf::types
