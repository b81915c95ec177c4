/*
 * Turns an AVM1 error into text in two forms, each chosen by a switch on the error's kind: a
 * sentence for scripts and logs, and a short variant name for diagnosis. The recursion limit,
 * parse error and thrown value are filled in just by the factory of their own kind, so each is
 * read under that kind alone. A new kind needs a case in both switches, or it comes out as an
 * empty string.
 */
#include "core/avm1/error.hpp"

#include <fmt/format.h>

namespace pennon_core::avm1 {

std::string Error::to_string() const {
    switch (kind_) {
        case Kind::PrototypeRecursionLimit: return "Prototype recursion limit has been exceeded";
        case Kind::ExecutionTimeout:
            return "A script in this movie has taken too long to execute and has been terminated.";
        case Kind::FunctionRecursionLimit:
            // A limit of 256 gives "256 levels of function recursion were exceeded...".
            return fmt::format(
                "{} levels of function recursion were exceeded in one action list. This is probably an infinite "
                "loop.",
                limit_);
        case Kind::SpecialRecursionLimit:
            // The 66 is part of the text: special_recursion_limit() records no limit, so limit_ is
            // 0 here.
            return "66 levels of special recursion were exceeded in one action list. This is probably an infinite "
                   "loop.";
        case Kind::NativeStackLow: return "This script was ended because the native stack is nearly used up.";
        case Kind::PropertyRecursionLimit: return "Property recursion limit has been hit.";
        case Kind::InvalidBytecode: return "Couldn't parse AVM1 bytecode";
        // Leaves out what was thrown; debug() includes it.
        case Kind::ThrownValue: return "A script has thrown a custom error.";
        case Kind::OutOfMemory: return "This script was ended because it asked for more memory than is left.";
    }
    return {};
}

std::string Error::debug() const {
    switch (kind_) {
        case Kind::PrototypeRecursionLimit: return "PrototypeRecursionLimit";
        case Kind::ExecutionTimeout: return "ExecutionTimeout";
        case Kind::FunctionRecursionLimit: return fmt::format("FunctionRecursionLimit({})", limit_);
        case Kind::SpecialRecursionLimit: return "SpecialRecursionLimit";
        case Kind::NativeStackLow: return "NativeStackLow";
        case Kind::PropertyRecursionLimit: return "PropertyRecursionLimit";
        case Kind::InvalidBytecode: return fmt::format("InvalidBytecode({})", parse_.to_string());
        case Kind::ThrownValue: return fmt::format("ThrownValue({})", thrown_.debug());
        case Kind::OutOfMemory: return "OutOfMemory";
    }
    return {};
}

}  // namespace pennon_core::avm1
