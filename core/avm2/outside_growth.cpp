/*
 * Puts large allocations made for a script through the memory limits before they happen. Both
 * functions let requests under 4 MiB through without asking, and report a refusal by their return
 * value, so the caller has to turn it into the script's error.
 */
#include "core/avm2/outside_growth.hpp"

#include <new>

#include "memory/alloc_admission.hpp"
#include "memory/script_growth.hpp"

namespace pennon_core::avm2 {

bool admit_outside_block(std::uint64_t bytes) {
    // Blocks under this come a step of the run's count at a time.
    constexpr std::uint64_t kAskFrom = std::uint64_t{4} << 20;
    if (bytes < kAskFrom) return true;
    return pennon_memory::admits_script_block(bytes, "a script's objects");
}

std::optional<pennon_common::avm_string::AvmString> admitted_concat(pennon_gc::Mutation& mc,
                                                                    pennon_common::avm_string::AvmString left,
                                                                    pennon_common::avm_string::AvmString right) {
    using pennon_common::avm_string::AvmString;
    constexpr std::uint64_t kAskFrom = std::uint64_t{4} << 20;
    constexpr const char* kWhat = "a script's text";
    // An append into room its buffer holds asks nothing (0 bytes).
    const std::uint64_t bytes = AvmString::concat_allocation(left, right);
    if (bytes < kAskFrom) {
        // An empty result here is the join's own failure, passed on unchanged.
        auto joined = AvmString::concat_checked(mc, left, right);
        return joined ? std::optional(*joined) : std::nullopt;
    }
    // Both checks must admit the buffer, and the second is not asked once the first refuses.
    if (!pennon_memory::admits_script_block(bytes, kWhat) ||
        !pennon_memory::alloc_admission::admits_weighed(bytes, pennon_memory::alloc_admission::Kind::Working, kWhat))
        return std::nullopt;
    // Admission does not guarantee that the allocator succeeds, so a failed allocation is noted
    // and gives the same empty result as a refusal.
    try {
        auto joined = AvmString::concat_checked(mc, left, right);
        return joined ? std::optional(*joined) : std::nullopt;
    } catch (const std::bad_alloc&) {
        (void)pennon_memory::alloc_admission::note_alloc_failed();
        return std::nullopt;
    }
}

}  // namespace pennon_core::avm2
