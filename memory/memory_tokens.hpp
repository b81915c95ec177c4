#pragma once
// Tokens that end a stretch of memory accounting when their last holder lets go:
// a frame's transient memory (RenderEnd) and admitted band scratch (ScratchHeld).
#include <cstdint>
#include <memory>

namespace pennon_memory::memory_transient {

// Ends the frame's transient memory now: ENDED_AT takes the admission's current
// publication count and ENDED rises to at least `started` (never goes down).
void end_render(std::uint64_t started) noexcept;

// Carries the STARTED count read when a frame was sent; dropping it ends that
// frame's transient memory. Moved-from tokens end nothing.
class RenderEnd {
public:
    // Reads STARTED now.
    RenderEnd() noexcept;
    explicit RenderEnd(std::uint64_t started) noexcept : started_(started), live_(true) {}
    RenderEnd(RenderEnd&& other) noexcept : started_(other.started_), live_(other.live_) { other.live_ = false; }
    RenderEnd& operator=(RenderEnd&& other) noexcept;
    RenderEnd(const RenderEnd&) = delete;
    RenderEnd& operator=(const RenderEnd&) = delete;
    ~RenderEnd();

    std::uint64_t started() const noexcept { return started_; }

private:
    std::uint64_t started_ = 0;
    bool live_ = false;
};

}  // namespace pennon_memory::memory_transient

namespace pennon_memory::alloc_admission {

// Admitted scratch bytes counted in IN_FLIGHT until the last holder drops them.
class ScratchHold {
public:
    // Adds `bytes` to IN_FLIGHT.
    explicit ScratchHold(std::uint64_t bytes) noexcept;
    ScratchHold(const ScratchHold&) = delete;
    ScratchHold& operator=(const ScratchHold&) = delete;
    ~ScratchHold();  // takes them off again, stopping at 0

    std::uint64_t bytes() const noexcept { return bytes_; }

private:
    std::uint64_t bytes_;
};

using ScratchHeld = std::shared_ptr<const ScratchHold>;

inline ScratchHeld hold_scratch(std::uint64_t bytes) { return std::make_shared<const ScratchHold>(bytes); }

}  // namespace pennon_memory::alloc_admission
