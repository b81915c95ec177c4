#pragma once
// The locales of the catalogue, its resource groups, and the process-wide
// loader built from the embedded files on first use.
#include "desktop/gui/locale/message_bundle.hpp"

#include <array>
#include <string_view>
#include <vector>

namespace pennon_gui::locale {

inline constexpr std::array<std::string_view, 37> catalogue_locales = {
    "ar-SA", "bs-BA", "ca-ES", "cs-CZ", "de-DE", "en-US", "eo-UY", "es-ES", "fi-FI", "fr-FR", "gl-ES", "he-IL", "hr-HR",
    "hu-HU", "id-ID", "it-IT", "ja-JP", "ko-KR", "nb-NO", "nl-NL", "pl-PL", "pt-BR", "pt-PT", "ro-RO", "ru-RU", "sk-SK",
    "sl-SI", "sr-CS", "sr-SP", "sv-SE", "th-TH", "tr-TR", "tt-RU", "uk-UA", "vi-VN", "zh-CN", "zh-TW"};

// The order in which each locale carries its groups.
inline constexpr std::array<std::string_view, 18> catalogue_groups = {
    "about",        "bookmarks",         "common",      "context-menu",   "dialog-buttons", "export-bundle",
    "file-picker",  "filesystem-access", "menu-bar",    "message-dialog", "network-access", "open-file-or-url",
    "open-website", "path-or-url-field", "preferences", "report",         "movie-settings", "volume"};

inline constexpr std::string_view fallback_locale = "en-US";

// The loader: one bundle per locale, and the fallback language.
struct Texts {
    pennon_desktop::LanguageIdentifier fallback;
    std::vector<MessageBundle> bundles;

    const MessageBundle* bundle(const pennon_desktop::LanguageIdentifier& language) const;
};

// Built once, on the first call from any thread; a catalogue that does not
// parse stops the program.
const Texts& texts();

}  // namespace pennon_gui::locale
