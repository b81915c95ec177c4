#include "base/panic.hpp"

#include "base/backtrace.hpp"
#include "base/log.hpp"

#include <fmt/format.h>

#include <cstdio>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace pennon {

namespace {

struct HookState {
    std::mutex mutex;
    std::shared_ptr<const PanicHook> hook;
};

HookState& hook_state() {
    static auto* s = new HookState;
    return *s;
}

// Panics in progress on this thread: a panic raised while the hook runs (the hook
// itself failing) must not run the hook again, or it would never end.
thread_local int panic_depth = 0;

struct DepthGuard {
    DepthGuard() { ++panic_depth; }
    ~DepthGuard() { --panic_depth; }
};

}  // namespace

PanicHook set_panic_hook(PanicHook hook) {
    auto next = hook ? std::make_shared<const PanicHook>(std::move(hook)) : nullptr;
    HookState& s = hook_state();
    std::lock_guard lock(s.mutex);
    std::shared_ptr<const PanicHook> previous = std::exchange(s.hook, std::move(next));
    return previous ? *previous : PanicHook{};
}

void default_panic_hook(const PanicInfo& info) {
    // Past the filter: a panic is always worth a line.
    log::write("pennon::panic", log::Level::Error,
               fmt::format("panic occurred: {}\n{}", info.message, format_backtrace(info.backtrace)));
    log::flush();
}

void panic(std::string_view message, std::source_location where) {
    if (panic_depth > 0) {
        // Straight to standard error: the logging may be what failed.
        std::fprintf(stderr, "panic while handling a panic: %.*s\n", static_cast<int>(message.size()), message.data());
        throw Panic(std::string(message));
    }
    DepthGuard guard;
    std::vector<void*> frames = capture_backtrace(1);
    std::shared_ptr<const PanicHook> hook;
    {
        HookState& s = hook_state();
        std::lock_guard lock(s.mutex);
        hook = s.hook;
    }
    PanicInfo info{message, frames, where};
    // A hook that fails (throws, or panics itself) must not replace this panic.
    try {
        if (hook) (*hook)(info);
        else default_panic_hook(info);
    } catch (...) {}
    throw Panic(std::string(message));
}

}  // namespace pennon
