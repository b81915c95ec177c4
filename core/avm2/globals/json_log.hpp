#pragma once
// The one warning a failed JSON.parse writes: where the text broke and its
// shape without its content, rate-limited per thread (three a minute, a
// text already reported never again among the last 64).
#include <cstdint>
#include <string>

#include "wstr/common.hpp"

namespace pennon_core::avm2::globals::json {

struct Failure {
    const char* reason = nullptr;  // null: nested too deep
    uint32_t position = 0;
};

// The unit at the position, in words ("a letter", "the end of the text").
std::string describe_unit(pennon_wstr::WStr text, uint32_t position);
// The text's shape: unit classes and escapes around the head and the
// failure position.
std::string text_shape(pennon_wstr::WStr text, uint32_t position);

void log_failure(pennon_wstr::WStr text, const Failure& failure);

}  // namespace pennon_core::avm2::globals::json
