/*
 * Compares the stack position reached so far with the guard's soft line, so the cut-off follows
 * stack use rather than a count of levels.
 */
#include "core/render_display/deep_walk.hpp"

#include <atomic>

#include "base/log.hpp"
#include "core/scripting/stack_guard.hpp"

namespace pennon_render_display {

bool render_too_deep() {
    if (!pennon_core::stack_guard::below_soft_line(pennon_core::stack_guard::position())) return false;
    static std::atomic<bool> said{false};
    // exchange returns the old value, so one thread alone logs.
    if (!said.exchange(true))
        PENNON_WARN("pennon_render_display",
                    "The display list is nested too deeply for the native stack; objects "
                    "below that depth are not drawn");
    return true;
}

}  // namespace pennon_render_display
