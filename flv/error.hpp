#pragma once
// The error of the FLV reader.
#include <cstdint>
#include <string>

#include <fmt/format.h>  // defines the string formatter's format, which this one calls

namespace flv_reader::error {

enum class Kind : std::uint8_t {
    EndOfData,
    LengthTooLarge,
    InvalidSignature,
    UnknownValueType,
    ShortAudioBlock,
    UnknownAudioFormat,
    UnknownAacPacketType,
    ShortVideoBlock,
    UnknownFrameType,
    UnknownCodec,
    UnknownCommandFrame,
    UnknownAvcPacketType,
    UnknownTagType,
    IoError,
    // Script values nested deeper than the reader follows.
    NestingTooDeep,
    // Script values that run past the end of their tag.
    ShortScriptBlock,
};

struct Error {
    Kind kind = Kind::EndOfData;
    std::uint8_t value = 0;  // the format, type, codec or command the variant carries
    std::string io_message;  // IoError only
    std::string io_kind;     // IoError only

    friend bool operator==(const Error& a, const Error& b) = default;
};

inline Error make(Kind kind, std::uint8_t value = 0) { return Error{kind, value, {}, {}}; }

std::string to_string(const Error& error);

}  // namespace flv_reader::error

template <>
struct fmt::formatter<flv_reader::error::Error> : fmt::formatter<std::string_view> {
    template <class FormatContext>
    typename FormatContext::iterator format(const flv_reader::error::Error& e, FormatContext& ctx) const {
        return fmt::formatter<std::string_view>::format(flv_reader::error::to_string(e), ctx);
    }
};
