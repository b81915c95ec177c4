#pragma once
// Reads and validates the bytes of one AGAL program.

#include "render/agal_ir/agal_types.hpp"

#include <cstdint>
#include <expected>
#include <span>

namespace agal_ir {

std::expected<AgalProgram, AgalError> parse_bytecode(std::span<const std::uint8_t> bytes);

}  // namespace agal_ir
