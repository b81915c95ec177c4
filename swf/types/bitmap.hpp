#pragma once
// Bitmap, video and binary data definition tags. Byte views borrow the tag body.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace swf::types {

using ByteView = std::span<const std::uint8_t>;

// DefineBits and DefineBitsJpeg2.
struct DefineBits {
    std::uint16_t id = 0;
    ByteView jpeg_data;
};

// DefineBitsJpeg3 (version 3) and DefineBitsJpeg4 (version 4).
struct DefineBitsJpeg3 {
    std::uint16_t id = 0;
    std::uint8_t version = 3;
    std::uint16_t deblocking = 0;  // version 4 only; read and not used
    ByteView data;
    ByteView alpha_data;
};

struct BitmapFormat {
    enum class Kind : std::uint8_t { ColorMap8, Rgb15, Rgb32 };
    Kind kind = Kind::Rgb32;
    std::uint8_t num_colors = 0;  // ColorMap8: the stored colour-table size
    friend constexpr bool operator==(const BitmapFormat&, const BitmapFormat&) = default;
};

struct DefineBitsLossless {
    std::uint8_t version = 1;
    std::uint16_t id = 0;
    BitmapFormat format;
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    ByteView data;  // zlib
};

enum class VideoCodec : std::uint8_t {
    None = 0,
    H263 = 2,
    ScreenVideo = 3,
    Vp6 = 4,
    Vp6WithAlpha = 5,
    ScreenVideoV2 = 6,
    H264 = 7,
};

enum class VideoDeblocking : std::uint8_t { UseVideoPacketValue, None, Level1, Level2, Level3, Level4 };

struct DefineVideoStream {
    std::uint16_t id = 0;
    std::uint16_t num_frames = 0;
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    bool is_smoothed = false;
    VideoDeblocking deblocking = VideoDeblocking::UseVideoPacketValue;
    VideoCodec codec = VideoCodec::None;
};

struct VideoFrame {
    std::uint16_t stream_id = 0;
    std::uint16_t frame_num = 0;
    ByteView data;
};

struct DefineBinaryData {
    std::uint16_t id = 0;
    ByteView data;
};

}  // namespace swf::types

namespace swf::read {

// The JPEG data of a DefineBits completed with the movie's tables: the tables
// without their end marker, then the data without its start marker. Without
// tables (or tables under 2 bytes), the data alone.
std::vector<std::uint8_t> jpeg_with_tables(std::optional<types::ByteView> tables, types::ByteView jpeg_data);

}  // namespace swf::read
