#pragma once
// Test support: a sink that keeps a copy of the last picture it was handed.
#include <cstdint>
#include <vector>

#include "video/backend.hpp"

namespace video_test {

struct Capture final : pennon_video::PictureSink {
    void take(const pennon_video::BitmapView& p) override {
        ++calls;
        data.assign(p.data.begin(), p.data.end());
        width = p.width;
        height = p.height;
    }
    int calls = 0;
    std::vector<std::uint8_t> data;
    std::uint32_t width = 0, height = 0;
};

}  // namespace video_test
