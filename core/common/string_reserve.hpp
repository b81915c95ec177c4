#pragma once
// Address space for a script string grown by appends past a mebibyte: one
// mapping as long as the longest string can be, whose pages cost memory only
// once written. The string grows in place to the mapping's end, so no buffer
// it outgrew waits for the collector (a script's run keeps every string it
// made until the run ends).
#include <cstddef>

namespace pennon_common::avm_string::reserved {

// A mapping of `bytes`, or null when the system refuses it (an address
// space limit).
void* reserve(std::size_t bytes) noexcept;
// The bytes of the mapping at `p`; 0 when `p` is no mapping made here.
std::size_t size_of(const void* p) noexcept;
// Unmaps `p` when it is a mapping made here; false otherwise.
bool release(void* p) noexcept;

// At least `bytes` of zeros, read-only, whose pages cost no memory: what a
// string reads as when the memory to make its text whole is refused, until
// its script ends. A larger one is mapped as needed and none is unmapped,
// since any may still be read; null when the system refuses the mapping.
const void* zeros(std::size_t bytes) noexcept;

}  // namespace pennon_common::avm_string::reserved
