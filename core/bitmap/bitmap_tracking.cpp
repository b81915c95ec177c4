/*
 * Frees bitmap memory when the renderer runs short, through two lists of weak references. Drawing
 * a bitmap lists it; look() later asks the listed bitmaps to drop decoded source pixels, and
 * release() asks them to drop textures. Both pass a frame number as the age limit, and both erase
 * entries whose bitmap is gone.
 */
#include "core/bitmap/bitmap_tracking.hpp"

#include "base/log.hpp"
#include "memory/memory_ceiling.hpp"

namespace pennon_bitmap {

void SourcePixels::track(const BitmapData& bd) {
    bd->tracked_ = true;
    list_.add(bd, [](const BitmapRawData& d) { return d.source() != nullptr; });
}

std::uint64_t SourcePixels::look(const pennon_render::MemoryPolicy& renderer, std::uint32_t frame_counter,
                                 Clock::time_point now) {
    std::chrono::seconds interval;
    if (renderer.is_short_of_memory()) {
        interval = std::chrono::seconds(1);
    } else if (renderer.memory_is_tight() || pennon_memory::memory_ceiling::level() > 0) {
        interval = std::chrono::seconds(10);
    } else {
        // The pressure is over, so when it returns, the first call records time and frame again
        // and frees nothing.
        last_look_.reset();
        return 0;
    }
    if (!last_look_) {
        last_look_ = {now, frame_counter};
        return 0;
    }
    if (now < last_look_->first || now - last_look_->first < interval) return 0;
    // The old frame is saved before it is overwritten: with looks at frames 100 and 160, the
    // second passes 100 and stores 160 for the next.
    const std::uint32_t since = last_look_->second;
    last_look_ = {now, frame_counter};
    std::uint64_t freed = 0;
    std::erase_if(list_.entries(), [&](const std::weak_ptr<BitmapRawData>& w) {
        auto d = w.lock();
        if (!d) return true;
        const auto [listed, bytes] = d->release_source_pixels(since);
        freed += bytes;
        return !listed;
    });
    if (freed != 0)
        PENNON_DEBUG("bitmap",
                     "Memory: let go of {} KB of decoded movie images not needed lately (decoded again when they are)",
                     freed / 1024);
    return freed;
}

void IdleTextures::track(const BitmapData& bd) {
    bd->in_idle_list_ = true;
    list_.add(bd, [](const BitmapRawData&) { return true; });
}

std::uint64_t IdleTextures::release(const pennon_render::MemoryPolicy& renderer, std::uint32_t frame_counter) {
    // The frame test also keeps the unsigned subtraction below from wrapping; at frame 500, since
    // is 320.
    if (!renderer.is_short_of_memory() || frame_counter < 180) return 0;
    const std::uint32_t since = frame_counter - 180;
    std::uint64_t freed = 0;
    std::erase_if(list_.entries(), [&](const std::weak_ptr<BitmapRawData>& w) {
        auto d = w.lock();
        if (!d) return true;
        auto bytes = d->release_idle_texture(since);
        // No value keeps the entry for a later call; a byte count, even 0, drops it.
        if (!bytes) return false;
        freed += *bytes;
        return true;
    });
    if (freed != 0)
        PENNON_INFO("bitmap", "Short of GPU memory: let go of {} MB of textures of bitmaps not drawn lately",
                    freed / (1024 * 1024));
    return freed;
}

}  // namespace pennon_bitmap
