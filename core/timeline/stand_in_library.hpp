#pragma once
// Stand-in until the character definitions and the movie library arrive: the
// characters a timeline places (shapes and sprites) by id, and a preload that
// reads a timeline's definitions, frames, labels, scenes and ActionScript 3
// records in one go or up to a frame. Replaceable as a whole.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "core/display/ops.hpp"
#include "core/timeline/movie_clip.hpp"

namespace pennon_timeline {

class CharacterLibrary {
public:
    using Character =
        std::variant<std::shared_ptr<const pennon_display::GraphicShared>, std::shared_ptr<MovieClipShared>>;

    // The first definition of an id stays ("Character ID collision...").
    bool register_character(std::uint16_t id, Character c);
    const Character* character_by_id(std::uint16_t id) const;
    // Class name -> the id it was first bound to; a rebinding to another id
    // of this movie is refused with a warning.
    void register_class(const std::string& class_name, std::uint16_t id);
    // A new display object of the character; none (logged) when the id has none.
    std::optional<DisplayObject> instantiate_by_id(pennon_gc::Mutation& mc, pennon_display::SwfMovie movie,
                                                   std::uint16_t id) const;

    // ExportAssets names in registration order, looked up ignoring case; an
    // id without a character is refused with an error line.
    void register_export(std::uint16_t id, const WString& name);
    std::optional<std::pair<std::uint16_t, const Character*>> character_by_export_name(pennon_wstr::WStr name) const;
    const std::vector<std::pair<WString, std::uint16_t>>& export_characters() const { return exports_; }
    // ImportAssets names -> the id under which this movie holds the import.
    std::unordered_map<WString, std::uint16_t> imported_names;
    // The first non-empty JPEGTables tag, cleaned ("SWF contains multiple
    // JPEGTables tags" for later ones).
    void set_jpeg_tables(std::span<const std::uint8_t> data);
    const std::optional<std::vector<std::uint8_t>>& jpeg_tables() const { return jpeg_tables_; }

private:
    std::unordered_map<std::uint16_t, Character> characters_;
    std::vector<std::pair<WString, std::uint16_t>> exports_;
    std::optional<std::vector<std::uint8_t>> jpeg_tables_;
    std::unordered_map<std::string, std::uint16_t> classes_;
};

// The character id of a placed object, where its kind has one.
std::optional<std::uint16_t> character_id(const DisplayObject& o);

// Reads the timeline from where its preload stopped, until `frame_limit`
// frames are loaded (all when none). Nested sprites are read whole.
void preload_stand_in(MovieClipShared& shared, bool movie_is_as3,
                      std::optional<std::uint16_t> frame_limit = std::nullopt);

// The root clip of a movie on the stage at depth 0, playing, preloaded up to
// `frame_limit` frames.
DisplayObject make_root_clip(UpdateContext& ctx, pennon_display::SwfMovie movie,
                             std::optional<std::uint16_t> frame_limit = std::nullopt);

}  // namespace pennon_timeline
