/*
 * Turns readings of the app's memory into two results: a ceiling handed to the guard, and a
 * verdict on how much a player lets go. start_ceiling wires the system's readers into a
 * CeilingTurn, whose at_tick keeps the last good room between looks. Separately, decide compares a
 * reading with the footprint noted at the last release, and release_for carries out its verdict
 * for one player. The read times and the noted footprint carry over from tick to tick.
 */
#include "desktop/window/memory_tick.hpp"

#include <algorithm>
#include <memory>

#include "base/log.hpp"
#include "core/player/player.hpp"
#include "core/seams/stage_renderer.hpp"
#include "desktop/window/footprint_reader.hpp"
#include "desktop/window/kept_proc_file.hpp"
#include "memory/alloc_admission.hpp"
#include "memory/memory_ceiling.hpp"
#include "memory/memory_return.hpp"
#include "platform/memory.hpp"
#include "platform/memory_footprint.hpp"
#include "render/shape_keep.hpp"
#include "render/software/bitmaps/soft_bitmap.hpp"

namespace pennon_window {

namespace {
constexpr std::string_view kMemoryTickLog = "pennon_window::memory";

// Sums without wrapping: past the largest 64-bit value the result stays there, so a huge reading
// can't turn into a small room.
std::uint64_t add(std::uint64_t a, std::uint64_t b) { return a > ~std::uint64_t{0} - b ? ~std::uint64_t{0} : a + b; }
}  // namespace

CeilingTurn::CeilingTurn(pennon_frontend::CeilingRoom room, Read footprint, Read available,
                         pennon_frontend::MemoryFigures& figures)
    : settings_(room), footprint_(std::move(footprint)), available_(std::move(available)), guard_(figures) {}

void CeilingTurn::at_tick(pennon_platform::Instant now) {
    // A loop turn per network wake would read /proc and walk the guard's
    // windows thousands of times a second.
    if (published_at_ && now - *published_at_ < kPublishEvery) return;
    // Set before the reading, so a footprint that can't be read is retried no sooner than 5 ms
    // later. Such a turn publishes nothing.
    published_at_ = now;
    const auto footprint = footprint_();
    if (!footprint) {
        if (!footprint_unreadable_noted_) {
            footprint_unreadable_noted_ = true;
            PENNON_WARN(kMemoryTickLog,
                        "Memory ceiling: the app's memory can't be read; the renderer weighs its own counts "
                        "(KX-152)");
        }
        return;
    }
    if (!room_looked_at_ || now - *room_looked_at_ >= std::chrono::milliseconds(100)) {
        room_looked_at_ = now;
        const auto available = available_();
        if (!available) {
            // A short failure keeps the last room in use. With the last good read at 10 s, failed
            // looks leave that room published until 15 s; then the read time is cleared and the
            // fixed ceiling goes out. Before the first good read, the fixed ceiling is used at
            // once.
            if (!room_read_at_ || now - *room_read_at_ >= std::chrono::seconds(5)) {
                room_read_at_.reset();
                physical_.look(now);
                if (!room_unreadable_noted_) {
                    room_unreadable_noted_ = true;
                    PENNON_WARN(kMemoryTickLog,
                                "Memory ceiling: what the system can still give can't be read (for {} s); the fixed {} "
                                "MB is weighed (KX-152)",
                                5, settings_.fallback_ceiling >> 20);
                }
            }
        } else {
            // The room includes what the app already holds: 300 MB held and 1,000 MB available,
            // less a low-water mark of 200 MB, give 1,100 MB. At or under the mark it is 0, since
            // the unsigned subtraction would wrap.
            std::uint64_t sum = add(*footprint, *available);
            if (settings_.test_ram != 0) sum = std::min(sum, settings_.test_ram);
            room_ = sum > settings_.low_water ? sum - settings_.low_water : 0;
            room_read_at_ = now;
            physical_.look(now);
            if (room_unreadable_noted_) {
                room_unreadable_noted_ = false;
                PENNON_INFO(kMemoryTickLog, "Memory ceiling: what the system can still give reads again (KX-152)");
            }
        }
    }
    guard_.publish_with(now, *footprint, room_read_at_ ? room_ : settings_.fallback_ceiling, room_read_at_.has_value(),
                        false);
}

pennon_frontend::CeilingRoom start_room_settings() {
    const auto room = pennon_frontend::ceiling_room(pennon_platform::physical_memory(),
                                                    pennon_memory::memory_ceiling::device_ram::test_override());
    pennon_memory::alloc_admission::set_hard_basis(room.low_water);
    pennon_frontend::log_ceiling_room(room);
    return room;
}

// The readers sit in shared pointers because std::function needs callables that can be copied;
// they keep their state from one reading to the next.
void MemoryWatch::start_ceiling() {
    start_ceiling(std::make_unique<CeilingTurn>(
        start_room_settings(),
        [reader = std::make_shared<FootprintReader>()] { return reader->read(pennon_platform::now()); },
        [meminfo = std::make_shared<KeptProcFile>("/proc/meminfo")]() -> std::optional<std::uint64_t> {
            const auto text = meminfo->read();
            if (!text) return pennon_platform::available_memory();
            return pennon_platform::parse_meminfo_available(*text);
        }));
}

MemoryTurn MemoryWatch::decide(const MemoryReading& r) {
    // Without both figures the pressure flag decides alone. On a machine of 3,000 MB, memory is
    // low above 1,000 MB.
    const bool low =
        r.footprint && r.machine ? r.pressure_critical || *r.footprint > *r.machine / 3 : r.pressure_critical;
    if (!low) {
        low_noted_ = false;
        low_footprint_known_ = false;
        return MemoryTurn::NotLow;
    }
    bool still = false;
    if (low_footprint_known_ && r.footprint) {
        // The allowance is a tenth of the noted footprint, at most 100 MiB: noted at 600 MB,
        // memory is still low up to 660 MB and is released again above that. The note doesn't move
        // on StillLow, so slow growth adds up against it.
        const std::uint64_t growth = std::min<std::uint64_t>(low_footprint_ / 10, 104'857'600);
        still = *r.footprint <= low_footprint_ + growth && low_noted_;
    } else if (!low_footprint_known_) {
        // The last release had no footprint to compare with, so it isn't repeated until memory
        // stops being low.
        still = low_noted_;
    }
    if (still) return MemoryTurn::StillLow;
    low_noted_ = true;
    low_footprint_known_ = r.footprint.has_value();
    low_footprint_ = r.footprint.value_or(0);
    return MemoryTurn::ReleaseNow;
}

MemoryReading read_memory() {
    return MemoryReading{pennon_platform::process_footprint(), pennon_platform::physical_memory(), false};
}

Released release_for(MemoryTurn turn, pennon_core::Player& player) {
    Released out;
    if (turn == MemoryTurn::NotLow) return out;
    // Asked before the release, which would leave nothing to count.
    out.shape_bytes = pennon_render::shape_cache::held();
    pennon_render::shape_cache::release();
    if (turn == MemoryTurn::StillLow) return out;

    // Taken before both releases below, so the difference covers the stage's render data and the
    // renderer's own memory.
    const std::uint64_t bitmaps_before = pennon_render_software::BITMAP_BYTES.load();
    if (pennon_core::StageRenderer* stage = player.stage_renderer()) {
        player.mutate_with_update_context(
            [&](pennon_core::UpdateContext& ctx) { out.render_data = stage->release_unused_render_data(ctx); });
    }
    player.renderer().release_unused(false);
    const std::uint64_t bitmaps_after = pennon_render_software::BITMAP_BYTES.load();
    // The count can also have grown meanwhile; that reports 0 instead of a wrapped difference.
    out.bitmap_bytes = bitmaps_before > bitmaps_after ? bitmaps_before - bitmaps_after : 0;
    if (out.bitmap_bytes > 0) {
        PENNON_INFO(kMemoryTickLog, "Memory: low, let go of {} MB of bitmap caches not drawn lately",
                    static_cast<double>(out.bitmap_bytes) / 1048576.0);
    }
    // What was freed goes back to the system.
    pennon_memory::memory_return::give_back("memory is low");
    return out;
}

}  // namespace pennon_window
