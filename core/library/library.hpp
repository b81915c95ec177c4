#pragma once
// The player's library: one MovieLibrary per movie (kept by the root exactly
// as long as the movie), the fonts that belong to no one movie, and the
// ActionScript 3 class registry. A view over the root for one mutation.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "core/library/device_fonts.hpp"
#include "core/library/font_map.hpp"
#include "core/library/movie_library.hpp"
#include "core/player/library_tables.hpp"

namespace pennon_core {
struct GcRootData;
}
namespace pennon_font {
class FontAtlas;
}
namespace pennon_render {
class BitmapBackend;
struct Matrix;
}  // namespace pennon_render

namespace pennon_library {

// What the library keeps beside the movie libraries.
struct LibraryData {
    FontMap device_fonts;
    // Registered by ActionScript 3 Font.registerFont for every movie.
    FontMap global_fonts;
    DeviceFontCaches device_caches;
    // The glyph atlas of every font's fitted rasters.
    std::shared_ptr<pennon_font::FontAtlas> font_atlas;
    void trace(pennon_gc::Tracer& t) const {
        t.visit(device_fonts);
        t.visit(global_fonts);
        t.visit(device_caches);
    }
};

class Library {
public:
    Library(pennon_gc::Mutation& mc, pennon_core::GcRootData& root) : mc_(mc), root_(root) {}
    explicit Library(pennon_core::UpdateContext& ctx);

    // None when the movie has no library yet; never makes one.
    std::optional<pennon_gc::Gc<MovieLibrary>> library_for_movie(const SwfMovie& movie) const;
    // Made empty on first use.
    pennon_gc::Gc<MovieLibrary> library_for_movie_mut(const SwfMovie& movie);
    std::size_t movie_count() const;
    // The library of the live movie whose tag stream is `data`.
    std::optional<pennon_gc::Gc<MovieLibrary>> library_for_data(
        const pennon_common::tag_utils::SharedBytes& data) const;

    const FontMap& device_fonts();
    FontMap& device_fonts_mut();
    const FontMap& global_fonts();
    FontMap& global_fonts_mut();
    const DeviceFontCaches& device_caches();
    // Counts the changes of the default fonts' names.
    std::uint64_t default_fonts_revision() const;

    pennon_font::FontAtlas& font_atlas();
    // The stage's view matrix: movie space to device pixels.
    const pennon_render::Matrix& stage_view_matrix() const;
    // After drawing that may have drawn text, with the atlas generation of
    // the drawing: trims a full atlas and uploads the pages' changed pixels.
    void finish_text_atlas(std::uint32_t generation, pennon_render::BitmapBackend& renderer);
    // `f` for each font whose glyphs the player keeps in memory (SWF fonts
    // of every movie library and the global ones).
    void for_each_memory_font(const std::function<void(const Font&)>& f);

    // The ActionScript 3 class registry: class -> (movie, id).
    std::optional<pennon_core::MovieSymbol> class_symbol(pennon_gc::GcErased cls) const;
    // Keeps an existing binding; a rebinding within one movie to another id
    // warns. `class_name` serves the warning.
    void set_class_symbol(pennon_gc::GcErased cls, std::string_view class_name, const SwfMovie& movie,
                          std::uint16_t id);

    // What this view was made over: another view of the same root can be
    // made from them in a later mutation of the same arena.
    pennon_gc::ArenaCore& arena() const noexcept { return mc_.core(); }
    pennon_core::GcRootData& root() const noexcept { return root_; }

private:
    friend class DeviceFonts;
    pennon_gc::Gc<LibraryData> data();

    pennon_gc::Mutation& mc_;
    pennon_core::GcRootData& root_;
};

}  // namespace pennon_library
