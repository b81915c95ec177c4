#pragma once
// The pull-driven streams the mixer mixes: a decoder as a stream, an event
// sound's ranges and loops, linear resampling and the volume envelope.
#include <array>
#include <deque>

#include "core/audio/decoder.hpp"

namespace pennon_core::backend::audio {

class Stream {
public:
    virtual ~Stream() = default;
    // The next output frame; (0, 0) once exhausted.
    virtual Frame next() = 0;
    virtual bool is_exhausted() const = 0;
    // Source sample frames consumed so far.
    virtual std::uint32_t source_position() const = 0;
    virtual std::uint16_t source_sample_rate() const = 0;
};

class DecoderStream final : public Stream {
public:
    explicit DecoderStream(std::unique_ptr<Decoder> decoder) : decoder_(std::move(decoder)) {}
    Frame next() override;
    bool is_exhausted() const override { return is_exhausted_; }
    std::uint32_t source_position() const override { return before_run_ + run_taken_; }
    std::uint16_t source_sample_rate() const override { return decoder_->sample_rate(); }

private:
    // The next run from the decoder; false at its end.
    bool next_run();

    std::unique_ptr<Decoder> decoder_;
    // Frames the decoder had ready, taken in runs: one call into it per run.
    // A pull touches only the run's index: the position is counted per run.
    std::array<Frame, 256> run_{};
    std::uint32_t run_length_ = 0;
    std::uint32_t run_taken_ = 0;
    std::uint32_t before_run_ = 0;  // frames of the runs before this one
    bool is_exhausted_ = false;
};

// Plays [start, end] of a seekable decoder, looping back to start.
class EventSoundStream final : public Stream {
public:
    struct Settings {
        std::optional<std::uint32_t> end_sample_frame;
        std::uint32_t start_sample_frame = 0;
        std::uint32_t skip_sample_frames = 0;
        std::uint16_t num_loops = 1;
    };
    EventSoundStream(std::unique_ptr<SeekableDecoder> decoder, const Settings& settings);

    Frame next() override;
    bool is_exhausted() const override { return is_exhausted_; }
    std::uint32_t source_position() const override {
        return cur_sample_frame_ >= skip_sample_frames_ ? cur_sample_frame_ - skip_sample_frames_ : 0;
    }
    std::uint16_t source_sample_rate() const override { return decoder_->sample_rate(); }

private:
    void loop_back();
    std::optional<std::uint32_t> end_sample_frame_;
    std::unique_ptr<SeekableDecoder> decoder_;
    std::uint32_t start_sample_frame_;
    std::uint32_t cur_sample_frame_;
    std::uint32_t skip_sample_frames_;
    std::uint32_t frames_this_pass_ = 0;
    std::uint16_t loops_remaining_;
    bool is_exhausted_;
};

// Linear interpolation from the source's rate to the output's.
class ConverterStream final : public Stream {
public:
    // Primes two source frames; ratio = source rate / output rate, positive.
    ConverterStream(std::unique_ptr<Stream> source, double ratio);
    Frame next() override;
    bool is_exhausted() const override { return position_ >= 1.0 && source_->is_exhausted(); }
    std::uint32_t source_position() const override { return source_->source_position(); }
    std::uint16_t source_sample_rate() const override { return source_->source_sample_rate(); }

private:
    std::unique_ptr<Stream> source_;
    Frame frame0_, frame1_;
    double position_ = 0.0;
    double ratio_;
};

struct EnvelopePoint {
    std::uint32_t sample = 0;  // output frames
    float left_volume = 1.0f;
    float right_volume = 1.0f;
};

// Volumes per output frame, interpolated between points.
class EnvelopeSignal {
public:
    explicit EnvelopeSignal(std::vector<EnvelopePoint> points);
    struct Amplitude {
        float left, right;
    };
    Amplitude next();

private:
    std::deque<EnvelopePoint> rest_;
    EnvelopePoint prev_point_, next_point_;
    std::uint32_t cur_sample_ = 0;
};

class MulAmpStream final : public Stream {
public:
    MulAmpStream(std::unique_ptr<ConverterStream> source, EnvelopeSignal envelope)
        : source_(std::move(source)), envelope_(std::move(envelope)) {}
    Frame next() override;
    bool is_exhausted() const override { return source_->is_exhausted(); }
    std::uint32_t source_position() const override { return source_->source_position(); }
    std::uint16_t source_sample_rate() const override { return source_->source_sample_rate(); }

private:
    std::unique_ptr<ConverterStream> source_;
    EnvelopeSignal envelope_;
};

// Saturating truncation toward zero to a 16-bit sample; NaN gives 0.
inline std::int16_t clamp_sample(double v) {
    if (!(v == v)) return 0;
    if (v <= -32768.0) return -32768;
    if (v >= 32767.0) return 32767;
    return static_cast<std::int16_t>(v);
}

}  // namespace pennon_core::backend::audio
