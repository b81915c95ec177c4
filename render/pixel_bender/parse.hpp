#pragma once
// Reads Pixel Bender bytecode into a kernel. No header is required and
// records come in any order.
#include "render/pixel_bender/shader.hpp"

#include <cstdint>
#include <expected>
#include <span>
#include <string>

namespace pennon_pixel_bender {

struct PixelBenderParsingError {
    enum class Kind : std::uint8_t {
        InvalidConditionalRegisterKind,
        IncompatibleRegisterKinds,
        UnsupportedRegisterKinds,
        MissingOutputParameter,
        Io,
        Utf8,
        Malformed,  // bytes the format gives no meaning
    };
    Kind kind = Kind::Io;
    std::string detail;
    std::string text() const;
};

std::expected<PixelBenderShader, PixelBenderParsingError> parse_shader(std::span<const std::uint8_t> bytes);

PixelBenderReg read_dst_reg(std::uint16_t field, std::uint8_t mask);

}  // namespace pennon_pixel_bender
