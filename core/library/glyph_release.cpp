/*
 * Lets go of glyph render data that has gone unused. Device fonts are swept as the policy says,
 * memory fonts through their fitted rasters, and atlas pages are released once the rasters are
 * gone. finish_text_atlas makes room after a frame that drew text into a full atlas, then syncs
 * the atlas with the renderer.
 */
#include "core/library/glyph_release.hpp"

#include <set>

#include "base/log.hpp"
#include "core/font/atlas.hpp"
#include "core/font/fitted.hpp"
#include "core/library/library.hpp"

namespace pennon_library {

std::size_t release_unused_device_glyphs(Library& library, pennon_core::GlyphRelease policy) {
    std::size_t dropped = 0;
    auto sweep = [&](const Font& font) {
        if (const auto& face = font.face()) dropped += face->release_unused_glyphs();
    };
    // A policy other than these two sweeps nothing, and the result is 0.
    if (policy == pennon_core::GlyphRelease::Level2) {
        for (const auto& font : library.device_fonts().all()) sweep(*font);
    } else if (policy == pennon_core::GlyphRelease::Level1) {
        // Only the fonts that stood in for missing characters, each once.
        std::set<const Font*> seen;
        // The lists are kept by style and script class, so one font may appear in several of them.
        for (const auto& [key, list] : library.device_caches().fallback_fonts)
            for (const auto& font : list)
                if (seen.insert(font.get()).second) sweep(*font);
    }
    if (dropped > 0) PENNON_DEBUG("pennon_core::library", "Device font glyphs not shown lately let go of: {}", dropped);
    return dropped;
}

void release_unused_fitted_glyphs(Library& library) {
    library.for_each_memory_font([](const Font& font) {
        for (const auto& glyph : font.glyphs()) glyph.fitted.release_unused();
    });
    // Comes after the sweep, so that pages the sweep has just emptied are released too.
    library.font_atlas().release_empty_pages();
}

void Library::finish_text_atlas(std::uint32_t generation, pennon_render::BitmapBackend& renderer) {
    auto& atlas = font_atlas();
    // Without text drawn, a set `full` flag waits for a later frame that draws some.
    if (atlas.text_drawn) {
        atlas.text_drawn = false;
        if (atlas.full) {
            atlas.full = false;
            // Rasters not drawn in this frame give their room back.
            for_each_memory_font([&](const Font& font) {
                for (const auto& glyph : font.glyphs()) glyph.fitted.drop_not_drawn(generation);
            });
            atlas.release_empty_pages();
        }
    }
    // Runs whether or not text was drawn, and after any pages were released.
    atlas.sync(renderer);
}

}  // namespace pennon_library
