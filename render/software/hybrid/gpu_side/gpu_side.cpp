/*
 * Drops the GPU twins of bitmaps and shapes that frames have stopped using. Both entry points go
 * through the side's weak lists, where an entry leaves once its handle is gone, its twin is
 * missing or belongs to another side, or the twin is dropped. shed_unused_since takes a frame
 * number and covers bitmaps and shapes, while let_go_idle works out its frame from a history of
 * times and frame counts and covers bitmaps only.
 */
#include "render/software/hybrid/gpu_side/gpu_side.hpp"

#include <mutex>

#include "base/log.hpp"
#include "render/software/hybrid/twins/shape_twin.hpp"
#include "render/software/hybrid/twins/twin.hpp"
#include "render/software/path/shape_data.hpp"

namespace pennon_render_software::hybrid {

namespace {

constexpr std::string_view kSideTarget = "pennon_render_software::hybrid";

// Walks the bitmap entries: `drop` says whether a live twin of this side goes.
// Entries whose bitmap is gone or whose twin is absent or another side's
// leave the list; answers the twins dropped and their bytes.
std::pair<std::uint64_t, std::uint64_t> walk_bitmaps(GpuSide& side, const std::function<bool(const Twin&)>& drop,
                                                     bool idle) {
    std::uint64_t count = 0, bytes = 0;
    std::vector<GpuCopy> gone;
    std::erase_if(side.twins.bitmaps, [&](const std::weak_ptr<pennon_render::BitmapHandleImpl>& weak) {
        auto handle = weak.lock();
        SoftBitmap* bitmap = handle ? as_soft_bitmap(handle) : nullptr;
        if (bitmap == nullptr) return true;
        // The twin is taken out of the bitmap to be looked at, so each path that keeps it must put
        // it back. Another side's twin is put back too, though its entry leaves this list.
        auto twin = take_twin(*bitmap);
        if (!twin || twin->side != side.side_id) {
            if (twin) put_twin(*bitmap, std::move(twin));
            return true;
        }
        if (!drop(*twin)) {
            put_twin(*bitmap, std::move(twin));
            return false;
        }
        ++count;
        // Four bytes a pixel, widened before multiplying so that large sizes don't overflow 32
        // bits: 1024 by 512 counts as 2,097,152.
        bytes += std::uint64_t{twin->width} * twin->height * 4;
        if (idle) bitmap->idle_dropped.store(true);
        gone.push_back(std::move(twin->copy));
        return true;
    });
    return {count, bytes};
}

}  // namespace

ShedCounts GpuSide::shed_unused_since(std::uint64_t frame, pennon_platform::Instant now) {
    if (twins.queue) twins.queue->drain(now);
    ShedCounts out;
    out.bitmaps = walk_bitmaps(
                      *this, [frame](const Twin& t) { return t.last_frame < frame; }, false)
                      .first;
    std::vector<std::shared_ptr<void>> released;
    std::erase_if(twins.shapes, [&](const std::weak_ptr<pennon_render::ShapeHandleImpl>& weak) {
        auto handle = weak.lock();
        auto* data = handle ? dynamic_cast<ShapeData*>(handle.get()) : nullptr;
        if (data == nullptr) return true;
        // Held while the twin is looked at and reset.
        std::lock_guard g(data->twin.lock);
        auto* record = static_cast<ShapeTwin*>(data->twin.value.get());
        if (record == nullptr || !record->twin || record->twin->first != side_id) return true;
        // A twin last used in the given frame stays: with frame 10, one from frame 9 goes and one
        // from frame 10 is kept.
        if (record->last_frame >= frame) return false;
        record->twin.reset();
        ++out.shapes;
        return true;
    });
    return out;
}

std::uint64_t GpuSide::let_go_idle(pennon_platform::Instant now, pennon_platform::Duration idle) {
    // Samples are taken at least a second apart, which bounds the history's length; a call sooner
    // than that drops nothing.
    if (!frame_history.empty() && now >= frame_history.back().first &&
        now - frame_history.back().first < std::chrono::seconds(1))
        return 0;
    frame_history.emplace_back(now, frames_drawn);
    while (frame_history.size() >= 2 && now - frame_history[1].first >= idle) frame_history.pop_front();
    if (now - frame_history.front().first < idle) return 0;
    const std::uint64_t f = frame_history.front().second;
    // The sample holds the frame count at that time, so a twin whose last frame is at or below it
    // hasn't been drawn since.
    const auto [count, bytes] = walk_bitmaps(
        *this, [f](const Twin& t) { return t.last_frame <= f; }, true);
    IDLE_LET_GO.fetch_add(count);
    IDLE_LET_GO_BYTES.fetch_add(bytes);
    if (count != 0) {
        PENNON_DEBUG(kSideTarget, "Let go of {} textures ({:.1f} MB) no frame drew for {} s", count,
                     static_cast<double>(bytes) / (1 << 20),
                     std::chrono::duration_cast<std::chrono::seconds>(idle).count());
    }
    return count;
}

}  // namespace pennon_render_software::hybrid
