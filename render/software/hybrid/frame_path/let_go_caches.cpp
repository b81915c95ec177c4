/*
 * Takes the CPU pixels from bitmaps after a GPU frame and remembers those bitmaps through weak
 * references, so the list keeps none of them alive. A vector holds the entries and a set answers
 * whether a bitmap is already among them; the two change together, and lose() empties both before
 * it hands the bitmaps to lose_all.
 */
#include "render/software/hybrid/frame_path/let_go_caches.hpp"

#include <algorithm>
#include <bit>

#include "render/software/bitmaps/soft_bitmap.hpp"
#include "render/software/hybrid/memory/cache_list.hpp"

namespace pennon_render_software::hybrid {

bool LetGoCaches::let_go_after_frame(const pennon_render::BitmapHandle& handle, std::uint64_t side_id) {
    auto* soft = dynamic_cast<SoftBitmap*>(handle.get());
    if (soft == nullptr) return false;
    soft->let_go();
    if (soft->pixels_kind() != 0) return false;
    const std::weak_ptr<pennon_render::BitmapHandleImpl> weak = handle;
    if (listed_.contains(weak)) return false;
    const std::size_t n = let_go_.size();
    // Sweeping only at lengths 256, 512, 1024 and so on spares the other calls a walk over the
    // list.
    if (n >= 256 && std::has_single_bit(n)) {
        std::erase_if(let_go_, [&](const LetGo& e) {
            if (!e.bitmap.expired()) return false;
            // The set orders by owner, not by address, so an expired reference still finds its
            // entry.
            listed_.erase(e.bitmap);
            return true;
        });
    }
    listed_.insert(weak);
    let_go_.push_back({weak, side_id});
    return true;
}

std::pair<std::uint64_t, std::uint64_t> LetGoCaches::held() const {
    std::uint64_t pixels = 0;
    std::uint64_t bytes = 0;
    for (const auto& e : let_go_) {
        auto held = e.bitmap.lock();
        auto* soft = held ? dynamic_cast<SoftBitmap*>(held.get()) : nullptr;
        if (soft == nullptr) continue;
        const std::uint64_t p = std::uint64_t{soft->width()} * soft->height();
        pixels += p;
        bytes += p * 4;
    }
    return {pixels, bytes};
}

std::size_t LetGoCaches::lose() {
    listed_.clear();
    std::vector<std::weak_ptr<pennon_render::BitmapHandleImpl>> all;
    for (auto& e : std::exchange(let_go_, {})) all.push_back(std::move(e.bitmap));
    return lose_all(all);
}

}  // namespace pennon_render_software::hybrid
