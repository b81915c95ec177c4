/*
 * Puts bitmap cache entries in an order where each texture is drawn before it is read, rescales
 * command lists in place, and holds the backend members that report on or skip a frame. For the
 * order, an index from texture identity to entry gives every entry a depth, one more than the
 * deepest earlier entry it draws, and a stable sort on those depths follows. The backend members
 * share the record of the last redraw and the flag that demands a whole one: a skipped frame
 * clears the record, and changing the partial redraw setting raises the flag.
 */
#include "render/gpu/frame_queries.hpp"
#include "render/gpu/view_target.hpp"

#include "base/panic.hpp"
#include "render/damage/drawn_frame.hpp"
#include "render/gpu/gpu_backend.hpp"
#include "render/gpu/gpu_texture.hpp"
#include "render/gpu/partial_redraw.hpp"
#include "render/gpu/picture_target.hpp"
#include "render/gpu/spare_textures.hpp"

#include <algorithm>
#include <iterator>
#include <optional>
#include <utility>

namespace pennon_render_gpu {

using namespace pennon_render;
namespace wgpu = pennon_webgpu;

namespace {

// Panics on a handle that is not a GPU texture, so the index built from these identities has one
// pair for each entry.
std::uint64_t texture_identity(const BitmapHandle& handle) {
    auto* t = gpu_texture_of(handle.get());
    if (!t) pennon::panic("A bitmap cache of the GPU renderer is not one of its textures");
    return wgpu::texture_id(t->texture);
}

// Texture identities with the entry drawn into each (the last such entry where
// several are), sorted: a frame's lookup costs no allocation per entry.
class EntryIndex {
public:
    explicit EntryIndex(const std::vector<BitmapCacheEntry>& entries) {
        pairs_.reserve(entries.size());
        for (std::size_t i = 0; i < entries.size(); ++i) pairs_.emplace_back(texture_identity(entries[i].handle), i);
        std::sort(pairs_.begin(), pairs_.end());
    }
    // The search key pairs the identity with the largest index, so upper_bound lands just past the
    // last pair of that identity. With pairs (7,0), (7,3), (9,1), looking up 7 lands on (9,1), and
    // the pair before it gives entry 3. When the identity is absent, the pair before belongs to
    // another texture or does not exist.
    std::optional<std::size_t> find(std::uint64_t id) const {
        auto it = std::upper_bound(pairs_.begin(), pairs_.end(), std::pair{id, SIZE_MAX});
        if (it == pairs_.begin() || std::prev(it)->first != id) return std::nullopt;
        return std::prev(it)->second;
    }

private:
    std::vector<std::pair<std::uint64_t, std::size_t>> pairs_;
};

// Raises `depth` past every earlier entry whose texture the list draws; false
// when it draws its own or a later entry's texture.
bool depth_of(const CommandList& list, const EntryIndex& entry_of, const std::vector<std::uint32_t>& depths,
              std::size_t self, std::uint32_t& depth) {
    // Reads the depths of entries before `self`, which must be final already; the caller fills
    // them in ascending order. `depth` may be an element of `depths` itself, since the element at
    // `self` is not read here.
    for (const auto& command : list.commands()) {
        bool orderable = true;
        std::visit(
            [&](const auto& c) {
                using C = std::decay_t<decltype(c)>;
                if constexpr (std::is_same_v<C, cmd::RenderBitmap>) {
                    auto* t = gpu_texture_of(c.bitmap.get());
                    if (!t) return;  // another kind of bitmap plays no part in the order
                    const auto at = entry_of.find(wgpu::texture_id(t->texture));
                    if (!at) return;
                    // A texture of this entry or of a later one has no settled depth yet, so no
                    // order can be promised and the whole walk gives up.
                    if (*at >= self) orderable = false;
                    else depth = std::max(depth, depths[*at] + 1);
                } else if constexpr (std::is_same_v<C, cmd::Blend>) {
                    if (c.commands) orderable = depth_of(*c.commands, entry_of, depths, self, depth);
                } else if constexpr (std::is_same_v<C, cmd::RenderAlphaMask>) {
                    if (c.maskee) orderable = depth_of(*c.maskee, entry_of, depths, self, depth);
                    if (orderable && c.mask) orderable = depth_of(*c.mask, entry_of, depths, self, depth);
                }
            },
            command);
        if (!orderable) return false;
    }
    return true;
}

// `by` stands on the left, so it acts on what the matrix has already mapped, and the translation
// is scaled along with the rest.
void scale_matrix(Matrix& m, const Matrix& by) { m = by * m; }

}  // namespace

std::vector<BitmapCacheEntry> in_drawing_order(std::vector<BitmapCacheEntry> entries) {
    if (entries.empty()) return entries;
    const EntryIndex entry_of(entries);
    std::vector<std::uint32_t> depths(entries.size(), 0);
    // Nothing has been moved when this gives up, so the entries go back exactly as they came. If
    // the middle one of three entries draws the first one's texture, the depths are 0, 1, 0 and
    // the final order is first, third, second.
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (!depth_of(entries[i].commands, entry_of, depths, i, depths[i])) return entries;
    // Entries that draw no other entry keep their order.
    if (std::is_sorted(depths.begin(), depths.end())) return entries;
    std::vector<std::size_t> order(entries.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Stability is what keeps the input order among entries of equal depth.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return depths[a] < depths[b]; });
    std::vector<BitmapCacheEntry> out;
    out.reserve(entries.size());
    // The order names each index once, so no entry is read again after being moved from.
    for (std::size_t i : order) out.push_back(std::move(entries[i]));
    return out;
}

