#pragma once
// A failure the flash.display natives raise as an AS3 error: its class, its
// number and the values of the message's placeholders. The natives turn it
// into the machine's error; the message comes from the machine's table.
#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "wstr/common.hpp"
#include "wstr/ops.hpp"

namespace pennon_core::avm2::flash::display {

enum class ApiErrorClass : std::uint8_t { Error, ArgumentError, RangeError, TypeError, IllegalOperationError };

struct ApiError {
    ApiErrorClass cls = ApiErrorClass::Error;
    std::uint32_t code = 0;
    std::vector<pennon_wstr::WString> args;

    // "Error #2025: The supplied DisplayObject must be a child of the caller."
    pennon_wstr::WString message() const;
    std::string message_utf8() const;
    friend bool operator==(const ApiError&, const ApiError&) = default;
};
const char* api_error_class_name(ApiErrorClass c) noexcept;

template <class T>
using ApiResult = std::expected<T, ApiError>;

// The errors of these classes, by number.
ApiError error_2001(std::uint32_t got);                               // too few arguments; got n, n + 1 expected
ApiError error_2004();                                                // one of the parameters is invalid
ApiError error_2006();                                                // index out of bounds
ApiError error_2007(std::string_view parameter);                      // parameter must be non-null
ApiError error_2008(std::string_view parameter);                      // one of the accepted values
ApiError error_2024();                                                // child of itself
ApiError error_2025();                                                // must be a child of the caller
ApiError error_2027(std::string_view parameter, std::int32_t value);  // non-negative number
ApiError error_2071();                                                // not on the Stage
ApiError error_2078();                                                // name of a timeline-placed object
ApiError error_2094();                                                // removal recursion
ApiError error_2108(pennon_wstr::WStr scene);
ApiError error_2109(pennon_wstr::WStr label, pennon_wstr::WStr scene);
ApiError error_2150();  // child of one of its children
ApiError error_2180();  // AVM1 content moved
ApiError error_3783();  // the Stage as a child

}  // namespace pennon_core::avm2::flash::display
