/*
 * Holds a parse failure as a variant of small structs, each carrying just the values needed to
 * describe it. Code that fails builds one alternative and lets it convert to the error type;
 * callers then test for an alternative, fetch it, compare whole errors or print them. The fmt
 * formatter goes through the same prose text as the string method.
 */
#pragma once
// The error of the ABC reader and the instruction decoder.
#include <fmt/core.h>

#include <cstdint>
#include <string>
#include <variant>

#include "swf/avm2/types.hpp"
#include "swf/error.hpp"

namespace swf::error {

struct AbcParseError {
    // Found only after the whole file is read, when bodies are linked to their methods.
    struct MethodInfoOutOfBounds {
        // An exclusive bound: with a count of 3 the valid indices are 0 to 2.
        std::uint32_t method_count;
        avm2::types::Index<avm2::types::Method> method_index;
        friend bool operator==(const MethodInfoOutOfBounds&, const MethodInfoOutOfBounds&) = default;
    };
    // A method can own at most one body; this names the method that a second body claims.
    struct DuplicateMethodBody {
        avm2::types::Index<avm2::types::Method> method_index;
        friend bool operator==(const DuplicateMethodBody&, const DuplicateMethodBody&) = default;
    };
    // Raised when the optional count exceeds the total; equal counts are accepted.
    struct TooManyOptionalParams {
        std::uint32_t num_params;
        std::uint32_t num_optional_params;
        friend bool operator==(const TooManyOptionalParams&, const TooManyOptionalParams&) = default;
    };
    struct InvalidNamespace {
        std::uint8_t kind;
        friend bool operator==(const InvalidNamespace&, const InvalidNamespace&) = default;
    };
    struct InvalidMultiname {
        std::uint8_t kind;
        friend bool operator==(const InvalidMultiname&, const InvalidMultiname&) = default;
    };
    struct InvalidDefaultValue {
        std::uint8_t kind;
        friend bool operator==(const InvalidDefaultValue&, const InvalidDefaultValue&) = default;
    };
    // Holds the low four bits of the trait byte, not the whole byte: 0x47 is reported as kind 7.
    struct InvalidTraitKind {
        std::uint8_t kind;
        friend bool operator==(const InvalidTraitKind&, const InvalidTraitKind&) = default;
    };
    struct IllegalOpcode {
        std::uint8_t opcode;
        friend bool operator==(const IllegalOpcode&, const IllegalOpcode&) = default;
    };
    // Float constants (ABC 47.16) are not supported.
    struct FloatPoolNotEmpty {
        // Entries beyond the implicit one, so the reader never reports 0 here.
        std::uint32_t count;
        friend bool operator==(const FloatPoolNotEmpty&, const FloatPoolNotEmpty&) = default;
    };
    using UnexpectedEof = error::UnexpectedEof;

    using Variant = std::variant<MethodInfoOutOfBounds, DuplicateMethodBody, TooManyOptionalParams, InvalidNamespace,
                                 InvalidMultiname, InvalidDefaultValue, InvalidTraitKind, IllegalOpcode,
                                 FloatPoolNotEmpty, UnexpectedEof>;
    Variant value;

    // Without this initialiser the variant would start as its first alternative,
    // MethodInfoOutOfBounds.
    AbcParseError() : value(UnexpectedEof{}) {}
    // Not explicit, so a bare alternative converts to the error; the constraint rejects types the
    // variant cannot be built from.
    template <class T>
    requires std::is_constructible_v<Variant, T> AbcParseError(T v) : value(std::move(v)) {}

    template <class T>
    bool is() const {
        return std::holds_alternative<T>(value);
    }
    template <class T>
    const T* get() const {
        // Null when another alternative is active. The pointer refers into this object and must
        // not outlive it.
        return std::get_if<T>(&value);
    }

    std::string to_string() const;
    // The variant's name and fields, e.g. "InvalidTraitKind { kind: 7 }".
    std::string debug_string() const;
    // Equal only if the same alternative is active and its fields match.
    friend bool operator==(const AbcParseError&, const AbcParseError&) = default;
};

// The package error carrying it ("Error parsing ABC: ...").
Error to_swf_error(const AbcParseError& e);

}  // namespace swf::error

template <>
struct fmt::formatter<swf::error::AbcParseError> {
    // Consumes no format spec, so "{}" is the form to use.
    constexpr auto parse(fmt::format_parse_context& ctx) { return ctx.begin(); }
    template <class Ctx>
    auto format(const swf::error::AbcParseError& e, Ctx& ctx) const {
        return fmt::format_to(ctx.out(), "{}", e.to_string());
    }
};
