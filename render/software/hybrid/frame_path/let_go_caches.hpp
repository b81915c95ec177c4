#pragma once
// The cache bitmaps whose CPU pixels were let go because the GPU holds their
// pictures, after each GPU frame that drew them. Frames leaving the GPU lose
// them all, so that the next frame draws them again on the CPU.
#include <cstdint>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "render/bitmap_handle.hpp"

namespace pennon_render_software::hybrid {

class LetGoCaches {
public:
    // A cache the GPU frame drew: its CPU pixels go, and a cache without them
    // is listed once (one the GPU drew again after it was lost has none
    // either); answers whether it was listed now. At lengths that are powers
    // of two from 256 on, the dead entries go first.
    bool let_go_after_frame(const pennon_render::BitmapHandle& handle, std::uint64_t side_id);
    // Pixels and bytes of the live caches let go of after frames.
    std::pair<std::uint64_t, std::uint64_t> held() const;
    // Empties the list, marking every live cache lost (its GPU copy dropped);
    // answers how many were.
    std::size_t lose();
    bool empty() const { return let_go_.empty(); }
    std::size_t size() const { return let_go_.size(); }

private:
    struct LetGo {
        std::weak_ptr<pennon_render::BitmapHandleImpl> bitmap;
        std::uint64_t side_id = 0;
    };
    std::vector<LetGo> let_go_;
    std::set<std::weak_ptr<pennon_render::BitmapHandleImpl>, std::owner_less<>> listed_;
};

}  // namespace pennon_render_software::hybrid
