// The policy operations of the hybrid renderer that the GPU side takes part
// in: the CPU renderer answers, and the GPU side adds its own when it exists.
#include "render/filters.hpp"
#include "render/gpu/device/descriptors.hpp"
#include "render/gpu/device/unverified.hpp"
#include "render/software/hybrid/hybrid_backend.hpp"
#include "render/software/hybrid/memory/sheds.hpp"
#include "render/software/hybrid/twins/twin.hpp"

namespace pennon_render_software::hybrid {

void HybridRenderBackend::set_resizing(bool resizing) {
    cpu_->set_resizing(resizing);
    if (gpu_.side) gpu_.side->renderer->set_resizing(resizing);
}

void HybridRenderBackend::set_partial_redraw(bool on) {
    choices_.partial_redraw = on;
    cpu_->set_partial_redraw(on);
    if (gpu_.side) gpu_.side->renderer->set_partial_redraw(on);
}

void HybridRenderBackend::note_skipped_frame() {
    frame_.skipped = true;
    memory_->skipped_frame(memory_frame(pennon_platform::now()));
    machine_.os_memory = memory_->os().os_memory();
    work_warm_up();
    if (frame_.drew_on_gpu && gpu_.side) {
        gpu_.side->renderer->note_skipped_frame();
        return;
    }
    cpu_->note_skipped_frame();
    show_drawn();
    note_cpu_time();
}

bool HybridRenderBackend::is_filter_supported(const pennon_render::Filter& filter) const {
    // A kernel the CPU side compiled does nothing there; every other filter is
    // drawn by the side that draws the frame.
    if (const auto* shader = std::get_if<pennon_render::ShaderFilter>(&filter.value))
        return !compiled_on_cpu(shader->shader);
    return true;
}

bool HybridRenderBackend::is_short_of_memory() const {
    return cpu_->is_short_of_memory() || (gpu_.side && gpu_.side->renderer->is_short_of_memory());
}

bool HybridRenderBackend::memory_is_short() const {
    ShortFacts facts;
    facts.os_memory = memory_->os().os_memory();
    facts.side_exists = gpu_.side.has_value();
    return short_signals(memory_->figures(pennon_platform::now()), memory_->policy(), facts);
}

// The player's collector and caches ask this every frame: the interface's
// answer (always tight) made the collector pay its whole debt at once.
bool HybridRenderBackend::memory_is_tight() const { return router_.memory_tight() || memory_is_short(); }

bool HybridRenderBackend::draws_same_as_last(const pennon_render::CommandList& commands) const {
    if ((router_.side() == Side::Gpu) != frame_.drew_on_gpu || frame_.redraw_whole || frame_.whole_frames_left != 0)
        return false;
    if (show_.window_target != nullptr && show_.window_target->needs_whole()) return false;
    if (gpu_.device && gpu_.device->lost->load()) return false;
    if (router_.side() == Side::Gpu) {
        if (!gpu_.side || !kept_commands_) return false;
        return *kept_commands_ == commands;
    }
    return cpu_->draws_same_as_last(commands);
}

pennon_render::RedrawStats HybridRenderBackend::take_redraw_stats() {
    auto stats = cpu_->take_redraw_stats();
    if (!gpu_.side) return stats;
    const auto more = gpu_.side->renderer->take_redraw_stats();
    for (int i = 0; i < pennon_render::RedrawStats::kReasons; ++i) stats.reasons[i] += more.reasons[i];
    stats.invalidated += more.invalidated;
    stats.mostly_changed_frames += more.mostly_changed_frames;
    stats.cheaper_whole_frames += more.cheaper_whole_frames;
    stats.other_whole_frames += more.other_whole_frames;
    stats.partly_frames += more.partly_frames;
    stats.unchanged_frames += more.unchanged_frames;
    stats.skipped_frames += more.skipped_frames;
    stats.partly_fraction_sum += more.partly_fraction_sum;
    stats.partly_rect_sum += more.partly_rect_sum;
    return stats;
}

bool HybridRenderBackend::keeps_cache_texture(const pennon_render::BitmapHandle& handle) const {
    SoftBitmap* bitmap = as_soft_bitmap(handle);
    return bitmap != nullptr && bitmap->has_gpu();
}

bool HybridRenderBackend::draws_meshes() const { return !raster_off_ && router_.side() == Side::Gpu; }

bool HybridRenderBackend::scrolls_caches() const {
    if (!gpu_.side) return true;
    // Left unverified on this family: caches are drawn again instead of scrolled.
    return !gpu_.side->descriptors->unverified().cache_scrolling;
}

std::optional<std::uint64_t> HybridRenderBackend::cache_texture_limit() const {
    if (raster_off_ || !gpu_.device) return std::nullopt;
    return gpu_.device->limits.max_texture_dimension_2d;
}

}  // namespace pennon_render_software::hybrid
