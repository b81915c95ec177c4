/*
 * Registers sounds, turns them into streams at the output rate and mixes the playing ones into
 * interleaved buffers. A start call builds a decoder, wraps it in a converter and puts it into the
 * shared instance table; mix_into then pulls one frame per output frame from each active entry and
 * drops the exhausted ones at the end of the buffer. Control calls reach the same table, volume
 * and history through locks. The sound registry has no lock and is not reachable from the proxy.
 */
#include "core/audio/mixer.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <exception>

#include "base/panic.hpp"
#include "base/try.hpp"
#include "core/audio/aac.hpp"
#include "core/audio/adpcm.hpp"
#include "core/audio/make_decoder.hpp"
#include "core/audio/mp3.hpp"
#include "core/audio/tag_reader.hpp"

namespace pennon_core::backend::audio {

namespace {

using swf::types::AudioCompression;

// Marks the shared state poisoned when the holder leaves by an exception.
class PoisonGuard {
public:
    // Construct it after taking the lock: locals are destroyed in reverse order, so the flag is
    // then set before the lock is released and the next holder sees it. The count of exceptions in
    // flight is kept so that a guard created during an unwinding that had already begun does not
    // take that older exception for a failure of its own.
    explicit PoisonGuard(std::atomic<bool>& poisoned) : poisoned_(poisoned), exceptions_(std::uncaught_exceptions()) {
        if (poisoned_.load(std::memory_order_acquire)) pennon::panic("Cannot be called reentrant");
    }
    ~PoisonGuard() {
        if (std::uncaught_exceptions() > exceptions_) poisoned_.store(true, std::memory_order_release);
    }

private:
    std::atomic<bool>& poisoned_;
    int exceptions_;
};

// Converting a double outside the range of the integer type is undefined in C++, so the limits are
// tested first. The negated comparison also sends NaN to 0.
std::uint32_t saturate_u32(double v) {
    if (!(v > 0.0)) return 0;
    if (v >= 4294967295.0) return 0xFFFFFFFFu;
    return static_cast<std::uint32_t>(v);
}

// The sum is formed in 64 bits, so a start or end point near the top of the range stays at the
// maximum instead of wrapping to a small frame number.
std::uint32_t saturating_add(std::uint32_t a, std::uint32_t b) {
    std::uint64_t s = std::uint64_t{a} + b;
    return s > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(s);
}

// Gains beyond four times full scale only make noise; NaN silences.
float limit_gain(float g) {
    // NaN has to be caught before the clamp, whose comparisons it would all fail and so pass
    // through unchanged.
    if (!(g == g)) return 0.0f;
    return std::clamp(g, -4.0f, 4.0f);
}

// Regroups the gains by output side: index 0 is the gain of the source's left channel, index 1
// that of its right, the order in which mix_into reads them. Without a transform the defaults of
// MixTransform apply.
void store_transform(mixer::SoundInstance& i, const std::optional<MixTransform>& t) {
    MixTransform m = t.value_or(MixTransform{});
    i.left_transform = {limit_gain(m.left_to_left), limit_gain(m.right_to_left)};
    i.right_transform = {limit_gain(m.left_to_right), limit_gain(m.right_to_right)};
}

inline std::int32_t limit16(std::int32_t v) { return std::clamp(v, -32768, 32767); }
inline std::int32_t trunc16(float v) { return clamp_sample(v); }

}  // namespace

float volume_gain(float volume) { return (::powf(10.0f, 1.908485f * volume) - 1.0f) / 80.0f; }

// At least one channel is kept because mix_into divides the buffer size by the count. An output
// rate of 0 is accepted here, but starting a sound then fails with the zero rate error.
AudioMixer::AudioMixer(std::uint8_t num_output_channels, std::uint32_t output_sample_rate)
    : shared_(std::make_shared<mixer::Shared>()),
      num_output_channels_(std::max<std::uint8_t>(num_output_channels, 1)),
      output_sample_rate_(output_sample_rate) {}

// The proxy holds the shared state by shared_ptr, so it can still mix after this object is gone.
AudioMixerProxy AudioMixer::proxy() const { return AudioMixerProxy(shared_, num_output_channels_); }

std::optional<SoundHandle> AudioMixer::register_sound(const swf::types::Sound& sound) {
    mixer::Sound s;
    s.format = sound.format;
    s.num_sample_frames = sound.num_samples;
    std::span<const std::uint8_t> body = sound.data;
    if (sound.format.compression == AudioCompression::Mp3) {
        if (body.size() < 2) return std::nullopt;
        // The skip count is little-endian: bytes 0x71 0x04 give 0x0471, or 1137 frames. It is cut
        // off the stored data, so the decoder starts at the MP3 bytes and get_sound_size does not
        // count it.
        s.skip_sample_frames = static_cast<std::uint16_t>(body[0] | (body[1] << 8));
        body = body.subspan(2);
    }
    s.data = std::make_shared<const std::vector<std::uint8_t>>(body.begin(), body.end());
    return sounds_.insert(std::move(s));
}

std::expected<SoundHandle, decoders::Error> AudioMixer::register_mp3(std::span<const std::uint8_t> bytes) {
    auto data = std::make_shared<const std::vector<std::uint8_t>>(bytes.begin(), bytes.end());
    // This decoder only measures the stream and is then dropped; each start makes its own. It
    // reads from a Cursor because length() returns 0 for any other source.
    auto decoder = Mp3Decoder::make(std::make_unique<Cursor>(data));
    if (!decoder) return std::unexpected(decoders::Error{decoders::InvalidMp3{decoder.error()}});
    mixer::Sound s;
    s.data = data;
    // length() walks all the frame headers, so registering takes time in proportion to the file.
    // 100 frames of 1152 samples give 115200.
    s.num_sample_frames = static_cast<std::uint32_t>((*decoder)->length());
    s.format = swf::types::SoundFormat{AudioCompression::Mp3, (*decoder)->sample_rate(), true, true};
    auto h = sounds_.insert(std::move(s));
    if (!h) return std::unexpected(decoders::Error{decoders::TooManySounds{}});
    return *h;
}

// Only the registry entry goes. Instances already started from it stay in the shared table until
// they end or are stopped.
void AudioMixer::unregister_sound(SoundHandle handle) { sounds_.remove(handle); }

std::expected<std::unique_ptr<Stream>, decoders::Error> AudioMixer::wrap_plain(std::unique_ptr<Decoder> decoder,
                                                                               AudioCompression compression) const {
    std::uint16_t rate = decoder->sample_rate();
    if (rate == 0 || output_sample_rate_ == 0) return std::unexpected(zero_rate_error(compression));
    // Source frames per output frame: 22050 Hz played at 44100 Hz gives 0.5. The check above keeps
    // the ratio from being zero or infinite.
    double ratio = static_cast<double>(rate) / output_sample_rate_;
    return std::make_unique<ConverterStream>(std::make_unique<DecoderStream>(std::move(decoder)), ratio);
}

std::expected<SoundInstanceHandle, decoders::Error> AudioMixer::start_sound_transformed(
    SoundHandle handle, const swf::types::SoundInfo& info, std::optional<MixTransform> transform) {
    const mixer::Sound* sound = sounds_.get(handle);
    if (!sound) return std::unexpected(decoders::Error{decoders::UnregisteredSound{}});
    auto cursor = std::make_unique<Cursor>(sound->data);

    // With nothing to trim, repeat or shape, the decoder can simply run from start to end and need
    // not be seekable. A loop count of 0 counts as a single play here.
    bool plain =
        sound->skip_sample_frames == 0 && !info.in_sample && !info.out_sample && !info.envelope && info.num_loops <= 1;
    std::unique_ptr<Stream> stream;
    if (plain) {
        auto decoder = PENNON_TRY(make_decoder(sound->format, std::move(cursor)));
        auto s = PENNON_TRY(wrap_plain(std::move(decoder), sound->format.compression));
        stream = std::move(s);
    } else {
        auto decoder = PENNON_TRY(make_seekable_decoder(sound->format, std::move(cursor)));
        std::uint16_t rate = decoder->sample_rate();
        if (rate == 0 || output_sample_rate_ == 0) return std::unexpected(zero_rate_error(sound->format.compression));
        // In and out points are counted at 44100 Hz whatever the sound's own rate, so they are
        // divided by this. At 11025 Hz the factor is 4, and an in point of 4410 becomes frame
        // 1102.
        double r = 44100.0 / rate;
        EventSoundStream::Settings settings;
        settings.skip_sample_frames = sound->skip_sample_frames;
        std::uint32_t in = info.in_sample ? saturate_u32(*info.in_sample / r) : 0;
        settings.start_sample_frame = saturating_add(sound->skip_sample_frames, in);
        // Both points are offset by the skip count, because the event stream counts from the first
        // decoded frame. Without an out point the end is the registered frame count past the
        // skipped ones.
        settings.end_sample_frame = saturating_add(
            sound->skip_sample_frames, info.out_sample ? saturate_u32(*info.out_sample / r) : sound->num_sample_frames);
        settings.num_loops = info.num_loops;
        double ratio = static_cast<double>(rate) / output_sample_rate_;
        auto converter =
            std::make_unique<ConverterStream>(std::make_unique<EventSoundStream>(std::move(decoder), settings), ratio);
        if (info.envelope) {
            std::vector<EnvelopePoint> points;
            points.reserve(info.envelope->size());
            // The envelope is applied after the converter, so its points move from 44100 Hz to the
            // output rate: sample 22050 becomes 24000 at 48000 Hz.
            for (const auto& p : *info.envelope)
                points.push_back(
                    EnvelopePoint{saturate_u32(static_cast<double>(p.sample) * output_sample_rate_ / 44100.0),
                                  p.left_volume, p.right_volume});
            stream = std::make_unique<MulAmpStream>(std::move(converter), EnvelopeSignal(std::move(points)));
        } else {
            stream = std::move(converter);
        }
    }
    return insert(std::move(stream), handle, transform);
}

std::expected<SoundInstanceHandle, decoders::Error> AudioMixer::start_stream_transformed(
    const SwfSlice& clip_data, const swf::types::SoundStreamHead& head, std::optional<MixTransform> transform) {
    const auto& format = head.stream_format;
    auto reader = std::make_unique<StreamTagReader>(clip_data, head);
    std::unique_ptr<Decoder> decoder;
    // ADPCM goes to the block decoder, which takes the tag reader itself; the other formats share
    // make_decoder. Streams have no registered sound, so the instance is stored without a handle.
    if (format.compression == AudioCompression::Adpcm) {
        auto d = AdpcmBlockDecoder::make(std::move(reader), format.is_stereo, format.sample_rate);
        if (!d) return std::unexpected(decoders::Error{decoders::InvalidAdpcm{d.error()}});
        decoder = std::move(*d);
    } else {
        auto d = PENNON_TRY(make_decoder(format, std::move(reader)));
        decoder = std::move(d);
    }
    auto s = PENNON_TRY(wrap_plain(std::move(decoder), format.compression));
    return insert(std::move(s), std::nullopt, transform);
}

std::expected<SoundInstanceHandle, decoders::Error> AudioMixer::start_substream(const Substream& substream,
                                                                                const SoundStreamInfo& info) {
    const auto& format = info.stream_format;
    std::unique_ptr<Decoder> decoder;
    if (format.compression == AudioCompression::Adpcm) {
        auto d = AdpcmBlockDecoder::make(
            std::make_unique<SubstreamTagReader>(substream, format.compression, info.headerless_mp3), format.is_stereo,
            format.sample_rate);
        if (!d) return std::unexpected(decoders::Error{decoders::InvalidAdpcm{d.error()}});
        decoder = std::move(*d);
    } else if (format.compression == AudioCompression::Aac) {
        // AAC gets the substream itself together with its codec configuration instead of a tag
        // reader.
        auto d = AacSubstreamDecoder::make(substream, format.sample_rate, format.is_stereo, info.codec_config);
        if (!d) return std::unexpected(decoders::Error{decoders::InvalidAac{fmt::format("{}", d.error())}});
        decoder = std::move(*d);
    } else {
        auto d = PENNON_TRY(make_decoder(
            format, std::make_unique<SubstreamTagReader>(substream, format.compression, info.headerless_mp3)));
        decoder = std::move(d);
    }
    auto s = PENNON_TRY(wrap_plain(std::move(decoder), format.compression));
    return insert(std::move(s), std::nullopt, std::nullopt);
}

std::expected<SoundInstanceHandle, decoders::Error> AudioMixer::insert(std::unique_ptr<Stream> stream,
                                                                       std::optional<SoundHandle> sound,
                                                                       std::optional<MixTransform> transform) {
    // The instance is completed before the lock is taken, so the audio thread waits only for the
    // insertion. A full table is reported as TooManySounds.
    mixer::SoundInstance instance;
    instance.stream = std::move(stream);
    instance.handle = sound;
    store_transform(instance, transform);
    std::lock_guard lock(shared_->instances_mutex);
    PoisonGuard guard(shared_->poisoned);
    auto h = shared_->sound_instances.insert(std::move(instance));
    if (!h) return std::unexpected(decoders::Error{decoders::TooManySounds{}});
    return *h;
}

void AudioMixer::stop_sound(SoundInstanceHandle instance) {
    // It has to be declared before the lock: locals are destroyed in reverse order, so the stream
    // is freed only after the mutex is released and the audio thread does not wait for it.
    std::unique_ptr<Stream> dropped;  // freed outside the lock
    std::lock_guard lock(shared_->instances_mutex);
    PoisonGuard guard(shared_->poisoned);
    if (auto removed = shared_->sound_instances.remove(instance)) dropped = std::move(removed->stream);
}

void AudioMixer::stop_all_sounds() {
    std::lock_guard lock(shared_->instances_mutex);
    PoisonGuard guard(shared_->poisoned);
    shared_->sound_instances.clear();
}

void AudioMixer::set_sound_transform(SoundInstanceHandle instance, const MixTransform& transform) {
    std::lock_guard lock(shared_->instances_mutex);
    PoisonGuard guard(shared_->poisoned);
    // A handle no longer in the table is ignored. New gains are heard from the next buffer, since
    // mix_into holds this mutex for the whole of one.
    if (auto* i = shared_->sound_instances.get(instance)) store_transform(*i, transform);
}

std::optional<double> AudioMixer::get_sound_position(SoundInstanceHandle instance) {
    std::lock_guard lock(shared_->instances_mutex);
    PoisonGuard guard(shared_->poisoned);
    auto* i = shared_->sound_instances.get(instance);
    if (!i) return std::nullopt;
    // Milliseconds at the source's rate: position 11025 at 22050 Hz is 500. An instance that ended
    // has been removed by the mix, so it gives none, which is_sound_playing relies on.
    return static_cast<double>(i->stream->source_position()) * 1000.0 / i->stream->source_sample_rate();
}

std::optional<double> AudioMixer::get_sound_duration(SoundHandle sound) const {
    const auto* s = sounds_.get(sound);
    if (!s || s->format.sample_rate == 0) return std::nullopt;
    return static_cast<double>(s->num_sample_frames) * 1000.0 / s->format.sample_rate;
}

std::optional<std::uint32_t> AudioMixer::get_sound_size(SoundHandle sound) const {
    const auto* s = sounds_.get(sound);
    if (!s) return std::nullopt;
    return static_cast<std::uint32_t>(s->data->size());
}

std::optional<swf::types::SoundFormat> AudioMixer::get_sound_format(SoundHandle sound) const {
    const auto* s = sounds_.get(sound);
    if (!s) return std::nullopt;
    return s->format;
}

float AudioMixer::volume() const {
    // The volume has its own lock, which the mix holds only to copy the value, so reading or
    // setting it does not wait for a buffer to finish. A change made during a mix applies to the
    // next one.
    std::shared_lock lock(shared_->volume_lock);
    PoisonGuard guard(shared_->poisoned);
    return shared_->volume;
}

void AudioMixer::set_volume(float volume) {
    std::unique_lock lock(shared_->volume_lock);
    PoisonGuard guard(shared_->poisoned);
    shared_->volume = volume;
}

std::optional<std::pair<float, float>> AudioMixer::get_sound_peak(SoundInstanceHandle instance) {
    std::lock_guard lock(shared_->instances_mutex);
    PoisonGuard guard(shared_->poisoned);
    auto* i = shared_->sound_instances.get(instance);
    if (!i) return std::nullopt;
    // Values of the last finished block of 1024 output frames, or zeros before the instance has
    // reached a block boundary.
    return std::pair{i->peak[0], i->peak[1]};
}

HistoryFrames AudioMixer::get_sample_history() const {
    std::shared_lock lock(shared_->history_lock);
    PoisonGuard guard(shared_->poisoned);
    const auto& h = shared_->sample_history;
    HistoryFrames out;
    // Takes the half of the ring that is not being filled, so the frames come out in time order
    // without a seam. With write_index at 300 that is 1024 to 2047; at 1024 it is 0 to 1023. The
    // newest frames, those in the unfinished half, are left out.
    std::size_t from = h.write_index < 1024 ? 1024 : 0;
    std::copy(h.frames.begin() + from, h.frames.begin() + from + 1024, out.begin());
    return out;
}

namespace {

// The pointer is not read; its type picks the overload for the buffer. The narrowing loses nothing
// because the mix is already limited to 16 bits.
std::int16_t output_sample(std::int32_t v, std::int16_t*) { return static_cast<std::int16_t>(v); }
// The 16-bit range onto -1.0 to 1.0.
float output_sample(std::int32_t v, float*) { return static_cast<float>(v) / 32768.0f; }

}  // namespace

void AudioMixerProxy::mix(std::span<std::int16_t> buffer) { mix_into(buffer); }
void AudioMixerProxy::mix(std::span<float> buffer) { mix_into(buffer); }

// The header only declares this template; the two mix overloads above instantiate it for their
// sample types.
template <typename Sample>
void AudioMixerProxy::mix_into(std::span<Sample> buffer) {
    mixer::Shared& sh = *shared_;
    // Held for the whole buffer, so instances cannot be added, stopped or changed midway. The
    // order is instances, then volume, then history; code that takes more than one of these must
    // keep it to avoid a deadlock.
    std::lock_guard instances_lock(sh.instances_mutex);
    PoisonGuard guard(sh.poisoned);
    float volume;
    {
        std::shared_lock volume_lock(sh.volume_lock);
        volume = sh.volume;
    }
    std::unique_lock history_lock(sh.history_lock);

    const std::size_t c = num_output_channels_;
    // Rounds down: 7 samples on 2 channels are 3 frames, and the last sample is zeroed after the
    // loop.
    const std::size_t frames = buffer.size() / c;
    float g = frames > 0 ? volume_gain(volume) : 0.0f;
    auto& instances = sh.sound_instances;
    auto& history = sh.sample_history;

    for (std::size_t f = 0; f < frames; ++f) {
        std::int32_t left = 0, right = 0;
        instances.for_each([&](mixer::SoundInstance& i) {
            if (!i.active) return;
            // Tested before next() so that no frame is pulled past the end. The entry is only
            // marked here, because the table is being walked.
            if (i.stream->is_exhausted()) {
                i.active = false;
                return;
            }
            Frame s = i.stream->next();
            float x = s.left / 32768.0f, y = s.right / 32768.0f;
            // Each product is brought back to 16 bits before the two are added, and the sum is
            // limited again. Two inputs of 30000 with gains of 1 give 32767, not 60000.
            std::int32_t a = trunc16(x * i.left_transform[0] * 32768.0f);
            std::int32_t b = trunc16(y * i.left_transform[1] * 32768.0f);
            std::int32_t c1 = trunc16(x * i.right_transform[0] * 32768.0f);
            std::int32_t d1 = trunc16(y * i.right_transform[1] * 32768.0f);
            std::int32_t l = limit16(a + b), r = limit16(c1 + d1);
            // The volume comes after that limit, so turning it down makes a clipped sum quieter
            // but does not restore its shape.
            std::int32_t lv = trunc16(l / 32768.0f * g * 32768.0f);
            std::int32_t rv = trunc16(r / 32768.0f * g * 32768.0f);
            float ln = lv / 32768.0f, rn = rv / 32768.0f;
            i.min[0] = std::min(i.min[0], ln);
            i.min[1] = std::min(i.min[1], rn);
            i.max[0] = std::max(i.max[0], ln);
            i.max[1] = std::max(i.max[1], rn);
            // The running mix is limited after each instance, so their order can matter: 30000,
            // 10000 and -20000 end at 12767, not 20000.
            left = limit16(left + lv);
            right = limit16(right + rv);
        });
        history.frames[history.write_index] = {left / 32768.0f, right / 32768.0f};
        history.write_index = (history.write_index + 1) % 2048;
        // True when the index reaches 1024 or wraps to 0. The ring is common to all instances, so
        // the first block of one started midway covers fewer than 1024 frames.
        if (history.write_index % 1024 == 0) {
            instances.for_each([](mixer::SoundInstance& i) {
                // Half the distance between the extremes, after gains and volume: -0.5 to 0.25
                // gives 0.375. The extremes then return to the infinities, so that the first
                // sample of the next block replaces both.
                i.peak = {(i.max[0] - i.min[0]) / 2.0f, (i.max[1] - i.min[1]) / 2.0f};
                i.min = {mixer::SoundInstance::kInf, mixer::SoundInstance::kInf};
                i.max = {-mixer::SoundInstance::kInf, -mixer::SoundInstance::kInf};
            });
        }
        Sample* out = buffer.data() + f * c;
        // A single channel gets the left mix alone; the right one still goes into the history.
        out[0] = output_sample(left, out);
        if (c >= 2) out[1] = output_sample(right, out);
        for (std::size_t k = 2; k < c; ++k) out[k] = 0;
    }
    // A part frame at the end is not mixed: it stays silent.
    for (std::size_t k = frames * c; k < buffer.size(); ++k) buffer[k] = 0;

    // Runs while the instances mutex is still held, so a reader does not find an exhausted
    // instance or the infinite peak it gets if a block ended without a sample from it.
    instances.retain_not([](mixer::SoundInstance& i) { return !i.active; });
}

}  // namespace pennon_core::backend::audio
