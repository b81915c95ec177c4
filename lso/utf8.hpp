#pragma once
// Strict UTF-8 validation (no overlong forms, no surrogates, nothing past U+10FFFF).
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace lso_codec {

bool valid_utf8(std::string_view bytes);

}  // namespace lso_codec
