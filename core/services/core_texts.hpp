#pragma once
// The player's own texts (the built-in context-menu captions), compiled in for
// 37 locales and looked up in the user-interface language.
#include <string>
#include <string_view>

#include "core/backend/ui.hpp"

namespace pennon_core::i18n {

// The text of `id` in `language`: the built-in locales the language matches,
// in order, then "en-US". An id found nowhere gives the id and logs an error.
// Thread-safe; the store is built once, on the first call.
std::string core_text(const LanguageId& language, std::string_view id);

// "de-DE" and the like into a LanguageId (the separators "-" and "_").
LanguageId parse_language(std::string_view tag);

}  // namespace pennon_core::i18n
