#pragma once
// The GUI's texts by message id, in the given language with fallback to US
// English, already in visual order for drawing left to right.
#include "desktop/gui/locale/lookup_error.hpp"
#include "desktop/gui/locale/text_args.hpp"
#include "desktop/preferences.hpp"

#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace pennon_gui::locale {

using pennon_desktop::LanguageIdentifier;

// The text in visual order; the id itself (logged once per id) when no locale has it.
std::string text(const LanguageIdentifier& language, std::string_view id);
std::string text_with_args(const LanguageIdentifier& language, std::string_view id, const TextArgs& args);

// The text of exactly that locale, not reordered; errors are logged at trace level.
std::expected<std::string, LookupError> optional_text(const LanguageIdentifier& language, std::string_view id);

// The catalogue's locales, in no particular order.
std::vector<LanguageIdentifier> available_locales();

}  // namespace pennon_gui::locale
