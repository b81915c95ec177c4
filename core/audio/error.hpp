#pragma once
// The errors of sound registration, decoding and starting.
#include <fmt/format.h>  // defines the string formatter's format, which this one calls

#include <string>
#include <variant>

#include "swf/types/sound.hpp"

namespace pennon_core::backend::audio {

namespace mp3 {
// What the MP3 adapter reports when it cannot be made.
struct Error {
    enum class Kind : std::uint8_t { Library, NoDefaultTrack, InvalidSampleRate, InvalidChannels };
    Kind kind = Kind::Library;
    std::string library_message;  // for Library

    static Error library(std::string message) { return {Kind::Library, std::move(message)}; }
    std::string to_string() const;
    std::string debug() const;
};
}  // namespace mp3

namespace adpcm {
// The only ADPCM error: a body without its code-size byte.
struct Error {
    std::string to_string() const { return "Invalid ADPCM sound"; }
    std::string debug() const { return "Invalid"; }
};
}  // namespace adpcm

namespace decoders {

struct InvalidMp3 {
    mp3::Error error;
};
struct InvalidAac {
    std::string error;
};
struct InvalidAdpcm {
    adpcm::Error error;
};
struct UnhandledCompression {
    swf::types::AudioCompression compression;
};
struct TooManySounds {};
struct UnregisteredSound {};

struct Error {
    std::variant<InvalidMp3, InvalidAac, InvalidAdpcm, UnhandledCompression, TooManySounds, UnregisteredSound> v;

    // The display text.
    std::string to_string() const;
    // The variant name with its payload's diagnostic form.
    std::string debug() const;
    template <class T>
    bool is() const {
        return std::holds_alternative<T>(v);
    }
};

}  // namespace decoders

// The variant name of a compression code ("Adpcm", "Nellymoser8Khz", ...).
const char* compression_name(swf::types::AudioCompression c);

}  // namespace pennon_core::backend::audio

template <>
struct fmt::formatter<pennon_core::backend::audio::decoders::Error> : fmt::formatter<fmt::string_view> {
    template <class FormatContext>
    typename FormatContext::iterator format(const pennon_core::backend::audio::decoders::Error& e,
                                            FormatContext& ctx) const {
        auto text = e.to_string();
        return fmt::formatter<fmt::string_view>::format(fmt::string_view(text), ctx);
    }
};
