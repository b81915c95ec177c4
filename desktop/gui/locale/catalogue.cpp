/*
 * Builds one message bundle for each catalogue locale out of the embedded FTL texts, then keeps
 * the set for the rest of the run. A text that does not parse, or an id that a locale defines
 * twice, ends in a panic, so users of the loader have no load errors to handle.
 */
#include "desktop/gui/locale/catalogue.hpp"

#include "base/panic.hpp"
#include "desktop/gui/locale/embedded_catalogue.hpp"
#include "desktop/gui/locale/ftl_parser.hpp"

#include <fmt/core.h>

namespace pennon_gui::locale {
namespace {

Texts build_texts() {
    Texts t;
    auto files = embedded_ftl_files();
    for (std::string_view tag : catalogue_locales) {
        auto language = pennon_desktop::LanguageIdentifier::parse(tag);
        if (!language) pennon::panic(fmt::format("Locale tag '{}' does not parse", tag));
        MessageBundle bundle(*language);
        for (std::string_view group : catalogue_groups) {
            // A file loads only if its tag and group are both listed. A listed pair without a file
            // passes silently here, and its ids show up later as failed lookups.
            for (const auto& f : files) {
                if (f.tag != tag || f.group != group) continue;
                auto resource = parse_ftl(f.text);
                if (!resource)
                    pennon::panic(fmt::format("FTL resource {}/{}.ftl, line {}: {}", tag, group, resource.error().line,
                                              resource.error().reason));
                if (!bundle.add_resource(*resource)) pennon::panic("Failed to add FTL resources to the bundle.");
            }
        }
        t.bundles.push_back(std::move(bundle));
    }
    t.fallback = *pennon_desktop::LanguageIdentifier::parse(fallback_locale);
    return t;
}

}  // namespace

const MessageBundle* Texts::bundle(const pennon_desktop::LanguageIdentifier& language) const {
    for (const auto& b : bundles)
        if (b.language() == language) return &b;
    return nullptr;
}

const Texts& texts() {
    static const Texts loaded = build_texts();
    return loaded;
}

}  // namespace pennon_gui::locale
