#pragma once
// Why one locale could not give a text.
#include <cstdint>
#include <string>

namespace pennon_gui::locale {

struct LookupError {
    enum class Kind : std::uint8_t { LanguageNotLoaded, MessageNotFound, AttributeNotFound, FormattingErrors };
    Kind kind;
    std::string description;
};

}  // namespace pennon_gui::locale
