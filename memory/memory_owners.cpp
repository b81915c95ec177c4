/*
 * Formats who holds memory, judges whether frames leave spare time, clears shortness marks at a
 * look and reads one switch. The owner counts are shared atomics: set_owners writes them and then
 * a time stamp, from which summary tells whether a count exists and how old it is. The frame judge
 * and the shortness record keep their state in the object without a lock, so calls on one object
 * must not overlap.
 */
#include "memory/memory_owners.hpp"
#include "base/switches.hpp"
#include "memory/state_internal.hpp"

#include "memory/host_hooks.hpp"
#include "memory/memory_ceiling.hpp"
#include "memory/memory_time.hpp"
#include "memory/saturating.hpp"

#include <fmt/core.h>

#include <algorithm>
#include <compare>
#include <cstdlib>
#include <cstring>

namespace pennon_memory::memory_owners {

pennon_platform::Instant start() {
    static const pennon_platform::Instant START = memory_time::now();
    return START;
}

std::uint64_t now_ms() { return memory_time::millis(start(), memory_time::now()); }

std::string summary() {
    using saturating::mb_up;
    std::string text = fmt::format("held: refusable caches {} MB, frame textures {} MB",
                                   mb_up(refusal::read_ledger().total()), mb_up(memory_transient::TRANSIENT.load()));
    const std::uint64_t counted = COUNTED.load();
    if (counted == 0) {
        text += ", the player's own not counted yet";
        return text;
    }
    // With a stamp of 5000 and now_ms() at 8200 this gives 3201 / 1000 = 3 s.
    const std::uint64_t ago = saturating::sub(saturating::add(now_ms(), 1), counted) / 1000;
    text += fmt::format(", {} collector objects, SWF bodies {} MB in {} movies, {} sounds (counted {} s ago)",
                        GC_OBJECTS.load(), mb_up(SWF_BYTES.load()), MOVIES.load(), SOUNDS.load(), ago);
    return text;
}

void set_owners(const Owners& owners) noexcept {
    GC_OBJECTS.store(owners.gc_objects);
    SWF_BYTES.store(owners.swf_bytes);
    MOVIES.store(owners.movies);
    SOUNDS.store(owners.sounds);
    BITMAP_DATA_BYTES.store(owners.bitmap_data_bytes);
    // Stored after the figures, and at least 1, because summary() takes 0 as not counted yet.
    COUNTED.store(std::max<std::uint64_t>(now_ms(), 1));
}

}  // namespace pennon_memory::memory_owners

namespace pennon_memory::frame_room {

void FrameRoom::note(bool judge, float frame_time, float budget) {
    times_[next_] = frame_time;
    next_ = (next_ + 1) % 5;
    filled_ = std::min<std::uint64_t>(filled_ + 1, 5);

    std::array<float, 5> sorted = times_;
    // A plain < on floats is no valid sort order once a NaN is among them; strong_order is.
    std::sort(sorted.begin(), sorted.end(), [](float a, float b) { return std::strong_order(a, b) < 0; });
    const float median = sorted[2];

    bool answer = false;
    // With a budget of 16, room is gained at a median of 12 or less and kept up to 16.
    if (judge && filled_ == 5) answer = median <= budget * (room_ ? 1.0f : 0.75f);

    constexpr std::uint32_t SATURATED = ~std::uint32_t{0};
    if (hold_ > 0) {
        hold_ -= 1;
        answer = false;
    } else if (steady_ != SATURATED) {
        steady_ += 1;
    }
    // After 48 notes outside a hold without a change of answer, the next loss starts again at the
    // shortest hold.
    if (steady_ >= 48) backoff_ = 0;

    if (answer != room_) {
        if (room_ && !answer) {
            const std::uint32_t shift = std::min<std::uint32_t>(backoff_, 16);
            // Losses in close succession hold the answer at false for 24, 48, 96 and then 192
            // notes.
            hold_ = static_cast<std::uint32_t>(std::min<std::uint64_t>(std::uint64_t{24} << shift, 192));
            if (backoff_ != SATURATED) backoff_ += 1;
        }
        steady_ = 0;
    }
    room_ = answer;
}

}  // namespace pennon_memory::frame_room

namespace pennon_memory::physical_short {

void PhysicalShort::look(pennon_platform::Instant now) {
    marks[0].reset();
    const auto previous = last_look;
    last_look = now;
    if (previous && now > *previous && now - *previous > std::chrono::seconds(1)) marks[1].reset();
    // The 120 s run from the first sighting, so a look with no new sighting ends a stretch that
    // began 130 s ago.
    if (!seen_short && short_since && now >= *short_since && now - *short_since >= std::chrono::seconds(120)) {
        short_since.reset();
        short_count = 0;
    }
    seen_short = false;
    marks[1].reset();
    marks[2].reset();
}

}  // namespace pennon_memory::physical_short

namespace pennon_memory::bitmap_stats {

bool parse(const char* value) noexcept { return value != nullptr && std::strcmp(value, "0") != 0; }

bool on() {
    static const bool ON = parse(pennon::read_switch("PENNON_BITMAP_STATS"));
    return ON;
}

}  // namespace pennon_memory::bitmap_stats
