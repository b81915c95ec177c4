/*
 * Builds the GUI's font definitions by starting from the toolkit's defaults and appending one
 * system face per fallback query. The order of the queries is what matters, since each loaded face
 * goes to the end of the family. A query that finds no face is logged and skipped, so the result
 * is usable with any subset of them installed.
 */
#include "desktop/gui/fonts/build_gui_fonts.hpp"

#include <algorithm>

#include "base/log.hpp"
#include "desktop/gui/fonts/load_system_font.hpp"

namespace pennon_gui {
namespace {

constexpr const char* kGuiFontsTarget = "pennon_desktop::gui::fonts";

}  // namespace

std::vector<FontQuery> gui_fallback_queries(const pennon_desktop::LanguageIdentifier& language) {
    const bool korean = language.language == "ko";
    const bool japanese = language.language == "ja";
    const bool chinese = language.language == "zh";
    // Only the exact tag "zh-CN" raises the SC group; other Chinese tags, such as "zh-TW", raise
    // TC.
    const bool zh_cn = chinese && language.text() == "zh-CN";
    struct Group {
        int key;
        FontQuery query;
    };
    std::vector<Group> groups{
        {1, FontQuery::sans_serif()},
        {2, FontQuery::named({"Noto Sans CJK", "Source Han Sans", "WenQuanYi Zen Hei", "Arial Unicode MS"})},
        {korean ? 3 : 4, FontQuery::named({"Noto Sans CJK KR", "Malgun Gothic"})},
        {japanese ? 3 : 4, FontQuery::named({"Noto Sans CJK JP", "MS UI Gothic"})},
        {zh_cn ? 3 : 4, FontQuery::named({"Noto Sans CJK SC", "Microsoft YaHei"})},
        {chinese && !zh_cn ? 3 : 4, FontQuery::named({"Noto Sans CJK TC", "Microsoft JhengHei"})},
        {4, FontQuery::named({"Noto Sans Hebrew", "Tahoma"})},
        {5, FontQuery::named({"Noto Sans Arabic", "Tahoma"})},
        {6, FontQuery::named({"Noto Sans Thai", "Tahoma"})},
    };
    // For "ja" the keys read 1, 2, 4, 3, 4, 4, 4, 5, 6, so JP moves up to third place, ahead of
    // KR, SC, TC and Hebrew. The sort must be stable to keep groups with equal keys in the order
    // listed above.
    std::stable_sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) { return a.key < b.key; });
    std::vector<FontQuery> out;
    for (auto& g : groups) out.push_back(std::move(g.query));
    return out;
}

void register_family_font(const GuiFontDatabase& db, GuiFontDefinitions& definitions, const FontFamily& family,
                          const FontQuery& query) {
    auto font = load_system_font(db, query);
    if (!font) {
        PENNON_WARN(kGuiFontsTarget, "Failed to register {} as {}: {}", query.debug(), family.display(), font.error());
        return;
    }
    PENNON_DEBUG(kGuiFontsTarget, "Registering font {} as {}", font->name, family.display());
    // If two queries load a face of the same name, its data is kept once but the name is appended
    // to the family twice.
    definitions.font_data[font->name] = GuiFontData{font->bytes, font->index};
    definitions.families[family].push_back(font->name);
}

GuiFontDefinitions build_gui_fonts(const GuiFontDatabase& db, const pennon_desktop::LanguageIdentifier& language) {
    // The defaults must be in place first, so that system faces land behind them.
    GuiFontDefinitions definitions = default_gui_font_definitions();
    for (const auto& query : gui_fallback_queries(language))
        register_family_font(db, definitions, FontFamily::proportional(), query);
    return definitions;
}

}  // namespace pennon_gui
