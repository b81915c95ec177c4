/*
 * Passes a memory line to the program's log if its level is enabled there and, independently of
 * that, to one registered observer.
 */
#include "memory/memory_log.hpp"

#include <atomic>
#include <mutex>

namespace pennon_memory::memory_log {

namespace {
std::mutex OBSERVER_LOCK;
Observer OBSERVER = nullptr;
void* CONTEXT = nullptr;
std::atomic<bool> WATCHED{false};
}  // namespace

void set_observer(Observer observer, void* context) noexcept {
    std::lock_guard lock(OBSERVER_LOCK);
    OBSERVER = observer;
    CONTEXT = context;
    WATCHED.store(observer != nullptr);
}

bool observed() noexcept { return WATCHED.load(std::memory_order_relaxed); }

void write(Level level, std::string_view target, std::string_view text) {
    if (pennon::log::enabled(target, level)) pennon::log::write(target, level, text);
    if (!observed()) return;
    std::lock_guard lock(OBSERVER_LOCK);
    // Tested again because the observer may be cleared after the unlocked check. It runs with the
    // lock held, so it must not write a memory line or call set_observer.
    if (OBSERVER != nullptr) OBSERVER(CONTEXT, level, target, text);
}

}  // namespace pennon_memory::memory_log
