#include "desktop/gui/dialogs/preference_names.hpp"

#include "desktop/gui/locale/bidi.hpp"
#include "desktop/gui/locale/text.hpp"

#include <algorithm>
#include <tuple>

namespace pennon_gui {

using pennon_desktop::LanguageIdentifier;
using pennon_desktop::MaxRenderRate;

std::string max_render_rate_name(const LanguageIdentifier& language, MaxRenderRate rate) {
    int fps = 0;
    switch (rate) {
        case MaxRenderRate::Display: return locale::text(language, "max-render-rate-display");
        case MaxRenderRate::Hz60: fps = 60; break;
        case MaxRenderRate::Hz120: fps = 120; break;
        case MaxRenderRate::Hz144: fps = 144; break;
        case MaxRenderRate::Hz240: fps = 240; break;
    }
    auto text = locale::text_with_args(language, "max-render-rate-fps", {{"fps", std::to_string(fps)}});
    // In visual order the isolating marks around the number have done their
    // work; the GUI's fonts have no glyph for them and would draw boxes.
    for (const std::string_view mark : {"\u2066", "\u2067", "\u2068", "\u2069"})
        for (auto at = text.find(mark); at != std::string::npos; at = text.find(mark, at)) text.erase(at, mark.size());
    return text;
}

std::string language_name(const LanguageIdentifier& language) {
    // No fallback: a language without a name of its own shows its identifier,
    // never another language's name.
    auto name = locale::optional_text(language, "language-name");
    if (!name) return language.text();
    return locale::reorder_bidi(language, std::move(*name));
}

std::vector<LanguageIdentifier> languages_with_texts() {
    auto languages = locale::available_locales();
    std::sort(languages.begin(), languages.end(), [](const LanguageIdentifier& a, const LanguageIdentifier& b) {
        return std::tie(a.language, a.script, a.region, a.variants) <
               std::tie(b.language, b.script, b.region, b.variants);
    });
    return languages;
}

}  // namespace pennon_gui
