/*
 * Builds the error values that the flash.display logic returns instead of throwing, and renders
 * them as text. The numbered functions go through make, which stores a class, a code and the
 * placeholder values already formatted as strings. No message is composed at that point; message()
 * looks it up by code when asked, and message_utf8() converts that result.
 */
#include "core/avm2/flash/display/logic/api_error.hpp"

#include <fmt/format.h>

#include "core/avm2/error.hpp"
#include "wstr/utf8.hpp"

namespace pennon_core::avm2::flash::display {

using pennon_wstr::WStr;
using pennon_wstr::WString;

namespace {

WString text(std::string_view s) { return WString::from_utf8(s); }

// The arguments must be in the order of the message's placeholders. Leaving them out gives an
// empty list, for messages that have none.
ApiError make(ApiErrorClass cls, std::uint32_t code, std::vector<WString> args = {}) {
    return ApiError{cls, code, std::move(args)};
}

}  // namespace

WString ApiError::message() const {
    std::vector<WStr> views;
    views.reserve(args.size());
    // These views borrow from args and are used just for the lookup; the message itself is
    // returned as an owned string.
    for (const auto& a : args) views.push_back(a.as_wstr());
    return error_message(code, views);
}

std::string ApiError::message_utf8() const {
    return pennon_wstr::WStrToUtf8(message().as_wstr()).to_utf8_lossy().into_string();
}

const char* api_error_class_name(ApiErrorClass c) noexcept {
    switch (c) {
        case ApiErrorClass::Error: return "Error";
        case ApiErrorClass::ArgumentError: return "ArgumentError";
        case ApiErrorClass::RangeError: return "RangeError";
        case ApiErrorClass::TypeError: return "TypeError";
        case ApiErrorClass::IllegalOperationError: return "IllegalOperationError";
    }
    // Reached for a value outside the enumerators. The switch has no default, so a compiler can
    // warn when a new class is not handled.
    return "Error";
}

ApiError error_2001(std::uint32_t got) {
    // The expected count is the given one plus one: got 3 yields "3" and "4". Widening to 64 bits
    // first keeps the largest 32-bit count from wrapping to 0.
    return make(ApiErrorClass::ArgumentError, 2001,
                {text(fmt::format("{}", got)), text(fmt::format("{}", std::uint64_t{got} + 1))});
}
ApiError error_2004() { return make(ApiErrorClass::ArgumentError, 2004); }
ApiError error_2006() { return make(ApiErrorClass::RangeError, 2006); }
ApiError error_2007(std::string_view parameter) { return make(ApiErrorClass::TypeError, 2007, {text(parameter)}); }
ApiError error_2008(std::string_view parameter) { return make(ApiErrorClass::ArgumentError, 2008, {text(parameter)}); }
ApiError error_2024() { return make(ApiErrorClass::ArgumentError, 2024); }
ApiError error_2025() { return make(ApiErrorClass::ArgumentError, 2025); }
// The value is written in decimal with its sign, so -1 appears as "-1" after the parameter's name.
ApiError error_2027(std::string_view parameter, std::int32_t value) {
    return make(ApiErrorClass::RangeError, 2027, {text(parameter), text(fmt::format("{}", value))});
}
ApiError error_2071() { return make(ApiErrorClass::IllegalOperationError, 2071); }
ApiError error_2078() { return make(ApiErrorClass::IllegalOperationError, 2078); }
ApiError error_2094() { return make(ApiErrorClass::Error, 2094); }
ApiError error_2108(WStr scene) { return make(ApiErrorClass::ArgumentError, 2108, {WString::from_wstr(scene)}); }
// The label comes first, then the scene. Both views are copied, since the error may outlive the
// strings they point into.
ApiError error_2109(WStr label, WStr scene) {
    return make(ApiErrorClass::ArgumentError, 2109, {WString::from_wstr(label), WString::from_wstr(scene)});
}
ApiError error_2150() { return make(ApiErrorClass::ArgumentError, 2150); }
ApiError error_2180() { return make(ApiErrorClass::ArgumentError, 2180); }
ApiError error_3783() { return make(ApiErrorClass::ArgumentError, 3783); }

}  // namespace pennon_core::avm2::flash::display
