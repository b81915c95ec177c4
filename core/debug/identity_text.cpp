#include "core/debug/identity_text.hpp"

#include <cstdint>

#include <fmt/format.h>

namespace pennon_core {

std::string identity_text(const void* address) {
    return fmt::format("0x{:x}", reinterpret_cast<std::uintptr_t>(address));
}

}  // namespace pennon_core
