#pragma once
// Panics: broken invariants. pennon::panic runs the process-wide hook and throws
// Panic; only the places that are meant to survive a panic catch it.
#include <exception>
#include <functional>
#include <source_location>
#include <span>
#include <string>
#include <string_view>

namespace pennon {

class Panic : public std::exception {
public:
    explicit Panic(std::string message) : message_(std::move(message)) {}
    const char* what() const noexcept override { return message_.c_str(); }
    const std::string& message() const noexcept { return message_; }

private:
    std::string message_;
};

[[noreturn]] void panic(std::string_view message, std::source_location where = std::source_location::current());

// What the hook learns about a panic.
struct PanicInfo {
    std::string_view message;
    std::span<void* const> backtrace;  // innermost first, starting at panic's caller
    std::source_location location;     // where panic was called
};

using PanicHook = std::function<void(const PanicInfo&)>;

// Replaces the process-wide hook and gives back the one before (so a new hook can
// call on to it). An empty hook means the default. Thread-safe; panics on several
// threads run the hook at the same time, so the hook must be thread-safe too. A
// panic raised inside the hook skips the hook and goes to standard error.
PanicHook set_panic_hook(PanicHook hook);

// The default: logs "panic occurred: {message}" with the backtrace at error level
// (target "pennon::panic", whatever the filter) and flushes the log.
void default_panic_hook(const PanicInfo& info);

}  // namespace pennon
