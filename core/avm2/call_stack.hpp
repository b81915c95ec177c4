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

    CallStack() { methods_.reserve(kReserved); }

    // True when this push begins a new script run.
    bool push(Method m) {
        const bool starts_run = methods_.empty();
        methods_.push_back(m);
        return starts_run;
    }
    void pop() {
        if (methods_.empty()) [[unlikely]]
            popped_when_empty();
        methods_.pop_back();
    }

    bool empty() const noexcept { return methods_.empty(); }
    uint32_t depth() const noexcept { return static_cast<uint32_t>(methods_.size()); }
    std::span<const Method> methods() const noexcept { return methods_; }

    // One line per entry, innermost first: a line break, a tab, "at " and
    // the method's name.
    pennon_wstr::WString display(pennon_gc::Mutation& mc) const;

    void trace(pennon_gc::Tracer& t) const { t.visit(methods_); }

private:
    [[noreturn]] static void popped_when_empty();
    std::vector<Method> methods_;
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
