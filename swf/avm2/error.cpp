/*
 * Renders a parse error as text in two styles and wraps it for the package-wide error type. Both
 * renderers visit the same variant with one lambda per alternative and no catch-all, so a new
 * alternative does not compile until each of them handles it. Neither changes the error or depends
 * on the other.
 */
#include "swf/avm2/error.hpp"

#include <fmt/format.h>

#include <memory>

namespace swf::error {
namespace {

// Inherits from each lambda and merges their call operators into one overload set, so std::visit
// picks the lambda by the type of the active alternative.
template <class... F>
struct Overload : F... {
    using F::operator()...;
};
// Deduces the base list from the braced lambdas, whose closure types have no names to write out.
template <class... F>
Overload(F...) -> Overload<F...>;

}  // namespace

// Kind and opcode bytes are printed in hex with a prefix, so trait kind 7 ends in "0x7"; indices
// and counts are decimal.
std::string AbcParseError::to_string() const {
    return std::visit(
        Overload{
            [](const MethodInfoOutOfBounds& e) {
                return fmt::format("Method body refers to index {} but there are only {} method infos",
                                   e.method_index.value, e.method_count);
            },
            [](const DuplicateMethodBody& e) {
                return fmt::format("Duplicate method body for method #{}", e.method_index.value);
            },
            [](const TooManyOptionalParams& e) {
                return fmt::format("Method declares {} optional parameters but only has {} parameters in total",
                                   e.num_optional_params, e.num_params);
            },
            [](const InvalidNamespace& e) { return fmt::format("Invalid namespace kind {:#x}", e.kind); },
            [](const InvalidMultiname& e) { return fmt::format("Invalid multiname kind {:#x}", e.kind); },
            [](const InvalidDefaultValue& e) { return fmt::format("Invalid default value kind {:#x}", e.kind); },
            [](const InvalidTraitKind& e) { return fmt::format("Invalid trait kind {:#x}", e.kind); },
            [](const IllegalOpcode& e) { return fmt::format("Illegal opcode {:#x}", e.opcode); },
            [](const FloatPoolNotEmpty& e) {
                // The count leaves out the implicit entry 0: a length field of 3 in the file is
                // reported here as 2.
                return fmt::format("The float constant pool holds {} entries; float constants are not supported",
                                   e.count);
            },
            [](const UnexpectedEof&) { return std::string("Unexpected end of bytecode"); },
        },
        value);
}

// Doubled braces are fmt's escape for one literal brace. Bytes are printed in decimal here, so
// opcode 0xFF gives "IllegalOpcode { opcode: 255 }" while to_string shows 0xff.
std::string AbcParseError::debug_string() const {
    return std::visit(
        Overload{
            [](const MethodInfoOutOfBounds& e) {
                return fmt::format("MethodInfoOutOfBounds {{ method_count: {}, method_index: {} }}", e.method_count,
                                   e.method_index.value);
            },
            [](const DuplicateMethodBody& e) {
                return fmt::format("DuplicateMethodBody {{ method_index: {} }}", e.method_index.value);
            },
            [](const TooManyOptionalParams& e) {
                // Fields follow their declaration order, which is the reverse of the order in the
                // prose message.
                return fmt::format("TooManyOptionalParams {{ num_params: {}, num_optional_params: {} }}", e.num_params,
                                   e.num_optional_params);
            },
            [](const InvalidNamespace& e) { return fmt::format("InvalidNamespace {{ kind: {} }}", e.kind); },
            [](const InvalidMultiname& e) { return fmt::format("InvalidMultiname {{ kind: {} }}", e.kind); },
            [](const InvalidDefaultValue& e) { return fmt::format("InvalidDefaultValue {{ kind: {} }}", e.kind); },
            [](const InvalidTraitKind& e) { return fmt::format("InvalidTraitKind {{ kind: {} }}", e.kind); },
            [](const IllegalOpcode& e) { return fmt::format("IllegalOpcode {{ opcode: {} }}", e.opcode); },
            [](const FloatPoolNotEmpty& e) { return fmt::format("FloatPoolNotEmpty {{ count: {} }}", e.count); },
            [](const UnexpectedEof&) { return std::string("UnexpectedEof(UnexpectedEof)"); },
        },
        value);
}

// The concrete error type stays visible as the template argument of the shared, read-only source.
Error to_swf_error(const AbcParseError& e) {
    return Error::abc_parse(std::make_shared<const TypedSource<AbcParseError>>(e));
}

}  // namespace swf::error
