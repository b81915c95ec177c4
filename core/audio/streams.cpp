/*
 * Frames are pulled through a chain: the envelope stage asks the resampler for a frame, which asks
 * its source stream, which asks a decoder. Each stage keeps only the state needed for its next
 * frame. A stream that has run out gives silence, so callers must check is_exhausted() to tell the
 * end from a quiet passage.
 */
#include "core/audio/streams.hpp"

#include "base/log.hpp"

namespace pennon_core::backend::audio {

// The end is noticed only by the pull after the last real frame; that pull returns silence and
// sets is_exhausted_.
Frame DecoderStream::next() {
    if (run_taken_ == run_length_ && !next_run()) [[unlikely]]
        return {};
    return run_[run_taken_++];
}

bool DecoderStream::next_run() {
    // The finished run is added before its length is overwritten, so source_position() does not
    // jump. At the end the length becomes 0, and further pulls add nothing.
    before_run_ += run_length_;
    run_taken_ = 0;
    run_length_ = static_cast<std::uint32_t>(decoder_->read_frames(run_));
    if (run_length_ > 0) return true;
    is_exhausted_ = true;
    return false;
}

// num_loops counts passes, the first included: 3 leaves 2 to go back for. Zero starts exhausted
// and does not touch the decoder.
EventSoundStream::EventSoundStream(std::unique_ptr<SeekableDecoder> decoder, const Settings& s)
    : end_sample_frame_(s.end_sample_frame),
      decoder_(std::move(decoder)),
      start_sample_frame_(s.start_sample_frame),
      cur_sample_frame_(s.start_sample_frame),
      skip_sample_frames_(s.skip_sample_frames),
      loops_remaining_(s.num_loops > 0 ? static_cast<std::uint16_t>(s.num_loops - 1) : 0),
      is_exhausted_(s.num_loops == 0) {
    if (s.num_loops > 0) decoder_->seek_to_sample_frame(start_sample_frame_);
}

// Call only with loops_remaining_ above 0; the unsigned count would wrap otherwise.
void EventSoundStream::loop_back() {
    --loops_remaining_;
    decoder_->seek_to_sample_frame(start_sample_frame_);
    cur_sample_frame_ = start_sample_frame_;
    frames_this_pass_ = 0;
}

Frame EventSoundStream::next() {
    for (;;) {
        if (is_exhausted_) return {};
        if (auto f = decoder_->next()) {
            ++cur_sample_frame_;
            ++frames_this_pass_;
            // The counter already includes this frame, so the end is inclusive: from 0 to an end
            // of 2, frames 0, 1 and 2 play. The third makes the counter 3 and is still returned,
            // after the seek back or the exhausted mark.
            if (end_sample_frame_ && cur_sample_frame_ > *end_sample_frame_) {
                if (loops_remaining_ == 0) is_exhausted_ = true;
                else loop_back();
            }
            return *f;
        }
        // A pass that found nothing would find nothing on every later loop.
        if (loops_remaining_ == 0 || frames_this_pass_ == 0) is_exhausted_ = true;
        else loop_back();
    }
}

// Two frames are taken at once so that the first output has both neighbours; source_position() is
// thus already 2 past the start before any output.
ConverterStream::ConverterStream(std::unique_ptr<Stream> source, double ratio)
    : source_(std::move(source)), ratio_(ratio) {
    frame0_ = source_->next();
    frame1_ = source_->next();
}

// position_ is measured from frame0_ and may stay at 1 or more between calls; the shift waits for
// the next pull. At ratio 0.5 the outputs fall at 0 and 0.5, then 1.0 shifts the pair and begins
// at 0 again.
Frame ConverterStream::next() {
    while (position_ >= 1.0) {
        frame0_ = frame1_;
        frame1_ = source_->next();
        position_ -= 1.0;
    }
    double t = position_;
    position_ = t + ratio_;
    auto lerp = [t](std::int16_t a, std::int16_t b) {
        double x0 = a / 32768.0, x1 = b / 32768.0;
        return clamp_sample(((x1 - x0) * t + x0) * 32768.0);
    };
    return Frame{lerp(frame0_.left, frame1_.left), lerp(frame0_.right, frame1_.right)};
}

EnvelopeSignal::EnvelopeSignal(std::vector<EnvelopePoint> points) {
    if (points.empty()) points.push_back(EnvelopePoint{0, 1.0f, 1.0f});
    next_point_ = points.front();
    // A point at sample 0 with the first point's volumes holds the level steady until that point
    // is reached.
    prev_point_ = EnvelopePoint{0, next_point_.left_volume, next_point_.right_volume};
    rest_.assign(points.begin() + 1, points.end());
}

EnvelopeSignal::Amplitude EnvelopeSignal::next() {
    Amplitude a;
    // Equal samples take the other branch, which avoids a division by zero. Between 1.0 at sample
    // 0 and 0.0 at sample 100, sample 50 gives 0.5.
    if (prev_point_.sample < next_point_.sample) {
        double f = static_cast<double>(cur_sample_ - prev_point_.sample) /
                   static_cast<double>(next_point_.sample - prev_point_.sample);
        a.left = static_cast<float>(prev_point_.left_volume +
                                    f * (static_cast<double>(next_point_.left_volume) - prev_point_.left_volume));
        a.right = static_cast<float>(prev_point_.right_volume +
                                     f * (static_cast<double>(next_point_.right_volume) - prev_point_.right_volume));
    } else {
        a = {next_point_.left_volume, next_point_.right_volume};
    }
    // Stops at the maximum, as a wrap to 0 would put the current sample before prev_point_.
    if (cur_sample_ != 0xFFFFFFFFu) ++cur_sample_;
    while (next_point_.sample < cur_sample_) {
        prev_point_ = next_point_;
        if (!rest_.empty()) {
            next_point_ = rest_.front();
            rest_.pop_front();
        } else {
            // After the last point its volume is held; no current sample can exceed this position,
            // so the loop ends.
            next_point_ = EnvelopePoint{0xFFFFFFFFu, prev_point_.left_volume, prev_point_.right_volume};
        }
        if (next_point_.sample < prev_point_.sample) {
            PENNON_ERROR("pennon_core::backend::audio", "Invalid sound envelope; sample indices are out of order");
            // Raised to the previous point, since a smaller sample would wrap the unsigned
            // subtraction above.
            next_point_.sample = prev_point_.sample;
        }
    }
    return a;
}

// Both sides advance once per output frame, which keeps the envelope in step with output time and
// not source time.
Frame MulAmpStream::next() {
    Frame f = source_->next();
    EnvelopeSignal::Amplitude a = envelope_.next();
    auto scale = [](std::int16_t s, float amp) { return clamp_sample(s / 32768.0f * amp * 32768.0f); };
    return Frame{scale(f.left, a.left), scale(f.right, a.right)};
}

}  // namespace pennon_core::backend::audio
