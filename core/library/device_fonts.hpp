#pragma once
// Device fonts: fonts of the host system that text names when no movie embeds
// them. The host finds them (UiBackend) and hands them back through a
// registration callback; this decides what is asked, in which order, and
// caches every answer that cost a call into the host.
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/backend/fonts.hpp"
#include "core/library/font_map.hpp"
#include "gc/gc.hpp"

namespace pennon_core {
class UiBackend;
}
namespace pennon_wstr {
class WStr;
}

namespace pennon_library {

class Library;
class MovieLibrary;

// A primary font with the fonts that supply the characters it lacks, in order.
struct FontSet {
    pennon_gc::Gc<Font> primary;
    std::vector<pennon_gc::Gc<Font>> fallbacks;
};

// The caches of device-font lookup, kept by the library for the player's life.
struct DeviceFontCaches {
    // Exact queries already sent to the host: each is sent once.
    std::unordered_set<FontQuery, FontQueryHash> requested;
    // A sort's answer: the fonts loaded, best first, then the faces not yet
    // loaded, in their rank (each waits for a character the ones before lack).
    struct Sorted {
        std::vector<pennon_gc::Gc<Font>> loaded;
        std::vector<pennon_core::FontQuery> waiting;
    };
    std::unordered_map<FontQuery, Sorted, FontQueryHash> sorted;
    // How many sorts have faces waiting.
    std::size_t sorts_waiting = 0;
    // Fonts that supplied missing characters before, by (bold, italic, script class).
    std::map<std::tuple<bool, bool, std::uint8_t>, std::vector<pennon_gc::Gc<Font>>> fallback_fonts;
    // (character, bold, italic) the host had no fallback for.
    std::set<std::tuple<char32_t, bool, bool>> chars_without_fallback;

    static constexpr std::size_t kMaxCharsWithoutFallback = 65536;

    void trace(pennon_gc::Tracer& t) const;
};

// 1 (kana) or 2 (Hangul) by the first such character of the text, else 0.
std::uint8_t script_class_of(const pennon_wstr::WStr& text);

// The library's device-font operations, with the host at hand.
class DeviceFonts {
public:
    DeviceFonts(Library& library, pennon_core::UiBackend& ui) : library_(library), ui_(ui) {}

    // False only when a font file could not be read.
    bool register_device_font(pennon_core::FontDefinition definition);
    // The font registered under exactly `query` (loaded from the host once).
    std::optional<pennon_gc::Gc<Font>> get_or_load_exact_device_font(const FontQuery& query);
    // Whether some style of a device font of exactly this name exists.
    bool has_exact_device_font(const std::string& name, bool bold, bool italic);
    // The fonts standing for the name and style, best first.
    std::vector<pennon_gc::Gc<Font>> get_or_sort_device_fonts(const std::string& name, bool bold, bool italic);
    // The font behind a default font name; at most one.
    std::vector<pennon_gc::Gc<Font>> default_font(pennon_core::DefaultFont font, bool bold, bool italic);
    void set_default_font(pennon_core::DefaultFont font, std::vector<std::string> names);
    // The set widened by fonts of the host that have the text's characters the
    // set lacks; the given set when nothing was added.
    FontSet with_char_fallbacks(const FontSet& set, const pennon_wstr::WStr& text, bool bold, bool italic);
    // For fonts a sort answered (`loaded`, all it has loaded), the sort's
    // faces loaded further in rank until each character of the text that one
    // of them has is covered; none when nothing was loaded.
    std::optional<std::vector<pennon_gc::Gc<Font>>> load_sorted_for_text(std::span<const Font* const> loaded,
                                                                         const pennon_wstr::WStr& text);

private:
    pennon_core::RegisterFont register_callback();
    DeviceFontCaches& caches();

    Library& library_;
    pennon_core::UiBackend& ui_;
};

// A font that text fields embedding fonts name: a font registered for every
// movie, else one the movie exports or embeds under the name.
std::optional<pennon_gc::Gc<Font>> get_embedded_font_by_name(Library& library, const std::string& name, FontType type,
                                                             bool bold, bool italic, const MovieLibrary* movie);

}  // namespace pennon_library
