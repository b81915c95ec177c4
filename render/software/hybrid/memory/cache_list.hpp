#pragma once
// Every cache bitmap made through the backend, held weakly with the memory
// admission's publication count at its making: the ceiling test counts the
// large ones that could go, and caches past the GPU's texture limit are lost.
#include <cstdint>
#include <memory>
#include <vector>

#include "render/bitmap_handle.hpp"

namespace pennon_render_software {
class SoftBitmap;
}

namespace pennon_render_software::hybrid {

class CacheList {
public:
    // A new cache bitmap; at lengths that are powers of two from 256 on, the
    // dead entries go first (order kept).
    void note_cache(const pennon_render::BitmapHandle& handle, std::uint64_t publication);
    // Pixel bytes of the live cache bitmaps larger than 128 KiB, made before
    // the last publication, whose pixels weren't let go.
    std::uint64_t cache_bytes(std::uint64_t publishes) const;
    // Marks every live cache wider or taller than `limit` lost and drops its
    // GPU copy; answers how many.
    std::size_t lose_past(std::uint32_t limit);
    std::size_t size() const { return made_.size(); }

private:
    struct Made {
        std::weak_ptr<pennon_render::BitmapHandleImpl> bitmap;
        std::uint64_t publication = 0;
    };
    std::vector<Made> made_;
};

// Marks a cache bitmap lost so that the next frame draws it again, and drops
// its GPU copy.
void mark_cache_lost(SoftBitmap& bitmap);

// Empties a list of cache bitmaps whose CPU pixels were let go for the GPU
// side, marking every live one lost; answers how many were.
std::size_t lose_all(std::vector<std::weak_ptr<pennon_render::BitmapHandleImpl>>& caches);

}  // namespace pennon_render_software::hybrid
