#pragma once
// What the player's library keeps about the BitmapData it draws: the render
// frame counter, the BitmapData with textures (let go when short of GPU memory)
// and the movie bitmaps whose decoded pixels can be let go (SourcePixels).
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "core/bitmap/bitmap_data.hpp"
#include "platform/clock.hpp"

namespace pennon_bitmap {

// A list of weak BitmapData pruned as it outgrows max(64, 2 x its live count).
class WeakBitmapList {
public:
    // `keep` decides which live entries survive a pruning.
    template <class Keep>
    void add(const BitmapData& bd, Keep keep) {
        if (entries_.size() >= std::max<std::size_t>(64, 2 * live_)) {
            std::erase_if(entries_, [&](const std::weak_ptr<BitmapRawData>& w) {
                auto d = w.lock();
                return !d || !keep(*d);
            });
            live_ = entries_.size();
        }
        entries_.push_back(bd.weak());
    }
    std::vector<std::weak_ptr<BitmapRawData>>& entries() { return entries_; }
    std::size_t size() const { return entries_.size(); }
    std::size_t live_count() const { return live_; }

private:
    std::vector<std::weak_ptr<BitmapRawData>> entries_;
    std::size_t live_ = 0;
};

class SourcePixels {
public:
    // The player's clock, so that tests can drive it.
    using Clock = pennon_platform::MonotonicClock;
    // Listed the first time it is drawn with a source.
    void track(const BitmapData& bd);
    // Under memory pressure, at most once an interval (1 s when the renderer is
    // short of memory, 10 s when memory is tight or shed): lets go of decoded
    // pixels not needed since the previous look. The bytes freed.
    std::uint64_t look(const pennon_render::MemoryPolicy& renderer, std::uint32_t frame_counter, Clock::time_point now);
    std::size_t size() const { return list_.size(); }
    std::size_t live_count() const { return list_.live_count(); }

private:
    WeakBitmapList list_;
    std::optional<std::pair<Clock::time_point, std::uint32_t>> last_look_;
};

class IdleTextures {
public:
    // Listed the first time it is drawn with a texture.
    void track(const BitmapData& bd);
    // While the renderer is short of memory and 180 renders have passed: lets go
    // of the textures of bitmaps not drawn in the last 180. The bytes freed.
    std::uint64_t release(const pennon_render::MemoryPolicy& renderer, std::uint32_t frame_counter);
    std::size_t size() const { return list_.size(); }

private:
    WeakBitmapList list_;
};

struct BitmapTracking {
    // Counts renders; a drawn BitmapData keeps the count of its last draw.
    std::uint32_t render_frame = 0;
    SourcePixels source_pixels;
    IdleTextures idle_textures;
};

}  // namespace pennon_bitmap
