/*
 * Raw bytes become 16-bit frames here, by direct conversion for PCM and through a 256-entry table
 * for G.711. Skipping and seeking are arithmetic on the byte position, which works only when the
 * source exposes a cursor. Without one, skipping goes to the base class, and a reset or seek
 * leaves the source where it is.
 */
#include "core/audio/pcm.hpp"

namespace pennon_core::backend::audio {

namespace {

// 128 is silence; full scale maps to full scale.
std::int16_t from_u8(std::uint8_t u) { return static_cast<std::int16_t>((static_cast<int>(u) - 128) * 256); }
// The bytes are joined as an int and then narrowed, so FF FF becomes 65535 and then -1, whatever
// the host's byte order.
std::int16_t from_le16(const std::uint8_t* b) { return static_cast<std::int16_t>(b[0] | (b[1] << 8)); }

// Moves the cursor; a source that is not a cursor cannot be repositioned.
void set_position(ByteSource& source, std::size_t pos) {
    if (Cursor* c = source.cursor()) c->set_position(pos);
}

}  // namespace

std::optional<Frame> PcmDecoder::next() {
    // Four bytes hold the largest frame, 16-bit stereo; frame_bytes() must not exceed this.
    std::uint8_t b[4];
    std::size_t n = frame_bytes();
    // A part frame at the end counts as the end, so no frame is built from missing bytes.
    if (!source_->read_exact(std::span(b, n))) return std::nullopt;
    Frame f;
    if (is_16_bit_) {
        f.left = from_le16(b);
        f.right = is_stereo_ ? from_le16(b + 2) : f.left;
    } else {
        f.left = from_u8(b[0]);
        f.right = is_stereo_ ? from_u8(b[1]) : f.left;
    }
    return f;
}

// Returns how many of the n frames could not be skipped. With 10 bytes left of 16-bit stereo and n
// = 5, two whole frames are passed, the last 2 bytes are dropped and 3 is returned.
std::size_t PcmDecoder::advance_by(std::size_t n) {
    if (Cursor* c = source_->cursor()) {
        // A position beyond the end counts as no frames left; the unsigned subtraction would wrap
        // otherwise.
        std::size_t whole = c->position() <= c->len() ? (c->len() - c->position()) / frame_bytes() : 0;
        std::size_t k = std::min(n, whole);
        c->set_position(c->position() + k * frame_bytes());
        if (k == n) return 0;
        // The last part frame is consumed, as a read would.
        c->set_position(c->len());
        return n - k;
    }
    return Decoder::advance_by(n);
}

void PcmDecoder::reset() { set_position(*source_, 0); }

void PcmDecoder::seek_to_sample_frame(std::uint32_t frame) {
    set_position(*source_, static_cast<std::size_t>(frame) * frame_bytes());
}

// The XOR undoes the inversion of alternate bits; then bit 7 set means positive, bits 4-6 give the
// segment and bits 0-3 the step. Byte 0xD5 becomes 0x80 and gives 8, the smallest positive value;
// 0xAA becomes 0xFF and gives (240 + 264) << 6 = 32256.
std::int16_t alaw_to_linear(std::uint8_t a) {
    int x = a ^ 0x55;
    int t = (x & 0x0F) * 16;
    int seg = (x & 0x70) / 16;
    if (seg == 0) t += 8;
    else if (seg == 1) t += 0x108;
    else t = (t + 0x108) << (seg - 1);
    return static_cast<std::int16_t>((x & 0x80) ? t : -t);
}

// The bits are stored inverted, and the bias 0x84 is added before the shift and taken off after
// it. Byte 0xFF gives 0; byte 0x00 gives 132 - (252 << 7) = -32124.
std::int16_t ulaw_to_linear(std::uint8_t u) {
    int x = static_cast<std::uint8_t>(~u);
    int t = (((x & 0x0F) * 8) + 0x84) << ((x & 0x70) / 16);
    return static_cast<std::int16_t>((x & 0x80) ? 0x84 - t : t - 0x84);
}

namespace {
// One table per expansion function, filled on the first call and then shared by the decoders; the
// language makes that first initialization thread-safe.
template <std::int16_t (*F)(std::uint8_t)>
const std::array<std::int16_t, 256>& table() {
    static const std::array<std::int16_t, 256> t = [] {
        std::array<std::int16_t, 256> out{};
        for (int i = 0; i < 256; ++i) out[i] = F(static_cast<std::uint8_t>(i));
        return out;
    }();
    return t;
}
}  // namespace

G711Decoder::G711Decoder(std::unique_ptr<ByteSource> source, Law law)
    : source_(std::move(source)), table_(law == Law::A ? &table<alaw_to_linear>() : &table<ulaw_to_linear>()) {}

std::optional<Frame> G711Decoder::next() {
    std::uint8_t b;
    if (source_->read(std::span(&b, 1)) == 0) return std::nullopt;
    std::int16_t s = (*table_)[b];
    return Frame{s, s};
}

// One byte is one frame, so no part frame can remain: with 5 bytes left and n = 8 the result is 3.
std::size_t G711Decoder::advance_by(std::size_t n) {
    if (Cursor* c = source_->cursor()) {
        std::size_t left = c->position() <= c->len() ? c->len() - c->position() : 0;
        std::size_t k = std::min(n, left);
        c->set_position(c->position() + k);
        return n - k;
    }
    return Decoder::advance_by(n);
}

void G711Decoder::reset() { set_position(*source_, 0); }
void G711Decoder::seek_to_sample_frame(std::uint32_t frame) { set_position(*source_, frame); }

}  // namespace pennon_core::backend::audio
