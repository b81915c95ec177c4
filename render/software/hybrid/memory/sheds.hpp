#pragma once
// What the memory policy lets go of: at the start of a room join, after
// frames when memory got worse, and the full shed of what the frame didn't
// draw; the scratch holds for shortness and room joins; the signs that memory
// runs short.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <utility>

#include "platform/clock.hpp"
#include "render/software/hybrid/memory/gpu_refusal.hpp"

namespace pennon_render_software::hybrid {

// The backend's parts a shed reaches, each optional.
struct ShedReach {
    // The router notes a shed (true) or a level that eased (false).
    std::function<void(pennon_platform::Instant, bool)> note_shed;
    // The GPU side lets go of its spare memory and of what the frame didn't
    // draw (absent: no side, a kept side or a lost device): (textures, shapes).
    std::function<std::pair<std::size_t, std::size_t>()> gpu_shed;
    // The presenter's staging belt.
    std::function<void()> release_belt;
    // The open room join's records: bytes freed by a shed, and one more shed.
    std::function<void(std::uint64_t)> join_freed;
    std::function<void()> join_shed;
    std::function<std::uint64_t()> our_gpu_count;
    bool keep_gpu_side = false;  // the GPU side is kept while frames are on the CPU (KX-135)
    bool side_exists = false;
    // The hand-over queue is drained first (not after a GPU frame: its kept
    // list's copies reach the queue while it draws and go at the next frame).
    bool drain_hand_over = true;
};

struct ShortFacts {
    OsMemory os_memory = OsMemory::Fine;
    bool side_exists = false;
    bool side_memory_short = false;  // the GPU renderer reports memory short
};

// Whether memory shows signs of running short.
bool short_signals(const MemoryFigures& f, const MemoryPolicy& policy, const ShortFacts& facts);

class Sheds {
public:
    Sheds() = default;
    Sheds(const Sheds&) = delete;
    Sheds& operator=(const Sheds&) = delete;
    // Takes back this backend's scratch holds.
    ~Sheds();

    // A room join starts (a scene change that loads new content).
    void join_starts(MemoryPolicy& policy, const MemoryFigures& f, const ShortFacts& facts, bool router_memory_tight,
                     bool join_open, pennon_platform::Instant now);
    // After every frame.
    void shed_after_frame(MemoryPolicy& policy, const ShedReach& reach, pennon_platform::Instant now);
    // The full shed; answers the bytes counted as freed.
    std::uint64_t shed_undrawn(std::string_view reason, const ShedReach& reach);
    // The scratch holds of the CPU side for shortness and room joins.
    void refuse_kept(const MemoryFigures& f, OsMemory os_memory, bool join_open);

    bool short_scratch() const { return short_scratch_; }
    bool joined_scratch() const { return joined_scratch_; }

private:
    bool short_scratch_ = false;
    bool joined_scratch_ = false;
    std::uint64_t kept_peak_ = 0;
};

}  // namespace pennon_render_software::hybrid
