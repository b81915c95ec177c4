#pragma once
// The run-time error table: the English template of each error number, with
// "%1".."%8" where the maker puts its values and without the "Error #N: "
// prefix that formatting adds. Constant data; the machine's error formatting
// reads it through error_message_text.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace pennon_core::avm2 {

// The template of the number, or nothing for a number the table lacks.
std::optional<std::string_view> error_message_text(uint32_t code) noexcept;
// The number of rows the table holds.
size_t error_message_count() noexcept;

}  // namespace pennon_core::avm2
