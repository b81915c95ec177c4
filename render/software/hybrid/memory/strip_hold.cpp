/*
 * Counts the backends that hold strips short in one process-wide counter, and sets the short flags
 * of the strip and shape caches from whether that count is above zero.
 */
#include "render/software/hybrid/memory/strip_hold.hpp"

#include "base/log.hpp"
#include "render/shape_keep.hpp"
#include "render/software/hybrid/memory/counts.hpp"
#include "render/software/strip/strip_cache.hpp"

namespace pennon_render_software::hybrid {

namespace {
constinit std::atomic<std::int32_t> kShortRenderers{0};
constexpr std::string_view kStripHoldTarget = "pennon_render_software::hybrid";
}  // namespace

std::int32_t short_renderers() noexcept { return kShortRenderers.load(); }

void StripHold::hold_strips_short(bool hold) {
    // Only a change counts, so a repeated call, or the destructor after an earlier release, leaves
    // the counter balanced.
    if (hold != short_hold_) {
        short_hold_ = hold;
        if (hold) {
            count_up(kShortRenderers);
        } else if (count_down(kShortRenderers) == 1) {
            PENNON_INFO(kStripHoldTarget,
                        "Shape strips and shapes kept across frames again: no renderer finds memory short");
        }
    }
    const bool any = kShortRenderers.load() > 0;
    strip_cache::set_short(any);
    const bool was = pennon_render::shape_cache::SHORT.exchange(any);
    // Kept shapes are released only on the step from not short to short; a second holder finds the
    // flag already set.
    if (any && !was) pennon_render::shape_cache::release();
}

}  // namespace pennon_render_software::hybrid
