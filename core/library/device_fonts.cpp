/*
 * Finds fonts for text by name and style, asking the host for device fonts that are not yet
 * registered. The host answers through a callback that puts fonts into the library, so the lookups
 * here ask and then search the library again. Sorted lists, fallbacks and past requests are kept
 * in caches shared by the methods, which spares the host repeated questions. Ranked candidates and
 * fallbacks for single characters are loaded only when a text needs them. Registering a font, or
 * failing to load one, drops the resolved default fonts.
 */
#include "core/library/device_fonts.hpp"

#include <algorithm>
#include <array>

#include "base/log.hpp"
#include "core/backend/ui.hpp"
#include "core/library/library.hpp"
#include "core/library/movie_library.hpp"
#include "core/player/gc_root.hpp"
#include "gc/arena.hpp"
#include "wstr/common.hpp"

namespace pennon_library {
namespace {

constexpr const char* kDeviceFontsTarget = "pennon_core::library";

using pennon_gc::Gc;

FontQuery device_query(const std::string& name, bool bold, bool italic) {
    return FontQuery{FontType::Device, FontDescriptor::from_parts(name, bold, italic)};
}

pennon_core::FontQuery host_query(const FontQuery& q) {
    return {q.descriptor.name, q.descriptor.is_bold, q.descriptor.is_italic};
}

bool contains(const std::vector<Gc<Font>>& list, Gc<Font> f) {
    return std::any_of(list.begin(), list.end(), [&](Gc<Font> g) { return g == f; });
}

// Hiragana and katakana, the small katakana extensions, and the halfwidth katakana forms.
bool is_kana(char32_t c) {
    return (c >= 0x3040 && c <= 0x30FF) || (c >= 0x31F0 && c <= 0x31FF) || (c >= 0xFF66 && c <= 0xFF9F);
}
// Hangul jamo, compatibility jamo, syllables with extended jamo, and the halfwidth forms.
bool is_hangul(char32_t c) {
    return (c >= 0x1100 && c <= 0x11FF) || (c >= 0x3130 && c <= 0x318F) || (c >= 0xAC00 && c <= 0xD7AF) ||
           (c >= 0xFFA0 && c <= 0xFFDC);
}

// Characters of the text in order: surrogate pairs joined, unpaired ones
// skipped; narrow text is one character a byte.
template <class F>
void for_each_char(const pennon_wstr::WStr& text, F&& f) {
    const std::uint32_t n = text.len();
    for (std::uint32_t i = 0; i < n; ++i) {
        const char32_t u = text.at(i);
        if (!text.is_wide()) {
            if (!f(u)) return;
            continue;
        }
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < n) {
            const char32_t lo = text.at(i + 1);
            if (lo >= 0xDC00 && lo <= 0xDFFF) {
                ++i;
                // The pair D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600. The callback
                // returns false to end the walk.
                if (!f(0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00))) return;
                continue;
            }
        }
        if (u >= 0xD800 && u <= 0xDFFF) continue;
        if (!f(u)) return;
    }
}

std::optional<pennon_core::CjkHint> hint_of(std::uint8_t script_class) {
    if (script_class == 1) return pennon_core::CjkHint::Japanese;
    if (script_class == 2) return pennon_core::CjkHint::Korean;
    return std::nullopt;
}

}  // namespace

// The caches hold collected fonts, so both font lists must be visited or the collector could free
// fonts still in use here. The waiting entries are only host queries and need no visit.
void DeviceFontCaches::trace(pennon_gc::Tracer& t) const {
    for (const auto& [q, s] : sorted)
        for (const auto& f : s.loaded) t.visit(f);
    for (const auto& [k, list] : fallback_fonts)
        for (const auto& f : list) t.visit(f);
}

// Gives 1 for kana, 2 for Hangul and 0 for neither; the first such character decides. Text with
// only Han characters stays 0, and no hint goes to the host.
std::uint8_t script_class_of(const pennon_wstr::WStr& text) {
    if (!text.is_wide()) return 0;
    std::uint8_t cls = 0;
    for_each_char(text, [&](char32_t c) {
        if (is_kana(c)) cls = 1;
        else if (is_hangul(c)) cls = 2;
        return cls == 0;
    });
    return cls;
}

DeviceFontCaches& DeviceFonts::caches() { return library_.data().write(library_.mc_).device_caches; }

pennon_core::RegisterFont DeviceFonts::register_callback() {
    // The callback keeps a bare pointer to this object, so it must not be called after the object
    // is gone.
    return [this](pennon_core::FontDefinition d) { register_device_font(std::move(d)); };
}

