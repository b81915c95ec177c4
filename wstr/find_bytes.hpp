#pragma once
// The first place of a byte needle in a byte haystack. Needles of 2 to 32
// bytes are found by comparing their first and last bytes at 16 places at
// once (SSE2, where the target has it), then the bytes between; others go to
// the C library. find_bytes_plain is the one-place-at-a-time reference.
#include <cstddef>
#include <cstdint>

namespace pennon_wstr {

const uint8_t* find_bytes(const uint8_t* hay, size_t n, const uint8_t* needle, size_t m) noexcept;
const uint8_t* find_bytes_plain(const uint8_t* hay, size_t n, const uint8_t* needle, size_t m) noexcept;

}  // namespace pennon_wstr
