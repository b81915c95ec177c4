#pragma once
// The error makers of loading and class building: for each failure the error
// class, the number and the finished message ("Error #1053: Illegal override of
// f in B."), with the placeholders filled as that failure's maker fills them.
// The machine turns a made error into its script error object.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace pennon_core::avm2 {

struct MadeError {
    std::string_view error_class;  // "VerifyError", "TypeError", ...
    uint32_t code;
    std::string message;
    friend bool operator==(const MadeError&, const MadeError&) = default;
};

// "Error #code: " and the table's template with "%1".."%9" replaced by the
// values in order (a missing value leaves the place empty). A number without a
// template is a fault of the caller.
std::string format_error_message(uint32_t code, std::span<const std::string_view> values);

// A number whose template has no placeholder, with the class given.
MadeError make_error_no_args(uint32_t code, std::string_view error_class);

MadeError make_error_1014(bool verify, std::string_view class_name);  // class not found
MadeError make_error_1027(uint32_t method_index, uint32_t method_count);
MadeError make_error_1032(uint32_t index, uint32_t pool_entries);  // %2 is entries + 1
MadeError make_error_1033();
MadeError make_error_1053(std::string_view trait_name, std::string_view class_name);
MadeError make_error_1059();
MadeError make_error_1060(uint32_t class_index, uint32_t class_count);
MadeError make_error_1103(std::string_view class_name);
MadeError make_error_1110(std::string_view class_name, std::string_view base_name);
MadeError make_error_1111(std::string_view class_name, std::string_view interface_name);

}  // namespace pennon_core::avm2
