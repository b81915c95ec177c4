#pragma once
// The display names the preferences dialog shows for values that are not
// one message each: render rates and languages.
#include "desktop/cli.hpp"
#include "desktop/preferences.hpp"

#include <string>
#include <vector>

namespace pennon_gui {

// "Display Refresh Rate", or "{ $fps } FPS" with the rate's number.
std::string max_render_rate_name(const pennon_desktop::LanguageIdentifier& language,
                                 pennon_desktop::MaxRenderRate rate);

// The language's own name from its own texts only, in visual order; the
// identifier's text when that language has no name.
std::string language_name(const pennon_desktop::LanguageIdentifier& language);

// Every language with texts, by language, script, region, then variants.
std::vector<pennon_desktop::LanguageIdentifier> languages_with_texts();

}  // namespace pennon_gui
