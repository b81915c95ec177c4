/*
 * Turns SWF ADPCM bits into 16-bit stereo frames. Bytes pass from a ByteSource through in_ into
 * the bit accumulator, decode_run() turns them into runs of up to 1024 frames, and next() hands
 * those out one at a time. start() has to succeed first, since it sets the code size the other
 * steps depend on. Accumulator, packet position and channel state carry over between runs, so a
 * seek restarts them together. The block decoder builds a fresh decoder per block, and the silence
 * test runs one until a nonzero frame turns up.
 */
#include "core/audio/adpcm.hpp"

#include <algorithm>
#include <array>
#include <cstring>

#include "base/panic.hpp"
#include "base/try.hpp"

namespace pennon_core::backend::audio {

namespace {

constexpr std::uint16_t ADPCM_STEP_SIZES[89] = {
    7,    8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,   28,
    31,   34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,  118,
    130,  143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,  494,
    544,  598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878, 2066,
    2272, 2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845, 8630,
    9493, 10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

// Indexed by [bits per code - 2][magnitude].
constexpr std::int8_t ADPCM_INDEX_ADJUST[4][16] = {
    {-1, 2},
    {-1, -1, 2, 4},
    {-1, -1, -1, -1, 2, 4, 6, 8},
    {-1, -1, -1, -1, -1, -1, -1, -1, 1, 2, 4, 6, 8, 10, 13, 16},
};

// A packet: the header frame, then this many coded frames.
constexpr std::uint32_t kPacketCodes = 4095;
// The header frame counts as a frame, so packet n starts at frame n * 4096.
constexpr std::uint32_t kPacketFrames = kPacketCodes + 1;

// (step >> (n-1)) plus step >> (n-2-i) for every set magnitude bit i.
constexpr std::uint32_t sample_delta(std::uint32_t step, std::uint32_t magnitude, std::uint32_t n) {
    // With step 7, magnitude 5 and n = 4 this starts at 7 >> 3 = 0; bit 0 adds 7 >> 2 = 1 and bit
    // 2 adds 7, giving 8.
    std::uint32_t delta = step >> (n - 1);
    for (std::uint32_t i = 0; i + 2 <= n; ++i)
        if (magnitude & (1u << i)) delta += step >> (n - 2 - i);
    return delta;
}

// Per code size, by step index and magnitude: the delta in the low 16 bits and
// the next step index above them, so a code costs one lookup.
using StepTable = std::array<std::uint32_t, 89 * 16>;
// The largest delta, step 32767 with magnitude 15 at 5 bits, is 63483, so it fits the low 16 bits
// and can't spill into the index above.
constexpr StepTable make_step_table(std::uint32_t bits) {
    StepTable t{};
    for (std::uint32_t index = 0; index < 89; ++index)
        for (std::uint32_t m = 0; m < (1u << (bits - 1)); ++m) {
            // The clamp keeps the stored index within the 89 steps, so decode_codes() can use it
            // for the next lookup without a check.
            int next = std::clamp(static_cast<int>(index) + ADPCM_INDEX_ADJUST[bits - 2][m], 0, 88);
            t[index * 16 + m] =
                sample_delta(ADPCM_STEP_SIZES[index], m, bits) | (static_cast<std::uint32_t>(next) << 16);
        }
    return t;
}
constexpr StepTable kStepTables[4] = {make_step_table(2), make_step_table(3), make_step_table(4), make_step_table(5)};

// Bytes read at a time from a source that is not a cursor.
constexpr std::size_t kChunkBytes = 4096;

}  // namespace

std::expected<std::unique_ptr<AdpcmDecoder>, adpcm::Error> AdpcmDecoder::make(std::unique_ptr<ByteSource> source,
                                                                              bool is_stereo,
                                                                              std::uint16_t sample_rate) {
    std::unique_ptr<AdpcmDecoder> d(new AdpcmDecoder(std::move(source), is_stereo, sample_rate));
    if (!d->start()) return std::unexpected(adpcm::Error{});
    return d;
}

// Needs a source with a cursor. A byte past the end gives empty input rather than an error, so the
// next decode simply finds no frame. The code size is left as start() set it, and packet_pos_ = 0
// makes the next bits be read as a packet header.
void AdpcmDecoder::restart_input_at(std::size_t byte) {
    Cursor* c = source_->cursor();
    auto bytes = c->bytes();
    in_ = bytes.subspan(std::min(byte, bytes.size()));
    // The decoder reads the cursor's bytes in place; to the cursor they are all taken.
    c->set_position(bytes.size());
    acc_ = 0;
    nbits_ = 0;
    packet_pos_ = 0;
    run_pos_ = run_len_ = 0;
    channels_[0] = channels_[1] = Channel{};
}

bool AdpcmDecoder::fill() {
    if (source_->cursor()) return false;  // a cursor's bytes are all in in_ from the start
    // Keep what is left, then append from the source.
    std::size_t left = in_.size();
    // Callers come here with less than one header or frame unread, a few bytes at most, so the
    // buffer has room after the leftover.
    if (own_.size() < kChunkBytes) own_.resize(kChunkBytes);
    // in_ may already point into own_, so the ranges can overlap and memcpy would not do.
    if (left > 0) std::memmove(own_.data(), in_.data(), left);
    std::size_t got = source_->read(std::span(own_).subspan(left));
    in_ = std::span<const std::uint8_t>(own_.data(), left + got);
    return got > 0;
}

// Counts held and unread bits together and consumes none, so after a false the same bits are still
// there for a later try.
bool AdpcmDecoder::ensure_bits(std::uint32_t n) {
    while (available_bits() < n)
        if (!fill()) return false;
    return true;
}

bool AdpcmDecoder::start() {
    if (Cursor* c = source_->cursor()) {
        restart_input_at(c->position());
    } else {
        in_ = {};
        acc_ = 0;
        nbits_ = 0;
    }
    if (!ensure_bits(8)) return false;
    std::uint8_t b = in_[0];
    in_ = in_.subspan(1);
    // The top two bits give 2 to 5 bits per code: 0x80 >> 6 is 2, so 4 bits. The low six bits
    // already belong to the first packet header and stay in the accumulator.
    code_bits_ = (b >> 6) + 2u;
    acc_ = b & 0x3F;
    nbits_ = 6;
    channels_[0] = channels_[1] = Channel{};
    packet_pos_ = 0;
    run_pos_ = run_len_ = 0;
    return true;
}

namespace {

// The bit reader's state in locals for the inner loops.
struct Bits {
    std::uint64_t acc;
    std::uint32_t nbits;
    const std::uint8_t* p;
    const std::uint8_t* end;

