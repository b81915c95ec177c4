#pragma once
// MPEG audio frame headers (layers I to III, MPEG 1, 2 and 2.5): what a frame
// holds and how long it is, so a byte stream can be cut into the whole frames
// the decoder takes one at a time.
#include <cstdint>
#include <optional>
#include <span>

namespace pennon_core::backend::audio::mp3 {

struct FrameHeader {
    std::uint32_t sample_rate = 0;
    std::uint32_t bytes = 0;    // the whole frame, header included
    std::uint32_t bitrate = 0;  // bits per second
    std::uint16_t samples = 0;  // per channel
    std::uint8_t channels = 0;
    std::uint8_t layer = 0;    // 1 to 3
    std::uint8_t version = 0;  // 1, 2, or 3 for MPEG 2.5
    bool crc = false;

    // Frames of one stream keep these; only the channel mode may change.
    bool same_stream(const FrameHeader& o) const {
        return sample_rate == o.sample_rate && layer == o.layer && version == o.version;
    }
};

// The header of the four bytes at `at`; none for a reserved field, a free
// bitrate (whose length only the next header tells) or a missing sync word.
std::optional<FrameHeader> parse_header(std::span<const std::uint8_t> at);

// A Xing, Info or VBRI frame: an encoder's summary of the stream, in the
// place of its first frame, with no sound of its own.
bool is_summary_frame(const FrameHeader& header, std::span<const std::uint8_t> frame);

// The length of an ID3v2 tag at the start of `at` (0 when none); `at` needs
// its first 10 bytes.
std::uint32_t id3v2_length(std::span<const std::uint8_t> at);

}  // namespace pennon_core::backend::audio::mp3
