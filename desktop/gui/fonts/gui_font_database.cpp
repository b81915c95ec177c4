/*
 * Turns ordered family preferences into one face of the system font database, and asks fontconfig
 * which family the generic sans-serif stands for. That name goes to the constructor, so query
 * handles sans-serif as one more family name.
 */
#include "desktop/gui/fonts/gui_font_database.hpp"

#include "frontend-utils/fontconfig.hpp"

namespace pennon_gui {

FontQuery FontQuery::named(std::vector<std::string> names) {
    FontQuery q;
    for (auto& n : names) q.families.push_back(Family{false, std::move(n)});
    return q;
}

std::string FontQuery::debug() const {
    std::string out = "[";
    for (std::size_t i = 0; i < families.size(); ++i) {
        if (i) out += ", ";
        if (families[i].sans_serif) out += "SansSerif";
        else out += "Name(\"" + families[i].name + "\")";
    }
    return out + "]";
}

std::string GuiFontDatabase::system_sans_serif_family() {
    std::string family = "DejaVu Sans";
    const pennon_frontend::Fontconfig* fc = pennon_frontend::fontconfig();
    if (!fc) return family;
    FcPattern* pattern = fc->FcPatternCreate();
    if (!pattern) return family;
    if (fc->FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif")) &&
        fc->FcConfigSubstitute(fc->config, pattern, FcMatchPattern)) {
        // Sorting expects a pattern already filled in by the config and default substitutions.
        fc->FcDefaultSubstitute(pattern);
        FcResult result = FcResultMatch;
        FcFontSet* set = fc->FcFontSort(fc->config, pattern, FcFalse, nullptr, &result);
        FcChar8* name = nullptr;
        // The string belongs to a pattern in the set, so it is copied into family before the set
        // is destroyed.
        if (set && set->nfont > 0 && fc->FcPatternGetString(set->fonts[0], FC_FAMILY, 0, &name) == FcResultMatch)
            family = reinterpret_cast<const char*>(name);
        if (set) fc->FcFontSetDestroy(set);
    }
    fc->FcPatternDestroy(pattern);
    return family;
}

std::optional<std::size_t> GuiFontDatabase::query(const FontQuery& query) const {
    // Order decides: for [Name("A"), SansSerif] the sans-serif family is tried only when A has no
    // face.
    for (const auto& f : query.families) {
        auto face = fonts_.best_face(f.sans_serif ? sans_serif_ : f.name, false, false);
        if (face) return face;
    }
    return std::nullopt;
}

}  // namespace pennon_gui
