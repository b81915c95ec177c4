#pragma once
// A socket's bytes into a large room on two cores. Received straight into
// the room, the kernel's copy writes fresh memory and is as slow as the
// receive and a streamed copy one after the other; received into a small
// ring that stays in the cache, the kernel's copy is fast, and a copier
// thread streams the ring into the room meanwhile. The receiving thread
// never waits for the copier to be scheduled: a slot the copier has not
// taken it copies itself, and past a slot still being copied it receives
// straight into the room. Bytes another reader (libcurl) received go the
// same way: copied into a slot while they are still in the cache.
#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

namespace pennon_navigator::fetch {

class ReceiveRing {
public:
    // With `copier` false every slot is copied by the receiving thread (as
    // when the copier is never scheduled).
    explicit ReceiveRing(bool copier = true);
    ~ReceiveRing();
    ReceiveRing(const ReceiveRing&) = delete;
    ReceiveRing& operator=(const ReceiveRing&) = delete;

    struct Received {
        std::size_t bytes = 0;
        // The peer closed the connection, or the receive failed (its errno);
        // neither when the socket had nothing more for now or `want` was met.
        bool ended = false;
        int error = 0;
    };
    // Receives from the non-blocking socket `fd` into `to`, at most `want`
    // bytes, until it has nothing more for now; `progress(bytes so far)` is
    // called as they come. They are all in `to` only after `drain()`: the
    // copier is woken for the last slots instead, so that this thread goes
    // back to its socket while they are copied. One thread at a time.
    template <class Progress>
    Received receive(int fd, std::uint8_t* to, std::size_t want, Progress&& progress) {
        Received r;
        while (r.bytes < want) {
            const long n = receive_one(fd, to + r.bytes, want - r.bytes);
            if (n <= 0) {
                r.ended = n == 0;
                r.error = n < 0 && n != again ? static_cast<int>(-n) : 0;
                break;
            }
            r.bytes += static_cast<std::size_t>(n);
            progress(r.bytes);
        }
        wake_copier();
        return r;
    }

    // Starts the copier before any bytes come: started with them, it took
    // the receiving thread's core for its first milliseconds. The thread
    // that receives calls it.
    void start() { start_copier(); }

    // Copies `n` bytes at `from`, which the caller may reuse once it
    // returns, to `to`: through a slot the copier streams on, or straight.
    // They are all in `to` only after `drain()`. One thread at a time.
    void post(std::uint8_t* to, const std::uint8_t* from, std::size_t n);
    // Every byte posted or received so far is in its room. Any thread: the
    // slots it finds filled it copies itself, so it never waits for the
    // copier to be scheduled.
    void drain();
    // No slot holds bytes on their way (tests: the copier took them all).
    bool idle() const;

    static constexpr std::size_t slot_bytes = std::size_t{128} << 10;
    static constexpr std::size_t slots = 16;
    // The copier is woken once this much is filled (or half the slots).
    static constexpr std::size_t wake_bytes = std::size_t{512} << 10;

private:
    static constexpr long again = -1'000'000;
    enum : int { free_slot, filled, copying };
    struct alignas(64) Slot {
        std::atomic<int> state{free_slot};
        std::uint8_t* to = nullptr;
        std::size_t bytes = 0;
    };
    // Bytes received, 0 at the end, -errno on an error, `again` for none now.
    long receive_one(int fd, std::uint8_t* to, std::size_t want);
    // The next slot, free (taken from the copier if it was filled), or
    // null while the copier is still copying it.
    Slot* next_free();
    void publish(Slot& slot, std::uint8_t* to, std::size_t bytes);
    // Wakes the copier, if it sleeps, for the slots filled since its last wake.
    void wake_copier();
    void start_copier();
    void copy_out(std::size_t index);
    void run_copier();

    std::unique_ptr<std::uint8_t[]> ring_;
    Slot slot_[slots];
    std::size_t next_ = 0;
    const bool with_copier_;
    // Slots filled since the copier was last woken (the filling thread's).
    std::size_t unwoken_ = 0;
    std::size_t unwoken_bytes_ = 0;
    // The copier's wake word: bumped once a batch of slots is filled, not at
    // each, so that it sleeps between batches instead of spinning.
    std::atomic<std::uint32_t> wakes_{0};
    std::atomic<bool> sleeping_{false};
    std::atomic<bool> stop_{false};
    std::thread copier_;
};

}  // namespace pennon_navigator::fetch
