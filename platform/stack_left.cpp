#include "platform/stack_left.hpp"

#include <cstdint>
#include <optional>

#include "platform/thread.hpp"

namespace pennon_platform {

std::size_t stack_left() {
    // Asking the system is slow for the main thread (it reads the memory map), so each thread asks once.
    thread_local const std::optional<StackBounds> bounds = current_thread_stack();
    if (!bounds) return SIZE_MAX;
    char here;
    auto sp = reinterpret_cast<std::uintptr_t>(&here);
    if (sp <= bounds->low || sp > bounds->high) return SIZE_MAX;
    return sp - bounds->low;
}

}  // namespace pennon_platform