// Works in place and adds up: a second call scales the list a second time. Command kinds not named
// below are left as they are.
void scale_commands(CommandList& commands, const Matrix& by) {
    for (auto& command : commands.commands()) {
        std::visit(
            [&](auto& c) {
                using C = std::decay_t<decltype(c)>;
                if constexpr (std::is_same_v<C, cmd::RenderBitmap>) {
                    scale_matrix(c.transform.matrix, by);
                    c.smoothing = true;  // a bitmap drawn smaller is always smoothed
                } else if constexpr (std::is_same_v<C, cmd::RenderStage3D> || std::is_same_v<C, cmd::RenderShape>) {
                    scale_matrix(c.transform.matrix, by);
                } else if constexpr (std::is_same_v<C, cmd::RenderAlphaMask>) {
                    if (c.maskee) scale_commands(*c.maskee, by);
                    if (c.mask) scale_commands(*c.mask, by);
                } else if constexpr (std::is_same_v<C, cmd::DrawRect> || std::is_same_v<C, cmd::DrawLine> ||
                                     std::is_same_v<C, cmd::DrawLineRect>) {
                    scale_matrix(c.matrix, by);
                } else if constexpr (std::is_same_v<C, cmd::Blend>) {
                    if (c.commands) scale_commands(*c.commands, by);
                    // Invalid bounds carry no rectangle to map, so they stay as they are.
                    if (damage::is_valid(c.bounds)) c.bounds = by * c.bounds;
                }
            },
            command);
    }
}

template <class T>
RedrawRegions GpuRenderBackend<T>::redraw_regions() const {
    RedrawRegions out;
    out.regions = last_regions_;
    out.count = static_cast<std::uint32_t>(last_regions_.size());
    // Kind 2 and kind 0 both give false here; after a skipped frame the region list is empty as
    // well.
    out.whole = last_regions_kind_ == 1;
    return out;
}

template <class T>
LastRegions GpuRenderBackend<T>::last_redraw() const {
    return {last_regions_, viewport_.width, viewport_.height, last_regions_kind_};
}

template <class T>
bool GpuRenderBackend<T>::draws_same_as_last(const CommandList& commands) const {
    // Recorded ahead of the early returns, so the question counts as asked whatever the answer is.
    same_asked_ = true;
    // A pending whole redraw has to reach the screen, even when the commands are equal.
    if (draw_whole_) return false;
    // The kept drawn frame takes precedence; the plain command list is compared when there is no
    // such frame.
    if (last_drawn_) return damage::draws_same(last_drawn_->frame.entries, commands.commands());
    if (last_commands_) {
        const auto& a = last_commands_->commands();
        const auto& b = commands.commands();
        // The sizes must match first, because std::equal reads as many commands from the second
        // list as the first one has.
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), commands_equal);
    }
    return false;
}

template <class T>
void GpuRenderBackend<T>::note_skipped_frame() {
    spare_textures_->end_frame_keeping(30, spare_texture_cap());
    // A skipped frame takes its own slot in the ring with zero bytes, which pushes out the oldest
    // count just as a drawn frame would. After the last slot it wraps to slot 0.
    empty_texture_slot_ = (empty_texture_slot_ + 1) % empty_texture_bytes_.size();
    empty_texture_bytes_[empty_texture_slot_] = 0;
    ++redraw_stats_.skipped_frames;
    // From here on last_redraw() reports kind 0 without rectangles, not those of the frame before.
    last_regions_.clear();
    last_regions_kind_ = 0;
}

template <class T>
void GpuRenderBackend<T>::set_partial_redraw(bool on) {
    // No device rule leaves partial redraws unverified yet: asked on is on.
    if (on == partial_redraw_) return;
    // Reached on a real change, so setting the same value again costs no whole redraw.
    partial_redraw_ = on;
    draw_whole_ = true;
    invalidations_ |= reason::kSetting;
}

// The member templates are defined in this source file, so other translation units link against
// these instantiations. A member added above needs a line here, and a new target type needs its
// own use of the macro.
#define PENNON_GPU_QUERY_MEMBERS(T)                                                  \
    template RedrawRegions GpuRenderBackend<T>::redraw_regions() const;              \
    template LastRegions GpuRenderBackend<T>::last_redraw() const;                   \
    template bool GpuRenderBackend<T>::draws_same_as_last(const CommandList&) const; \
    template void GpuRenderBackend<T>::note_skipped_frame();                         \
    template void GpuRenderBackend<T>::set_partial_redraw(bool);
PENNON_GPU_QUERY_MEMBERS(PictureTarget)
PENNON_GPU_QUERY_MEMBERS(ViewTarget)

}  // namespace pennon_render_gpu
