#pragma once
// Memory at the tick. The ticks publish the memory ceiling (the footprint and
// what the system can still give, through the ceiling guard); at most every 2 s
// it decides whether memory is low, and then the players let go: caches are let
// go on entering low memory and again only when the footprint keeps growing.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "frontend-utils/ceiling_guard.hpp"
#include "frontend-utils/ceiling_room.hpp"
#include "memory/memory_owners.hpp"
#include "platform/clock.hpp"

namespace pennon_core {
class Player;
}

namespace pennon_window {

enum class MemoryTurn : std::uint8_t { NotLow, StillLow, ReleaseNow };

struct MemoryReading {
    std::optional<std::uint64_t> footprint;
    std::optional<std::uint64_t> machine;
    bool pressure_critical = false;
};

// The ceiling's turn: at most every 5 ms reads the footprint and publishes
// through the guard; reads the room the system can still give at most every
// 100 ms, and falls back to the fixed ceiling when that can't be read for 5 s.
class CeilingTurn {
public:
    using Read = std::function<std::optional<std::uint64_t>()>;
    // `footprint` reads the app's memory, `available` what the system can still give.
    CeilingTurn(pennon_frontend::CeilingRoom room, Read footprint, Read available,
                pennon_frontend::MemoryFigures& figures = pennon_frontend::MemoryFigures::process());

    void at_tick(pennon_platform::Instant now);
    static constexpr std::chrono::milliseconds kPublishEvery{5};

    const pennon_frontend::CeilingRoom& room_settings() const { return settings_; }
    std::optional<std::uint64_t> room() const {
        return room_read_at_ ? std::optional<std::uint64_t>(room_) : std::nullopt;
    }

private:
    pennon_frontend::CeilingRoom settings_;
    Read footprint_;
    Read available_;
    pennon_frontend::CeilingGuard guard_;
    pennon_memory::physical_short::PhysicalShort physical_;
    std::optional<pennon_platform::Instant> published_at_;
    std::optional<pennon_platform::Instant> room_looked_at_;
    std::optional<pennon_platform::Instant> room_read_at_;
    std::uint64_t room_ = 0;
    bool room_unreadable_noted_ = false;
    bool footprint_unreadable_noted_ = false;
};

// The room settings from this machine's RAM: logged, with the low-water mark
// published as the admission's hard-line basis.
pennon_frontend::CeilingRoom start_room_settings();

class MemoryWatch {
public:
    // From now on every tick publishes the ceiling (the window's start).
    void start_ceiling(std::unique_ptr<CeilingTurn> ceiling) { ceiling_ = std::move(ceiling); }
    // Publishes from the system's own readings.
    void start_ceiling();
    bool publishes() const { return ceiling_ != nullptr; }

    // The decision of this tick; readings are asked for only when a check is due.
    template <typename Read>
    MemoryTurn at_tick(pennon_platform::Instant now, Read&& read) {
        if (ceiling_) ceiling_->at_tick(now);
        if (checked_ && now - last_check_at_ < std::chrono::seconds(2)) return MemoryTurn::NotLow;
        checked_ = true;
        last_check_at_ = now;
        return decide(read());
    }
    MemoryTurn decide(const MemoryReading& r);

private:
    std::unique_ptr<CeilingTurn> ceiling_;
    bool checked_ = false;
    pennon_platform::Instant last_check_at_{};
    bool low_noted_ = false;
    bool low_footprint_known_ = false;
    std::uint64_t low_footprint_ = 0;
};

// The process's footprint and the machine's memory, as the system says.
MemoryReading read_memory();

// What one player let go of at its turn.
struct Released {
    std::uint64_t shape_bytes = 0;   // shapes kept across movies
    std::size_t render_data = 0;     // meshes and textures not drawn lately
    std::uint64_t bitmap_bytes = 0;  // the CPU side's bitmap pixels
};

// A player's release after its tick: on release now, the kept shapes, render
// data not drawn lately and the renderer's unused memory go, and the freed heap
// is given back to the system; on still low, only the kept shapes. Called with
// the player's lock held.
Released release_for(MemoryTurn turn, pennon_core::Player& player);

}  // namespace pennon_window
