#include "frontend-utils/navigator/fetch/prefault.hpp"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <optional>
#include <thread>

#include "frontend-utils/navigator/fetch/page_jobs.hpp"
#include "platform/cpu.hpp"
#include "platform/thread.hpp"

namespace pennon_navigator::fetch {

namespace {

// Rooms smaller than this are faulted in by the transfer as it writes.
constexpr std::uint64_t worth_it = std::uint64_t{256} << 10;
// A new room asks for this much after the bytes about to come: rooms made
// together queue their first steps one after another.
constexpr std::uint64_t first_ahead = 2 * prefault_step;

std::atomic<std::uint64_t> rooms_filling{0};

// Threads that fault pages in, one step at a time in the order asked. They
// are woken on the writer's core, and woken as ordinary threads they took it
// from the writer, which then waited behind its own helpers: as batch
// threads they wait for their turn. Lower still, they would be left unrun
// for long on a busy machine while holding the address space's lock, and
// every other thread that maps memory (the reader growing a room) would wait
// with them. Never destroyed: rooms may still be asked for at exit.
class Faulting {
public:
    static Faulting& get() {
        static Faulting* pool = new Faulting();
        return *pool;
    }

    void ask(std::uintptr_t from, std::uintptr_t to) {
        std::uint32_t added = 0;
        // Steps end on boundaries of their size.
        for (std::uintptr_t at = from; at < to;) {
            const std::uintptr_t next = std::min<std::uintptr_t>(to, (at + prefault_step) & ~(prefault_step - 1));
            if (jobs_.push({at, next})) ++added;
            at = next;
        }
        if (added == 0) return;
        asked_.fetch_add(added, std::memory_order_relaxed);
        posted_.fetch_add(added, std::memory_order_release);
        // A thread a job: the others would wake for nothing.
        if (added >= threads_) posted_.notify_all();
        else
            for (std::uint32_t i = 0; i < added; ++i) posted_.notify_one();
    }

    void wait_idle() {
        const std::uint32_t asked = asked_.load(std::memory_order_relaxed);
        for (;;) {
            const std::uint32_t done = done_.load(std::memory_order_acquire);
            if (static_cast<std::int32_t>(done - asked) >= 0) return;
            done_.wait(done, std::memory_order_acquire);
        }
    }

private:
    Faulting() {
        // A few threads: the system hands out fresh pages no faster with more.
        threads_ = std::clamp(pennon_platform::available_cpu_count() / 2, 1u, 4u);
        for (unsigned i = 0; i < threads_; ++i)
            std::thread([this] {
                // Refused only by an unusual system, which then runs them as
                // ordinary threads. Set before the name, so that a named one has it.
                (void)pennon_platform::set_current_thread_priority(pennon_platform::ThreadPriority::Helper);
                (void)pennon_platform::set_current_thread_name("pennon-prefault");
                run();
            }).detach();
    }

    void run() {
        for (;;) {
            const std::uint32_t seen = posted_.load(std::memory_order_acquire);
            const std::optional<Pages> pages = jobs_.pop();
            if (!pages) {
                posted_.wait(seen, std::memory_order_acquire);
                continue;
            }
#ifdef MADV_POPULATE_WRITE
            // Faulting pages in changes no byte, so it stays harmless even
            // when the room is given up before its turn comes.
            ::madvise(reinterpret_cast<void*>(pages->from), pages->to - pages->from, MADV_POPULATE_WRITE);
#endif
            done_.fetch_add(1, std::memory_order_release);
            done_.notify_all();
        }
    }

    PageJobs jobs_;
    // Jobs posted (the threads' wake word), asked for and done (for wait_idle).
    std::atomic<std::uint32_t> posted_{0};
    std::atomic<std::uint32_t> asked_{0};
    std::atomic<std::uint32_t> done_{0};
    std::uint32_t threads_ = 1;
};

}  // namespace

RoomPrefault::~RoomPrefault() {
    if (counted_) rooms_filling.fetch_sub(1, std::memory_order_relaxed);
}

void RoomPrefault::room(const void* data, std::uint64_t capacity, std::uint64_t coming, std::uint64_t written,
                        bool open_ended) {
    base_ = reinterpret_cast<std::uintptr_t>(data);
    capacity_ = capacity;
    open_ended_ = open_ended;
    asked_ = std::min(written, capacity);
    const bool counts = capacity >= worth_it;
    if (counts && !counted_) rooms_filling.fetch_add(1, std::memory_order_relaxed);
    if (!counts && counted_) rooms_filling.fetch_sub(1, std::memory_order_relaxed);
    counted_ = counts;
    // Rooms of transfers that start together are made one after the other:
    // at first each asks only for a little, its share once bytes come.
    ask(coming, first_ahead);
}

void RoomPrefault::widen(std::uint64_t capacity) {
    if (base_ == 0 || capacity <= capacity_) return;
    capacity_ = capacity;
    if (capacity >= worth_it && !counted_) {
        rooms_filling.fetch_add(1, std::memory_order_relaxed);
        counted_ = true;
    }
}

void RoomPrefault::end() {
    if (counted_) rooms_filling.fetch_sub(1, std::memory_order_relaxed);
    counted_ = false;
    base_ = 0;
    capacity_ = 0;
    asked_ = 0;
}

void RoomPrefault::filled(std::uint64_t filled) {
    const std::uint64_t rooms = std::max<std::uint64_t>(1, rooms_filling.load(std::memory_order_relaxed));
    std::uint64_t ahead = std::max(prefault_least_ahead, prefault_window / rooms);
    // Twenty bodies of 10 MB without a length faulted in 6 MB more each. A
    // lone one leads by three steps at least: by one, its writer overtook the
    // threads in its first megabytes and faulted 8-22 MB of it in itself.
    if (open_ended_) {
        const std::uint64_t least = rooms == 1 ? prefault_least_ahead : prefault_step;
        ahead = std::min(ahead, std::max(least, std::min(filled / 4, prefault_open_most_ahead)));
    }
    ask(filled, ahead);
}

void RoomPrefault::ask(std::uint64_t filled, std::uint64_t ahead) {
#ifdef MADV_POPULATE_WRITE
    if (!counted_) return;
    const std::uint64_t until = std::min(capacity_, filled + ahead);
    // Asked for a step at a time, each once: the threads work while the bytes come.
    if (until < asked_ + prefault_step && until != capacity_) return;
    if (until <= asked_) return;
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const std::uintptr_t from = (base_ + asked_ + page - 1) & ~(page - 1);
    const std::uintptr_t to = (base_ + until) & ~(page - 1);
    asked_ = until;
    if (to > from) Faulting::get().ask(from, to);
#else
    (void)filled;
    (void)ahead;
#endif
}

void start_prefault_threads() { (void)Faulting::get(); }

void wait_prefaulted() { Faulting::get().wait_idle(); }

}  // namespace pennon_navigator::fetch
