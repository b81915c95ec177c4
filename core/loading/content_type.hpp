#pragma once
// What a loaded body is: decided from its first bytes alone.
#include <cstdint>
#include <span>
#include <string_view>

namespace pennon_loading {

enum class ContentType : std::uint8_t { Swf, Jpeg, JpegXr, Png, Gif, Unknown };
std::string_view content_type_text(ContentType t);  // "SWF", "JPEG-XR", ...
std::string_view content_type_name(ContentType t);  // "Swf", "JpegXr", ...

ContentType sniff_content(std::span<const std::uint8_t> bytes);

inline bool is_image(ContentType t) {
    return t == ContentType::Jpeg || t == ContentType::JpegXr || t == ContentType::Png || t == ContentType::Gif;
}

}  // namespace pennon_loading
