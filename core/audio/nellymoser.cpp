/*
 * Plays a Nellymoser source one mono sample at a time, each given to both channels. A block is
 * decoded only when the previous one is spent, and the zeroed first buffer is the opening silence.
 */
#include "core/audio/nellymoser.hpp"

#include <cmath>

namespace pennon_core::backend::audio {

using nellymoser_decoder::BLOCK_BYTES;
using nellymoser_decoder::BLOCK_SAMPLES;

bool NellymoserDecoder::decode_next_block() {
    std::array<std::uint8_t, BLOCK_BYTES> block;
    if (!source_->read_exact(block)) return false;
    block_.decode(block, frame_);
    frame_pos_ = 0;
    return true;
}

std::optional<Frame> NellymoserDecoder::next() {
    if (frame_pos_ >= BLOCK_SAMPLES && !decode_next_block()) return std::nullopt;
    float f = frame_[frame_pos_++];
    std::int16_t s = 0;
    // NaN becomes silence; the rest is clamped first, as converting an out-of-range float is
    // undefined.
    if (!std::isnan(f)) s = static_cast<std::int16_t>(std::fmax(-32768.0f, std::fmin(32767.0f, f)));
    return Frame{s, s};
}

void NellymoserDecoder::reset() {
    if (Cursor* c = source_->cursor()) c->set_position(0);
    block_.clear_overlap();
}

void NellymoserDecoder::seek_to_sample_frame(std::uint32_t frame) {
    Cursor* c = source_->cursor();
    reset();
    if (!c) {
        advance_by(frame);
        return;
    }
    // What a rewound decoder yields: the rest of the current block, then the
    // blocks from the first.
    std::size_t rest = frame_pos_ < BLOCK_SAMPLES ? BLOCK_SAMPLES - frame_pos_ : 0;
    if (frame < rest) {
        frame_pos_ += frame;
        return;
    }
    // From a new decoder, frame 1000 leaves m = 744: block 2, sample 232. Block 1 is decoded
    // first, and its overlap is all that block 2 needs from the past.
    std::size_t m = frame - rest;
    std::size_t block = m / BLOCK_SAMPLES;
    std::size_t whole_blocks = c->len() / BLOCK_BYTES;
    if (block >= whole_blocks) {
        c->set_position(c->len());
        // Marks the block as spent, so next() tries to read at the end and gives nothing.
        frame_pos_ = BLOCK_SAMPLES;
        return;
    }
    if (block > 0) {
        c->set_position((block - 1) * BLOCK_BYTES);
        decode_next_block();
    }
    decode_next_block();
    frame_pos_ = m % BLOCK_SAMPLES;
}

}  // namespace pennon_core::backend::audio
