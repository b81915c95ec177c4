/*
 * Takes over a finished body and frees it, large ones on a detached thread.
 */
#include "core/loading/body_release.hpp"

#include <system_error>
#include <thread>
#include <utility>

#include "platform/thread.hpp"

namespace pennon_loading {

void release_body(std::vector<std::uint8_t>&& body) {
    std::vector<std::uint8_t> owned = std::move(body);
    // Capacity, not size, is what the free gives back; a small `owned` goes at this return.
    if (owned.capacity() < kReleaseOffThread) return;
    try {
        std::thread([held = std::move(owned)]() mutable {
            (void)pennon_platform::set_current_thread_name("pennon-release");
            std::vector<std::uint8_t>().swap(held);
        }).detach();
    } catch (const std::system_error&) {
        // No thread: `owned` is freed here after all.
    }
}

}  // namespace pennon_loading
