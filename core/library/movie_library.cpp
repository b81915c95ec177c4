/*
 * Stores a movie's characters under their ids, resolves exported and imported names to those ids,
 * and turns a stored character into a new display object. Definitions arrive through
 * register_definition, which either registers them at once or queues them behind a freed id until
 * show_definition swaps them in. Lookups by id or name read what the id shows at that moment. Both
 * instantiate functions end in one switch over the character's kind, which picks between copying a
 * template, a dedicated maker and the player's timelines.
 */
#include "core/library/movie_library.hpp"
#include "core/text/edit_text.hpp"

#include <algorithm>

#include "base/log.hpp"
#include "core/display/kinds.hpp"
#include "core/display/shape_object.hpp"
#include "core/display/static_text.hpp"
#include "core/font/font.hpp"
#include "core/player/update_context.hpp"
#include "core/seams/player_seams.hpp"
#include "gc/arena.hpp"
#include "render/bitmap_decode.hpp"
#include "wstr/utf8.hpp"

namespace pennon_library {
namespace {

constexpr const char* kMovieLibraryTarget = "pennon_core::library";

std::string utf8(const WString& w) { return pennon_wstr::WStrToUtf8(w.as_wstr()).to_utf8_lossy().into_string(); }

// Finds a kind's position in the variant by building a default value of it at compile time. The
// switch below therefore stays right when the variant's kinds are reordered; a kind used here must
// be default constructible in a constant expression.
template <class T>
constexpr std::size_t index_of = [] {
    Character probe{T{}};
    return probe.index();
}();

// A copy of a leaf template: its base and its size.
std::optional<DisplayObject> copy_leaf(pennon_core::UpdateContext& ctx, SwfMovie movie, std::uint16_t id,
                                       const Character& character) {
    // A character without a template object has nothing to copy and gives none.
    auto tmpl = pennon_display::template_object(character);
    if (!tmpl) return std::nullopt;
    auto made = pennon_display::make_object(ctx.mc, tmpl->kind(), movie);
    auto& to = made.as<pennon_display::LeafRecord>().write(ctx.mc);
    const auto& from = *tmpl->as<pennon_display::LeafRecord>();
    pennon_display::clone_base(to, from);
    to.width_px = from.width_px;
    to.height_px = from.height_px;
    to.bounds = from.bounds;
    if (from.edit_text) {
        // Laid out in the template once, not in every instance.
        from.edit_text->layout();
        // Each instance gets an EditTextData object of its own instead of sharing the template's
        // pointer. The copy has to follow layout() above to profit from it.
        to.edit_text = std::make_shared<pennon_text::EditTextData>(*from.edit_text);
    }
    // Written after clone_base, so the id asked for stands whatever the base copy brought along.
    to.character_id = id;
    return made;
}

// std::get throws on any other kind, so this and the two makers below rely on instantiate_kind
// having matched the index first. The unused parameters keep the makers' signatures alike.
std::optional<DisplayObject> graphic(pennon_core::UpdateContext& ctx, SwfMovie, std::uint16_t,
                                     const Character& character) {
    return pennon_display::instantiate_graphic(ctx.mc, std::get<pennon_display::character::Graphic>(character).object);
}

std::optional<DisplayObject> text(pennon_core::UpdateContext& ctx, SwfMovie, std::uint16_t,
                                  const Character& character) {
    return pennon_display::instantiate_text(ctx.mc, std::get<pennon_display::character::Text>(character).object);
}

// Until Bitmap objects show BitmapData: a bitmap leaf of the picture's size.
std::optional<DisplayObject> bitmap(pennon_core::UpdateContext& ctx, SwfMovie movie, std::uint16_t id,
                                    const Character& character) {
    const auto& b = std::get<pennon_gc::Gc<pennon_display::BitmapCharacter>>(character);
    auto made = pennon_display::make_object(ctx.mc, pennon_display::Kind::Bitmap, movie);
    auto& to = made.as<pennon_display::LeafRecord>().write(ctx.mc);
    to.width_px = b->compressed->width();
    to.height_px = b->compressed->height();
    to.character_id = id;
    return made;
}

// A kind the timelines run, made by the player's; a leaf copy without them.
std::optional<DisplayObject> timeline_kind(pennon_core::UpdateContext& ctx, SwfMovie movie, std::uint16_t id,
                                           const Character& character) {
    auto* timelines = ctx.seams ? ctx.seams->timeline_instances.get() : nullptr;
    auto tmpl = pennon_display::template_object(character);
    // Also taken when the template is missing: copy_leaf then looks for it again, finds none and
    // returns none.
    if (!timelines || !tmpl) return copy_leaf(ctx, movie, id, character);
    return timelines->instantiate(ctx, movie, *tmpl);
}

std::optional<DisplayObject> instantiate_kind(pennon_core::UpdateContext& ctx, SwfMovie movie, std::uint16_t id,
                                              const Character& character) {
    namespace ch = pennon_display::character;
    switch (character.index()) {
        case index_of<ch::Graphic>: return graphic(ctx, movie, id, character);
        case index_of<ch::Text>: return text(ctx, movie, id, character);
        case index_of<pennon_gc::Gc<pennon_display::BitmapCharacter>>: return bitmap(ctx, movie, id, character);
        case index_of<ch::Font>:
        case index_of<ch::Sound>:
        case index_of<pennon_gc::Gc<pennon_display::BinaryData>>: return std::nullopt;
        case index_of<ch::MovieClip>:
        case index_of<ch::MorphShape>:
        case index_of<ch::Avm1Button>:
        case index_of<ch::Avm2Button>:
        case index_of<ch::Video>: return timeline_kind(ctx, movie, id, character);
        // Of the kinds character_kind_name lists, only EditText gets here. A kind added to the
        // variant without a case of its own would also be copied as a leaf.
        default: return copy_leaf(ctx, movie, id, character);
    }
}

}  // namespace

MovieLibrary::MovieLibrary(SwfMovie movie) : movie_(movie) {}

bool MovieLibrary::register_character(std::uint16_t id, Character character) {
    // Tested before the font map is touched, so a refused duplicate leaves no font behind.
    if (characters_.contains(id)) {
        PENNON_ERROR(kMovieLibraryTarget, "Character ID collision: Tried to register ID {} twice", id);
        return false;
    }
    if (const auto* f = std::get_if<pennon_display::character::Font>(&character)) {
        auto font = f->font;
        fonts_.register_with_descriptor(font, font->descriptor);
    }
    characters_.emplace(id, std::move(character));
    return true;
}

// Only marks the id; its character stays registered and can still be found and instantiated.
void MovieLibrary::free_character(std::uint16_t id) {
    // One bit per id: a movie may free and redefine thousands of ids.
    if (freed_.empty()) freed_.resize(std::size_t{1} << 16);
    // The table has 65536 entries, one for each 16-bit id, so no index can fall outside it.
    freed_[id] = true;
}

bool MovieLibrary::register_definition(std::uint16_t id, std::uint64_t tag_start, Character character) {
    if (freed_.empty() || !freed_[id]) return register_character(id, std::move(character));
    // One free admits one redefinition. If id 5 is defined, freed and defined twice more, the
    // first of those two is queued and the second is refused as a collision, unless another free
    // came between them.
    freed_[id] = false;
    auto current = characters_.find(id);
    // Freed without ever being defined: there is nothing to keep showing, so the definition
    // registers at once.
    if (current == characters_.end()) return register_character(id, std::move(character));
    // Later frames' definitions wait for playback; the library keeps showing
    // the id's current one until then.
    auto& r = redefined_.try_emplace(id, Redefined{current->second, {}}).first->second;
    // try_emplace leaves an existing entry alone, so `first` remains the id's original definition
    // however many are queued after it.
    r.later.emplace_back(tag_start, std::move(character));
    return true;
}

bool MovieLibrary::show_definition(std::uint16_t id, std::uint64_t tag_start) {
    auto r = redefined_.find(id);
    if (r == redefined_.end()) return false;
    auto& d = r->second;
    // 0 stands for `first`, and is also the result for a tag start that matches nothing queued.
    // With definitions queued at 900 and 1500, tag 1500 gives 2 and shows later[1]; the original
    // tag at 100 gives 0 and brings `first` back, as when playback jumps backwards.
    std::size_t chosen = 0;
    for (std::size_t i = 0; i < d.later.size(); ++i)
        if (d.later[i].first == tag_start) chosen = i + 1;
    // Reaching the tag already shown changes nothing, so fonts are not reported as changed.
    if (chosen == d.shown) return false;
    d.shown = chosen;
    note_fonts_changed();
    // at() cannot throw: an id enters redefined_ only while it is in characters_, and this class
    // never erases from there. The definition is copied, not moved, because playback may return to
    // it.
    characters_.at(id) = chosen ? d.later[chosen - 1].second : d.first;
    return true;
}

void MovieLibrary::register_export(std::uint16_t id, const WString& name) {
    // The character has to be registered before its export name; a name that comes too early is
    // dropped, not remembered.
    if (!characters_.contains(id)) {
        PENNON_ERROR(kMovieLibraryTarget, "Tried to register export '{}' for a non-existent character {}", utf8(name),
                     id);
        return;
    }
    note_fonts_changed();
    if (auto it = export_index_.find(name); it != export_index_.end()) {
        // Exporting "Ball" as 3 and then "ball" as 9 leaves one entry, "Ball" with id 9.
        exports_[it->second].second = id;
        return;
    }
    // The size before the append is the position the new entry will take. Stored positions stay
    // valid because exports_ only grows at its end.
    export_index_.emplace(name, exports_.size());
    exports_.emplace_back(name, id);
}

// The pointer leads into the map's own node, so it survives later registrations, but
// show_definition may assign another character to the same place.
const Character* MovieLibrary::character_by_id(std::uint16_t id) const {
    auto it = characters_.find(id);
    return it == characters_.end() ? nullptr : &it->second;
}

std::optional<std::pair<std::uint16_t, const Character*>> MovieLibrary::character_by_export_name(
    const WString& name) const {
    auto it = export_index_.find(name);
    if (it == export_index_.end()) return std::nullopt;
    auto id = exports_[it->second].second;
    const auto* c = character_by_id(id);
    if (!c) return std::nullopt;
    return std::pair{id, c};
}

// A repeated name takes the last id. Unlike exports, names here are not compared through
// CaseInsensitiveLess, and the id need not be registered yet.
void MovieLibrary::set_imported_name(const WString& name, std::uint16_t id) { imported_names_[name] = id; }

std::optional<std::uint16_t> MovieLibrary::imported_id(const WString& name) const {
    auto it = imported_names_.find(name);
    if (it == imported_names_.end()) return std::nullopt;
    return it->second;
}

void MovieLibrary::set_jpeg_tables(std::span<const std::uint8_t> data) {
    // Comes before the empty test, so once tables are stored even an empty tag draws the warning.
    if (jpeg_tables_) {
        PENNON_WARN(kMovieLibraryTarget, "SWF contains multiple JPEGTables tags");
        return;
    }
    // An empty tag leaves room for a later one.
    if (data.empty()) return;
    auto cleaned = pennon_render::utils::remove_invalid_jpeg_data(data);
    auto bytes = cleaned.bytes();
    jpeg_tables_.emplace(bytes.begin(), bytes.end());
}

void MovieLibrary::trace(pennon_gc::Tracer& t) const {
    t.visit(movie_);
    for (const auto& [id, c] : characters_) t.visit(c);
    // Queued definitions, and a `first` that is no longer shown, may be held nowhere else;
    // unvisited, they could be collected before playback asks for them. Any new member that holds
    // arena pointers needs a visit here too.
    for (const auto& [id, r] : redefined_) {
        t.visit(r.first);
        for (const auto& [at, c] : r.later) t.visit(c);
    }
    t.visit(fonts_);
    t.visit(avm2_domain_);
}

const char* character_kind_name(const Character& character) noexcept {
    static constexpr const char* names[] = {"EditText",   "Graphic",    "MovieClip", "Bitmap",
                                            "Avm1Button", "Avm2Button", "Font",      "MorphShape",
                                            "Text",       "Sound",      "Video",     "BinaryData"};
    // Checks the number of names, not their order: the list must follow the variant's order by
    // hand, as index 0 reads "EditText".
    static_assert(std::size(names) == std::variant_size_v<Character>);
    return names[character.index()];
}

std::optional<DisplayObject> instantiate_display_object(pennon_core::UpdateContext& ctx, SwfMovie movie,
                                                        std::uint16_t id, const Character& character) {
    return instantiate_kind(ctx, movie, id, character);
}

std::optional<DisplayObject> instantiate_by_id(pennon_core::UpdateContext& ctx, pennon_gc::Gc<MovieLibrary> library,
                                               std::uint16_t id) {
    const auto* c = library->character_by_id(id);
    if (!c) {
        PENNON_ERROR(kMovieLibraryTarget, "Tried to instantiate a non-registered character ID {}", id);
        return std::nullopt;
    }
    return instantiate_display_object(ctx, library->movie(), id, *c);
}

std::optional<DisplayObject> instantiate_by_export_name(pennon_core::UpdateContext& ctx,
                                                        pennon_gc::Gc<MovieLibrary> library, const WString& name) {
    auto found = library->character_by_export_name(name);
    if (!found) {
        PENNON_ERROR(kMovieLibraryTarget, "Tried to instantiate a non-registered character {}", utf8(name));
        return std::nullopt;
    }
    // Passes the id found behind the name, so the instance is made exactly as it would be by id.
    return instantiate_display_object(ctx, library->movie(), found->first, *found->second);
}

}  // namespace pennon_library
