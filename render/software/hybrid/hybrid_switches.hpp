#pragma once
// The hybrid renderer's small shared values and its environment switches: which
// side draws, a pin of the frames to one side, the memory level of the system,
// the router's earlier rules and how frames come back to the CPU. Each switch
// has a parser of its raw value (none = unset) beside the reader of the
// environment, so the rules are tested without touching the environment.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pennon_render_software::hybrid {

enum class Side : std::uint8_t { Cpu, Gpu };
enum class Route : std::uint8_t { Auto, Cpu, Gpu };
enum class OsMemory : std::uint8_t { Fine, Tight, Full };
// How frames come back to the CPU: the default follows the device rule and the
// memory class.
enum class ReturnMode : std::uint8_t { Default, Fits, Faster };

// Router log lines write a side "Cpu" or "Gpu"; a route's debug text is its name.
std::string_view side_name(Side side) noexcept;
std::string_view route_name(Route route) noexcept;

// The router's earlier rules, each on its own.
struct Old {
    bool timing = false;
    bool escape = false;
    bool return_ = false;
    bool prior = false;

    bool any() const noexcept { return timing || escape || return_ || prior; }
    // "Old { timing: .., escape: .., return_: .., prior: .. }"
    std::string debug() const;
    friend bool operator==(const Old&, const Old&) = default;

    // "PENNON_ROUTER_OLD": words "timing", "escape", "return", "prior" or "all",
    // split at "+" and ",", trimmed, any ASCII case.
    static Old parse(std::optional<std::string_view> value);
    static Old from_env();
};

// The value of an environment switch, none when unset or not UTF-8.
std::optional<std::string_view> env_text(const char* name);

// "PENNON_RENDERER": the hybrid unless the value is "gpu" in any ASCII case.
bool enabled_for(std::optional<std::string_view> value);
bool enabled();

// "PENNON_ROUTE": lowercased, exactly "cpu" or "gpu"; anything else is Auto.
Route parse_route(std::optional<std::string_view> value);
// "PENNON_ROUTER_RETURN": trimmed and lowercased, exactly "fits" or "faster".
ReturnMode parse_return(std::optional<std::string_view> value);
// "PENNON_RASTER_THREAD", "PENNON_PARTIAL_REDRAW": off only for exactly "0".
bool on_unless_zero(std::optional<std::string_view> value);

}  // namespace pennon_render_software::hybrid
