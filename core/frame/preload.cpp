/*
 * Gives the root clip its preload step and, once that has finished, gives each loader one, all
 * drawing on the same limit. Queued actions run at the end either way.
 */
#include "core/frame/preload.hpp"

#include "base/log.hpp"

namespace pennon_core {

std::uint32_t progress_bytes_loaded(const RootBytes& b) noexcept {
    if (b.total == 0) return 0;
    // Multiplied in 64 bits before dividing: 50 of 200 loaded with 1000 compressed gives 250.
    const std::uint64_t v = std::uint64_t{b.compressed_total} * b.loaded / b.total;
    return v > UINT32_MAX ? UINT32_MAX : static_cast<std::uint32_t>(v);
}

bool preload(PreloadServices& s, ExecutionLimit& limit) {
    bool done = true;
    bool root_done = true;
    if (s.has_root_clip()) {
        const RootBytes before = s.root_bytes();
        root_done = s.preload_root(limit);
        const RootBytes after = s.root_bytes();
        // Progress needs an unfinished root on both sides of the step, so the step that completes
        // it sends none.
        if (s.root_has_loader_info() && before.loaded != before.total && after.loaded != after.total)
            s.dispatch_progress(progress_bytes_loaded(after), after.compressed_total);
        done = root_done;
    }
    if (root_done) {
        const std::size_t n = s.loader_count();
        for (std::size_t i = 0; i < n; ++i) {
            auto result = s.preload_loader(i, limit);
            if (!result) continue;
            // A failed loader is logged and leaves the result alone.
            if (!*result) {
                PENNON_ERROR("pennon_core::player", "Error encountered while preloading movie: {}", result->error());
                continue;
            }
            done = done && **result;
        }
    }
    s.run_actions();
    return done;
}

}  // namespace pennon_core
