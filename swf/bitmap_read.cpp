// Bitmap, video and binary data definition tags.
#include "base/try.hpp"
#include "swf/read.hpp"
#include "swf/types/bitmap.hpp"

namespace swf::read {

// Decodes the bodies of bitmap, video and binary tags, field by field in stored order, each
// starting with a 16-bit id. Payload bytes are passed on as stored, with no image or video
// decoding here. The free function is a separate step that joins shared JPEG tables to one image's
// data in a new buffer.
std::vector<std::uint8_t> jpeg_with_tables(std::optional<types::ByteView> tables, types::ByteView jpeg_data) {
    std::vector<std::uint8_t> out;
    if (tables && tables->size() >= 2) {
        // A JPEG stream ends with a two-byte end marker and starts with a two-byte start marker.
        // Dropping the tables' last two bytes and the image's first two leaves one continuous
        // stream: 100 bytes of tables and 500 of image give 98 + 498 = 596.
        auto head = tables->first(tables->size() - 2);
        auto tail = jpeg_data.size() >= 2 ? jpeg_data.subspan(2) : types::ByteView();
        out.reserve(head.size() + tail.size());
        out.insert(out.end(), head.begin(), head.end());
        out.insert(out.end(), tail.begin(), tail.end());
    } else {
        out.assign(jpeg_data.begin(), jpeg_data.end());
    }
    return out;
}

Result<types::DefineBits> Reader::read_define_bits() {
    types::DefineBits b;
    b.id = PENNON_TRY(read_u16());
    b.jpeg_data = read_to_end();
    return b;
}

Result<types::DefineBits> Reader::read_define_bits_jpeg_2() { return read_define_bits(); }

Result<types::DefineBitsJpeg3> Reader::read_define_bits_jpeg_3(std::uint8_t version) {
    types::DefineBitsJpeg3 b;
    b.version = version;
    b.id = PENNON_TRY(read_u16());
    auto alpha_offset = PENNON_TRY(read_u32());
    if (version >= 4) b.deblocking = PENNON_TRY(read_u16());
    // The offset serves as the length of the image data, counted from here, after the deblocking
    // field. With 300, the next 300 bytes are the image and whatever follows is alpha.
    b.data = PENNON_TRY(read_slice(alpha_offset));
    b.alpha_data = read_to_end();
    return b;
}

Result<types::DefineBitsLossless> Reader::read_define_bits_lossless(std::uint8_t version) {
    types::DefineBitsLossless b;
    b.version = version;
    b.id = PENNON_TRY(read_u16());
    auto format = PENNON_TRY(read_u8());
    b.width = PENNON_TRY(read_u16());
    b.height = PENNON_TRY(read_u16());
    switch (format) {
        // Only this format stores an extra byte, between the height and the data, so it must be
        // consumed before the rest is taken.
        case 3: b.format = {types::BitmapFormat::Kind::ColorMap8, PENNON_TRY(read_u8())}; break;
        case 4: b.format = {types::BitmapFormat::Kind::Rgb15, 0}; break;
        case 5: b.format = {types::BitmapFormat::Kind::Rgb32, 0}; break;
        default: return std::unexpected(Error::invalid_data("Invalid bitmap format."));
    }
    b.data = read_to_end();
    return b;
}

Result<types::DefineVideoStream> Reader::read_define_video_stream() {
    types::DefineVideoStream v;
    v.id = PENNON_TRY(read_u16());
    v.num_frames = PENNON_TRY(read_u16());
    v.width = PENNON_TRY(read_u16());
    v.height = PENNON_TRY(read_u16());
    auto flags = PENNON_TRY(read_u8());
    auto codec = PENNON_TRY(read_u8());
    // Checked before the cast below, so the enum only receives 0 or 2 to 7.
    if (codec == 1 || codec > 7) return std::unexpected(Error::invalid_data("Invalid video codec."));
    // Bits 1 to 3 hold the deblocking value and bit 0 the smoothing flag: flags 0x07 give
    // deblocking 3, smoothed.
    std::uint8_t deblocking = (flags >> 1) & 0x07;
    if (deblocking > 5) return std::unexpected(Error::invalid_data("Invalid video deblocking value."));
    v.codec = static_cast<types::VideoCodec>(codec);
    v.deblocking = static_cast<types::VideoDeblocking>(deblocking);
    v.is_smoothed = (flags & 0x01) != 0;
    return v;
}

Result<types::VideoFrame> Reader::read_video_frame() {
    types::VideoFrame f;
    f.stream_id = PENNON_TRY(read_u16());
    f.frame_num = PENNON_TRY(read_u16());
    f.data = read_to_end();
    return f;
}

Result<types::DefineBinaryData> Reader::read_define_binary_data() {
    types::DefineBinaryData d;
    d.id = PENNON_TRY(read_u16());
    PENNON_TRY(read_u32());  // reserved
    d.data = read_to_end();
    return d;
}

}  // namespace swf::read
