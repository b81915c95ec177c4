#include "core/audio/adpcm.hpp"

#include <algorithm>

#include "base/panic.hpp"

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

constexpr std::uint32_t kPacketFrames = 4095;

// (step >> (n-1)) plus step >> (n-2-i) for every set magnitude bit i.
inline std::uint32_t sample_delta(std::uint32_t step, std::uint32_t magnitude, std::uint32_t n) {
    std::uint32_t delta = step >> (n - 1);
    for (std::uint32_t i = 0; i + 2 <= n; ++i)
        if (magnitude & (1u << i)) delta += step >> (n - 2 - i);
    return delta;
}

}  // namespace

std::expected<std::unique_ptr<AdpcmDecoder>, adpcm::Error> AdpcmDecoder::make(std::unique_ptr<ByteSource> source,
                                                                              bool is_stereo,
                                                                              std::uint16_t sample_rate) {
    std::unique_ptr<AdpcmDecoder> d(new AdpcmDecoder(std::move(source), is_stereo, sample_rate));
    if (!d->start()) return std::unexpected(adpcm::Error{});
    return d;
}

bool AdpcmDecoder::start() {
    std::uint8_t b;
    if (source_->read(std::span(&b, 1)) == 0) return false;
    code_bits_ = (b >> 6) + 2u;
    acc_ = b & 0x3F;
    nbits_ = 6;
    channels_[0] = channels_[1] = Channel{};
    packet_pos_ = 0;
    return true;
}

bool AdpcmDecoder::read_bits(std::uint32_t n, std::uint32_t& out) {
    while (nbits_ < n) {
        std::uint8_t b;
        if (source_->read(std::span(&b, 1)) == 0) return false;
        acc_ = (acc_ << 8) | b;
        nbits_ += 8;
    }
    nbits_ -= n;
    out = (acc_ >> nbits_) & ((1u << n) - 1);
    acc_ &= (1u << nbits_) - 1;
    return true;
}

std::optional<Frame> AdpcmDecoder::next() {
    if (packet_pos_ == 0) {
        for (std::uint32_t c = 0; c < num_channels_; ++c) {
            std::uint32_t sample, index;
            if (!read_bits(16, sample) || !read_bits(6, index)) return std::nullopt;
            channels_[c].sample = static_cast<std::int16_t>(sample);
            channels_[c].step_index = static_cast<std::int16_t>(index);
        }
    }
    packet_pos_ = static_cast<std::uint16_t>((packet_pos_ + 1) % kPacketFrames);
    const std::int8_t* adjust = ADPCM_INDEX_ADJUST[code_bits_ - 2];
    std::uint32_t magnitude_mask = (1u << (code_bits_ - 1)) - 1;
    for (std::uint32_t c = 0; c < num_channels_; ++c) {
        Channel& ch = channels_[c];
        std::uint32_t step = ADPCM_STEP_SIZES[ch.step_index];
        std::uint32_t code;
        if (!read_bits(code_bits_, code)) return std::nullopt;
        std::uint32_t magnitude = code & magnitude_mask;
        std::int32_t delta = static_cast<std::int32_t>(sample_delta(step, magnitude, code_bits_));
        std::int32_t s = ch.sample;
        s = (code >> (code_bits_ - 1)) ? std::max(s - delta, -32768) : std::min(s + delta, 32767);
        ch.sample = static_cast<std::int16_t>(s);
        ch.step_index = static_cast<std::int16_t>(std::clamp(ch.step_index + adjust[magnitude], 0, 88));
    }
    return num_channels_ == 2 ? Frame{channels_[0].sample, channels_[1].sample}
                              : Frame{channels_[0].sample, channels_[0].sample};
}

void AdpcmDecoder::reset() {
    Cursor* c = source_->cursor();
    if (!c) return;
    c->set_position(0);
    if (!start()) pennon::panic("Existing valid decoder should be valid when recreated");
}

void AdpcmDecoder::seek_to_sample_frame(std::uint32_t frame) {
    reset();
    Cursor* c = source_->cursor();
    if (!c) {
        advance_by(frame);
        return;
    }
    std::uint64_t packet = frame / kPacketFrames;
    if (packet > 0) {
        std::uint64_t packet_bits = num_channels_ * (22u + kPacketFrames * code_bits_);
        std::uint64_t bit = 2 + packet * packet_bits;
        std::uint64_t byte = bit / 8;
        c->set_position(static_cast<std::size_t>(std::min<std::uint64_t>(byte, c->len())));
        acc_ = 0;
        nbits_ = 0;
        if (std::uint32_t skip = bit % 8; skip != 0) {
            std::uint32_t drop;
            read_bits(skip, drop);
        }
        packet_pos_ = 0;
    }
    advance_by(frame % kPacketFrames);
}

std::expected<std::unique_ptr<AdpcmBlockDecoder>, adpcm::Error> AdpcmBlockDecoder::make(
    std::unique_ptr<BlockSource> blocks, bool is_stereo, std::uint16_t sample_rate) {
    std::unique_ptr<ByteSource> first = blocks->next_block();
    if (!first) first = std::make_unique<Cursor>(std::shared_ptr<const void>(), std::span<const std::uint8_t>());
    auto decoder = AdpcmDecoder::make(std::move(first), is_stereo, sample_rate);
    if (!decoder) return std::unexpected(decoder.error());
    return std::unique_ptr<AdpcmBlockDecoder>(
        new AdpcmBlockDecoder(std::move(blocks), std::move(*decoder), is_stereo, sample_rate));
}

std::optional<Frame> AdpcmBlockDecoder::next() {
    if (auto f = current_->next()) return f;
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
    std::uint32_t first = ((block[0] & 0x3Fu) << 10) | (block[1] << 2) | (block[2] >> 6);
    if (first != 0) return false;
    if (is_stereo && (block[3] != 0 || block[4] != 0)) return false;
    auto decoder = AdpcmDecoder::make(std::make_unique<Cursor>(std::shared_ptr<const void>(), block), is_stereo, 44100);
    if (!decoder) return false;
    bool any = false;
    while (auto f = (*decoder)->next()) {
        if (f->left != 0 || (is_stereo && f->right != 0)) return false;
        any = true;
    }
    return any;
}

}  // namespace pennon_core::backend::audio
