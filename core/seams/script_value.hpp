#pragma once
// The few script values the core itself passes through the script-machine
// seams: what a property read answers and what a call is given. Objects are
// arena handles; the machines give them their own types.
#include <string>
#include <variant>

#include "gc/gc.hpp"

namespace pennon_core {

struct Undefined {
    static constexpr bool gc_leaf = true;
    bool operator==(const Undefined&) const = default;
};
struct Null {
    static constexpr bool gc_leaf = true;
    bool operator==(const Null&) const = default;
};

using ScriptValue = std::variant<Undefined, Null, bool, double, std::string, pennon_gc::GcErased>;

// An error that left a script call, as text for the log.
struct ScriptError {
    std::string message;
};

}  // namespace pennon_core