// True means the font is available, even if it was there before; a duplicate is dropped without
// being parsed. False means its data could not be loaded.
bool DeviceFonts::register_device_font(pennon_core::FontDefinition definition) {
    auto& defaults = library_.root_.default_fonts.resolved;
    auto descriptor = FontDescriptor::from_parts(definition.name, definition.bold, definition.italic);
    if (library_.device_fonts().get(FontQuery{FontType::Device, descriptor})) return true;
    auto font = Font::from_font_file(descriptor, std::move(definition.data), definition.face_index, FontType::Device);
    if (!font) {
        PENNON_WARN(kDeviceFontsTarget, "Failed to load device font \"{}\" from file: {}", descriptor.name,
                    font.error());
        defaults.clear();
        return false;
    }
    PENNON_DEBUG(kDeviceFontsTarget, "Loaded new device font \"{}\" (bold: {}, italic: {}) from file", descriptor.name,
                 descriptor.is_bold, descriptor.is_italic);
    auto made = library_.mc_.alloc<Font>(std::move(*font));
    library_.device_fonts_mut().register_with_descriptor(made, descriptor);
    // The new font may answer a default that was recorded as missing or was settled with a lesser
    // match, so the defaults are worked out again when next asked for.
    defaults.clear();
    return true;
}

std::optional<Gc<Font>> DeviceFonts::get_or_load_exact_device_font(const FontQuery& query) {
    if (auto f = library_.device_fonts().get(query)) return f;
    // Marked before the host is asked, so the same name and style is requested at most once, even
    // if it fails. A font registered later by another route is still found by the lookup above.
    if (!caches().requested.insert(query).second) return std::nullopt;
    ui_.load_device_font(host_query(query), register_callback());
    if (auto f = library_.device_fonts().get(query)) return f;
    PENNON_WARN(kDeviceFontsTarget, "Unknown device font \"{}\" (bold: {}, italic: {})", query.descriptor.name,
                query.descriptor.is_bold, query.descriptor.is_italic);
    return std::nullopt;
}

bool DeviceFonts::has_exact_device_font(const std::string& name, bool bold, bool italic) {
    // The asked style comes first, then plain, then bold flipped, italic flipped and both. For a
    // plain request the second entry repeats the first, which costs only a lookup.
    const std::array<std::pair<bool, bool>, 5> styles{
        {{bold, italic}, {false, false}, {!bold, italic}, {bold, !italic}, {!bold, !italic}}};
    for (auto [b, i] : styles)
        if (get_or_load_exact_device_font(device_query(name, b, i))) return true;
    return false;
}

// Returns the loaded part of the host's ranking for this name and style, and stores it with the
// candidates still waiting. Later calls return the stored list, including fonts that
// load_sorted_for_text has added to it.
std::vector<Gc<Font>> DeviceFonts::get_or_sort_device_fonts(const std::string& name, bool bold, bool italic) {
    const FontQuery query = device_query(name, bold, italic);
    if (auto it = caches().sorted.find(query); it != caches().sorted.end()) return it->second.loaded;
    const auto candidates = ui_.sort_device_fonts(host_query(query), register_callback());
    // What the host registered on the way stands in rank until the first it
    // did not; the first that loads is loaded now, the rest when a character
    // needs them.
    DeviceFontCaches::Sorted sorted;
    std::size_t next = 0;
    for (; next < candidates.size(); ++next) {
        const auto& c = candidates[next];
        auto f = library_.device_fonts().get(device_query(c.name, c.bold, c.italic));
        // Only the first usable font is loaded here. One that fails to load is passed over and
        // does not go on the waiting list.
        if (!f && sorted.loaded.empty()) {
            ui_.load_sorted_device_font(c, register_callback());
            f = library_.device_fonts().get(device_query(c.name, c.bold, c.italic));
            if (!f) continue;
        }
        // Stops at the first unregistered candidate to keep the rank. With A and B registered, C
        // not and D registered, A and B are loaded while C and D wait.
        if (!f) break;
        sorted.loaded.push_back(*f);
    }
    sorted.waiting.assign(candidates.begin() + static_cast<std::ptrdiff_t>(next), candidates.end());
    // With nothing usable in the ranking, the exact font is tried and then whatever the library's
    // looser search finds. The list may still end up empty.
    if (sorted.loaded.empty()) {
        if (auto f = get_or_load_exact_device_font(query)) sorted.loaded.push_back(*f);
        else if (auto g = library_.device_fonts().find(query)) sorted.loaded.push_back(*g);
    }
    // Counts the sorted lists that still have candidates waiting; load_sorted_for_text returns at
    // once when it is zero and lowers it when a list runs out.
    if (!sorted.waiting.empty()) ++caches().sorts_waiting;
    return caches().sorted.emplace(query, std::move(sorted)).first->second.loaded;
}

