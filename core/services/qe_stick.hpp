#pragma once
// The sticky-panel diagnostic's record: armed while the root movie comes from
// the game's hosts, it keeps the most recent events and tick records so that
// a stuck battle panel can be told about afterwards. Recording costs a clock
// read and a few stores, so the hooks may sit on hot paths.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "gc/gc.hpp"
#include "platform/clock.hpp"

namespace pennon_core {
struct UpdateContext;
namespace qe_stick {

enum class Kind : std::uint8_t {
    StallTick = 0,
    Timer = 1,
    GotoInTimer = 2,
    FrameRate = 3,
    Down = 4,
    Up = 5,
    Focus = 6,
    Shown = 7,
    ActiveClipScript = 8,
};

struct Event {
    std::array<char, 40> text{};
    std::uint32_t time = 0;  // ms since armed
    std::int32_t value1 = 0;
    std::int32_t value2 = 0;
    std::uint8_t length = 0;
    Kind kind = Kind::StallTick;

    // Appends a text: characters above 127 as "?"; a text longer than the
    // room left keeps its last characters.
    void put(std::string_view s) noexcept;
    std::string_view text_view() const noexcept { return {text.data(), length}; }
};

struct TickRecord {
    std::uint32_t time = 0;   // ms since armed
    std::uint16_t gap = 0;    // tenths of a ms since the previous record, idle ticks included
    std::uint8_t frames = 0;  // run by this tick
    std::uint8_t idle = 0;    // ticks before it that ran none
};

template <class T, std::size_t N>
struct Ring {
    std::array<T, N> items{};
    std::size_t next = 0;
    std::size_t count = 0;
    T& push() noexcept {
        T& slot = items[next];
        slot = T{};
        next = (next + 1) % N;
        if (count < N) ++count;
        return slot;
    }
    // i = 0 is the oldest kept.
    const T& at(std::size_t i) const noexcept { return items[(next + N - count + i) % N]; }
};

struct Armed {
    pennon_platform::Instant armed_at;
    Ring<Event, 128> events;
    Ring<TickRecord, 512> ticks;
    std::uint32_t idle_ticks = 0;
    double idle_ms = 0;
};

// A text of more than 120 characters: its first 120 and "...".
std::string cut(std::string_view s);
// A number as the shortest decimal that reads back the same, never with an
// exponent; "NaN", "inf", "-inf".
std::string show_number(double d);
// The header, " ::" and the items (the first after a space, the others after
// `separator`), or " :: none"; within 6000 bytes, the newest items kept and
// " ..." after " ::" when older ones were left out.
std::string newest_items(std::string_view header, std::span<const std::string> items, std::string_view separator);
// An event as the events line writes it.
std::string event_text(const Event& e);

inline constexpr std::size_t kMaxWrites = 16;

}  // namespace qe_stick

class QeStick {
public:
    // Arms when a new root movie comes from one of `hosts`, disarms for one
    // from elsewhere; nothing for the root movie seen last time.
    void follow_movie(const void* movie, std::string_view url, std::span<const std::string_view> hosts);
    void follow_movie(const void* movie, std::string_view url);

    // One tick: a slow tick (more than 100 ms, or frames that long) is an
    // event; a tick that ran frames is a tick record with the idle ticks
    // before it folded in, one that ran none only counts as idle.
    void note_tick(double dt_ms, double longest_frame_ms, std::uint32_t frames);
    // An event of a kind with its values and text; nothing while unarmed.
    qe_stick::Event* note(qe_stick::Kind kind, std::int32_t value1, std::int32_t value2, std::string_view text = {});

    // Logs the state line, then (while armed) the ticks and events lines of
    // the 10 s before the newest record; at most 16 writes a run.
    void write(const std::string& state_line);
    // The two record lines as write gives them.
    std::string ticks_line() const;
    std::string events_line() const;

    bool armed() const noexcept { return armed_ != nullptr; }
    const qe_stick::Armed* record() const noexcept { return armed_.get(); }

private:
    std::uint32_t since_armed() const noexcept;

    const void* movie_ = nullptr;
    std::string url_;
    std::unique_ptr<qe_stick::Armed> armed_;
    std::size_t writes_ = 0;

public:
    // The display object last resolved from the game's objActive, and the
    // timer flag (the display list and the timers keep them).
    pennon_gc::GcErased active_clip;
    bool in_timer = false;
};

}  // namespace pennon_core
