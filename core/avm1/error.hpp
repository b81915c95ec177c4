#pragma once
// The error of every AVM1 operation: the limits the machine enforces, a
// broken action block, and values thrown by scripts.
#include <fmt/core.h>

#include <cstdint>
#include <expected>
#include <string>

#include "core/avm1/result.hpp"
#include "core/avm1/value.hpp"
#include "swf/avm1/error.hpp"

namespace pennon_core::avm1 {

class Error {
public:
    enum class Kind : uint8_t {
        PrototypeRecursionLimit,
        ExecutionTimeout,
        FunctionRecursionLimit,
        SpecialRecursionLimit,
        NativeStackLow,
        PropertyRecursionLimit,
        InvalidBytecode,
        ThrownValue,
        // Script storage past what the memory admission lets it have.
        OutOfMemory,
    };

    static Error prototype_recursion_limit() noexcept { return Error(Kind::PrototypeRecursionLimit); }
    static Error execution_timeout() noexcept { return Error(Kind::ExecutionTimeout); }
    static Error function_recursion_limit(uint16_t limit) noexcept {
        Error e(Kind::FunctionRecursionLimit);
        e.limit_ = limit;
        return e;
    }
    static Error special_recursion_limit() noexcept { return Error(Kind::SpecialRecursionLimit); }
    static Error native_stack_low() noexcept { return Error(Kind::NativeStackLow); }
    static Error property_recursion_limit() noexcept { return Error(Kind::PropertyRecursionLimit); }
    static Error out_of_memory() noexcept { return Error(Kind::OutOfMemory); }
    static Error invalid_bytecode(swf::error::Avm1ParseError e) noexcept {
        Error r(Kind::InvalidBytecode);
        r.parse_ = e;
        return r;
    }
    static Error thrown_value(Value v) noexcept {
        Error e(Kind::ThrownValue);
        e.thrown_ = v;
        return e;
    }

    Kind kind() const noexcept { return kind_; }
    bool is(Kind k) const noexcept { return kind_ == k; }
    uint16_t limit() const noexcept { return limit_; }
    const swf::error::Avm1ParseError& parse_error() const noexcept { return parse_; }
    Value thrown() const noexcept { return thrown_; }

    // The display text scripts and logs see.
    std::string to_string() const;
    // The variant's name, with its datum for the two that carry one.
    std::string debug() const;

private:
    explicit Error(Kind k) noexcept : kind_(k) {}
    Kind kind_;
    uint16_t limit_ = 0;
    swf::error::Avm1ParseError parse_{};
    Value thrown_;
};

}  // namespace pennon_core::avm1

template <>
struct fmt::formatter<pennon_core::avm1::Error> {
    constexpr auto parse(fmt::format_parse_context& ctx) { return ctx.begin(); }
    template <class Ctx>
    auto format(const pennon_core::avm1::Error& e, Ctx& ctx) const {
        return fmt::format_to(ctx.out(), "{}", e.to_string());
    }
};
