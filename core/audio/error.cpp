/*
 * Turns audio failures into text in two forms: to_string gives a sentence for display, debug gives
 * the variant name with its payload. decoders::Error picks the wording through std::visit, and its
 * MP3 and ADPCM alternatives call the same method on the error they hold, so one message is built
 * in layers. compression_name serves both forms, which therefore show a compression code alike.
 */
#include "core/audio/error.hpp"

#include <fmt/format.h>

namespace pennon_core::backend::audio {

// Returns string literals, so the pointer stays valid for the whole run and must not be freed.
const char* compression_name(swf::types::AudioCompression c) {
    using swf::types::AudioCompression;
    switch (c) {
        case AudioCompression::UncompressedUnknownEndian: return "UncompressedUnknownEndian";
        case AudioCompression::Adpcm: return "Adpcm";
        case AudioCompression::Mp3: return "Mp3";
        case AudioCompression::Uncompressed: return "Uncompressed";
        case AudioCompression::Nellymoser16Khz: return "Nellymoser16Khz";
        case AudioCompression::Nellymoser8Khz: return "Nellymoser8Khz";
        case AudioCompression::Nellymoser: return "Nellymoser";
        case AudioCompression::G711ALawPCM: return "G711ALawPCM";
        case AudioCompression::G711MuLawPCM: return "G711MuLawPCM";
        case AudioCompression::Aac: return "Aac";
        case AudioCompression::Speex: return "Speex";
    }
    // Reached when a raw number cast to the enum matches no enumerator; the result is thus never
    // null.
    return "Unknown";
}

namespace mp3 {
std::string Error::to_string() const {
    switch (kind) {
        case Kind::Library: return fmt::format("Couldn't decode MP3 frame: {}", library_message);
        case Kind::NoDefaultTrack: return "No default track";
        case Kind::InvalidSampleRate: return "Invalid sample rate";
        case Kind::InvalidChannels: return "Invalid channels";
    }
    // Only a kind outside the enumerators gets here, and it gives an empty string.
    return {};
}
std::string Error::debug() const {
    switch (kind) {
        // The :? form quotes and escapes the message, so the text bad frame comes out as
        // Library("bad frame").
        case Kind::Library: return fmt::format("Library({:?})", library_message);
        case Kind::NoDefaultTrack: return "NoDefaultTrack";
        case Kind::InvalidSampleRate: return "InvalidSampleRate";
        case Kind::InvalidChannels: return "InvalidChannels";
    }
    return {};
}
}  // namespace mp3

namespace decoders {

std::string Error::to_string() const {
    // One overload for each alternative of the variant: std::visit does not compile if a new
    // alternative lacks one.
    struct Visit {
        std::string operator()(const InvalidMp3& e) const {
            // The inner text follows the prefix, as in "Couldn't decode MP3: No default track".
            return fmt::format("Couldn't decode MP3: {}", e.error.to_string());
        }
        std::string operator()(const InvalidAac& e) const { return fmt::format("Couldn't decode AAC: {}", e.error); }
        std::string operator()(const InvalidAdpcm& e) const {
            return fmt::format("Couldn't decode ADPCM: {}", e.error.to_string());
        }
        std::string operator()(const UnhandledCompression& e) const {
            return fmt::format("Unhandled compression {}", compression_name(e.compression));
        }
        std::string operator()(const TooManySounds&) const { return "Too many sounds are playing"; }
        std::string operator()(const UnregisteredSound&) const { return "The sound was unregistered"; }
    };
    return std::visit(Visit{}, v);
}

std::string Error::debug() const {
    struct Visit {
        std::string operator()(const InvalidMp3& e) const { return fmt::format("InvalidMp3({})", e.error.debug()); }
        // This payload is a plain string and is quoted here; the MP3 and ADPCM payloads arrive
        // already formatted by their own debug.
        std::string operator()(const InvalidAac& e) const { return fmt::format("InvalidAac({:?})", e.error); }
        std::string operator()(const InvalidAdpcm& e) const { return fmt::format("InvalidAdpcm({})", e.error.debug()); }
        std::string operator()(const UnhandledCompression& e) const {
            return fmt::format("UnhandledCompression({})", compression_name(e.compression));
        }
        std::string operator()(const TooManySounds&) const { return "TooManySounds"; }
        std::string operator()(const UnregisteredSound&) const { return "UnregisteredSound"; }
    };
    return std::visit(Visit{}, v);
}

}  // namespace decoders
}  // namespace pennon_core::backend::audio
