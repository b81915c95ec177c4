/*
 * Turns the operands of a loading failure into an Error through Error::make, with numbers first
 * written out as decimal text. The class is VerifyError except where make_error_no_args is given
 * another or 1014 picks ReferenceError.
 */
#include "core/avm2/error_makers.hpp"

#include <fmt/format.h>

namespace pennon_core::avm2 {

namespace {

WString dec(uint64_t n) {
    WString s;
    s.push_utf8(fmt::format("{}", n));
    return s;
}

Error verify(uint32_t code, std::initializer_list<WStr> args) {
    return Error::make(ErrorClass::VerifyError, code, args);
}

Error index_and_count(uint32_t code, uint64_t index, uint64_t count) {
    // These strings own the digits that the views below point to, so they must live until the
    // message is formatted.
    const WString a = dec(index), b = dec(count);
    return verify(code, {a.as_wstr(), b.as_wstr()});
}

}  // namespace

Error make_error_no_args(uint32_t code, ErrorClass cls) { return Error::make(cls, code, {}); }

Error make_error_1014(bool verify_error, WStr class_name) {
    return Error::make(verify_error ? ErrorClass::VerifyError : ErrorClass::ReferenceError, 1014, {class_name});
}

Error make_error_1027(uint32_t method_index, size_t method_count) {
    return index_and_count(1027, method_index, method_count);
}

Error make_error_1032(uint32_t index, size_t pool_entries) {
    // Index 7 with 5 pool entries reads "Cpool index 7 is out of range 6."
    return index_and_count(1032, index, uint64_t{pool_entries} + 1);
}

// The argument carries no value but must be passed: with an empty list, "%1" would come out as
// "%".
Error make_error_1033() { return verify(1033, {WStr()}); }

Error make_error_1053(WStr trait_name, WStr class_name) { return verify(1053, {trait_name, class_name}); }

Error make_error_1059() { return verify(1059, {WStr()}); }

Error make_error_1060(uint32_t class_index, size_t class_count) {
    return index_and_count(1060, class_index, class_count);
}

Error make_error_1103(WStr class_name) { return verify(1103, {class_name}); }

Error make_error_1110(WStr class_name, WStr base_name) { return verify(1110, {class_name, base_name}); }

Error make_error_1111(WStr class_name, WStr interface_name) { return verify(1111, {class_name, interface_name}); }

}  // namespace pennon_core::avm2
