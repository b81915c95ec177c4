#pragma once
// The error of one AVM1 action: an incomplete header (opcode 0) or a payload
// that ran past the end of its block (the action's opcode).
#include <fmt/core.h>

#include <cstdint>
#include <string>

#include "swf/error.hpp"

namespace swf::error {

struct Avm1ParseError {
    std::uint8_t opcode = 0;
    UnexpectedEof source;

    bool is_header_error() const { return opcode < 0x80; }
    std::string to_string() const;
    friend bool operator==(const Avm1ParseError&, const Avm1ParseError&) = default;
};

// The package error carrying it ("Error parsing AVM1 bytecode: ...").
Error to_swf_error(const Avm1ParseError& e);

}  // namespace swf::error

template <>
struct fmt::formatter<swf::error::Avm1ParseError> {
    constexpr auto parse(fmt::format_parse_context& ctx) { return ctx.begin(); }
    template <class Ctx>
    auto format(const swf::error::Avm1ParseError& e, Ctx& ctx) const {
        return fmt::format_to(ctx.out(), "{}", e.to_string());
    }
};
