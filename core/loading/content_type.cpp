/*
 * Names content types and finds a body's type by comparing its first bytes with known signatures.
 */
#include "core/loading/content_type.hpp"

#include <cstring>

namespace pennon_loading {

std::string_view content_type_text(ContentType t) {
    // Indexed by the enum's value, so the order must follow ContentType, with Unknown last.
    constexpr std::string_view texts[] = {"SWF", "JPEG", "JPEG-XR", "PNG", "GIF", "Unknown"};
    return texts[static_cast<std::size_t>(t)];
}

std::string_view content_type_name(ContentType t) {
    constexpr std::string_view names[] = {"Swf", "Jpeg", "JpegXr", "Png", "Gif", "Unknown"};
    return names[static_cast<std::size_t>(t)];
}

namespace {

// A body shorter than the prefix doesn't match. Literal prefixes are measured up to their first
// zero byte, so none may contain one.
bool starts(std::span<const std::uint8_t> b, std::string_view prefix) {
    return b.size() >= prefix.size() && std::memcmp(b.data(), prefix.data(), prefix.size()) == 0;
}

}  // namespace

ContentType sniff_content(std::span<const std::uint8_t> b) {
    for (std::string_view swf : {"FWS", "CWS", "ZWS", "CFX", "GFX"})
        if (starts(b, swf)) return ContentType::Swf;
    if (starts(b, "\xFF\xD8")) return ContentType::Jpeg;
    if (starts(b, "II\xBC\x01")) return ContentType::JpegXr;
    // An end-of-image marker ahead of the start marker still counts as JPEG.
    if (starts(b, "\xFF\xD9\xFF\xD8")) return ContentType::Jpeg;
    if (starts(b, "\x89PNG\r\n\x1A\n")) return ContentType::Png;
    if (starts(b, "GIF89a") || starts(b, "GIF87a")) return ContentType::Gif;
    return ContentType::Unknown;
}

}  // namespace pennon_loading
