#pragma once
// The prefault threads' jobs: page ranges in a ring that the threads take
// from without a lock. A thread may lose its core at any point, and the
// writer that asks for pages must never wait for one to get it back. An ask
// that finds the ring full is dropped: the writer then faults those pages in
// itself as it writes.
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace pennon_navigator::fetch {

struct Pages {
    std::uintptr_t from = 0, to = 0;
};

class PageJobs {
public:
    static constexpr std::size_t capacity = 1024;

    PageJobs();
    PageJobs(const PageJobs&) = delete;
    PageJobs& operator=(const PageJobs&) = delete;

    // False when the ring is full (its oldest job not yet taken, or taken by
    // a thread still reading it).
    bool push(Pages pages);
    // The oldest job, or none.
    std::optional<Pages> pop();

private:
    // A slot's turn is its position for the pusher that may fill it and one
    // more for the taker that may empty it (a bounded queue after Vyukov).
    struct Slot {
        std::atomic<std::size_t> turn;
        Pages pages;
    };
    std::array<Slot, capacity> slots_;
    alignas(64) std::atomic<std::size_t> tail_{0};
    alignas(64) std::atomic<std::size_t> head_{0};
};

}  // namespace pennon_navigator::fetch
