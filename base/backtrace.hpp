#pragma once
// Call stacks of the current thread, for panics and crash records.
#include <span>
#include <string>
#include <vector>

namespace pennon {

// Return addresses of the calling thread's stack, innermost first, leaving out
// `skip` frames above the caller.
std::vector<void*> capture_backtrace(int skip = 0, int max_frames = 64);

// One line a frame: "  #3 0x55d0c3a1f2b4 pennon::panic(std::basic_string_view<...>) + 0x2f"
// (names demangled where the symbols allow).
std::string format_backtrace(std::span<void* const> frames);

}  // namespace pennon
