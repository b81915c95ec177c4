#pragma once
// The growth of one script run weighed against the memory ceiling. The
// machines count what their arena made; the arena misses the storage its
// objects hold outside it (table slots, key texts' buffers, closures' scope
// lists) and what the allocator keeps around each block, which for small
// objects is as much again. So from the first question of a run on, the
// process's footprint is read too and the larger of the two growths is
// weighed: no reading sees the run until it ends, so the last reading plus
// that growth must stay within the ceiling, and what it added since the last
// question is admitted as needed memory.
#include <cstdint>
#include <optional>
#include <string_view>

namespace pennon_memory {

class ScriptGrowth {
public:
    // A run begins with the arena's count at `counted` bytes. Runs between
    // the same two published readings grow on the first one's start: a frame
    // of many short runs (constructors, handlers), none of which grew a step
    // of its own, otherwise went past the ceiling with nothing weighed.
    // Answers whether the growth goes on from an earlier run.
    bool begin(std::uint64_t counted) noexcept;
    // The arena counts `counted` bytes now: may the run go on? A refusal is
    // logged once a process, with `what`.
    bool admits(std::uint64_t counted, std::string_view what);
    // The growth the last question weighed, bytes.
    std::uint64_t weighed() const noexcept { return weighed_; }

private:
    std::uint64_t start_ = 0;
    std::optional<std::uint64_t> footprint_start_;
    bool read_ = false;
    std::uint64_t used_first_ = 0;  // the reading at the first question
    std::uint64_t weighed_ = 0;
    std::uint64_t publication_ = 0;  // the readings published when the growth began
};

// May storage a run is about to make, `bytes` at once (a table rebuilt
// twice as long), be made? The footprint now and the block within the
// ceiling; the run's growth admits it once made. A refusal is logged.
bool admits_script_block(std::uint64_t bytes, std::string_view what);

// Is a collection inside a run due, with `made` bytes made since the last
// one and `held` bytes in the arena now, `outside` of them outside memory
// its objects own? Garbage may grow to what survived, but to no more than an
// eighth of the memory ceiling (with a large heap it would count as the
// run's storage in the growth questions), and never below `floor`. Outside
// memory counts half: it costs a collection no tracing, and garbage as large
// again as a kept long text or buffer would double the run's memory.
bool collection_due(double made, double held, double outside, double floor) noexcept;

}  // namespace pennon_memory