    // At least 32 bits held, or every byte left taken.
    void refill() {
        // Shifting by 32 loses no unread bits as long as at most 32 are held, which is why callers
        // refill only when they run short.
        if (end - p >= 4) {
            acc = (acc << 32) | (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
                  p[3];
            p += 4;
            nbits += 32;
            return;
        }
        // Near the end of the input bytes go in singly; stopping above 56 held bits keeps the next
        // shift from pushing unread ones out.
        while (p < end && nbits <= 56) {
            acc = (acc << 8) | *p++;
            nbits += 8;
        }
    }
    // n (up to 32) bits that the caller knows are there.
    std::uint32_t take(std::uint32_t n) {
        if (nbits < n) refill();
        nbits -= n;
        // Bits already taken still sit above nbits, and the mask removes them.
        return static_cast<std::uint32_t>(acc >> nbits) & ((1u << n) - 1);
    }
};

}  // namespace

// The caller must have checked that n whole frames are available, as nothing here tests for the
// end. Code size and channel count are template arguments so that the inner loop works with
// constants. Reader and channel state live in locals and are written back at the end; a return
// before that would lose them.
template <std::uint32_t Bits_, std::uint32_t Channels>
void AdpcmDecoder::decode_codes(Frame* out, std::uint32_t n) {
    constexpr std::uint32_t kSign = 1u << (Bits_ - 1);
    constexpr std::uint32_t kFrameBits = Bits_ * Channels;
    const std::uint32_t* table = kStepTables[Bits_ - 2].data();
    Bits b{acc_, nbits_, in_.data(), in_.data() + in_.size()};
    std::int32_t s0 = channels_[0].sample, i0 = channels_[0].step_index;
    std::int32_t s1 = channels_[1].sample, i1 = channels_[1].step_index;
    auto step = [table](std::int32_t& s, std::int32_t& index, std::uint32_t code) {
        // Code 0xD at 4 bits and index 0 has the sign set and magnitude 5: the entry holds delta 8
        // and next index 4, so a sample of 100 becomes 92. The masks also drop stale bits above
        // the code.
        std::uint32_t e = table[index * 16 + (code & (kSign - 1))];
        std::int32_t delta = static_cast<std::int32_t>(e & 0xFFFF);
        s = std::clamp(s + ((code & kSign) ? -delta : delta), -32768, 32767);
        index = static_cast<std::int32_t>(e >> 16);
    };
    for (std::uint32_t f = 0; f < n; ++f) {
        // A frame takes at most 10 bits, so one check covers both channels.
        if (b.nbits < kFrameBits) b.refill();
        b.nbits -= Bits_;
        step(s0, i0, static_cast<std::uint32_t>(b.acc >> b.nbits));
        if constexpr (Channels == 2) {
            b.nbits -= Bits_;
            step(s1, i1, static_cast<std::uint32_t>(b.acc >> b.nbits));
            out[f] = Frame{static_cast<std::int16_t>(s0), static_cast<std::int16_t>(s1)};
        } else {
            out[f] = Frame{static_cast<std::int16_t>(s0), static_cast<std::int16_t>(s0)};
        }
    }
    acc_ = b.acc;
    nbits_ = b.nbits;
    // Drops the bytes the local reader moved into the accumulator, so available_bits() doesn't
    // count them twice.
    in_ = in_.subspan(static_cast<std::size_t>(b.p - in_.data()));
    channels_[0] = Channel{s0, i0};
    channels_[1] = Channel{s1, i1};
}

// A true result means at least one frame is in run_, which next_run() relies on when it reads
// without a check.
bool AdpcmDecoder::decode_run() {
    run_pos_ = run_len_ = 0;
    const std::uint32_t channels = num_channels_;
    if (packet_pos_ == 0) {
        // The header's samples are the packet's first frame.
        if (!ensure_bits(22 * channels)) return false;
        Bits b{acc_, nbits_, in_.data(), in_.data() + in_.size()};
        for (std::uint32_t c = 0; c < channels; ++c) {
            channels_[c].sample = static_cast<std::int16_t>(b.take(16));
            // Six bits give 0 to 63, always inside the step table.
            channels_[c].step_index = static_cast<std::int32_t>(b.take(6));
        }
        acc_ = b.acc;
        nbits_ = b.nbits;
        in_ = in_.subspan(static_cast<std::size_t>(b.p - in_.data()));
        auto left = static_cast<std::int16_t>(channels_[0].sample);
        run_[0] = Frame{left, channels == 2 ? static_cast<std::int16_t>(channels_[1].sample) : left};
        run_len_ = 1;
        packet_pos_ = 1;
    }
    const std::uint32_t frame_bits = code_bits_ * channels;
    // With the header read but no whole code after it, the header's frame is still given.
    // packet_pos_ is then 1, so a later call goes on with codes and doesn't look for another
    // header.
    if (!ensure_bits(frame_bits)) return run_len_ > 0;
    std::uint64_t whole = available_bits() / frame_bits;
    // Stops at the first limit: whole frames on hand, the end of the packet, or room in run_.
    // Right after a header at most 1023 coded frames fit.
    auto n = static_cast<std::uint32_t>(
        std::min<std::uint64_t>({whole, kPacketFrames - packet_pos_, kRunFrames - run_len_}));
    Frame* out = run_ + run_len_;
    // Folds code size and channel count into one number: 4 bits in stereo is 4 * 2 + 2 - 1 = 9.
    switch (code_bits_ * 2 + channels - 1) {
        case 4: decode_codes<2, 1>(out, n); break;
        case 5: decode_codes<2, 2>(out, n); break;
        case 6: decode_codes<3, 1>(out, n); break;
        case 7: decode_codes<3, 2>(out, n); break;
        case 8: decode_codes<4, 1>(out, n); break;
        case 9: decode_codes<4, 2>(out, n); break;
        case 10: decode_codes<5, 1>(out, n); break;
        default: decode_codes<5, 2>(out, n); break;
    }
    run_len_ += n;
    // Reaching 4096 wraps to 0, which makes the next run begin with a header.
    packet_pos_ = static_cast<std::uint16_t>((packet_pos_ + n) % kPacketFrames);
    return true;
}

namespace {
// Built by emplace: GCC then stores the engaged flag as a whole 16-bit word,
// which the return-value load takes straight from the store (a byte store read
// back as a word stalls the pipeline, a large share of a frame's cost here).
std::optional<Frame> some(Frame f) {
    std::optional<Frame> r;
    r.emplace(f);
    return r;
}
}  // namespace

std::optional<Frame> AdpcmDecoder::next() {
    if (run_pos_ < run_len_) return some(run_[run_pos_++]);
    return next_run();
}

std::optional<Frame> AdpcmDecoder::next_run() {
    if (!decode_run()) return std::nullopt;
    return some(run_[run_pos_++]);
}

void AdpcmDecoder::reset() {
    Cursor* c = source_->cursor();
    if (!c) return;
    c->set_position(0);
    // make() accepted this source, so its code-size byte exists and a failure here means a broken
    // invariant.
    if (!start()) pennon::panic("Existing valid decoder should be valid when recreated");
}

void AdpcmDecoder::seek_to_sample_frame(std::uint32_t frame) {
    reset();
    if (!source_->cursor()) {
        advance_by(frame);
        return;
    }
    std::uint64_t packet = frame / kPacketFrames;
    if (packet > 0) {
        std::uint64_t packet_bits = num_channels_ * (22u + kPacketCodes * code_bits_);
        // The 2 is the code size at the very start. For 4-bit mono a packet is 22 + 4095 * 4 =
        // 16402 bits, so frame 5000 lies in packet 1 at bit 16404: byte 2050, with 4 bits to skip.
        std::uint64_t bit = 2 + packet * packet_bits;
        restart_input_at(static_cast<std::size_t>(std::min<std::uint64_t>(bit / 8, SIZE_MAX)));
        if (std::uint32_t skip = bit % 8; skip != 0 && ensure_bits(skip)) {
            Bits b{acc_, nbits_, in_.data(), in_.data() + in_.size()};
            b.take(skip);
            acc_ = b.acc;
            nbits_ = b.nbits;
            in_ = in_.subspan(static_cast<std::size_t>(b.p - in_.data()));
        }
    }
    // Codes build on the sample before them, so the rest of the way is decoded: 904 frames for
    // frame 5000.
    advance_by(frame % kPacketFrames);
}
std::expected<std::unique_ptr<AdpcmBlockDecoder>, adpcm::Error> AdpcmBlockDecoder::make(
    std::unique_ptr<BlockSource> blocks, bool is_stereo, std::uint16_t sample_rate) {
    std::unique_ptr<ByteSource> first = blocks->next_block();
    // An empty cursor stands in for a missing block; AdpcmDecoder::make refuses it, as it has no
    // code-size byte.
    if (!first) first = std::make_unique<Cursor>(std::shared_ptr<const void>(), std::span<const std::uint8_t>());
    auto decoder = PENNON_TRY(AdpcmDecoder::make(std::move(first), is_stereo, sample_rate));
    return std::unique_ptr<AdpcmBlockDecoder>(
        new AdpcmBlockDecoder(std::move(blocks), std::move(decoder), is_stereo, sample_rate));
}

std::optional<Frame> AdpcmBlockDecoder::next() {
    // The frames of a run are handed out here without saving registers; the
    // rest is a call away.
    if (current_->run_pos_ < current_->run_len_) return some(current_->run_[current_->run_pos_++]);
    return next_from_source();
}

// Finishes the current block before asking for another. Blocks that are refused or give no frame
// are skipped. When none is left current_ stays in place, so a later call can pick up a block that
// has arrived since.
std::optional<Frame> AdpcmBlockDecoder::next_from_source() {
    if (auto f = current_->next_run()) return f;
    while (auto block = blocks_->next_block()) {
        auto decoder = AdpcmDecoder::make(std::move(block), is_stereo_, sample_rate_);
        if (!decoder) continue;
        current_ = std::move(*decoder);
        if (auto f = current_->next()) return f;
    }
    return std::nullopt;
}

bool adpcm_block_is_silent(std::span<const std::uint8_t> block, bool is_stereo) {
    if (block.size() < 3 || (is_stereo && block.size() < 6)) return false;
    // The first sample starts after the two code-size bits and so spans three bytes. In stereo the
    // second starts at bit 2 + 22 = 24, exactly byte 3. Testing both here rejects most audible
    // blocks before a decoder is built.
    std::uint32_t first = ((block[0] & 0x3Fu) << 10) | (block[1] << 2) | (block[2] >> 6);
    if (first != 0) return false;
    if (is_stereo && (block[3] != 0 || block[4] != 0)) return false;
    // The cursor doesn't own the bytes, which is enough because the decoder ends with this call.
    // The rate has no effect on the samples.
    auto decoder = AdpcmDecoder::make(std::make_unique<Cursor>(std::shared_ptr<const void>(), block), is_stereo, 44100);
    if (!decoder) return false;
    // The first frame is the header's, zero already; silence needs a coded frame too.
    std::size_t frames = 0;
    while (auto f = (*decoder)->next()) {
        if (f->left != 0 || (is_stereo && f->right != 0)) return false;
        ++frames;
    }
    return frames > 1;
}

}  // namespace pennon_core::backend::audio