// Extends a sorted list until it covers the text or runs out of candidates. Returns the longer
// list, or nothing if no font was added, in which case the caller's list still stands.
std::optional<std::vector<Gc<Font>>> DeviceFonts::load_sorted_for_text(std::span<const Font* const> loaded,
                                                                       const pennon_wstr::WStr& text) {
    auto& caches = this->caches();
    if (caches.sorts_waiting == 0 || loaded.empty()) return std::nullopt;
    // The list is recognised by its fonts, same objects in the same order, since the caller passes
    // no query. Lists with nothing waiting are skipped.
    auto same = [&](const DeviceFontCaches::Sorted& s) {
        if (s.waiting.empty() || s.loaded.size() != loaded.size()) return false;
        for (std::size_t i = 0; i < loaded.size(); ++i)
            if (s.loaded[i].get() != loaded[i]) return false;
        return true;
    };
    auto it = std::find_if(caches.sorted.begin(), caches.sorted.end(), [&](const auto& e) { return same(e.second); });
    if (it == caches.sorted.end()) return std::nullopt;
    auto& s = it->second;
    const std::size_t before = s.loaded.size();
    auto covered = [&](char32_t c) {
        return std::any_of(s.loaded.begin(), s.loaded.end(), [&](Gc<Font> f) { return f->has_glyph_for_char(c); });
    };
    std::size_t taken = 0;
    for_each_char(text, [&](char32_t c) {
        // Breaks and controls are laid out, not drawn from a font.
        if (c < 0x20 || covered(c)) return true;
        // Candidates are used up in rank, also those that fail or are loaded already. With C, D
        // and E waiting and a character that only D has, C and D are both added and E goes on
        // waiting.
        while (taken < s.waiting.size()) {
            const auto& q = s.waiting[taken++];
            auto f = library_.device_fonts().get(device_query(q.name, q.bold, q.italic));
            if (!f) {
                ui_.load_sorted_device_font(q, register_callback());
                f = library_.device_fonts().get(device_query(q.name, q.bold, q.italic));
            }
            if (!f || contains(s.loaded, *f)) continue;
            s.loaded.push_back(*f);
            if ((*f)->has_glyph_for_char(c)) break;
        }
        return taken < s.waiting.size();
    });
    // Erased only after the walk, because taken is an index into this list.
    s.waiting.erase(s.waiting.begin(), s.waiting.begin() + static_cast<std::ptrdiff_t>(taken));
    // The matched list had something waiting, so it was counted once and leaves the count once,
    // when it becomes empty.
    if (s.waiting.empty()) --caches.sorts_waiting;
    if (s.loaded.size() == before) return std::nullopt;
    return s.loaded;
}

// Gives at most one font for a generic default. The answer is remembered as a descriptor, so a
// later call looks the font up in the library again.
std::vector<Gc<Font>> DeviceFonts::default_font(pennon_core::DefaultFont font, bool bold, bool italic) {
    const auto key = std::make_tuple(font, bold, italic);
    auto& defaults = library_.root_.default_fonts;
    if (auto it = defaults.resolved.find(key); it != defaults.resolved.end()) {
        // An empty entry records that an earlier search found nothing. It holds until the resolved
        // answers are cleared.
        if (!it->second) return {};
        if (auto f = library_.device_fonts().get(device_query(it->second->name, it->second->bold, it->second->italic)))
            return {*f};
    }
    std::vector<std::string> names;
    if (auto it = defaults.names.find(font); it != defaults.names.end()) names = it->second;
    std::optional<Gc<Font>> found;
    std::optional<pennon_core::FontQuery> found_under;
    for (const auto& name : names) {
        if ((found = get_or_load_exact_device_font(device_query(name, bold, italic)))) break;
    }
    if (!found) {
        // Runs only after every name has failed the exact search, so an exact match on a later
        // name beats a loose match on an earlier one.
        for (const auto& name : names)
            if ((found = library_.device_fonts().find(device_query(name, bold, italic)))) break;
    }
    // Loading may have emptied the answers: this one goes in afterwards.
    if (found) {
        const auto& d = (*found)->descriptor;
        // Taken from the font itself, since the loose search may have matched another descriptor
        // than the one asked for.
        found_under = pennon_core::FontQuery{d.name, d.is_bold, d.is_italic};
    }
    defaults.resolved[key] = found_under;
    if (!found) return {};
    return {*found};
}

