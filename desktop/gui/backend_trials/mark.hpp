#pragma once
// One line of a marks file: what happened to one graphics API, how often and
// how long ago, counted in starts of the program.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pennon_gui {

struct Mark {
    std::string api;
    std::uint32_t times = 1;
    std::uint64_t at = 0;
    std::uint32_t runs_since = 0;
    bool drew_since = false;
    std::string build;

    static Mark new_(std::string api, std::uint64_t time, std::string build) {
        return Mark{std::move(api), 1, time, 0, false, std::move(build)};
    }
    bool operator==(const Mark&) const = default;
};

// Runs a mark of `times` holds its API back: 0 for 0, else 2^(times-1) up to 64.
std::uint32_t hold_runs(std::uint32_t times);
// Whether the mark still holds: its runs since at most its hold.
bool in_force(const Mark& mark);

// The mark one line gives (none for a blank line); `now` dates a line whose
// numbers can't be read.
std::optional<Mark> parse_mark_line(std::string_view line, std::uint64_t now);
// Every mark of a file's text in order; lines end at "\n", a "\r" before it dropped.
std::vector<Mark> parse_marks(std::string_view text, std::uint64_t now);
// "{api} {times} {at} {runs_since} {drew_since} {build}", lines joined by "\n".
std::string format_marks(const std::vector<Mark>& marks);

// "{n} run{s}" and "{n} time{s}": "s" unless n is 1.
std::string runs_text(std::uint64_t n);
std::string times_text(std::uint64_t n);

}  // namespace pennon_gui
