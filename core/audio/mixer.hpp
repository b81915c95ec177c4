#pragma once
// The mixer: the registry of sounds, the table of playing instances shared
// with the audio thread, and the queries answered from them. The audio
// thread's side is AudioMixerProxy::mix.
#include <array>
#include <atomic>
#include <expected>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <utility>

#include "core/audio/decoder.hpp"
#include "core/audio/error.hpp"
#include "core/audio/handle.hpp"
#include "core/audio/streams.hpp"
#include "core/common/buffer.hpp"
#include "core/common/swf_movie.hpp"

namespace pennon_core::backend::audio {

using pennon_common::Substream;
using pennon_common::tag_utils::SwfSlice;

namespace mixer {

struct Sound {
    SharedBytes data;
    std::uint32_t num_sample_frames = 0;
    std::uint16_t skip_sample_frames = 0;
    swf::types::SoundFormat format;
};

struct SoundInstance {
    std::unique_ptr<Stream> stream;
    std::optional<SoundHandle> handle;
    std::array<float, 2> left_transform{1.0f, 0.0f};   // gains of L and R in the left output
    std::array<float, 2> right_transform{0.0f, 1.0f};  // gains of L and R in the right output
    std::array<float, 2> peak{0.0f, 0.0f};
    std::array<float, 2> min{kInf, kInf};
    std::array<float, 2> max{-kInf, -kInf};
    bool active = true;

    static constexpr float kInf = __builtin_huge_valf();
};

// The 2048 most recent output frames.
struct SampleHistory {
    std::array<std::array<float, 2>, 2048> frames{};
    std::size_t write_index = 0;
};

// What the mixer and its proxy share; each part behind its own lock.
struct Shared {
    std::mutex instances_mutex;
    SlotMap<SoundInstanceHandle, SoundInstance> sound_instances;
    std::shared_mutex volume_lock;
    float volume = 1.0f;
    std::shared_mutex history_lock;
    SampleHistory sample_history;
    // Set when a holder of a lock failed inside it; every later use stops.
    std::atomic<bool> poisoned{false};
};

}  // namespace mixer

using HistoryFrames = std::array<std::array<float, 2>, 1024>;

class AudioMixerProxy {
public:
    // Fills whole frames of an interleaved 16-bit buffer; channels past the
    // second and a part frame at the end get zeros.
    void mix(std::span<std::int16_t> buffer);
    // The same mix straight into a float buffer, the 16-bit range as -1.0 to 1.0.
    void mix(std::span<float> buffer);

private:
    template <typename Sample>
    void mix_into(std::span<Sample> buffer);
    friend class AudioMixer;
    AudioMixerProxy(std::shared_ptr<mixer::Shared> shared, std::uint8_t num_output_channels)
        : shared_(std::move(shared)), num_output_channels_(num_output_channels) {}
    std::shared_ptr<mixer::Shared> shared_;
    std::uint8_t num_output_channels_;
};

class AudioMixer {
public:
    AudioMixer(std::uint8_t num_output_channels, std::uint32_t output_sample_rate);

    AudioMixerProxy proxy() const;

    // A DefineSound: none when an MP3 body lacks its skip count.
    std::optional<SoundHandle> register_sound(const swf::types::Sound& sound);
    std::expected<SoundHandle, decoders::Error> register_mp3(std::span<const std::uint8_t> bytes);
    void unregister_sound(SoundHandle handle);

    std::expected<SoundInstanceHandle, decoders::Error> start_sound(SoundHandle sound,
                                                                    const swf::types::SoundInfo& info) {
        return start_sound_transformed(sound, info, std::nullopt);
    }
    std::expected<SoundInstanceHandle, decoders::Error> start_sound_transformed(SoundHandle sound,
                                                                                const swf::types::SoundInfo& info,
                                                                                std::optional<MixTransform> transform);
    std::expected<SoundInstanceHandle, decoders::Error> start_stream(const SwfSlice& clip_data,
                                                                     const swf::types::SoundStreamHead& head) {
        return start_stream_transformed(clip_data, head, std::nullopt);
    }
    std::expected<SoundInstanceHandle, decoders::Error> start_stream_transformed(
        const SwfSlice& clip_data, const swf::types::SoundStreamHead& head, std::optional<MixTransform> transform);
    std::expected<SoundInstanceHandle, decoders::Error> start_substream(const Substream& substream,
                                                                        const SoundStreamInfo& info);

    void stop_sound(SoundInstanceHandle instance);
    void stop_all_sounds();
    void set_sound_transform(SoundInstanceHandle instance, const MixTransform& transform);

    std::optional<double> get_sound_position(SoundInstanceHandle instance);
    bool is_sound_playing(SoundInstanceHandle instance) { return get_sound_position(instance).has_value(); }
    std::optional<double> get_sound_duration(SoundHandle sound) const;
    std::optional<std::uint32_t> get_sound_size(SoundHandle sound) const;
    std::optional<swf::types::SoundFormat> get_sound_format(SoundHandle sound) const;

    float volume() const;
    void set_volume(float volume);
    std::optional<std::pair<float, float>> get_sound_peak(SoundInstanceHandle instance);
    HistoryFrames get_sample_history() const;

    std::uint32_t output_sample_rate() const { return output_sample_rate_; }

private:
    std::expected<SoundInstanceHandle, decoders::Error> insert(std::unique_ptr<Stream> stream,
                                                               std::optional<SoundHandle> sound,
                                                               std::optional<MixTransform> transform);
    std::expected<std::unique_ptr<Stream>, decoders::Error> wrap_plain(std::unique_ptr<Decoder> decoder,
                                                                       swf::types::AudioCompression compression) const;

    SlotMap<SoundHandle, mixer::Sound> sounds_;
    std::shared_ptr<mixer::Shared> shared_;
    std::uint8_t num_output_channels_;
    std::uint32_t output_sample_rate_;
};

// The mix's gain for an output volume: (10^(1.908485 v) - 1) / 80.
float volume_gain(float volume);

}  // namespace pennon_core::backend::audio
