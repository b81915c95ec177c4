#pragma once
// How many threads rasterize at once, and whether the CPU budget applies: decided
// once per process from PENNON_RASTER_THREADS or the machine's CPUs.
#include <fmt/format.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace pennon_render_software::cpus {

// Logs the CPUs this process may use, once per process.
void log_once();

}  // namespace pennon_render_software::cpus

namespace pennon_render_software::engine {

// More raster threads than this are never started, whatever the environment asks.
inline constexpr std::size_t MAX_RASTER_THREADS = 64;

// What the count rules chose.
struct ThreadChoice {
    std::size_t count = 1;    // the raster thread itself included
    std::string_view reason;  // empty when the environment decided
    bool from_env = false;
    bool budget = false;      // two CPUs: the CPU budget goes in force
    std::uint64_t asked = 0;  // the environment's number, before the cap
};

// An unsigned decimal: an optional '+' then digits only, without overflow.
std::optional<std::uint64_t> parse_count(std::string_view text);

// The rules: a valid PENNON_RASTER_THREADS value (`env`, null when unset) wins,
// 0 giving 1 and anything above MAX_RASTER_THREADS giving that; else 1 CPU gives
// 1, 2 CPUs give 2 with the budget, more give CPUs - 1, at most 8.
ThreadChoice choose_raster_threads(const char* env, unsigned cpus);

// Logs a choice and puts the budget in force when it asks for it.
void settle(const ThreadChoice& choice, unsigned cpus);

// The raster thread count of this process, worked out on the first call.
std::size_t raster_threads();

// Small caches drawn beside big ones (and the filters' banded bounds scan): with
// more than one thread and the budget off. The verdict is logged once.
bool beside_allowed(std::size_t threads);

// Work figures of one frame, by which the router weighs it.
struct Estimate {
    std::uint64_t damage = 0;
    std::uint64_t boxes = 0;
    std::uint64_t bitmaps = 0;
    std::uint64_t caches = 0;   // pixels of the frame's cache-entry bitmaps
    std::uint64_t filters = 0;  // the frame's filter work
    bool operator==(const Estimate&) const = default;
};

}  // namespace pennon_render_software::engine

template <>
struct fmt::formatter<pennon_render_software::engine::Estimate> : fmt::formatter<std::string_view> {
    template <class FormatContext>
    typename FormatContext::iterator format(const pennon_render_software::engine::Estimate& e,
                                            FormatContext& ctx) const {
        return fmt::format_to(ctx.out(), "Estimate {{ damage: {}, boxes: {}, bitmaps: {}, caches: {}, filters: {} }}",
                              e.damage, e.boxes, e.bitmaps, e.caches, e.filters);
    }
};
