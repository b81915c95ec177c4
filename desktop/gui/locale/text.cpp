/*
 * Resolves a text id for a language. The lookup tries the bundles that serve the language, most
 * specific first, then the fallback locale, and at last uses the id itself; the result goes
 * through bidi reordering. The optional lookup takes none of these steps and asks one exact
 * locale. All of them share the catalogue, which the first call builds.
 */
#include "desktop/gui/locale/text.hpp"

#include "base/log.hpp"
#include "desktop/gui/locale/bidi.hpp"
#include "desktop/gui/locale/catalogue.hpp"

#include <algorithm>
#include <mutex>
#include <set>

namespace pennon_gui::locale {
namespace {

constexpr std::string_view locale_log_target = "pennon_gui::locale";

// A locale serves a request when every subtag it sets equals the request's.
bool locale_serves(const LanguageIdentifier& locale, const LanguageIdentifier& request) {
    // A subtag the locale leaves empty matches anything. One it sets must match, so a locale with
    // region DE serves neither a request for AT nor one without a region.
    if (locale.language != request.language) return false;
    if (!locale.script.empty() && locale.script != request.script) return false;
    if (!locale.region.empty() && locale.region != request.region) return false;
    if (!locale.variants.empty() && locale.variants != request.variants) return false;
    return true;
}

// One point for each variant, for a script and for a region: a bare language scores 0, language
// and region 1.
std::size_t locale_specificity(const LanguageIdentifier& l) {
    return l.variants.size() + (l.script.empty() ? 0 : 1) + (l.region.empty() ? 0 : 1);
}

// The pointers lead into the bundles of t, which must outlive the result and stay unchanged.
std::vector<const MessageBundle*> candidate_bundles(const Texts& t, const LanguageIdentifier& request) {
    std::vector<const MessageBundle*> out;
    for (const auto& b : t.bundles)
        if (b.language() == request) out.push_back(&b);
    for (const auto& b : t.bundles)
        if (!(b.language() == request) && locale_serves(b.language(), request)) out.push_back(&b);
    // The sort has to be stable so that equal scores keep the order built above: the exact match
    // first, then catalogue order.
    std::stable_sort(out.begin(), out.end(), [](const MessageBundle* a, const MessageBundle* b) {
        return locale_specificity(a->language()) > locale_specificity(b->language());
    });
    return out;
}

// The unknown id is logged once per id per run: the GUI asks for every label
// on every frame.
void log_unknown_id_once(std::string_view id) {
    static std::mutex mutex;
    // The transparent comparator lets contains take the view directly, so a repeated id costs no
    // string copy per frame.
    static std::set<std::string, std::less<>> logged;
    {
        // The lock covers only the set and is released before the message is logged.
        std::lock_guard lock(mutex);
        if (logged.contains(id)) return;
        logged.emplace(id);
    }
    PENNON_ERROR(locale_log_target, "Unknown desktop text id '{}'", id);
}

std::string lookup_text(const LanguageIdentifier& language, std::string_view id, const TextArgs* args) {
    const Texts& t = texts();
    std::optional<std::string> found;
    for (const MessageBundle* b : candidate_bundles(t, language)) {
        // Any error moves on to the next bundle, a missing argument as well as an unknown id.
        if (auto s = b->format(id, args)) {
            found = std::move(*s);
            break;
        }
    }
    if (!found && !(language == t.fallback))
        if (const MessageBundle* b = t.bundle(t.fallback))
            if (auto s = b->format(id, args)) found = std::move(*s);
    if (!found) {
        log_unknown_id_once(id);
        found = std::string(id);
    }
    // Reordering follows the requested language even when the text came from the fallback or is
    // the bare id.
    return reorder_bidi(language, std::move(*found));
}

}  // namespace

std::string text(const LanguageIdentifier& language, std::string_view id) { return lookup_text(language, id, nullptr); }

std::string text_with_args(const LanguageIdentifier& language, std::string_view id, const TextArgs& args) {
    return lookup_text(language, id, &args);
}

std::expected<std::string, LookupError> optional_text(const LanguageIdentifier& language, std::string_view id) {
    const MessageBundle* b = texts().bundle(language);
    std::expected<std::string, LookupError> result =
        b != nullptr ? b->format(id, nullptr)
                     : std::unexpected(LookupError{LookupError::Kind::LanguageNotLoaded,
                                                   "Language " + language.text() + " is not loaded"});
    if (!result) PENNON_TRACE(locale_log_target, "Error looking up text: {}", result.error().description);
    return result;
}

std::vector<LanguageIdentifier> available_locales() {
    std::vector<LanguageIdentifier> out;
    for (const auto& b : texts().bundles) out.push_back(b.language());
    return out;
}

}  // namespace pennon_gui::locale
