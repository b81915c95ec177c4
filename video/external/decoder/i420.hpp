#pragma once
// Both H.264 decoders hand out strided I420 planes; the render core takes one
// tightly packed Yuv420p picture.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "video/backend.hpp"

namespace pennon_video_external::decoder {

struct StridedI420 {
    const std::uint8_t* planes[3] = {nullptr, nullptr, nullptr};
    std::ptrdiff_t luma_stride = 0;
    std::ptrdiff_t chroma_stride = 0;
    int width = 0;
    int height = 0;
};

// Packs the picture into out (its old contents dropped).
void pack_i420(const StridedI420& picture, std::vector<std::uint8_t>& out);
// Packs the picture into scratch and gives the sink a view of it.
void hand_over_i420(const StridedI420& picture, std::vector<std::uint8_t>& scratch, pennon_video::PictureSink& sink);

}  // namespace pennon_video_external::decoder
