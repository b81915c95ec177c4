/*
 * Gives one mutation's view of the root's library tables: it finds or makes the library of a
 * movie, hands out the fonts shared between movies and binds classes to symbols. The view stores
 * nothing itself, so two views over the same root see the same state. Movie libraries and the
 * shared record come into being on first use, the record through data(), which the font accessors
 * go through.
 */
#include "core/library/library.hpp"

#include "base/log.hpp"
#include "core/font/atlas.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/update_context.hpp"
#include "gc/arena.hpp"

namespace pennon_library {
namespace {
constexpr const char* kLibraryTarget = "pennon_core::library";
}

Library::Library(pennon_core::UpdateContext& ctx) : Library(ctx.mc, ctx.root) {}

const pennon_render::Matrix& Library::stage_view_matrix() const { return root_.stage_settings.view_matrix; }

// The handle is copied out of the table, so a later insert into the table cannot leave the caller
// with a pointer into moved storage.
std::optional<pennon_gc::Gc<MovieLibrary>> Library::library_for_movie(const SwfMovie& movie) const {
    const auto* found = root_.library.movie_libraries.get(movie.gc());
    if (!found) return std::nullopt;
    return *found;
}

pennon_gc::Gc<MovieLibrary> Library::library_for_movie_mut(const SwfMovie& movie) {
    if (auto existing = library_for_movie(movie)) return *existing;
    auto made = mc_.alloc<MovieLibrary>(movie);
    root_.library.movie_libraries.insert(mc_, movie.gc(), made);
    return made;
}

std::optional<pennon_gc::Gc<MovieLibrary>> Library::library_for_data(
    const pennon_common::tag_utils::SharedBytes& data) const {
    // Walks the whole table and keeps the first match. A key whose movie can no longer be upgraded
    // is skipped, so a dead movie is never matched.
    std::optional<pennon_gc::Gc<MovieLibrary>> found;
    root_.library.movie_libraries.for_each([&](const auto& key, const pennon_gc::Gc<MovieLibrary>& value) {
        auto movie = key.upgrade(mc_);
        if (!found && movie && movie->data == data) found = value;
    });
    return found;
}

std::size_t Library::movie_count() const { return root_.library.movie_libraries.size(); }

// Makes the shared record and its atlas together, before the root can see either; font_atlas()
// dereferences the pointer without a check because of this. Making it needs the mutation, hence
// the accessors that are not const.
pennon_gc::Gc<LibraryData> Library::data() {
    if (!root_.library.shared) {
        auto made = mc_.alloc<LibraryData>();
        made.write(mc_).font_atlas = std::make_shared<pennon_font::FontAtlas>();
        root_.library.shared = made;
    }
    return root_.library.shared;
}

pennon_font::FontAtlas& Library::font_atlas() { return *data()->font_atlas; }

void Library::for_each_memory_font(const std::function<void(const Font&)>& f) {
    auto visit = [&](const Font& font) {
        if (font.glyph_source() == pennon_font::GlyphSource::Memory) f(font);
    };
    root_.library.movie_libraries.for_each([&](const auto&, const pennon_gc::Gc<MovieLibrary>& value) {
        // Reaches the definition each id shows now, not the ones waiting for playback. Nothing
        // removes duplicates: a font found in two of the places walked here is passed to `f`
        // twice.
        value->for_each_character([&](std::uint16_t, const auto& c) {
            if (const auto* font = std::get_if<pennon_display::character::Font>(&c)) visit(*font->font);
        });
    });
    for (const auto& font : data()->global_fonts.all()) visit(*font);
    for (const auto& font : data()->device_fonts.all()) visit(*font);
}

const FontMap& Library::device_fonts() { return data()->device_fonts; }
FontMap& Library::device_fonts_mut() { return data().write(mc_).device_fonts; }
const DeviceFontCaches& Library::device_caches() { return data()->device_caches; }
std::uint64_t Library::default_fonts_revision() const { return root_.default_fonts.revision; }
const FontMap& Library::global_fonts() { return data()->global_fonts; }
FontMap& Library::global_fonts_mut() { return data().write(mc_).global_fonts; }

std::optional<pennon_core::MovieSymbol> Library::class_symbol(pennon_gc::GcErased cls) const {
    const auto* s = root_.library.class_symbols.get(pennon_core::LibraryTables::class_key(cls));
    if (!s) return std::nullopt;
    return *s;
}

void Library::set_class_symbol(pennon_gc::GcErased cls, std::string_view class_name, const SwfMovie& movie,
                               std::uint16_t id) {
    // The first binding stays whatever comes later. With a class bound to id 5, id 7 from the same
    // movie warns and leaves 5; a repeat of 5, or any id from another movie, is dropped without a
    // word.
    if (auto old = class_symbol(cls)) {
        if (old->movie == movie && old->id != id)
            PENNON_WARN(kLibraryTarget, "Tried to overwrite class {} id={} with symbol id={} from same movie",
                        class_name, old->id, id);
        return;
    }
    root_.library.class_symbols.insert(mc_, pennon_core::LibraryTables::class_key(cls),
                                       pennon_core::MovieSymbol{movie, id});
}

}  // namespace pennon_library
