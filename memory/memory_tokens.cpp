/*
 * Closes a frame's transient memory and takes admitted scratch off IN_FLIGHT when the tokens die.
 * A live RenderEnd reaches end_render from its destructor, or when another token is assigned over
 * it.
 */
#include "memory/memory_tokens.hpp"
#include "memory/state_internal.hpp"

#include "memory/alloc_admission.hpp"
#include "memory/memory_ceiling.hpp"

#include <atomic>

namespace pennon_memory::memory_transient {

namespace {
void raise_to(std::atomic<std::uint64_t>& counter, std::uint64_t value) noexcept {
    std::uint64_t seen = counter.load();
    // A failed exchange reloads `seen`, so the loop stops once another thread has stored as much:
    // with 7 stored, 5 changes nothing.
    while (seen < value && !counter.compare_exchange_weak(seen, value)) {}
}
}  // namespace

void end_render(std::uint64_t started) noexcept {
    // Stored before ENDED, so a reader that sees ENDED risen finds ENDED_AT already written for
    // it.
    ENDED_AT.store(alloc_admission::PUBLISHES.load());
    raise_to(ENDED, started);
}

RenderEnd::RenderEnd() noexcept : started_(STARTED.load()), live_(true) {}

RenderEnd& RenderEnd::operator=(RenderEnd&& other) noexcept {
    if (this != &other) {
        if (live_) end_render(started_);
        started_ = other.started_;
        live_ = other.live_;
        other.live_ = false;
    }
    return *this;
}

RenderEnd::~RenderEnd() {
    if (live_) end_render(started_);
}

}  // namespace pennon_memory::memory_transient

namespace pennon_memory::alloc_admission {

ScratchHold::ScratchHold(std::uint64_t bytes) noexcept : bytes_(bytes) { IN_FLIGHT.fetch_add(bytes); }

ScratchHold::~ScratchHold() {
    std::uint64_t seen = IN_FLIGHT.load();
    // Stops at 0: taking 150 from 100 would otherwise wrap close to 2^64.
    while (!IN_FLIGHT.compare_exchange_weak(seen, seen > bytes_ ? seen - bytes_ : 0)) {}
}

}  // namespace pennon_memory::alloc_admission