void DeviceFonts::set_default_font(pennon_core::DefaultFont font, std::vector<std::string> names) {
    library_.root_.default_fonts.set(font, std::move(names));
}

// Adds fonts for characters that neither the primary font nor its fallbacks can draw. For each
// such character it tries the fonts added so far, then the cached fallbacks, then the host; the
// set comes back unchanged if nothing was added.
FontSet DeviceFonts::with_char_fallbacks(const FontSet& set, const pennon_wstr::WStr& text, bool bold, bool italic) {
    if (!ui_.supports_char_fallback()) return set;
    bool all_ascii = true;
    for (std::uint32_t i = 0; i < text.len() && all_ascii; ++i) all_ascii = text.at(i) < 128;
    if (all_ascii || set.primary->type != FontType::Device) return set;

    std::vector<Gc<Font>> added;
    std::optional<std::uint8_t> script_class;
    auto covered_by = [](const std::vector<Gc<Font>>& list, char32_t c) {
        return std::any_of(list.begin(), list.end(), [&](Gc<Font> f) { return f->has_glyph_for_char(c); });
    };
    for_each_char(text, [&](char32_t c) {
        if (c < 0xA0) return true;
        if (set.primary->has_glyph_for_char(c) || covered_by(set.fallbacks, c) || covered_by(added, c)) return true;
        // Worked out from the whole text, and only once a character is uncovered, so that Han
        // characters beside kana are looked up as Japanese.
        if (!script_class) script_class = script_class_of(text);
        const auto key = std::make_tuple(bold, italic, *script_class);
        {
            auto& cached = caches().fallback_fonts;
            if (auto it = cached.find(key); it != cached.end()) {
                for (auto f : it->second)
                    if (f->has_glyph_for_char(c)) {
                        if (!contains(added, f)) added.push_back(f);
                        return true;
                    }
            }
        }
        // A miss is remembered by character and style alone, so it also holds for other primary
        // fonts and script classes.
        const auto miss = std::make_tuple(c, bold, italic);
        if (caches().chars_without_fallback.contains(miss)) return true;
        const pennon_core::FontQuery ask{set.primary->descriptor.name, bold, italic};
        auto answer = ui_.load_fallback_font_for_char(ask, c, hint_of(*script_class), register_callback());
        std::optional<Gc<Font>> font;
        if (answer) font = library_.device_fonts().get(device_query(answer->name, answer->bold, answer->italic));
        // The host's answer counts only if the font is registered and has the glyph; otherwise the
        // character is recorded as a miss.
        if (font && (*font)->has_glyph_for_char(c)) {
            auto& list = caches().fallback_fonts[key];
            if (!contains(list, *font)) list.push_back(*font);
            if (!contains(added, *font)) added.push_back(*font);
        } else {
            auto& misses = caches().chars_without_fallback;
            // Once the set is full new misses are not stored, and the host is asked again whenever
            // such a character comes up.
            if (misses.size() < DeviceFontCaches::kMaxCharsWithoutFallback) misses.insert(miss);
        }
        return true;
    });
    if (added.empty()) return set;
    FontSet widened = set;
    // Appended after the existing fallbacks, which keep their higher rank.
    widened.fallbacks.insert(widened.fallbacks.end(), added.begin(), added.end());
    return widened;
}

// Searches the global fonts first, then the movie's export names, then the movie's own fonts.
// Without a movie only the global fonts are tried.
std::optional<Gc<Font>> get_embedded_font_by_name(Library& library, const std::string& name, FontType type, bool bold,
                                                  bool italic, const MovieLibrary* movie) {
    const FontQuery query{type, FontDescriptor::from_parts(name, bold, italic)};
    if (auto f = library.global_fonts().find(query)) return f;
    if (!movie) return std::nullopt;
    if (auto exported = movie->character_by_export_name(pennon_wstr::WString::from_utf8(name))) {
        if (const auto* font = std::get_if<pennon_display::character::Font>(exported->second)) return font->font;
        // An export of this name that is not a font ends the search; the movie's fonts are not
        // tried.
        return std::nullopt;
    }
    return movie->fonts().find(query);
}

}  // namespace pennon_library
