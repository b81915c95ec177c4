#pragma once
// The rows a text format is shown by: each attribute's label and, when it
// is set, its value as text. Kept apart from the drawing so the texts can
// be checked without a GUI.
#include <array>
#include <optional>
#include <string>

#include "core/text/text_format.hpp"

namespace pennon_debug_ui {

struct TextFormatRow {
    const char* label;
    // None for an unset attribute; set text attributes may be empty.
    std::optional<std::string> value;
};

inline constexpr std::size_t kTextFormatRowCount = 19;

std::array<TextFormatRow, kTextFormatRowCount> text_format_rows(const pennon_text::TextFormat& format);

// The shortest decimal form that reads back, never with an exponent; whole
// numbers have no fractional part. "NaN", "inf", "-inf".
std::string plain_number_text(double v);
// A tab stop: like plain_number_text but with at least one fractional
// digit, and in exponent form at 1e16 and above or below 1e-4 (not zero).
std::string tab_stop_text(double v);

}  // namespace pennon_debug_ui
