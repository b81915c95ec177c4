#pragma once
// The VP6 core's error kinds.
#include <cstdint>
#include <string_view>

namespace vp6_core {

enum class DecoderError : std::uint8_t {
    NoFrame,
    AllocError,
    TryAgain,
    InvalidData,
    ChecksumError,
    ShortData,
    MissingReference,
    NotImplemented,
    Bug,
};

std::string_view decoder_error_name(DecoderError e);

}  // namespace vp6_core
