#include "lso/stack.hpp"

#include <cstdint>
#include <optional>

#include "platform/thread.hpp"

namespace lso_codec::detail {

std::size_t free_stack() {
    // Asking the system is slow for the main thread (it reads the memory map), so each thread asks once.
    thread_local const std::optional<pennon_platform::StackBounds> bounds = pennon_platform::current_thread_stack();
    if (!bounds) return SIZE_MAX;
    char here;
    auto sp = reinterpret_cast<std::uintptr_t>(&here);
    if (sp <= bounds->low || sp > bounds->high) return SIZE_MAX;
    return sp - bounds->low;
}

}  // namespace lso_codec::detail
