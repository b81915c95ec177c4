#pragma once
// Shared-object file writer.
#include <cstdint>
#include <expected>
#include <vector>

#include "lso/lso.hpp"

namespace lso_codec::write {

// The file's bytes; also stores the computed length into lso.header.length.
std::expected<std::vector<std::uint8_t>, Error> write_to_bytes(Lso& lso);

}  // namespace lso_codec::write
