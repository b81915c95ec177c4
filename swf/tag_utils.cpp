/*
 * Builds the message text of the tag walker's errors and holds its log calls, so the decode_tags
 * template can log without its header including base/log.hpp.
 */
#include "swf/tag_utils.hpp"

#include "base/log.hpp"

namespace swf::tag_utils {
namespace {
constexpr const char* kTagUtilsTarget = "pennon_core::tag_utils";
}

std::string Error::to_string() const {
    // Gives an empty string when the payload holds a reader error, where std::get would throw.
    auto text = [&]() -> std::string {
        if (auto* s = std::get_if<std::string>(&payload_)) return *s;
        return {};
    };
    switch (kind_) {
        // std::get throws on the wrong alternative; both ways to make an InvalidSwf error store a
        // swf::Error, so the access holds.
        case Kind::InvalidSwf: return fmt::format("Couldn't read SWF: {}", std::get<swf::Error>(payload_));
        case Kind::InvalidBitmap: return fmt::format("Couldn't register bitmap: {}", text());
        case Kind::InvalidFont: return fmt::format("Couldn't register font: {}", text());
        case Kind::PreloadVideoIntoInvalidCharacter:
            return fmt::format("Attempted to preload video frames into non-video character {}", id_);
        case Kind::IOError: return fmt::format("IO Error: {}", text());
        case Kind::InvalidSwfUrl: return "Invalid SWF url";
    }
    return {};
}

namespace detail {

void log_truncated() { PENNON_ERROR(kTagUtilsTarget, "Unexpected EOF when reading tag"); }

void log_unknown(std::uint16_t code) { PENNON_WARN(kTagUtilsTarget, "Unknown tag code: {}", code); }

void log_handler_error(TagCode code, const Error& e) {
    PENNON_ERROR(kTagUtilsTarget, "Error running definition tag: {}, got {}", tag_code_name(code), e);
}

}  // namespace detail
}  // namespace swf::tag_utils
