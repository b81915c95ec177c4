#pragma once
// The methods now running, innermost last: named in stack traces, and the
// mark of when a script run began (a push onto an empty stack).
#include <cstdint>
#include <span>
#include <vector>

#include "core/avm2/method.hpp"
#include "wstr/common.hpp"

namespace pennon_core::avm2 {

class CallStack {
public:
    // Room for this many nested calls is made up front, so ordinary calls
    // never allocate.
    static constexpr uint32_t kReserved = 1024;

    CallStack() : methods_(kReserved), room_(kReserved) {}

    // True when this push begins a new script run.
    [[gnu::always_inline]] bool push(Method m) {
        if (size_ == room_) [[unlikely]] {
            room_ *= 2;
            methods_.resize(room_);
        }
        methods_.data()[size_] = m;
        return size_++ == 0;
    }
    void pop() {
        if (size_ == 0) [[unlikely]]
            popped_when_empty();
        --size_;
    }
    // The pop of a caller that holds its own push.
    void pop_pushed() noexcept { --size_; }

    bool empty() const noexcept { return size_ == 0; }
    uint32_t depth() const noexcept { return static_cast<uint32_t>(size_); }
    std::span<const Method> methods() const noexcept { return {methods_.data(), size_}; }

    // One line per entry, innermost first: a line break, a tab, "at " and
    // the method's name.
    pennon_wstr::WString display(pennon_gc::Mutation& mc) const;

    void trace(pennon_gc::Tracer& t) const {
        for (const Method& m : methods()) t.visit(m);
    }

private:
    [[noreturn]] static void popped_when_empty();
    // The first `size_` entries are the running methods; the rest is room.
    std::vector<Method> methods_;
    size_t size_ = 0;
    size_t room_;
};

// Appends the stack-trace name of a method: its class and trait, or what
// the ABC file calls it, and "()".
void display_function(pennon_gc::Mutation& mc, pennon_wstr::WString& out, Method method);
// The stack-trace lines of methods listed outermost first: innermost first,
// each a line break, a tab, "at " and the name ("global$init()" for a
// script's initialiser).
pennon_wstr::WString display_methods(pennon_gc::Mutation& mc, std::span<const Method> methods);

// Pops on every exit of the scope that pushed.
class CallStackEntry {
public:
    CallStackEntry(CallStack& s, Method m) : s_(s), starts_run_(s.push(m)) {}
    ~CallStackEntry() { s_.pop(); }
    CallStackEntry(const CallStackEntry&) = delete;
    CallStackEntry& operator=(const CallStackEntry&) = delete;
    bool starts_run() const noexcept { return starts_run_; }

private:
    CallStack& s_;
    bool starts_run_;
};

}  // namespace pennon_core::avm2
