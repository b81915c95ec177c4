#pragma once
// Strict UTF-8 (no overlong forms, no surrogates, nothing past U+10FFFF): the
// one check every reader of outside text uses.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace pennon_wstr {

// What the bytes at one position hold: `valid` is the length of the well-formed
// sequence there (1 for ASCII), or 0 when it is ill-formed; then `skip` is the
// length of its maximal ill-formed subpart (at least 1), the unit one
// replacement character stands for. `at` is below bytes.size().
struct Utf8Step {
    std::size_t valid = 0;
    std::size_t skip = 0;
};
Utf8Step utf8_step(std::string_view bytes, std::size_t at) noexcept;

// Whether the bytes are well-formed UTF-8.
bool is_valid_utf8(std::string_view bytes) noexcept;

// The length of the longest well-formed prefix: bytes.size() when it all is.
std::size_t utf8_valid_up_to(std::string_view bytes) noexcept;

}  // namespace pennon_wstr
