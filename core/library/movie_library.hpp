#pragma once
// One movie's library: its characters by id, the names it exports and
// imports, its embedded fonts, its JPEG tables and the ActionScript 3 domain
// its code runs in. Lives in the player's arena; the player's root keeps it
// exactly as long as its movie (library.hpp).
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/display/character.hpp"
#include "core/library/font_map.hpp"
#include "wstr/common.hpp"
#include "wstr/ops.hpp"

namespace pennon_core {
struct UpdateContext;
}

namespace pennon_library {

using pennon_display::Character;
using pennon_display::DisplayObject;
using pennon_display::SwfMovie;
using pennon_wstr::WString;

struct CaseInsensitiveLess {
    bool operator()(const WString& a, const WString& b) const noexcept {
        return pennon_wstr::ops::str_cmp_ignore_case(a.as_wstr(), b.as_wstr()) < 0;
    }
};

class MovieLibrary {
public:
    explicit MovieLibrary(SwfMovie movie);

    SwfMovie movie() const { return movie_; }

    // False, with an error line, when the id is taken: the first definition
    // of an id wins. A font also enters the movie's font map.
    bool register_character(std::uint16_t id, Character character);
    // FreeCharacter read ahead of playback: the id's next definition does not
    // collide but replaces the character from the frame that defines it.
    void free_character(std::uint16_t id);
    // `register_character`, unless the id was freed: then the definition is
    // kept for when playback reaches its tag (`tag_start`, the body's offset
    // in the movie's data). False when refused.
    bool register_definition(std::uint16_t id, std::uint64_t tag_start, Character character);
    // Playback reached the definition of `id` at `tag_start`: a redefined id
    // takes the character defined there (the first one for its first tag).
    // True when the id's character changed.
    bool show_definition(std::uint16_t id, std::uint64_t tag_start);
    bool has_redefinitions() const noexcept { return !redefined_.empty(); }
    template <class F>
    void for_each_character(F&& f) const {
        for (const auto& [id, c] : characters_) f(id, c);
    }

    // An ExportAssets name; refused (logged) for an id not registered yet.
    // A name already exported, in any case, keeps its spelling and place and
    // takes the new id.
    void register_export(std::uint16_t id, const WString& name);

    const Character* character_by_id(std::uint16_t id) const;
    std::optional<std::pair<std::uint16_t, const Character*>> character_by_export_name(const WString& name) const;
    // Exported names in registration order.
    const std::vector<std::pair<WString, std::uint16_t>>& exports() const { return exports_; }
    std::size_t character_count() const noexcept { return characters_.size(); }

    // ImportAssets: the id this movie will hold an imported name under.
    void set_imported_name(const WString& name, std::uint16_t id);
    std::optional<std::uint16_t> imported_id(const WString& name) const;
    std::size_t imported_name_count() const noexcept { return imported_names_.size(); }

    // The first non-empty JPEGTables tag's data, cleaned of invalid markers.
    void set_jpeg_tables(std::span<const std::uint8_t> data);
    const std::optional<std::vector<std::uint8_t>>& jpeg_tables() const { return jpeg_tables_; }

    void set_avm2_domain(pennon_gc::GcErased domain) { avm2_domain_ = domain; }
    std::optional<pennon_gc::GcErased> avm2_domain() const { return avm2_domain_; }

    const FontMap& fonts() const { return fonts_; }
    FontMap& fonts_mut() { return fonts_; }

    void trace(pennon_gc::Tracer& t) const;

private:
    SwfMovie movie_;
    std::unordered_map<std::uint16_t, Character> characters_;
    struct Redefined {
        Character first;
        std::vector<std::pair<std::uint64_t, Character>> later;
        std::size_t shown = 0;  // 0: `first`, else `later[shown - 1]`
    };
    std::unordered_map<std::uint16_t, Redefined> redefined_;
    std::vector<bool> freed_;  // by id; empty until the movie frees one
    std::vector<std::pair<WString, std::uint16_t>> exports_;
    std::map<WString, std::size_t, CaseInsensitiveLess> export_index_;
    std::unordered_map<WString, std::uint16_t> imported_names_;
    std::optional<std::vector<std::uint8_t>> jpeg_tables_;
    FontMap fonts_;
    std::optional<pennon_gc::GcErased> avm2_domain_;
};

// The kind's name: "EditText", "Graphic", "MovieClip", "Bitmap", ...
const char* character_kind_name(const Character& character) noexcept;

// --- instances ---

// A new display object of the id's character; none (logged) when the id is
// not registered, none silently for fonts, sounds and binary data.
std::optional<DisplayObject> instantiate_by_id(pennon_core::UpdateContext& ctx, pennon_gc::Gc<MovieLibrary> library,
                                               std::uint16_t id);
// AVM1 attachMovie's lookup: by export name, in any case.
std::optional<DisplayObject> instantiate_by_export_name(pennon_core::UpdateContext& ctx,
                                                        pennon_gc::Gc<MovieLibrary> library, const WString& name);
// The display list's kinds are made here; clips, morph shapes, both button
// kinds and videos by the player's timelines (`PlayerSeams::timeline_instances`).
std::optional<DisplayObject> instantiate_display_object(pennon_core::UpdateContext& ctx, SwfMovie movie,
                                                        std::uint16_t id, const Character& character);

}  // namespace pennon_library
