// Room joins, removed caches kept or parked, and idle-cache samples.
#include "core/render_display/room_join.hpp"

#include <chrono>

#include "base/log.hpp"

namespace pennon_render_display {

namespace {

using namespace std::chrono_literals;
constexpr const char* kRoomJoinTarget = "pennon_core::player";

Duration since(Instant from, Instant to) { return to > from ? to - from : Duration{0}; }

// Four bytes a pixel of the allocated size: 256 by 128 gives 131072.
std::uint64_t texture_bytes(const pennon_display::CacheSlot& s) {
    return s.texture ? std::uint64_t{s.alloc_width} * s.alloc_height * 4 : 0;
}

}  // namespace

// phase_ changes only at the next after_hand_over; a start during a join begins its timing afresh.
void RoomJoin::start(Instant now, std::uint8_t kind) {
    started_ = now;
    kind_ = kind;
    quiet_since_.reset();
}

void RoomJoin::after_hand_over(Instant now, std::uint32_t loads) {
    if (!started_) {
        phase_ = 0;
        return;
    }
    if (loads != 0) quiet_since_.reset();
    else if (!quiet_since_) quiet_since_ = now;
    const auto whole = [](Duration d) { return std::chrono::duration_cast<std::chrono::seconds>(d).count(); };
    // Seconds are truncated, so 2.9 quiet seconds count as 2 and the join goes on. The 30-second
    // limit ends it even while loads keep resetting the quiet time.
    if (whole(since(*started_, now)) >= 30 || (quiet_since_ && whole(since(*quiet_since_, now)) >= 3)) {
        started_.reset();
        phase_ = 0;
        return;
    }
    phase_ = static_cast<std::uint8_t>(kind_ + 1);
}

void RemovedCaches::take(std::vector<pennon_display::CacheSlotRef> slots, bool joining, const Keeps& keeps,
                         std::uint64_t allowance, std::uint64_t renders) {
    const std::size_t before = parked_.size();
    for (auto& slot : slots) {
        if (joining && slot->texture && keeps(slot->texture)) held_.push_back(std::move(slot));
        else parked_.push_back(std::move(slot));
    }
    if (!held_.empty() && !joining) {
        // A slot moves before its size is checked, so one larger than the allowance can't block
        // the queue. With 100 allowed and slots of 60, two move: the first leaves 40, the second
        // ends the loop.
        while (!held_.empty()) {
            auto slot = std::move(held_.front());
            held_.pop_front();
            const std::uint64_t bytes = texture_bytes(*slot);
            parked_.push_back(std::move(slot));
            if (allowance <= bytes) break;
            allowance -= bytes;
        }
    }
    // The mark covers older parked slots too: RenderUpkeep::before_draw drops them all once its
    // count of renders exceeds it.
    if (parked_.size() > before) parked_at_ = renders;
}

void RemovedCaches::drop_parked(const std::function<void(const pennon_render::BitmapHandle&)>& retire) {
    auto parked = std::move(parked_);
    parked_.clear();
    for (auto& slot : parked) {
        // A slot with another holder only loses this reference; its texture isn't retired.
        if (slot.use_count() == 1 && slot->texture) retire(slot->texture);
        slot.reset();
    }
}

std::optional<std::uint32_t> IdleCaches::idle_since(Instant now, std::uint32_t n, Duration age) {
    if (samples_.empty() || since(samples_.back().first, now) >= 1s) samples_.emplace_back(now, n);
    while (samples_.size() >= 3 && since(samples_[1].first, now) >= 10s) samples_.pop_front();
    // Newest first, so the youngest sample old enough answers: with one a second from 2 to 12 s,
    // now 12 and age 5, it is the one from 7 s.
    for (auto it = samples_.rbegin(); it != samples_.rend(); ++it)
        if (since(it->first, now) >= age) return it->second;
    return std::nullopt;
}

void IdleCaches::note_released(std::uint64_t bytes, Duration age, Instant now) {
    if (bytes == 0) return;
    bytes_ += bytes;
    times_ += 1;
    // Bytes and times keep adding up while the line is held back, so the next one reports them
    // all.
    if (last_line_ && since(*last_line_, now) < 30s) return;
    PENNON_INFO(kRoomJoinTarget,
                "Memory: let go of {} MB of bitmap caches not drawn for {} s ({} times since the last line); they're "
                "drawn again if they're shown",
                static_cast<double>(bytes_) / (1024.0 * 1024.0),
                std::chrono::duration_cast<std::chrono::seconds>(age).count(), times_);
    bytes_ = 0;
    times_ = 0;
    last_line_ = now;
}

}  // namespace pennon_render_display
