#include "core/avm2/outside_growth.hpp"

#include "memory/script_growth.hpp"

namespace pennon_core::avm2 {

bool admit_outside_block(std::uint64_t bytes) {
    // Blocks under this come a step of the run's count at a time.
    constexpr std::uint64_t kAskFrom = std::uint64_t{4} << 20;
    if (bytes < kAskFrom) return true;
    return pennon_memory::admits_script_block(bytes, "a script's objects");
}

}  // namespace pennon_core::avm2
