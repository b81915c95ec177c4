#pragma once
// The AS3 errors the flash.text natives raise.
#include <string_view>

#include "core/avm2/error.hpp"

namespace pennon_avm2_flash {

// #2007 "Parameter %1 must be non-null." (TypeError).
inline avm2::Error text_null_error(std::string_view name) {
    return avm2::Error::make(avm2::ErrorClass::TypeError, 2007, {pennon_wstr::WStr::from_latin1(name)});
}
// #2008 "Parameter %1 must be one of the accepted values." (ArgumentError).
inline avm2::Error text_value_error(std::string_view name) {
    return avm2::Error::make(avm2::ErrorClass::ArgumentError, 2008, {pennon_wstr::WStr::from_latin1(name)});
}
// #2006 "The supplied index is out of bounds." (RangeError).
inline avm2::Error text_range_error() { return avm2::Error::make(avm2::ErrorClass::RangeError, 2006, {}); }
// #2004 "One of the parameters is invalid." (ArgumentError).
inline avm2::Error text_param_error() { return avm2::Error::make(avm2::ErrorClass::ArgumentError, 2004, {}); }

}  // namespace pennon_avm2_flash
