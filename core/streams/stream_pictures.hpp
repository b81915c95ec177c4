#pragma once
// A NetStream's last decoded frame, shared by the stream and the Video
// objects attached to it.
#include <optional>
#include <string>

#include "core/display/video_object.hpp"

namespace pennon_streams {

class StreamPictures final : public pennon_display::NetStreamPictures {
public:
    std::optional<std::pair<std::uint32_t, std::uint32_t>> decoded_size() const override {
        if (!frame) return std::nullopt;
        return std::pair{frame->width, frame->height};
    }
    std::optional<pennon_render::BitmapInfo> picture() const override { return frame; }
    std::string source_url() const override { return url; }

    std::optional<pennon_render::BitmapInfo> frame;
    std::string url;
};

}  // namespace pennon_streams
