/*
 * Packs glyph rasters into shared pages and hands out glyphs that own their rectangle. Placing a
 * raster touches only the page's bitmap; its pixels reach the renderer later, when the page is
 * synced. A glyph and the atlas share ownership of the page, so a glyph stays valid after the
 * atlas drops its list.
 */
#include "core/font/atlas.hpp"

#include <algorithm>
#include <limits>

#include "render/backend.hpp"
#include "render/bitmap_atlas.hpp"
#include "swf/value_types.hpp"

namespace pennon_font {
namespace {

std::int32_t twips_of_pixels(std::int32_t px) {
    // Multiplied in 64 bits, so a large offset saturates at the 32-bit limits instead of
    // overflowing.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(std::int64_t{px} * swf::Twips::kTwipsPerPixel,
                                                              std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

FontAtlasGlyphData::FontAtlasGlyphData() = default;
// The allocation goes first: it gives its rectangle back to the page it holds.
FontAtlasGlyphData::~FontAtlasGlyphData() { allocation.reset(); }

FontAtlas::FontAtlas() = default;
FontAtlas::~FontAtlas() = default;

std::optional<FontAtlasGlyph> FontAtlas::place(const pennon_render::Bitmap& raster, std::int32_t x_px,
                                               std::int32_t y_px) {
    // An empty or oversized raster is refused without setting `full`; the upper bound also keeps
    // the border's + 2 from wrapping.
    if (raster.width == 0 || raster.height == 0 || raster.width > 1u << 20 || raster.height > 1u << 20)
        return std::nullopt;
    // One transparent pixel around every raster.
    const std::uint32_t w = raster.width + 2, h = raster.height + 2;
    std::unique_ptr<pennon_render::BitmapAtlasRegion> region;
    std::shared_ptr<pennon_render::BitmapAtlas> page;
    // First fit, in page order: room freed on an early page is used before a later one.
    for (const auto& p : pages)
        if ((region = p->allocate(w, h))) {
            page = p;
            break;
        }
    if (!region) {
        if (pages.size() >= max_pages) {
            full = true;
            return std::nullopt;
        }
        // A raster larger than a standard page gets a page of its own size: 600 x 20 pixels need
        // 602 x 22, so at the default size the page is 602 x 512.
        page = pennon_render::BitmapAtlas::create(std::max(page_width, w), std::max(page_height, h), format);
        region = page->allocate(w, h);
        if (!region) return std::nullopt;
        // Listed only once the allocation succeeded, so a page that couldn't hold its first raster
        // never counts towards `max_pages`.
        pages.push_back(page);
    }
    if (!region->set_region(raster)) return std::nullopt;
    auto g = std::make_shared<FontAtlasGlyphData>();
    const auto& r = region->rect();
    // Takes the border off again: a 10 x 12 raster is allocated 12 x 14, and the glyph's region is
    // back to 10 x 12.
    g->atlas_region = pennon_render::PixelRegion{r.x_min + 1, r.y_min + 1, r.x_max - 1, r.y_max - 1};
    g->atlas = std::move(page);
    g->allocation = std::move(region);
    g->tx = twips_of_pixels(x_px);
    g->ty = twips_of_pixels(y_px);
    return FontAtlasGlyph(std::move(g));
}

void FontAtlas::release_empty_pages() {
    // Frees places under `max_pages`, but leaves `full` as it is.
    std::erase_if(pages, [](const auto& p) { return p->is_empty(); });
}

std::optional<pennon_render::BitmapHandle> FontAtlas::page_handle(pennon_render::BitmapAtlas& page,
                                                                  pennon_render::BitmapBackend& renderer) {
    return page.handle_unsynced(
        [&](const pennon_render::Bitmap& bitmap) { return renderer.register_text_bitmap(bitmap); });
}

std::optional<pennon_render::BitmapHandle> FontAtlas::synced_page_handle(pennon_render::BitmapAtlas& page,
                                                                         pennon_render::BitmapBackend& renderer) {
    auto handle = page_handle(page, renderer);
    // Tested after the handle is there, as an upload needs a texture to go into.
    if (handle && page.dirty())
        page.sync([&](const pennon_render::BitmapHandle& h, const pennon_render::Bitmap& bitmap,
                      pennon_render::PixelRegion region) { return renderer.update_texture(h, bitmap, region); });
    return handle;
}

void FontAtlas::sync(pennon_render::BitmapBackend& renderer) {
    for (const auto& p : pages)
        if (p->dirty()) (void)synced_page_handle(*p, renderer);
}

}  // namespace pennon_font
