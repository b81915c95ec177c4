#include "frontend-utils/navigator/fetch/receive_ring.hpp"

#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "frontend-utils/navigator/fetch/room_copy.hpp"
#include "platform/thread.hpp"

namespace pennon_navigator::fetch {

namespace {
void pause_a_moment() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}
}  // namespace

ReceiveRing::ReceiveRing(bool copier) : ring_(new std::uint8_t[slot_bytes * slots]), with_copier_(copier) {}

ReceiveRing::~ReceiveRing() {
    if (!copier_.joinable()) return;
    stop_.store(true);
    wakes_.fetch_add(1);
    wakes_.notify_one();
    copier_.join();
}

void ReceiveRing::start_copier() {
    if (!with_copier_ || copier_.joinable()) return;
    // Without a thread the slots are copied here: slower, still whole.
    try {
        copier_ = std::thread([this] { run_copier(); });
    } catch (const std::system_error&) {}
}

ReceiveRing::Slot* ReceiveRing::next_free() {
    Slot& slot = slot_[next_];
    int state = slot.state.load(std::memory_order_acquire);
    if (state == filled && slot.state.compare_exchange_strong(state, copying, std::memory_order_acq_rel)) {
        copy_out(next_);
        state = free_slot;
    }
    return state == free_slot ? &slot : nullptr;
}

void ReceiveRing::publish(Slot& slot, std::uint8_t* to, std::size_t bytes) {
    slot.to = to;
    slot.bytes = bytes;
    slot.state.store(filled, std::memory_order_release);
    next_ = (next_ + 1) % slots;
    ++unwoken_;
    unwoken_bytes_ += bytes;
    // Woken at each slot, the copier spun between them most of its time (a
    // wake a slot costs as much): it copies a batch in one go, half the ring
    // still free for the bytes that come meanwhile.
    if (unwoken_ >= slots / 2 || unwoken_bytes_ >= wake_bytes) wake_copier();
}

void ReceiveRing::wake_copier() {
    if (unwoken_ == 0) return;
    unwoken_ = 0;
    unwoken_bytes_ = 0;
    wakes_.fetch_add(1);
    if (sleeping_.load()) wakes_.notify_one();
}

long ReceiveRing::receive_one(int fd, std::uint8_t* to, std::size_t want) {
    start_copier();
    Slot* slot = next_free();
    // A slot still being copied: these bytes skip the ring.
    std::uint8_t* into = slot ? ring_.get() + next_ * slot_bytes : to;
    const std::size_t n = std::min(want, slot_bytes);
    ssize_t got;
    do {
        got = ::recv(fd, into, n, MSG_DONTWAIT);
    } while (got < 0 && errno == EINTR);
    if (got < 0) return errno == EAGAIN || errno == EWOULDBLOCK ? again : -errno;
    if (got == 0 || !slot) return got;
    publish(*slot, to, static_cast<std::size_t>(got));
    return got;
}

void ReceiveRing::post(std::uint8_t* to, const std::uint8_t* from, std::size_t n) {
    start_copier();
    while (n > 0) {
        const std::size_t part = std::min(n, slot_bytes);
        if (Slot* slot = next_free()) {
            std::memcpy(ring_.get() + next_ * slot_bytes, from, part);
            publish(*slot, to, part);
        } else {
            stream_copy(to, from, part);
        }
        to += part;
        from += part;
        n -= part;
    }
}

void ReceiveRing::drain() {
    for (std::size_t i = 0; i < slots; ++i) {
        int state = filled;
        if (slot_[i].state.compare_exchange_strong(state, copying, std::memory_order_acq_rel)) copy_out(i);
        // The copier is in the middle of it: a slot is a few microseconds' copy.
        for (unsigned spins = 0; slot_[i].state.load(std::memory_order_acquire) == copying; ++spins) {
            if (spins < 4096) pause_a_moment();
            else std::this_thread::yield();
        }
    }
}

bool ReceiveRing::idle() const {
    return std::all_of(std::begin(slot_), std::end(slot_),
                       [](const Slot& s) { return s.state.load(std::memory_order_acquire) == free_slot; });
}

void ReceiveRing::copy_out(std::size_t index) {
    Slot& slot = slot_[index];
    // Streamed and fenced: the bytes are visible before the slot is free.
    stream_copy(slot.to, ring_.get() + index * slot_bytes, slot.bytes);
    slot.state.store(free_slot, std::memory_order_release);
}

void ReceiveRing::run_copier() {
    (void)pennon_platform::set_current_thread_name("pennon-http-copy");
    std::size_t at = 0;
    while (!stop_.load(std::memory_order_relaxed)) {
        const std::uint32_t seen = wakes_.load();
        bool copied = false;
        // The oldest first, from the one after the last copied.
        for (std::size_t k = 0; k < slots && !copied; ++k) {
            const std::size_t i = (at + k) % slots;
            int state = filled;
            if (slot_[i].state.load(std::memory_order_relaxed) != filled ||
                !slot_[i].state.compare_exchange_strong(state, copying, std::memory_order_acq_rel))
                continue;
            copy_out(i);
            at = i + 1;
            copied = true;
        }
        if (copied) continue;
        // Slots filled since the last batch wait for the next one (or a
        // drain): the filling thread wakes this one a batch at a time.
        sleeping_.store(true);
        if (wakes_.load() == seen) wakes_.wait(seen);
        sleeping_.store(false);
    }
}

}  // namespace pennon_navigator::fetch
