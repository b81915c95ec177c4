#pragma once
// The error makers of loading and class building: each gives the error ready
// to be raised, with its class, number and the message filled from the
// message table as that failure fills it.
#include <cstdint>

#include "core/avm2/error.hpp"

namespace pennon_core::avm2 {

// A number whose template has no placeholder, with the class given.
Error make_error_no_args(uint32_t code, ErrorClass cls);

Error make_error_1014(bool verify, WStr class_name);  // class not found
Error make_error_1027(uint32_t method_index, size_t method_count);
Error make_error_1032(uint32_t index, size_t pool_entries);  // %2 is entries + 1
Error make_error_1033();
Error make_error_1053(WStr trait_name, WStr class_name);
Error make_error_1059();
Error make_error_1060(uint32_t class_index, size_t class_count);
Error make_error_1103(WStr class_name);
Error make_error_1110(WStr class_name, WStr base_name);
Error make_error_1111(WStr class_name, WStr interface_name);

}  // namespace pennon_core::avm2
