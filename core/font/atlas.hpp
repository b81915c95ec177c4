#pragma once
// The glyph atlas: fitted glyph rasters of every font of a library packed on
// a few shared 512 x 512 pages, each page one texture of the renderer.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "render/bitmap.hpp"
#include "render/bitmap_handle.hpp"

namespace pennon_render {
class BitmapAtlas;
class BitmapAtlasRegion;
class BitmapBackend;
}  // namespace pennon_render

namespace pennon_font {

// A raster on a page. Its region goes back to the page when the last holder
// of the glyph lets go; the glyph keeps its page alive.
struct FontAtlasGlyphData {
    FontAtlasGlyphData();
    ~FontAtlasGlyphData();
    FontAtlasGlyphData(const FontAtlasGlyphData&) = delete;
    FontAtlasGlyphData& operator=(const FontAtlasGlyphData&) = delete;

    // The raster's pixels: the allocation shrunk by one pixel each way.
    pennon_render::PixelRegion atlas_region;
    std::shared_ptr<pennon_render::BitmapAtlas> atlas;
    std::unique_ptr<pennon_render::BitmapAtlasRegion> allocation;
    // Twips from the glyph origin's pixel to the raster's top-left pixel.
    std::int32_t tx = 0, ty = 0;
};
using FontAtlasGlyph = std::shared_ptr<const FontAtlasGlyphData>;  // also in glyph.hpp

class FontAtlas {
public:
    FontAtlas();
    ~FontAtlas();

    // A premultiplied RGBA raster of w x h pixels whose top-left pixel lies
    // (x_px, y_px) from the glyph origin; none when no page has room and no
    // page may be added (then `full` is set).
    std::optional<FontAtlasGlyph> place(const pennon_render::Bitmap& raster, std::int32_t x_px, std::int32_t y_px);
    // Drops the pages that hold no raster, keeping the order of the rest.
    void release_empty_pages();
    // Registers each page's texture on first use and uploads changed pixels.
    void sync(pennon_render::BitmapBackend& renderer);
    // The texture of a page, registered on first use; none when the renderer refuses.
    static std::optional<pennon_render::BitmapHandle> page_handle(pennon_render::BitmapAtlas& page,
                                                                  pennon_render::BitmapBackend& renderer);
    // The page's texture with its changed pixels uploaded; none when the renderer refuses.
    static std::optional<pennon_render::BitmapHandle> synced_page_handle(pennon_render::BitmapAtlas& page,
                                                                         pennon_render::BitmapBackend& renderer);

    std::vector<std::shared_ptr<pennon_render::BitmapAtlas>> pages;
    std::uint32_t page_width = 512, page_height = 512;
    std::size_t max_pages = 16;
    // A raster found no room: nothing more is rasterised until the frame's end.
    bool full = false;
    pennon_render::BitmapFormat format = pennon_render::BitmapFormat::Rgba;
    // Text was drawn since the library last finished the atlas.
    bool text_drawn = false;
};

}  // namespace pennon_font
