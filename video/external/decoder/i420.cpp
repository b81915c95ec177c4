/*
 * Turns a strided I420 picture into one run of bytes, Y then U then V with no gaps between rows,
 * and passes a view of it to a picture sink. hand_over_i420 has pack_i420 fill the caller's buffer
 * first and then builds the view on it, so the buffer must stay unchanged while the sink reads.
 */
#include "video/external/decoder/i420.hpp"

namespace pennon_video_external::decoder {

void pack_i420(const StridedI420& p, std::vector<std::uint8_t>& scratch) {
    const int w = p.width;
    const int h = p.height;
    scratch.clear();
    if (h > 0 && w > 0 && p.planes[0] && p.planes[1] && p.planes[2]) {
        // Odd sizes round up: 5 by 3 luma samples have 3 by 2 chroma samples, so 15 + 2 * 6 = 27
        // bytes are reserved.
        const std::size_t cw = (static_cast<std::size_t>(w) + 1) / 2;
        const std::size_t ch = (static_cast<std::size_t>(h) + 1) / 2;
        scratch.reserve(static_cast<std::size_t>(w) * h + 2 * cw * ch);
        for (int r = 0; r < h; ++r) {
            const std::uint8_t* row = p.planes[0] + static_cast<std::ptrdiff_t>(r) * p.luma_stride;
            scratch.insert(scratch.end(), row, row + w);
        }
        for (int plane = 1; plane <= 2; ++plane)
            for (std::size_t r = 0; r < ch; ++r) {
                const std::uint8_t* row = p.planes[plane] + static_cast<std::ptrdiff_t>(r) * p.chroma_stride;
                scratch.insert(scratch.end(), row, row + cw);
            }
    }
    const auto width = static_cast<std::uint32_t>(w > 0 ? w : 0);
    const auto height = static_cast<std::uint32_t>(h > 0 ? h : 0);
    // Fills up with zeros when nothing was copied, so a picture with a null plane still has the
    // length its size calls for.
    scratch.resize(pennon_video::BitmapView::expected_length(width, height, pennon_render::BitmapFormat::Yuv420p), 0);
}

void hand_over_i420(const StridedI420& p, std::vector<std::uint8_t>& scratch, pennon_video::PictureSink& sink) {
    pack_i420(p, scratch);
    const auto width = static_cast<std::uint32_t>(p.width > 0 ? p.width : 0);
    const auto height = static_cast<std::uint32_t>(p.height > 0 ? p.height : 0);
    sink.take(pennon_video::BitmapView{scratch, width, height, pennon_render::BitmapFormat::Yuv420p});
}

}  // namespace pennon_video_external::decoder
