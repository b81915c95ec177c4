#pragma once
// Internal: the resolved entry points of an open OpenH264 library.
#include <wels/codec_api.h>

#include <string>
#include <variant>

#include "video/external/decoder/openh264.hpp"

namespace pennon_video_external::decoder::openh264 {

struct OpenH264 {
    void* library = nullptr;
    using CreateDecoder = int (*)(ISVCDecoder**);
    using DestroyDecoder = void (*)(ISVCDecoder*);
    using GetVersion = ::OpenH264Version (*)();
    CreateDecoder create_decoder = nullptr;
    DestroyDecoder destroy_decoder = nullptr;
    GetVersion get_codec_version = nullptr;
    // Every name the table resolves, with the loader's message for a missing one.
    std::string missing;
    OpenH264Version version;
    ~OpenH264();
};

}  // namespace pennon_video_external::decoder::openh264
