/*
 * Reads the fixed fields at the head of an MPEG audio frame or an ID3v2 tag, so that a caller can
 * step through a byte stream by length. The header parsed from a frame's first four bytes then
 * tells where a summary tag would sit in that same frame. Nothing is kept between calls.
 */
#include "core/audio/mp3_frame.hpp"

#include <cstring>

namespace pennon_core::backend::audio::mp3 {

namespace {

// Kilobits per second by [MPEG 1 or not][layer - 1][index].
constexpr std::uint16_t kBitrates[2][3][15] = {
    {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
     {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
     {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}},
    {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}},
};

constexpr std::uint32_t kRates[3] = {44100, 48000, 32000};  // MPEG 1; halved for 2, quartered for 2.5

}  // namespace

std::optional<FrameHeader> parse_header(std::span<const std::uint8_t> at) {
    if (at.size() < 4 || at[0] != 0xFF || (at[1] & 0xE0) != 0xE0) return std::nullopt;
    const unsigned version_bits = (at[1] >> 3) & 3;  // 0: 2.5, 1: reserved, 2: 2, 3: 1
    const unsigned layer_bits = (at[1] >> 1) & 3;    // 0: reserved, 1: III, 2: II, 3: I
    const unsigned bitrate_index = at[2] >> 4;
    const unsigned rate_index = (at[2] >> 2) & 3;
    // Past this check the indexes stay inside both tables, layer is 1 to 3 and sample_rate is not
    // zero for the divisions below.
    if (version_bits == 1 || layer_bits == 0 || bitrate_index == 0 || bitrate_index == 15 || rate_index == 3)
        return std::nullopt;
    FrameHeader h;
    h.version = version_bits == 3 ? 1 : version_bits == 2 ? 2 : 3;
    h.layer = static_cast<std::uint8_t>(4 - layer_bits);
    h.crc = (at[1] & 1) == 0;
    h.sample_rate = kRates[rate_index] >> (h.version - 1);
    h.channels = (at[3] >> 6) == 3 ? 1 : 2;
    h.bitrate = 1000u * kBitrates[h.version == 1 ? 0 : 1][h.layer - 1][bitrate_index];
    const std::uint32_t bitrate = h.bitrate;
    const std::uint32_t padding = (at[2] >> 1) & 1;
    if (h.layer == 1) {
        h.samples = 384;
        h.bytes = (12 * bitrate / h.sample_rate + padding) * 4;
    } else {
        const bool half = h.layer == 3 && h.version != 1;
        h.samples = half ? 576 : 1152;
        // The factor is the frame's samples over 8. At 128000 bit/s and 44100 Hz, 144 gives 417
        // bytes, or 418 with padding.
        h.bytes = (half ? 72 : 144) * bitrate / h.sample_rate + padding;
    }
    return h;
}

bool is_summary_frame(const FrameHeader& header, std::span<const std::uint8_t> frame) {
    if (header.layer != 3) return false;
    const std::size_t side = header.version == 1 ? (header.channels == 1 ? 17 : 32) : (header.channels == 1 ? 9 : 17);
    // Header, optional CRC, then side information: 36 for MPEG 1 stereo without a CRC, 21 for
    // mono.
    const std::size_t xing = 4 + (header.crc ? 2 : 0) + side;
    auto tag_at = [&](std::size_t offset, const char* tag) {
        return frame.size() >= offset + 4 && std::memcmp(frame.data() + offset, tag, 4) == 0;
    };
    return tag_at(xing, "Xing") || tag_at(xing, "Info") || tag_at(4 + 32, "VBRI");
}

std::uint32_t id3v2_length(std::span<const std::uint8_t> at) {
    if (at.size() < 10 || at[0] != 'I' || at[1] != 'D' || at[2] != '3') return 0;
    std::uint32_t size = 0;
    for (int i = 6; i < 10; ++i) {
        if (at[i] & 0x80) return 0;  // not a synchsafe size: not a tag
        // Seven bits a byte, high byte first: 00 00 02 01 is 2 * 128 + 1 = 257, so the result is
        // 267, or 277 with a footer.
        size = (size << 7) | at[i];
    }
    const bool footer = at[5] & 0x10;
    return 10 + size + (footer ? 10 : 0);
}

}  // namespace pennon_core::backend::audio::mp3
