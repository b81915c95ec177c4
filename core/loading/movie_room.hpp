#pragma once
// Room under the memory ceiling for loaded movies. A movie is made only with a
// sixteenth of the ceiling left over: its first frames grow on it before any
// reading sees them (its scripts, its own loads' loaders and their refusals'
// events), and that is the room they grow into. Once a load is refused, the
// next ones wait for use to fall below an eighth under the ceiling: admitting
// again at the edge let a frame's last copies through, which loaded again
// after the others, past the ceiling.
#include <cstdint>

namespace pennon_loading {

class MovieRoom {
public:
    // Does a movie of `bytes` fit with `in_use` bytes of a `ceiling` (0:
    // none) in use?
    bool fits(std::uint64_t in_use, std::uint64_t bytes, std::uint64_t ceiling) const noexcept;
    // The load was made or refused.
    void note(bool admitted) noexcept { refusing_ = !admitted; }
    // The line a load must stay under, bytes.
    std::uint64_t line(std::uint64_t ceiling) const noexcept;

private:
    bool refusing_ = false;
};

}  // namespace pennon_loading
