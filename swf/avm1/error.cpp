/*
 * Words one action's failure for messages and wraps a shared, constant copy of it as the package
 * error, keeping the typed source.
 */
#include "swf/avm1/error.hpp"

#include <fmt/format.h>

#include <memory>

#include "swf/avm1/opcode.hpp"

namespace swf::error {

std::string Avm1ParseError::to_string() const {
    if (is_header_error()) return "incomplete action header";
    return fmt::format("unterminated action {}", avm1::opcode_byte_name(opcode));
}

Error to_swf_error(const Avm1ParseError& e) {
    return Error::avm1_parse(std::make_shared<const TypedSource<Avm1ParseError>>(e));
}

}  // namespace swf::error
